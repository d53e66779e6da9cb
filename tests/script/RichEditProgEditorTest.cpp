// The program editor's rich edit behind the interpreter's editor interface:
// rows and positions counted as the headless editor counts them, the
// program compiled and run from the window's text, and the caret,
// selection and row looks the debugger sets showing in the widget.
#include <QTextBlock>
#include <QTextEdit>

#include "Forms.h"
#include "Prog.h"
#include "RichEditProgEditor.h"
#include "ScriptTestSupport.h"

namespace {

const char* const Program =
    "Procedure Main;\r\nbegin\r\n  X:=1;\r\n  PROC Other;\r\nend;\r\n\r\nProcedure Other;\r\nbegin\r\n  X:=X+41;\r\nend;";

class RichEditProgEditorTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Application()->Initialize();
    form = std::make_unique<TForm>(nullptr);
    edit = NewControl<TRichEdit>(form.get(), form.get(), "RichEdit1");
    edit->SetWordWrap(false);
    edit->SetText(Program);
    form->Show();
  }
  void TearDown() override {
    ProgFree();
    form.reset();
    ScriptTest::TearDown();
  }
  QTextEdit* Widget() const { return static_cast<QTextEdit*>(edit->Widget()); }
  std::unique_ptr<TForm> form;
  TRichEdit* edit = nullptr;
};

TEST_F(RichEditProgEditorTest, RowsAndPositionsCountAsTheHeadlessEditorCounts) {
  TRichEditProgEditor rich(*edit);
  TPlainTextEditor plain(Program);
  ASSERT_EQ(rich.Text(), plain.Text());
  for (int p = 0; p <= int(plain.Text().size()); ++p) {
    EXPECT_EQ(rich.RowOfPosition(p), plain.RowOfPosition(p)) << "position " << p;
    EXPECT_EQ(rich.PlaceCaret(p), plain.PlaceCaret(p)) << "position " << p;
    EXPECT_EQ(rich.CaretRow(), plain.CaretRow()) << "position " << p;
  }
  for (int row = -1; row <= plain.RowCount(); ++row) EXPECT_EQ(rich.RowText(row), plain.RowText(row)) << "row " << row;
  rich.PlaceCaret(int(AnsiString(Program).find("X:=X")));
  rich.CaretToRowStart();
  EXPECT_EQ(edit->SelStart(), int(AnsiString(Program).find("  X:=X")));
  rich.SelectRow(8);
  EXPECT_EQ(edit->SelText(), "  X:=X+41;");
  EXPECT_EQ(Widget()->textCursor().selectedText(), "  X:=X+41;");
}

TEST_F(RichEditProgEditorTest, TheProgramRunsFromTheWindowsTextAndItsRowsShowTheDebuggersMarks) {
  GlobalExprVar().SetVariable("X", "0", vkInteger);
  TRichEditProgEditor editor(*edit);
  ProgInit(editor);
  EXPECT_EQ(ProcedureCount(), 2);
  ASSERT_GE(ProcedureIndex("OTHER"), 0);
  EXPECT_EQ(editor.PlaceCaret(ProcedurePosition("OTHER")), 6);
  EXPECT_TRUE(RunProcedure("MAIN", false));
  EXPECT_EQ(Eval("X"), "42");

  // A breakpoint underlines the caret's row in the window, a mark colours it.
  editor.PlaceCaret(int(AnsiString(Program).find("X:=1")));
  ToggleBreakpoint(editor);
  EXPECT_TRUE(Widget()->document()->findBlockByNumber(2).begin().fragment().charFormat().fontUnderline());
  editor.SetRowColour(3, clBlue);
  EXPECT_EQ(Widget()->document()->findBlockByNumber(3).begin().fragment().charFormat().foreground().color(),
            QColor(Qt::blue));
  editor.ClearRowStyle(2);
  EXPECT_FALSE(Widget()->document()->findBlockByNumber(2).begin().fragment().charFormat().fontUnderline());
  editor.SetBackgroundColour(clSilver);
  EXPECT_EQ(editor.BackgroundColour(), clSilver);

  // A syntax error puts the caret where the interpreter stopped.
  edit->SetText("Procedure Main;\r\nbegin\r\n  X:=(1+;\r\nend;");
  ProgInit(editor);
  EXPECT_FALSE(CheckProcedure("MAIN"));
  ASSERT_GE(ScriptSession().LastScriptError.Position, 0);
  EXPECT_EQ(editor.PlaceCaret(ScriptSession().LastScriptError.Position), 2);
  EXPECT_EQ(edit->SelStart(), ScriptSession().LastScriptError.Position);
}

}  // namespace
