// The function chooser's fixed list: one table row per entry, the line built
// from the row so that the note column stays where the list font expects it.
#include "SelFunc.h"

namespace {

// Inserts may be at most 20 characters. Together with the leading blank, a padded insert then ends
// just before the ':' at index FunctionNoteColumn.
constexpr size_t InsertWidth = FunctionNoteColumn - 1;

// The static_assert below the table calls this at compile time. Each insert text must be
// non-empty, must fit InsertWidth and must hold no ':'. Because of that, padding never cuts an
// insert, and the first ':' of every built line is the one at FunctionNoteColumn.
constexpr bool InsertTextsFit(const std::array<TFunctionEntry, 127>& entries) {
  for (const TFunctionEntry& e : entries) {
    // Counts up to the terminating NUL by hand, so the count stays usable inside a constant
    // expression.
    size_t n = 0;
    while (e.Insert[n]) ++n;
    // For example, "ReplaceSensitive(" has 17 characters and passes. A text of 21 characters would
    // fail, and so would an empty one.
    if (n == 0 || n > InsertWidth) return false;
    // Rejects a ':' anywhere in the insert, so no earlier colon can come before the one at the
    // note column.
    for (size_t i = 0; i < n; ++i)
      if (e.Insert[i] == ':') return false;
  }
  return true;
}

}  // namespace

// clang-format off
constexpr std::array<TFunctionEntry, 127> FunctionEntriesTable{{
    {"-", 'x', "7-2 = 5", "(in a program A-B: a lone - is reserved)", true},
    {"*", 'x', "6*7 = 42", "", true},
    {"/", 'f', "7/2 = 3.5", "", true},
    {"^", 'f', "Round(2^10) = 1024", "(base above 0)", true},
    {"+", 'x', "'Page '+1 = 'Page 1'", "(numbers or texts)", true},
    {"<", 'b', "'abc' < 'abd'", "", true},
    {"<=", 'b', "2 <= 2", "", true},
    {"<>", 'b', "1 <> 2", "", true},
    {"=", 'b', "10 = '10'", "(a number and a text compare as texts)", true},
    {">", 'b', "'b' > 'B'", "(character codes)", true},
    {">=", 'b', "3.5 >= 3", "", true},
    {"ABCopy(", 's', "ABcopy('ABRA56',2,4) = 'BRA'", "", true},
    {"Abs(", 'f', "Abs(-2.5) = 2.5", "", true},
    {"AddToC(", 'b', "AddToC('*.Top > 100')", "(collects printable controls)", false},
    {"and", 'x', "(6 and 3) = 2", "(bits of integers, or booleans)", true},
    {"ArcTan(", 'f', "ArcTan(0) = 0", "(radians)", true},
    {"ASCII('", 'i', "ASCII('A') = 65", "", true},
    {"Boolean(", 'b', "Boolean('true')", "", true},
    {"ClassName(", 's', "ClassName('Query1')", "", false},
    {"ClearC", 'b', "ClearC", "(empties the AddToC list)", false},
    {"CompExist(", 'b', "CompExist('Form2')", "", false},
    {"Copy(", 's', "Copy('abcdef',2,3) = 'bcd'", "", true},
    {"Cos(", 'f', "Cos(0) = 1", "(radians)", true},
    {"CountC", 'i', "CountC", "(names in the AddToC list)", false},
    {"CurrentDir", 's', "CurrentDir", "(the current folder)", false},
    {"Date", 's', "Date", "(today as text)", false},
    {"DateSepar", 's', "DateSepar", "(the date separator)", false},
    {"Day(", 'i', "Day(Date) > 0", "", true},
    {"DecimalSepar", 's', "DecimalSepar", "(the decimal separator)", false},
    {"Delete(", 's', "Delete('abcdef',2,3) = 'aef'", "", true},
    {"DelSpaces(", 's', "DelSpaces(' a b ') = 'ab'", "", true},
    {"div", 'i', "7 div 2 = 3", "", true},
    {"Eval(", 's', "Eval('1+2') = '3'", "", true},
    {"Exp(", 'f', "Exp(0) = 1", "", true},
    {"FileExists(", 'b', "FileExists('a.rp')", "", false},
    {"Float(", 'f', "Float('1 234,5') = 1234.5", "", true},
    {"Frac(", 'f', "Frac(2.5) = 0.5", "", true},
    {"Char(", 's', "Char(65) = 'A'", "", true},
    {"Iff(", 'x', "Iff(1<2,'yes','no') = 'yes'", "", true},
    {"Insert(", 's', "Insert('X','abc',2) = 'aXbc'", "", true},
    {"Int(", 'f', "Int(2.7) = 2", "", true},
    {"Integer(", 'i', "Integer('12') = 12", "", true},
    {"LastPos(", 'i', "LastPos('b','abcb') = 4", "", true},
    {"Length(", 'i', "Length('abc') = 3", "", true},
    {"Ln(", 'f', "Ln(1) = 0", "", true},
    {"Lower(", 's', "Lower('ABC') = 'abc'", "", true},
    {"Max(", 'f', "Max(2,5) = 5", "", true},
    {"Min(", 'f', "Min(2,5) = 2", "", true},
    {"mod", 'i', "7 mod 2 = 1", "", true},
    {"Modify(", 'b', "Modify('Form1.Button1.width','100')", "", false},
    {"Month(", 'i', "Month(Date) > 0", "", true},
    {"NextPos(", 'i', "NextPos('b','abcb',3) = 4", "", true},
    {"not", 'x', "not (1 > 2)", "(binds tighter than =)", true},
    {"Num(", 's', "Num('1234567.891',2) = '1 234 567,89'", "", true},
    {"or", 'x', "(1 > 2) or TRUE", "", true},
    {"pi", 'f', "Round(pi*100) = 314", "", true},
    {"Pos(", 'i', "Pos('b','abcb') = 2", "", true},
    {"Power(", 'f', "Round(Power(2,10)) = 1024", "", true},
    {"Prop(", 'x', "Prop('Form1.Query1.Name')='Query1'", "", false},
    {"PropExist(", 'b', "PropExist('Query1.SQL')", "", false},
    {"Random(", 'f', "Random(10) < 10", "(no number: 0 to 1)", true},
    {"Replace", 's', "Replace('aXa','x','b') = 'aba'", "(any case)", true},
    {"ReplaceSensitive(", 's', "ReplaceSensitive('aXa','X','b') = 'aba'", "", true},
    {"Reverse(", 's', "Reverse('abc') = 'cba'", "", true},
    {"Round", 'i', "Round(2.5) = 2", "(halves to even)", true},
    {"RoundTo(", 'f', "RoundTo(2.345) = 2.35", "(x[,digits] or x,mode,digits)", true},
    {"SetC(", 'b', "SetC('*.Font.Size := 12')", "(sets the AddToC list)", false},
    {"shl", 'i', "1 shl 4 = 16", "", true},
    {"ShowMessage(", 'b', "ShowMessage('Hello')", "", false},
    {"shr", 'i', "256 shr 4 = 16", "", true},
    {"Sign(", 'i', "Sign(-3) = -1", "", true},
    {"Sin(", 'f', "Sin(0) = 0", "(radians)", true},
    {"SQR(", 'f', "SQR(3) = 9", "", true},
    {"SQRT(", 'f', "SQRT(16) = 4", "", true},
    {"String(", 's', "String(12) = '12'", "", true},
    {"Time", 's', "Time", "(the time now as text)", false},
    {"Trim(", 's', "Trim('  a  ') = 'a'", "", true},
    {"TrimLeft(", 's', "TrimLeft('  a') = 'a'", "", true},
    {"TrimRight(", 's', "TrimRight('a  ') = 'a'", "", true},
    {"Trunc(", 'i', "Trunc(2.7) = 2", "", true},
    {"Upper(", 's', "Upper('abc') = 'ABC'", "", true},
    {"VarAdd(", 'b', "VarAdd('N,M','I')", "(type B, F, I or S)", false},
    {"VarExist(", 'b', "VarExist('N')", "", false},
    {"VarFree(", 'b', "VarFree('N,M')", "", false},
    {"xor", 'x', "(5 xor 3) = 6", "", true},
    {"Year(", 'i', "Year(Date) > 2000", "", true},
    {".Add(", 'b', "Query1.SQL.add('hello')", "", false},
    {".AddToWhere(", 'b', "Q1.AddToWhere('ID > 5')", "", false},
    {".asBoolean", 'b', "Q1.asBoolean('PAID')", "", false},
    {".asDate(", 's', "Q1.asDate('BORN')", "", false},
    {".asFloat(", 'f', "Q1.asFloat('PRICE')", "", false},
    {".asInteger(", 'i', "Q1.asInteger('ID')", "", false},
    {".asString(", 's', "Q1.asString('NAME')", "(or Q1.F('NAME'))", false},
    {".asTime(", 's', "Q1.asTime('START')", "", false},
    {".BOF", 'b', "Q1.BOF", "", false},
    {".ClassName", 's', "QRLabel1.ClassName", "", false},
    {".Clear", 'b', "Q1.SQL.Clear", "", false},
    {".Close", 'b', "Q1.Close", "", false},
    {".CommaText", 's', "Q1.SQL.CommaText", "", false},
    {".Count", 'i', "Q1.SQL.Count", "", false},
    {".Delete(", 'b', "Q1.SQL.Delete(0)", "", false},
    {".EOF", 'b', "Q1.EOF", "", false},
    {".ExecSQL", 'b', "Q1.ExecSQL", "", false},
    {".FieldExists(", 'b', "Q1.FieldExists('NAME')", "", false},
    {".First", 'b', "Q1.First", "", false},
    {".FromClass(", 'b', "Q1.FromClass('TDataSet')", "", false},
    {".GetSegment(", 's', "Q1.GetSegment('WHERE')", "", false},
    {".ChangeSegment(", 'b', "Q1.ChangeSegment('ORDER BY NAME')", "", false},
    {".IndexOf(", 'i', "Q1.SQL.IndexOf('from orders')", "", false},
    {".IsEmpty", 'b', "Q1.IsEmpty", "", false},
    {".Last", 'b', "Q1.Last", "", false},
    {".LoadAndEval(", 'b', "QRRichText1.LoadAndEval('a.rtf')", "", false},
    {".LoadFromFile(", 'b', "Q1.SQL.LoadFromFile('q.sql')", "", false},
    {".Locate(", 'b', "Q1.Locate('CITY','Paris')", "", false},
    {".LocateParcial(", 'b', "Q1.LocateParcial('CITY','Par')", "", false},
    {".MoveBy(", 'i', "Q1.MoveBy(5)", "(records moved)", false},
    {".Next", 'b', "Q1.Next", "", false},
    {".Open", 'b', "Q1.Open", "", false},
    {".Owner", 's', "Q1.Owner", "", false},
    {".Parent", 's', "QRLabel1.Parent", "", false},
    {".Prior", 'b', "Q1.Prior", "", false},
    {".RecordCount", 'i', "Q1.RecordCount", "(-1 while closed)", false},
    {".Refresh", 'b', "QRGraph1.Refresh", "", false},
    {".SaveToFile(", 'b', "Q1.SQL.SaveToFile('q.sql')", "", false},
    {".SelectCount", 'i', "Q1.SelectCount", "(rows the SQL would give)", false},
    {".Strings(", 's', "Q1.SQL.Strings(0)", "", false},
    {".TableExists(", 'b', "Q1.TableExists('customer')", "", false},
}};
// clang-format on
static_assert(InsertTextsFit(FunctionEntriesTable), "an insert text is empty, holds a ':' or overruns the note column");

// This copy carries the name the header declares, so other files see the entries. The constexpr
// table above is the one the static_assert can check.
const std::array<TFunctionEntry, 127> FunctionEntries = FunctionEntriesTable;

// Builds the line as a blank, the insert padded to FunctionNoteColumn, then ':', the kind letter
// and '.'. The example follows after one blank and the remark after two, each only when non-empty.
AnsiString FunctionEntryLine(const TFunctionEntry& entry) {
  AnsiString line = " " + AnsiString(entry.Insert);
  // This step pads and never shortens, given the compile-time check. Example: " Abs(" has 5
  // characters, so 16 blanks are added to reach 21. The line then goes on as ":f. Abs(-2.5) =
  // 2.5".
  line.resize(FunctionNoteColumn, ' ');
  line += ':';
  line += entry.Kind;
  line += '.';
  // An entry with an example and an empty remark, such as "*", ends here: " *" padded to 21, then
  // ":x. 6*7 = 42".
  if (*entry.Example) line += " " + AnsiString(entry.Example);
  // The remark gets two blanks, setting it apart from the example. For "-" this gives "7-2 = 5
  // (in a program A-B: ...)".
  if (*entry.Remark) line += "  " + AnsiString(entry.Remark);
  return line;
}

// ---------------------------------------------------------------------------

TF_SelFunc* F_SelFunc = nullptr;

BEGIN_CLASS(TF_SelFunc) {}

// The list is filled once, here, with one line per table entry in table order: 127 lines.
TF_SelFunc::TF_SelFunc(TComponent* owner) : TChooserForm(owner) {
  SetCaption("Functions, orerators and metods");
  SetBounds(0, 0, 640, 420);
  ListBox1()->SetColor(clSilver);
  ListBox1()->Items()->Updating([this] {
    for (const TFunctionEntry& e : FunctionEntries) AddEntry(FunctionEntryLine(e));
  });
}

TF_SelFunc::~TF_SelFunc() {
  // The global is cleared only if it still points at this chooser. If a newer chooser has been
  // published in the meantime, this one going away does not blank the newer one's pointer.
  if (F_SelFunc == this) F_SelFunc = nullptr;
}

// Each call makes a fresh chooser that this function owns. The unique_ptr frees it on return,
// whether Choose returns or throws.
AnsiString ChooseFunction(int left, int top) {
  auto form = std::make_unique<TF_SelFunc>(nullptr);
  // The chooser is published while it is open, so the Evaluate window's OnClose can close it from
  // outside.
  F_SelFunc = form.get();
  // The text is read before the form is destroyed. Destruction then resets F_SelFunc through the
  // destructor.
  return form->Choose(left, top);
}
