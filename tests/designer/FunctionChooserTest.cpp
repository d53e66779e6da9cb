// The function chooser: its fixed list, the aligned notes, examples that
// hold, and the ways a user takes an entry or leaves without one.
#include <set>

#include "DesignerTesting.h"
#include "SelFunc.h"

namespace {

using namespace VclTest;

// The insert texts, in the order the list shows them.
const char* const ExpectedInsertTexts[] = {
    "-", "*", "/", "^", "+", "<", "<=", "<>", "=", ">", ">=", "ABCopy(", "Abs(", "AddToC(", "and", "ArcTan(",
    "ASCII('", "Boolean(", "ClassName(", "ClearC", "CompExist(", "Copy(", "Cos(", "CountC", "CurrentDir", "Date",
    "DateSepar", "Day(", "DecimalSepar", "Delete(", "DelSpaces(", "div", "Eval(", "Exp(", "FileExists(", "Float(",
    "Frac(", "Char(", "Iff(", "Insert(", "Int(", "Integer(", "LastPos(", "Length(", "Ln(", "Lower(", "Max(", "Min(",
    "mod", "Modify(", "Month(", "NextPos(", "not", "Num(", "or", "pi", "Pos(", "Power(", "Prop(", "PropExist(",
    "Random(", "Replace", "ReplaceSensitive(", "Reverse(", "Round", "RoundTo(", "SetC(", "shl", "ShowMessage(", "shr",
    "Sign(", "Sin(", "SQR(", "SQRT(", "String(", "Time", "Trim(", "TrimLeft(", "TrimRight(", "Trunc(", "Upper(",
    "VarAdd(", "VarExist(", "VarFree(", "xor", "Year(", ".Add(", ".AddToWhere(", ".asBoolean", ".asDate(", ".asFloat(",
    ".asInteger(", ".asString(", ".asTime(", ".BOF", ".ClassName", ".Clear", ".Close", ".CommaText", ".Count",
    ".Delete(", ".EOF", ".ExecSQL", ".FieldExists(", ".First", ".FromClass(", ".GetSegment(", ".ChangeSegment(",
    ".IndexOf(", ".IsEmpty", ".Last", ".LoadAndEval(", ".LoadFromFile(", ".Locate(", ".LocateParcial(", ".MoveBy(",
    ".Next", ".Open", ".Owner", ".Parent", ".Prior", ".RecordCount", ".Refresh", ".SaveToFile(", ".SelectCount",
    ".Strings(", ".TableExists("};

TEST_F(DesignerTest, FunctionChooserListsTheEntriesInOrderWithAlignedNotes) {
  TF_SelFunc form(nullptr);
  TListBox* list = form.ListBox1();
  // The list count and the table size are both asserted before the loop, so indexing the table by
  // i cannot run past either.
  ASSERT_EQ(list->Items()->Count(), 127);
  ASSERT_EQ(std::size(ExpectedInsertTexts), 127u);
  for (int i = 0; i < 127; ++i) {
    const AnsiString line = list->Items()->Strings(i);
    SCOPED_TRACE(line);
    // EntryInsertText takes the text that is inserted back out of the displayed line, for example
    // " ABCopy(" followed by its note gives "ABCopy(".
    EXPECT_EQ(EntryInsertText(line), ExpectedInsertTexts[i]);
    // One blank, the text padded to the note column, ":", the kind letter and ".".
    EXPECT_EQ(line[0], ' ');
    // Asserted first, so reading the kind letter and the point after the colon stays within the
    // line.
    ASSERT_GT(line.size(), FunctionNoteColumn + 2);
    EXPECT_EQ(line.find(':'), FunctionNoteColumn);
    // The kind letter must be one of s, i, f, b or x.
    EXPECT_NE(AnsiString("sifbx").find(line[FunctionNoteColumn + 1]), AnsiString::npos);
    EXPECT_EQ(line[FunctionNoteColumn + 2], '.');
  }
  EXPECT_EQ(form.Caption(), "Functions, orerators and metods");
  EXPECT_EQ(list->Font()->Name(), "Courier New");
  EXPECT_EQ(list->Color(), clSilver);
}

TEST_F(DesignerTest, FunctionChooserKeepsTheTellingEntriesWordForWord) {
  TF_SelFunc form(nullptr);
  std::set<AnsiString> lines;
  // All lines go into a set, so each telling line below is looked up whole, padding and example
  // included; a count of 1 means it is present.
  for (int i = 0; i < form.ListBox1()->Items()->Count(); ++i) lines.insert(form.ListBox1()->Items()->Strings(i));
  for (const char* telling : {" ABCopy(             :s. ABcopy('ABRA56',2,4) = 'BRA'",
                              " ClassName(          :s. ClassName('Query1')",
                              " CompExist(          :b. CompExist('Form2')",
                              " Prop(               :x. Prop('Form1.Query1.Name')='Query1'",
                              " PropExist(          :b. PropExist('Query1.SQL')",
                              " Modify(             :b. Modify('Form1.Button1.width','100')",
                              " .Add(               :b. Query1.SQL.add('hello')"})
    EXPECT_EQ(lines.count(telling), 1u) << telling;
}

// An example marked as holding is a script expression that reads TRUE, so a
// note cannot promise what the language does not do.
TEST_F(DesignerTest, FunctionChooserExamplesThatHoldReadTrue) {
  // Requiring more than 60 checked examples keeps the test from passing when few or no entries are
  // marked as holding.
  int checked = 0;
  for (const TFunctionEntry& e : FunctionEntries) {
    if (!e.Holds) continue;
    ++checked;
    try {
      // The example is parsed and evaluated as a script text. A thrown Exception becomes a failure
      // for that example, and the loop moves on to the next one.
      IValuePtr value = ParseScriptText(e.Example);
      ASSERT_TRUE(value) << e.Example;
      EXPECT_EQ(value->ReadString(), "TRUE") << e.Example;
    } catch (const Exception& x) {
      ADD_FAILURE() << e.Example << ": " << x.Message;
    }
  }
  // A low count fails here even when every example that was checked read TRUE.
  EXPECT_GT(checked, 60);
}

// The ways a case leaves the function chooser.
enum THow { ByDoubleClick, ByEnter, ByEscape, ByClosing };

// An empty Entry makes RunChooser click nothing and pass index 0, so Enter takes the entry that
// activation selected, " -". " .Add(" comes back as ".Add(" without the blank, while Escape and
// closing give "".
TEST_F(DesignerTest, FunctionChooserReturnsTheChosenTextWithItsLeadingBlank) {
  struct {
    const char* Name;
    const char* Entry;  // the line's beginning; empty: the first entry, never clicked
    THow How;
    const char* Expected;
  } cases[] = {
      {"first entry selected on activation", "", ByEnter, " -"},
      {"a function by double click", " Date ", ByDoubleClick, " Date"},
      {"a member keeps its point", " .Add(", ByEnter, ".Add("},
      {"an operator word", " div ", ByDoubleClick, " div"},
      {"Escape leaves without a choice", " Length(", ByEscape, ""},
      {"closed without a choice", " Length(", ByClosing, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TForm* open = nullptr;
    TChooserRun run = RunChooser(
        "TF_SelFunc", c.Entry,
        [&](TChooserForm* form, int i) {
          // Read while the chooser is modal, to match it against the form RunChooser saw.
          open = F_SelFunc;
          if (c.How == ByDoubleClick) DoubleClickEntry(form->ListBox1(), i);
          else if (c.How == ByEnter) Key(form, "ListBox1", Qt::Key_Return);
          else if (c.How == ByEscape) Key(form, "ListBox1", Qt::Key_Escape);
          else form->Close();
        },
        [] { return ChooseFunction(130, 75); });
    EXPECT_EQ(run.Text, c.Expected);
    EXPECT_TRUE(run.Ran);
    EXPECT_EQ(open, run.Form);
    EXPECT_EQ(run.At, (TPoint{130, 75}));
    EXPECT_EQ(F_SelFunc, nullptr);
  }
}

}  // namespace
