// The string list editor: OK writes the edited lines back, Cancel and the
// close box leave them as they were.
#include "DesignerTesting.h"
#include "SedForm.h"
#include "TStringList.h"

namespace {

using namespace VclTest;

// Runs the editor once per way of closing it; only OK should copy the memo's text back into the
// list.
TEST_F(DesignerTest, StringListEditorWritesBackOnlyOnOk) {
  struct {
    const char* Name;
    std::function<void(TForm*)> Finish;
    TModalResult Result;
    const char* Lines;
  } cases[] = {
      {"OK", [](TForm* f) { Click(f, "OKBtn"); }, mrOk, "select *\r\nfrom orders\r\nwhere ID > 5\r\n"},
      {"Cancel", [](TForm* f) { Click(f, "CancelBtn"); }, mrCancel, "select *\r\nfrom orders\r\n"},
      {"Escape", [](TForm* f) { Key(f, "Memo1", Qt::Key_Escape); }, mrCancel, "select *\r\nfrom orders\r\n"},
      {"close box", [](TForm* f) { f->Close(); }, mrCancel, "select *\r\nfrom orders\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each pass makes a new editor and points the global at it, so no state carries over from the
    // previous case.
    TF_N_SedForm editor(nullptr);
    F_N_SedForm = &editor;
    TStringList lines;
    lines.SetText("select *\r\nfrom orders");
    AnsiString shown;
    // The handler runs once the editor is shown modally; ran records that it ran, which is checked
    // after EditLines returns.
    auto ran = WhenModal("TF_N_SedForm", [&](TForm* f) {
      // The text is captured before any typing: SetText was given no final line break, yet the
      // memo is expected to show one after "from orders".
      shown = editor.Lines()->Text();
      auto* memo = Control(f, "Memo1");
      // Ctrl+End and then Return put the caret on a new empty last line, so the typed text becomes
      // a third line.
      QTest::keyClick(memo->Widget(), Qt::Key_End, Qt::ControlModifier);
      QTest::keyClick(memo->Widget(), Qt::Key_Return);
      TypeText(f, "Memo1", "where ID > 5");
      c.Finish(f);
    });
    // EditLines returns the modal result. Escape and the close box must both give mrCancel, just
    // as the Cancel button does.
    EXPECT_EQ(editor.EditLines(lines), c.Result);
    EXPECT_TRUE(*ran);
    EXPECT_EQ(shown, "select *\r\nfrom orders\r\n");
    EXPECT_EQ(lines.Text(), c.Lines);
  }
  // The editor of each pass is destroyed at the end of its pass, and the global must be null again
  // afterwards.
  EXPECT_EQ(F_N_SedForm, nullptr);
}

TEST_F(DesignerTest, StringListEditorKeepsLongLinesWhole) {
  TF_N_SedForm editor(nullptr);
  // The cast relies on Memo1 being a memo; the checks below fix the editor's caption, memo
  // settings and button texts.
  auto* memo = static_cast<TMemo*>(Control(&editor, "Memo1"));
  EXPECT_EQ(editor.Caption(), "String List Editor");
  EXPECT_FALSE(memo->WordWrap());
  EXPECT_EQ(memo->ScrollBars(), ssVertical);
  EXPECT_EQ(memo->Font()->Name(), "Arial");
  EXPECT_EQ(Control(&editor, "OKBtn")->GetText(), "&OK");
  EXPECT_EQ(Control(&editor, "CancelBtn")->GetText(), "&Cancel");
}

}  // namespace
