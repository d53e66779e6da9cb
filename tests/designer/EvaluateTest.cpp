// The Evaluate / Modify window: values and their type names, assignments,
// silent errors, the history, and the function chooser beside it.
#include <QComboBox>

#include "DesignerTesting.h"
#include "Evaluate.h"
#include "SelFunc.h"

namespace {

using namespace VclTest;

// Each test gets a fresh Evaluate window at left 200, top 150, on top of the base fixture's
// recorded dialogs and cleared variable store.
class EvaluateTest : public DesignerTest {
protected:
  void SetUp() override {
    DesignerTest::SetUp();
    Window = std::make_unique<TF_N_Evaluate>(nullptr);
    // The window is also kept in the global F_N_Evaluate; Window owns it and frees it in TearDown.
    F_N_Evaluate = Window.get();
    // The chooser test adds its expected offsets to this left 200 and top 150.
    Window->SetBounds(200, 150, 480, 320);
    Window->Show();
  }
  void TearDown() override {
    // The window is freed before the base tear-down pumps the event queue and drops the dialog
    // recorder, so those steps run with the window already gone.
    Window.reset();
    DesignerTest::TearDown();
  }

  TComboBox* Expression() { return static_cast<TComboBox*>(Control(Window.get(), "ComboBox1")); }
  AnsiString Result() { return static_cast<TMemo*>(Control(Window.get(), "Memo1"))->Text(); }
  AnsiString Type() { return Control(Window.get(), "Label3")->GetText(); }
  TStrings* History() { return Expression()->Items(); }
  // Takes the same path a user takes: the text goes into the combo box, then Button1 is clicked.
  void Evaluate(const AnsiString& text) {
    Expression()->SetText(text);
    Click(Window.get(), "Button1");
  }

  std::unique_ptr<TF_N_Evaluate> Window;
};

TEST_F(EvaluateTest, ShowsTheValueAndItsTypeName) {
  struct {
    const char* Expression;
    const char* Result;  // the memo's text
    const char* Type;
  } cases[] = {
      {"'a'", "a\r\n", "type:String"},
      {"1.5", "1.5\r\n", "type:Double"},
      {"1", "1\r\n", "type:Integer"},
      {"TRUE", "TRUE\r\n", "type:Boolean"},
      {"  1+2;  ", "3\r\n", "type:Integer"},
      {"Upper('ab') + Length('abc')", "AB3\r\n", "type:String"},
      // A text with a line break replaces the memo's text as it is.
      {"'one' + LF + 'two'", "one\r\ntwo\r\n", "type:String"},
  };
  // Every result in the memo ends with "\r\n", and the type label reads "type:" plus the name; "
  // 1+2;  " shows that blanks around the text and a final semicolon are accepted.
  for (const auto& c : cases) {
    Evaluate(c.Expression);
    EXPECT_EQ(Result(), c.Result) << c.Expression;
    EXPECT_EQ(Type(), c.Type) << c.Expression;
  }
}

TEST_F(EvaluateTest, AnAssignmentModifiesTheVariable) {
  // N has to be declared through VarAdd before it can be assigned; the store is cleared in SetUp
  // and TearDown, so N does not carry over into other tests.
  Evaluate("VarAdd('N','I')");
  Evaluate("N := 2+3");
  // The memo shows TRUE for the assignment itself. The next evaluation reads 10, which proves that
  // N now holds 5.
  EXPECT_EQ(Result(), "TRUE\r\n");
  Evaluate("N * 2");
  EXPECT_EQ(Result(), "10\r\n");
  EXPECT_EQ(Type(), "type:Integer");
}

TEST_F(EvaluateTest, ErrorsAndEmptyTextsEndSilently) {
  // A working expression first puts "1" in the history, so the loop can show that failing texts
  // add nothing to it.
  Evaluate("1");
  for (const char* text : {"1 +", "UnknownName", "'a' - 1", "7 div 0", "", "  ;  "}) {
    Evaluate(text);
    EXPECT_EQ(Result(), "") << text;
    EXPECT_EQ(Type(), "") << text;
  }
  // No dialog was recorded, because the base SetUp turns interactive errors off.
  EXPECT_TRUE(Dialogs->Records.empty());
  EXPECT_EQ(History()->CommaText(), "1");  // only expressions that worked
}

TEST_F(EvaluateTest, HistoryKeepsEachExpressionOnceAndAtMostThirtyOne) {
  // The final semicolon is dropped before storing, so the plain "1+2" that follows counts as a
  // duplicate and the count stays at 1.
  Evaluate("1+2;");
  EXPECT_EQ(History()->CommaText(), "1+2");
  Evaluate("1+2");
  EXPECT_EQ(History()->Count(), 1);
  // Adds "2" to "31" behind "1+2", filling the history to 31 entries with the oldest at index 0.
  for (int i = 2; i <= 31; ++i) Evaluate(IntToStr(i));
  EXPECT_EQ(History()->Count(), 31);
  EXPECT_EQ(History()->Strings(0), "1+2");
  // The thirty-second different expression pushes the oldest one out.
  Evaluate("32");
  EXPECT_EQ(History()->Count(), 31);
  EXPECT_EQ(History()->Strings(0), "2");
  EXPECT_EQ(History()->Strings(30), "32");
}

TEST_F(EvaluateTest, EnterAndADoubleClickEvaluateAsTheButtonDoes) {
  // The box is emptied first so the typed text is not added to an old one.
  Expression()->SetText("");
  TypeText(Window.get(), "ComboBox1", "6*7");
  Key(Window.get(), "ComboBox1", Qt::Key_Return);
  EXPECT_EQ(Result(), "42\r\n");
  // Enter reaches the window only: the drop-down list holds the history alone.
  auto* combo = static_cast<QComboBox*>(Expression()->Widget());
  // The combo's own item count matches the history, so Enter did not add the typed text as an
  // extra item.
  EXPECT_EQ(combo->count(), History()->Count());
  Expression()->SetText("'x'");
  DoubleClick(Window.get(), "ComboBox1");
  EXPECT_EQ(Result(), "x\r\n");
  EXPECT_EQ(History()->CommaText(), "6*7,'x'");
}

// Hiding and showing again clears the memo and the type label but keeps the expression text.
TEST_F(EvaluateTest, OpeningClearsTheResultAndTheType) {
  Evaluate("1");
  Window->Hide();
  Window->Show();
  EXPECT_EQ(Result(), "");
  EXPECT_EQ(Type(), "");
  EXPECT_EQ(Expression()->Text(), "1");
}

TEST_F(EvaluateTest, TheFunctionChooserOpensBesideTheWindowAndAppendsItsChoice) {
  Expression()->SetText("'abc' +");
  TPoint at;
  auto ran = WhenModal("TF_SelFunc", [&](TForm* f) {
    auto* chooser = static_cast<TF_SelFunc*>(f);
    at = {chooser->Left(), chooser->Top()};
    // " Date " finds the entry by its beginning; the chooser returns " Date" with its leading
    // blank, which gives "'abc' + Date".
    DoubleClickEntry(chooser->ListBox1(), EntryIndex(chooser->ListBox1(), " Date "));
  });
  Click(Window.get(), "SpeedButton1");
  // Waits until the modal handler has run and the chooser has cleared its global pointer.
  EXPECT_TRUE(WaitFor([&] { return *ran && !F_SelFunc; }));
  EXPECT_EQ(at, (TPoint{200 + 60, 150 + 67}));
  EXPECT_EQ(Expression()->Text(), "'abc' + Date");
}

TEST_F(EvaluateTest, ClosingTheWindowClosesItsFunctionChooser) {
  Expression()->SetText("x");
  // Closing the window while the chooser is modal must end the chooser too, and the expression
  // must stay as it was.
  auto ran = WhenModal("TF_SelFunc", [&](TForm*) { Window->Close(); });
  Click(Window.get(), "SpeedButton1");
  EXPECT_TRUE(WaitFor([&] { return *ran && !F_SelFunc; }));
  EXPECT_FALSE(Window->Visible());
  EXPECT_EQ(Expression()->Text(), "x");
}

}  // namespace
