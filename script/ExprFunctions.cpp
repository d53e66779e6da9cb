// The general built-in functions: one table holds each function's number,
// name, parameter rules, kind and evaluator; the node reads its row.
#include <array>
#include <cstring>
#include <string_view>

#include "ExprSupport.h"

namespace {

bool ParameterFits(const IValuePtr& value, char rule) {
  switch (rule) {
    case 'T': return value->CanRead(vkString);
    case 'I': return value->ValueKind() == vkInteger;
    case 'N': return value->CanRead(vkInteger);
    case 'F': return value->CanRead(vkFloat);
    case 'B': return value->ValueKind() == vkBoolean;
    case 'L': return value->CanRead(vkBoolean);
    default: return false;
  }
}

// ---------------------------------------------------------------------------
// String helpers

AnsiString Reversed(const AnsiString& s) { return AnsiString(s.rbegin(), s.rend()); }

AnsiString WithoutSpaces(const AnsiString& s) {
  AnsiString result;
  // Reserving the input's size is enough, because removing blanks only shortens the text; only the
  // space character is removed, not tabs or other white space.
  result.reserve(s.size());
  for (char c : s)
    if (c != ' ') result += c;
  return result;
}

int LastPos(const AnsiString& sub, const AnsiString& s) {
  // Gives the 1-based position of the last occurrence, or 0 when sub is empty, longer than s, or
  // absent; for example, "ab" in "abcab" is found at index 3 and yields 4.
  if (sub.empty() || sub.size() > s.size()) return 0;
  const size_t at = s.rfind(sub);
  return at == AnsiString::npos ? 0 : static_cast<int>(at) + 1;
}

int NextPos(const AnsiString& sub, const AnsiString& s, int from) {
  // The search starts at the 1-based position from, and a from below 1 counts as 1; for example,
  // "a" in "banana" from 3 searches from index 2, finds index 3 and yields 4.
  if (sub.empty() || from > static_cast<int>(s.size())) return 0;
  const size_t at = s.find(sub, static_cast<size_t>(std::max(from, 1) - 1));
  return at == AnsiString::npos ? 0 : static_cast<int>(at) + 1;
}

size_t CountOccurrences(const AnsiString& s, const AnsiString& sub) {
  // Counts non-overlapping matches, so "aa" in "aaaa" counts 2; sub must not be empty, because the
  // next search would start at the same place again, and ReplaceAll checks this before calling.
  size_t count = 0;
  for (size_t at = s.find(sub); at != AnsiString::npos; at = s.find(sub, at + sub.size())) ++count;
  return count;
}

AnsiString ReplaceAll(const AnsiString& s, const AnsiString& oldText, const AnsiString& newText, bool ignoreCase) {
  if (oldText.empty()) return s;
  // For a case-insensitive replace the count is taken on upper-cased copies, so that it matches
  // what rfIgnoreCase will replace.
  const size_t count = ignoreCase ? CountOccurrences(AnsiUpperCase(s), AnsiUpperCase(oldText))
                                  : CountOccurrences(s, oldText);
  if (count == 0) return s;
  // The count lets the grown length be checked before anything is built: a 10-character s with 3
  // matches of "a" replaced by "xyz" checks 10 + 3 * 2 = 16. A result that would not fit gives an
  // empty string, and a replacement that does not grow the text skips the check.
  if (newText.size() > oldText.size() &&
      !ScriptStringFits(s.size() + count * (newText.size() - oldText.size())))
    return AnsiString();
  return StringReplace(s, oldText, newText, rfReplaceAll | (ignoreCase ? rfIgnoreCase : 0u));
}

enum class TPad { Left, Right, Center };

// TOLEFT, TORIGHT, TOCENTER: fill around s until n characters are reached, then the first n.
AnsiString Padded(const AnsiString& s, const AnsiString& fill, int32_t n, TPad side) {
  // Gives an empty string for n of zero or less, or when both s and fill are empty; with an empty
  // fill or a long enough s, it gives the first n characters of s.
  if (n <= 0 || (s.empty() && fill.empty())) return AnsiString();
  const size_t target = static_cast<size_t>(n);
  if (fill.empty() || s.size() >= target) return s.substr(0, target);
  // Whole copies of fill are added, so the text before the cut can reach about target plus two
  // fills, which is the bound checked here.
  if (!ScriptStringFits(target + 2 * fill.size())) return AnsiString();
  const size_t step = side == TPad::Center ? 2 * fill.size() : fill.size();
  // Takes the number of fill copies needed, rounded up; Center spends two fills per round, one on
  // each side. Padded("ab", "*", 5, Center) takes (3 + 1) / 2 = 2 rounds, builds "**ab**" and cuts
  // it to "**ab*"; with Left it builds "ab***".
  const size_t rounds = (target - s.size() + step - 1) / step;
  AnsiString copies;
  copies.reserve(rounds * fill.size());
  for (size_t i = 0; i < rounds; ++i) copies += fill;
  AnsiString result;
  switch (side) {
    case TPad::Left: result = s + copies; break;
    case TPad::Right: result = copies + s; break;
    case TPad::Center: result = copies + s + copies; break;
  }
  result.resize(target);
  return result;
}

// NUM: blanks between thousands and a decimal comma; negative digits zero
// that many places before the point.
AnsiString FormatNum(AnsiString text, int32_t digits) {
  // Takes a comma as the decimal point and removes blanks, so "1 234,5" reads as 1234.5; text that
  // does not parse counts as 0.
  if (auto comma = text.find(','); comma != AnsiString::npos) text[comma] = '.';
  text = WithoutSpaces(Trim(text));
  double value = 0;
  if (!ScriptTryStrToFloat(text, value)) value = 0;
  // Digits above 18 are limited to 18; negative digits format with one decimal place before
  // whole-number places are zeroed.
  AnsiString result = FixedText(value, digits >= 0 ? std::min(digits, 18) : 1);
  size_t point = result.find('.');
  if (digits < 0) {
    size_t end = point == AnsiString::npos ? result.size() : point;
    // Zeroes up to -digits of the digits just before the point, stopping at a non-digit such as a
    // sign: with digits -2, "1234.5" becomes "1200.5".
    for (int32_t k = 0; k < -static_cast<int64_t>(digits) && end > 0 && result[end - 1] >= '0' && result[end - 1] <= '9'; ++k)
      result[--end] = '0';
  }
  if (point != AnsiString::npos) result[point] = ',';
  // q is one past the last integer digit, so blanks go in three and six places before it. If
  // FixedText gives "1234567.89", q is 8 and the result is "1 234 567,89"; at most two blanks are
  // ever inserted.
  const size_t q = point == AnsiString::npos ? result.size() + 1 : point + 1;
  if (q > 4) result.insert(q - 4, 1, ' ');
  if (q > 7) result.insert(q - 7, 1, ' ');
  if (digits >= 0) {
    if (!result.empty() && result.back() == ',') result.pop_back();
  } else if (auto comma = result.find(','); comma != AnsiString::npos) {
    result.resize(comma + 1);
  }
  return result;
}

int DatePart(const AnsiString& text, int part) {
  TDateTime value = 0;
  // Text that is not a date yields 0; part 0 gives the year, 1 the month, and any other value the
  // day.
  if (!TryStrToDate(text, value)) return 0;
  int year = 0, month = 0, day = 0;
  DecodeDate(value, year, month, day);
  return part == 0 ? year : part == 1 ? month : day;
}

// Splits a comma-separated list of names: a final comma is implied.
std::vector<AnsiString> SplitNames(AnsiString names) {
  // The appended comma ends the last name, so "a, b" and "a, b," both give "a" and "b", while an
  // empty list gives one empty name. Each name is trimmed and empty names are kept.
  if (names.empty() || names.back() != ',') names += ',';
  std::vector<AnsiString> result;
  size_t start = 0;
  for (size_t comma = names.find(','); comma != AnsiString::npos; comma = names.find(',', start)) {
    result.push_back(Trim(names.substr(start, comma - start)));
    start = comma + 1;
  }
  return result;
}

bool Modify(const AnsiString& name, const AnsiString& value) {
  // A dotted name is passed on as a property path; anything else must be an existing variable,
  // which keeps its kind while taking the new value.
  if (name.find('.') != AnsiString::npos) {
    return ModifyProperty(name, value);
  }
  TExprVar& vars = GlobalExprVar();
  if (!vars.VariableExists(name)) {
    ReportScriptErrorFmt(ExprMsg::UnknownVariable, {name});
    return false;
  }
  vars.SetVariable(name, value, vars.VariableKind(name));
  return true;
}

bool VarFree(const AnsiString& names) {
  if (names.empty()) {
    ReportScriptErrorFmt(ExprMsg::EmptyVariableName, {names});
    return false;
  }
  // Each name in the comma-separated list is freed in turn; the call reports an error only when
  // the whole list is empty.
  for (const AnsiString& name : SplitNames(names)) GlobalExprVar().FreeVariable(name);
  return true;
}

bool VarAdd(const AnsiString& names, const AnsiString& typeText) {
  const AnsiString type = AnsiUpperCase(typeText);
  if (type.empty()) {
    ReportScriptError(ExprMsg::EmptyTypeName);
    return false;
  }
  TValueKind kind;
  AnsiString initial;
  // Only the first letter of the upper-cased type counts, so "int" and "INTEGER" both make
  // integers; strings start empty. The type is checked before the names, so a bad type is reported
  // even when the names are empty.
  switch (type[0]) {
    case 'B': kind = vkBoolean; initial = "FALSE"; break;
    case 'F': kind = vkFloat; initial = "0.0"; break;
    case 'I': kind = vkInteger; initial = "0"; break;
    case 'S': kind = vkString; break;
    default:
      ReportScriptErrorFmt(ExprMsg::UnknownType, {type});
      return false;
  }
  if (names.empty()) {
    ReportScriptErrorFmt(ExprMsg::EmptyVariableName, {names});
    return false;
  }
  // Every listed name is set to the kind's starting value.
  for (const AnsiString& name : SplitNames(names)) GlobalExprVar().SetVariable(name, initial, kind);
  return true;
}

// REPLACE and REPLACESENSITIVE: every old in s replaced by new.
AnsiString ReplaceIn(TFunction& f, bool ignoreCase) {
  // Parameters are read into locals one at a time because argument evaluation order in a C++ call
  // is unspecified; this keeps them evaluated first to last, and the evaluators below follow the
  // same pattern.
  const AnsiString s = ParamText(f, 0);
  const AnsiString oldText = ParamText(f, 1);
  return ReplaceAll(s, oldText, ParamText(f, 2), ignoreCase);
}

AnsiString PaddedIn(TFunction& f, TPad side) {
  const AnsiString s = ParamText(f, 0);
  const AnsiString fill = ParamText(f, 1);
  return Padded(s, fill, ParamInt(f, 2), side);
}

// ---------------------------------------------------------------------------
// The table. A row's evaluator is the one for its kind; DATESEPAR and
// DECIMALSEPAR also have a text, which is what they are read for.

// Has names the evaluators a row carries, so that the table can be checked at
// compile time without comparing function addresses (which the sanitizers'
// builds do not treat as constants).
enum : uint8_t { HasString = 1, HasInteger = 2, HasBoolean = 4, HasFloat = 8 };
struct TEvaluator {
  // Holds one pointer for each result kind; Has records which pointers are set, so the table check
  // can run at compile time.
  AnsiString (*String)(TFunction&) = nullptr;
  int32_t (*Integer)(TFunction&) = nullptr;
  bool (*Boolean)(TFunction&) = nullptr;
  double (*Float)(TFunction&) = nullptr;
  uint8_t Has = 0;
};
constexpr TEvaluator Str(AnsiString (*eval)(TFunction&)) { return {eval, nullptr, nullptr, nullptr, HasString}; }
constexpr TEvaluator Int(int32_t (*eval)(TFunction&)) { return {nullptr, eval, nullptr, nullptr, HasInteger}; }
constexpr TEvaluator Bool(bool (*eval)(TFunction&)) { return {nullptr, nullptr, eval, nullptr, HasBoolean}; }
constexpr TEvaluator Flt(double (*eval)(TFunction&)) { return {nullptr, nullptr, nullptr, eval, HasFloat}; }
// An integer that also reads as its own text (the separators).
constexpr TEvaluator IntStr(int32_t (*eval)(TFunction&), AnsiString (*text)(TFunction&)) {
  // A separator row answers integer reads with its character code and string reads with the
  // character itself.
  return {text, eval, nullptr, nullptr, HasInteger | HasString};
}

// Parameter rules, one letter a parameter: T text, I exact integer, N number
// read as an integer, F number read as a float, B exact boolean, L a value
// readable as a boolean. A '|' starts the optional parameters.
struct TGeneralFunction {
  int Number;
  const char* Name;
  const char* Parameters;
  TValueKind Kind;
  TEvaluator Eval;
};

// These short aliases only keep the table rows narrow.
constexpr TValueKind S = vkString, I = vkInteger, F = vkFloat, B = vkBoolean;
using A = AnsiString;
using N = int32_t;
using G = TFunction;

// A row's number equals its place in the array, which lets Row index the array directly; RowsSound
// enforces this.
constexpr std::array<TGeneralFunction, 82> Functions = {{
    {0, "LF", "", S, Str([](G&) -> A { return "\r\n"; })},
    {1, "UPPER", "T", S, Str([](G& f) { return AnsiUpperCase(ParamText(f, 0)); })},
    {2, "LOWER", "T", S, Str([](G& f) { return AnsiLowerCase(ParamText(f, 0)); })},
    {3, "COPY", "TII", S, Str([](G& f) {
       const A s = ParamText(f, 0);
       const N index = ParamInt(f, 1);
       return Copy(s, index, ParamInt(f, 2));
     })},
    {4, "POS", "TT", I, Int([](G& f) {
       const A sub = ParamText(f, 0);
       return N(Pos(sub, ParamText(f, 1)));
     })},
    {5, "LENGTH", "T", I, Int([](G& f) { return static_cast<N>(ParamText(f, 0).size()); })},
    {6, "PROP", "T|T", S, Str(general::Prop)},
    {7, "PROPEXIST", "T|T", B, Bool(general::PropExist)},
    {8, "COMPEXIST", "T|T", B, Bool(general::CompExist)},
    {9, "CLASSNAME", "T|T", S, Str(general::ClassName)},
    {10, "CHAR", "T", S, Str([](G& f) {
       const int64_t code = ParamInt(f, 0);
       // Uses the absolute value modulo 256, so -65 and 65 give the same character, and 321 wraps
       // to 65.
       return A(1, static_cast<char>((code < 0 ? -code : code) % 256));
     })},
    {11, "ASCII", "T", I, Int([](G& f) {
       const A s = ParamText(f, 0);
       // Reads the first byte as unsigned, so it gives 0 to 255, and 0 for an empty text.
       return s.empty() ? 0 : N(static_cast<unsigned char>(s[0]));
     })},
    {12, "NUM", "TN", S, Str([](G& f) {
       const A s = ParamText(f, 0);
       return FormatNum(s, ParamInt(f, 1));
     })},
    {13, "TRIM", "T", S, Str([](G& f) { return Trim(ParamText(f, 0)); })},
    {14, "TRIMLEFT", "T", S, Str([](G& f) { return TrimLeft(ParamText(f, 0)); })},
    {15, "TRIMRIGHT", "T", S, Str([](G& f) { return TrimRight(ParamText(f, 0)); })},
    {16, "DELETE", "TII", S, Str([](G& f) {
       A s = ParamText(f, 0);
       const N index = ParamInt(f, 1);
       Delete(s, index, ParamInt(f, 2));
       return s;
     })},
    {17, "INSERT", "TTN", S, Str([](G& f) {
       const A sub = ParamText(f, 0);
       A s = ParamText(f, 1);
       const N index = ParamInt(f, 2);
       // An insertion whose combined length would not fit gives an empty string instead.
       if (!ScriptStringFits(s.size() + sub.size())) return A();
       Insert(sub, s, index);
       return s;
     })},
    {18, "REPLACE", "TTT", S, Str([](G& f) { return ReplaceIn(f, true); })},
    {19, "REPLACESENSITIVE", "TTT", S, Str([](G& f) { return ReplaceIn(f, false); })},
    {20, "ABCOPY", "TII", S, Str([](G& f) {
       const A s = ParamText(f, 0);
       const int64_t a = ParamInt(f, 1);
       const int64_t b = ParamInt(f, 2);
       // a and b are 1-based and inclusive; b before a, or a past the end, gives an empty string.
       if (b < a || a > static_cast<int64_t>(s.size())) return A();
       // The length b - a + 1 is computed in 64 bits and capped at INT32_MAX, so extreme bounds
       // cannot overflow; ABCOPY("abcdef", 2, 4) copies from 2 with length 3.
       return Copy(s, static_cast<int>(a), static_cast<int>(std::min<int64_t>(b - a + 1, INT32_MAX)));
     })},
    {21, "LASTPOS", "TT", I, Int([](G& f) {
       const A sub = ParamText(f, 0);
       return N(LastPos(sub, ParamText(f, 1)));
     })},
    {22, "NEXTPOS", "TTN", I, Int([](G& f) {
       const A sub = ParamText(f, 0);
       const A s = ParamText(f, 1);
       return N(NextPos(sub, s, ParamInt(f, 2)));
     })},
    {23, "DELSPACES", "T", S, Str([](G& f) { return WithoutSpaces(ParamText(f, 0)); })},
    {24, "FILEEXISTS", "T", B, Bool(general::FileExists)},
    {25, "YEAR", "T", I, Int([](G& f) { return N(DatePart(ParamText(f, 0), 0)); })},
    {26, "MONTH", "T", I, Int([](G& f) { return N(DatePart(ParamText(f, 0), 1)); })},
    {27, "DAY", "T", I, Int([](G& f) { return N(DatePart(ParamText(f, 0), 2)); })},
    {28, "DATESEPAR", "", I,
     IntStr([](G&) { return N(static_cast<unsigned char>(FormatSettings().DateSeparator)); },
            [](G&) { return A(1, FormatSettings().DateSeparator); })},
    {29, "DECIMALSEPAR", "", I,
     IntStr([](G&) { return N(static_cast<unsigned char>(FormatSettings().DecimalSeparator)); },
            [](G&) { return A(1, FormatSettings().DecimalSeparator); })},
    {30, "REVERSE", "T", S, Str([](G& f) { return Reversed(ParamText(f, 0)); })},
    {31, "DATE", "", S, Str([](G&) { return DateToStr(Date()); })},
    {32, "TIME", "", S, Str([](G&) { return TimeToStr(Time()); })},
    {33, "VAREXIST", "T", B, Bool([](G& f) { return GlobalExprVar().VariableExists(ParamText(f, 0)); })},
    {34, "MODIFY", "TT", B, Bool([](G& f) {
       const A name = ParamText(f, 0);
       return Modify(name, ParamText(f, 1));
     })},
    {35, "VARFREE", "T", B, Bool([](G& f) { return VarFree(ParamText(f, 0)); })},
    {36, "EVAL", "T", S, Str([](G& f) {
       TScriptTextNest nest;
       // TScriptTextNest limits nested evaluation; when it refuses, and when the text does not
       // parse to a value, EVAL gives an empty string.
       if (!nest.Allowed()) return A();
       const IValuePtr value = ParseScriptText(ParamText(f, 0));
       return value ? value->ReadString() : A();
     })},
    {37, "TEXTEVAL", "T", S, Str(general::TextEval)},
    {38, "VARADD", "TT", B, Bool([](G& f) {
       const A names = ParamText(f, 0);
       return VarAdd(names, ParamText(f, 1));
     })},
    {39, "SHOWMESSAGE", "T", B, Bool(general::ShowMessage)},
    {40, "ADDTOC", "T", B, Bool(general::AddToC)},
    {41, "CLEARC", "", B, Bool(general::ClearC)},
    {42, "SETC", "T", B, Bool(general::SetC)},
    {43, "COUNTC", "", I, Int(general::CountC)},
    {44, "CURRENTDIR", "", S, Str(general::CurrentDir)},
    {45, "ERROR", "T", B, Bool(general::Error)},
    {46, "CREATE_SIMPLE_REPORT", "", B, Bool(general::CreateSimpleReport)},
    {47, "CREATE_MASTERDETAIL_REPORT", "TT", B, Bool(general::CreateMasterDetailReport)},
    {48, "CREATE", "TT", S, Str(general::Create)},
    {49, "INIT", "", B, Bool(general::Init)},
    {50, "STRTODATE", "T", I, Int([](G& f) { return TruncToInt32(StrToDate(ParamText(f, 0))); })},
    {51, "STRTOTIME", "T", F, Flt([](G& f) { return StrToTime(ParamText(f, 0)); })},
    {52, "STRTODATETIME", "T", F, Flt([](G& f) { return StrToDateTime(ParamText(f, 0)); })},
    {53, "DATETOSTR", "F", S, Str([](G& f) { return DateToStr(f.Parameter(0)->ReadFloat()); })},
    {54, "TIMETOSTR", "F", S, Str([](G& f) { return TimeToStr(f.Parameter(0)->ReadFloat()); })},
    {55, "DATETIMETOSTR", "F", S, Str([](G& f) { return DateTimeToStr(f.Parameter(0)->ReadFloat()); })},
    {56, "TOLEFT", "TTN", S, Str([](G& f) { return PaddedIn(f, TPad::Left); })},
    {57, "TORIGHT", "TTN", S, Str([](G& f) { return PaddedIn(f, TPad::Right); })},
    {58, "TOCENTER", "TTN", S, Str([](G& f) { return PaddedIn(f, TPad::Center); })},
    {59, "CREATEFILE", "T", B, Bool(general::CreateFile)},
    {60, "OPENFILE", "T", B, Bool(general::OpenFile)},
    {61, "FILESIZE", "", I, Int(general::FileSize)},
    {62, "EOF", "", B, Bool(general::Eof)},
    {63, "FILEPOS", "", I, Int(general::FilePos)},
    {64, "SEEK", "N", B, Bool(general::Seek)},
    {65, "WRITE", "T", B, Bool(general::Write)},
    {66, "WRITELN", "T", B, Bool(general::WriteLn)},
    {67, "READLN", "", S, Str(general::ReadLn)},
    {68, "READ", "N", S, Str(general::Read)},
    {69, "CLOSEFILE", "", B, Bool(general::CloseFile)},
    {70, "INPUTCLEAR", "", B, Bool(general::InputClear)},
    {71, "INPUTBEGIN", "", B, Bool(general::InputBegin)},
    {72, "INPUTEND", "", B, Bool(general::InputEnd)},
    {73, "INPUTOK", "", B, Bool(general::InputOk)},
    {74, "INPUTFIELD", "N", B, Bool(general::InputField)},
    {75, "RUN", "TBB", B, Bool(general::Run)},
    {76, "PROCESSMESSAGES", "", B, Bool(general::ProcessMessages)},
    {77, "HOURGLASS", "", B, Bool(general::Hourglass)},
    {78, "DEFAULT", "", B, Bool(general::Default)},
    {79, "CLOSEALL", "", B, Bool(general::CloseAll)},
    {80, "TOCLIPBOARD", "T", B, Bool(general::ToClipboard)},
    {81, "SETMODIFY", "L", B, Bool(general::SetModify)},
}};

// The number of a row is its place; names are distinct; a row's kind has its
// evaluator and no other kind has one, besides the separators' texts; the
// parameter rules use only the letters above and at most one '|'.
constexpr bool RowsSound() {
  for (size_t i = 0; i < Functions.size(); ++i) {
    const TGeneralFunction& row = Functions[i];
    if (row.Number != static_cast<int>(i)) return false;
    for (size_t j = 0; j < i; ++j)
      if (std::string_view(row.Name) == Functions[j].Name) return false;
    const uint8_t has = row.Eval.Has;
    // The integer, boolean and float evaluators must match the row's kind exactly, but a string
    // evaluator is only required for string rows. That is why DATESEPAR, an integer row that also
    // has a text, passes the check.
    if (((has & HasInteger) != 0) != (row.Kind == vkInteger) || ((has & HasBoolean) != 0) != (row.Kind == vkBoolean) ||
        ((has & HasFloat) != 0) != (row.Kind == vkFloat) || (row.Kind == vkString && !(has & HasString)))
      return false;
    int bars = 0;
    for (std::string_view rules(row.Parameters); char c : rules) {
      if (c == '|') ++bars;
      else if (std::string_view("TINFBL").find(c) == std::string_view::npos) return false;
    }
    if (bars > 1) return false;
  }
  return true;
}
static_assert(RowsSound(), "the general function table is out of order");

// Row does not check its bounds, so the number must be in 0..81; GeneralFunctionName checks before
// calling it.
const TGeneralFunction& Row(int number) { return Functions[static_cast<size_t>(number)]; }

}  // namespace

int GeneralFunctionCount() { return static_cast<int>(Functions.size()); }

int GeneralFunctionNumber(const AnsiString& upperName) {
  // The comparison is exact, so the caller must upper-case the name first; an unknown name gives
  // -1.
  for (const TGeneralFunction& row : Functions)
    if (upperName == row.Name) return row.Number;
  return -1;
}

const char* GeneralFunctionName(int number) {
  return number >= 0 && number < GeneralFunctionCount() ? Row(number).Name : "";
}

TValueKind TStringExpression::ValueKind() { return Row(FNumber).Kind; }

bool TStringExpression::ParametersValid() {
  const char* rules = Row(FNumber).Parameters;
  const char* optional = std::strchr(rules, '|');
  // The letters before '|' are required and the letters after it are optional. For "T|T", required
  // is 1, so one or two parameters pass and none fails.
  const int required = static_cast<int>(optional ? optional - rules : std::strlen(rules));
  const int count = ParameterCount();
  if (count < required || count > required + (optional ? static_cast<int>(std::strlen(optional + 1)) : 0)) return false;
  for (int i = 0; i < count; ++i) {
    // Optional parameters take their letters from just after the '|', so in "T|T" the second
    // parameter is checked against the final 'T'.
    const char rule = i < required ? rules[i] : optional[1 + i - required];
    if (!ParameterFits(Parameter(i), rule)) return false;
  }
  return true;
}

AnsiString TStringExpression::ReadString() {
  // Uses the row's string evaluator when there is one; otherwise the base TExpression conversion
  // answers, as for integer rows without a text. The other three Read methods below work the same
  // way for their kinds.
  if (const auto eval = Row(FNumber).Eval.String) return eval(*this);
  return TExpression::ReadString();
}

int32_t TStringExpression::ReadInteger() {
  if (const auto eval = Row(FNumber).Eval.Integer) return eval(*this);
  return TExpression::ReadInteger();
}

bool TStringExpression::ReadBoolean() {
  if (const auto eval = Row(FNumber).Eval.Boolean) return eval(*this);
  return TExpression::ReadBoolean();
}

double TStringExpression::ReadFloat() {
  if (const auto eval = Row(FNumber).Eval.Float) return eval(*this);
  return TExpression::ReadFloat();
}
