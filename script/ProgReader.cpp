// Reading one statement from the program text and reducing it to its form:
// reserved words stay, expression parts become y, an assignment target x.
#include <string_view>

#include "CodePage.h"
#include "ExprSupport.h"
#include "Prog.h"

namespace {

// Each word stands between blanks, so searching for a token wrapped in blanks matches whole words
// only; for example " TO " is found, while " T " is not.
constexpr std::string_view ReservedWords =
    " TINTEGER TFLOAT TBOOLEAN TSTRING BEGIN END  IF THEN ELSE - FOR TO DOWNTO DO WHILE  BEEP BREAK CONTINUE "
    "EXIT QUIT  PROCEDURE PROC ";

// The marker joins an assignment's target and value in one part, and ProgExec cuts a FOR
// variable's name at the same marker.
constexpr const char* AssignMarker = "@@:=@@";

// Forms by number; the index is the number.
constexpr std::array<std::string_view, 21> Forms = {
    "x",        "END",          "BEGIN",           "ELSE",          "END ELSE",   "EXIT",       "BREAK",
    "CONTINUE", "PROC y",       "IF y THEN",       "WHILE y DO",    "FOR x TO y DO", "FOR x DOWNTO y DO",
    "y TINTEGER", "y TFLOAT",   "y TBOOLEAN",      "y TSTRING",     "BEEP",       "QUIT",       "PROCEDURE y",
    "m"};

// The empty token is no word, although two blanks stand together in the list.
bool IsReserved(const AnsiString& token) {
  // PROCEDURE, the longest word, has nine characters, so longer tokens cannot match, and the
  // buffer of 12 holds a blank, at most nine characters and a blank.
  if (token.empty() || token.size() > 9) return false;
  char buffer[12];
  buffer[0] = ' ';
  token.copy(buffer + 1, token.size());
  buffer[token.size() + 1] = ' ';
  return ReservedWords.find(std::string_view(buffer, token.size() + 2)) != std::string_view::npos;
}

// Gives the index of the matching form. No text at all gives skEmpty, and text that matches no
// form gives skUnknown.
int FormNumberOf(const AnsiString& form) {
  if (form.empty()) return skEmpty;
  for (size_t i = 0; i < Forms.size(); ++i)
    if (Forms[i] == form) return static_cast<int>(i);
  return skUnknown;
}

bool AllIdentChars(std::string_view text) {
  for (char c : text)
    if (!IsIdentChar(c)) return false;
  return true;
}

}  // namespace

// Parts are numbered from 1. Any number outside 1..PartCount gets a shared empty string instead of
// a stale part left over from a longer statement.
const AnsiString& TProg::Part(int number) const {
  static const AnsiString none;
  return number >= 1 && number <= FState.PartCount ? FState.Parts[static_cast<size_t>(number)] : none;
}

// Reading works on a copy of the editor text, so every position in FState indexes this copy.
void TProg::BeginReading(int position) {
  FState.Text = FEditor.Text();
  FState.Pos = position;
  FState.Line = 0;
}

// ---------------------------------------------------------------------------
// Reader

// Takes the next character: tests for a stop, follows carriage returns with
// the caret and makes the debugging marks.
bool TProg::NextChar(char& c) {
  if (FSession.StopRequested) return false;
  // Callers check Pos against the text length before each call.
  c = FState.Text[static_cast<size_t>(FState.Pos)];
  if (c == '\r') {
    // Line becomes the row that this carriage return ends. Text on row r is therefore read with
    // Line r-1, which is why breakpoints and run-to lines are kept as the row less one.
    FState.Line = FEditor.PlaceCaret(FState.Pos);
    MarkForDebugging();
  } else if (FState.MarkPending) {
    MarkForDebugging();
  }
  FState.MarkPending = false;
  ++FState.Pos;
  return true;
}

void TProg::MarkForDebugging() {
  if (FState.Marked) return;
  TDebugger& debugger = FSession.Debugger;
  // A breakpoint also switches the debugger to Step, so the statements after it pause as well. A
  // run-to line only sets Marked, which PauseApplies honours in the Goto state.
  if (FState.Line == debugger.RunToLine && debugger.RunToLine > 0) {
    FState.Marked = true;
  } else if (debugger.Breakpoints.count(FState.Line) != 0) {
    FState.Marked = true;
    debugger.State = TDebugState::Step;
  }
}

// Skips a // comment (last is '/') through its carriage return or a { } comment
// through its brace; false when a stop was requested.
bool TProg::SkipComment(char last) {
  // The closing carriage return also goes through NextChar, so line tracking and debugging marks
  // still happen inside comments.
  const char end = last == '/' ? '\r' : '}';
  char c;
  while (FState.Pos < static_cast<int>(FState.Text.size())) {
    if (!NextChar(c)) return false;
    if (c == end) break;
  }
  return true;
}

AnsiString& TProg::CurrentToken() { return FState.Tokens[static_cast<size_t>(FState.TokenIndex)]; }

void TProg::RejectStatement(const char* message) {
  // Only the first reason a statement is rejected is reported.
  if (FState.Rejected) return;
  FState.Rejected = true;
  ReportProgramError(message);
}

void TProg::AppendToToken(char c) {
  // Once MaxTokens is reached, further characters are dropped and the statement is rejected.
  if (FState.TokenIndex >= MaxTokens) {
    RejectStatement("Statement too long: more than 31 tokens");
    return;
  }
  // Pos has already moved past the character, so this records its own offset. Highlight shows the
  // row of this first character.
  if (FState.FirstChar < 0) FState.FirstChar = FState.Pos - 1;
  CurrentToken() += c;
}

void TProg::EndToken() {
  // An empty token does not advance the index, so a run of blanks or line breaks never creates
  // empty tokens.
  if (FState.TokenIndex < MaxTokens && !CurrentToken().empty()) ++FState.TokenIndex;
}

void TProg::AddOwnToken(const char* token) {
  // Ends the token being built, then stores ":=" or ":" as a token of its own.
  if (FState.FirstChar < 0) FState.FirstChar = FState.Pos - 1;
  EndToken();
  if (FState.TokenIndex >= MaxTokens) {
    RejectStatement("Statement too long: more than 31 tokens");
    return;
  }
  CurrentToken() = token;
  ++FState.TokenIndex;
}

// The target of ":=" is the token being built: the only one, or the one after FOR.
void TProg::CheckAssignmentTarget() {
  if (FState.TokenIndex >= MaxTokens) return;
  const AnsiString& target = CurrentToken();
  // The target is the token being built. In "I:=1" this is token 0, and in "FOR I:=1" it is token
  // 1 after FOR. Any other place is reported.
  const bool placed = FState.TokenIndex == 0 || (FState.TokenIndex == 1 && FState.Tokens[0] == "FOR");
  if (!placed)
    ReportProgramError("Identificator name error");
  else if (target.empty())
    ReportProgramError("? := ..., identificator name not found");
  else if (!AllIdentChars(target))
    ReportProgramError("Identificator name error");
  else if (!IsIdentStart(target[0]))
    ReportProgramError("Identificator name (first character) error");
}

bool TProg::EndsStatement() const {
  // These words end a statement without a semicolon, so "IF A THEN B;" is read as the statement
  // "IF A THEN" followed by the statement "B".
  if (FState.TokenIndex >= MaxTokens) return false;
  const AnsiString& t = FState.Tokens[static_cast<size_t>(FState.TokenIndex)];
  return t == "DO" || t == "THEN" || t == "ELSE" || t == "BEGIN";
}

bool TProg::ReadStatement() {
  // Only the slots up to the last used index can hold text from the previous statement.
  for (int i = 0; i <= FState.TokenIndex && i < MaxTokens; ++i) FState.Tokens[static_cast<size_t>(i)].clear();
  FState.TokenIndex = 0;
  FState.Rejected = false;
  FState.Marked = false;
  FState.FirstChar = -1;
  FState.MarkPending = true;
  bool inString = false;
  const int length = static_cast<int>(FState.Text.size());
  char c;
  while (FState.Pos < length) {
    if (!NextChar(c)) return false;
    if (inString) {
      // A string that runs across a line break is reported, but reading goes on and the string
      // still ends only at a quote.
      if (c == '\r') ReportProgramError("Error end of string");
      AppendToToken(c);
      if (c == '\'') inString = false;
      continue;
    }
    switch (c) {
      // A lone LF is skipped. The CR before it has already ended the token and set the line.
      case '\n':
        continue;
      case ';':
        ReduceStatement();
        return true;
      case ' ':
      case '\r':
        EndToken();
        continue;
      case '\'':
        EndToken();
        AppendToToken(c);
        inString = true;
        continue;
      case '{':
        if (!SkipComment(c)) return false;
        continue;
      case '/':
        // A single '/' is not a comment and falls through as part of a token, such as a division.
        if (FState.Pos < length && FState.Text[static_cast<size_t>(FState.Pos)] == '/') {
          if (!SkipComment(c)) return false;
          continue;
        }
        break;
      case ':':
        if (FState.Pos < length && FState.Text[static_cast<size_t>(FState.Pos)] == '=') {
          CheckAssignmentTarget();
          AddOwnToken(":=");
          // Skips the '=' that the lookahead has already seen.
          ++FState.Pos;
        } else {
          AddOwnToken(":");
        }
        continue;
      default:
        break;
    }
    // Characters outside strings are upper-cased, so reserved words match in any case; string
    // tokens keep their case.
    AppendToToken(AnsiUpperChar(c));
    // Without this lookahead, the DO at the start of DOWNTO would end the statement.
    if (FState.TokenIndex < MaxTokens && CurrentToken() == "DO" && FState.Pos < length &&
        (FState.Text[static_cast<size_t>(FState.Pos)] == 'W' || FState.Text[static_cast<size_t>(FState.Pos)] == 'w')) {
      CurrentToken() += 'W';
      ++FState.Pos;
    }
    if (EndsStatement()) break;
  }
  // The end of the text and the words tested by EndsStatement reduce the tokens read so far.
  ReduceStatement();
  return true;
}

// ---------------------------------------------------------------------------
// Reduction

void TProg::BeginPart() {
  // A reserved word starts a new part only when the current part has text, so reserved words that
  // follow one another share one empty slot.
  if (FState.PartIndex == 0) {
    FState.PartIndex = 1;
  } else if (!FState.Parts[static_cast<size_t>(FState.PartIndex)].empty()) {
    if (FState.PartIndex == MaxParts) {
      RejectStatement("Statement too long: more than 10 expression parts");
      return;
    }
    ++FState.PartIndex;
  }
}

void TProg::AppendToPart(const AnsiString& text) {
  // Tokens of one part are joined without blanks, so "A + B" becomes "A+B"; blanks inside a string
  // token stay.
  if (FState.PartIndex == 0) FState.PartIndex = 1;
  FState.Parts[static_cast<size_t>(FState.PartIndex)] += text;
}

void TProg::AppendY() {
  // Several tokens in a row add a single y, so a whole expression counts as one y.
  if (FState.Form.empty() || (FState.Form.back() != 'x' && FState.Form.back() != 'y')) FState.Form += " y";
}

void TProg::ReduceAssignment(int tokenIndex, int tokenCount) {
  if (FState.PartIndex == 0) FState.PartIndex = 1;
  AnsiString& target = FState.Parts[static_cast<size_t>(FState.PartIndex)];
  // Targets that contain EVAL skip the name checks. All of these errors only report, and the
  // reduction goes on.
  if (target.find("EVAL") == AnsiString::npos) {
    if (target.empty())
      ReportProgramError("Empty variabale or property name for modify // ?:=");
    else if (!IsIdentStart(target[0]))
      ReportProgramError("Varaibale or property name error  (disabled first charcter) ");
    else if (!AllIdentChars(target))
      ReportProgramError(target.find('.') != AnsiString::npos ? "Property name contains disabled character"
                                                               : "Variable name contains disabled character");
  }
  const AnsiString& next = tokenIndex + 1 < tokenCount ? FState.Tokens[static_cast<size_t>(tokenIndex + 1)] : AnsiString();
  if (target.compare(0, 2, ":=") == 0)
    ReportProgramError("Missing value // x:=x:=x ");
  else if (next.empty())
    ReportProgramError("Missing value // x:=? ");
  else if (IsReserved(next))
    ReportProgramError("Missing value, x:=\"RESERVED WORD\"");
  // Example "X:=X+1": part 1 becomes "X@@:=@@", and the next token is appended to it, giving
  // "X@@:=@@X+1". The form ends in x and maps to number 0.
  target += AssignMarker;
  AppendY();
  FState.Form.back() = 'x';
}

// A lone expression is a call when its name, up to "(", is an identifier.
void TProg::ResolveCall() {
  // A missing "(" gives npos, so the whole part is tested. "SHOWMESSAGE('A')" tests "SHOWMESSAGE"
  // and becomes form "m".
  const AnsiString& first = FState.Parts[1];
  const size_t paren = first.find('(');
  if (AllIdentChars(std::string_view(first).substr(0, paren)))
    FState.Form = "m";
  else
    ReportProgramError("Expression expected");
}

void TProg::ReduceStatement() {
  FState.Form.clear();
  // Clears the parts the previous statement used, up to its PartIndex.
  for (int i = 1; i <= FState.PartIndex; ++i) FState.Parts[static_cast<size_t>(i)].clear();
  FState.PartIndex = 0;
  // The count includes the token being built at TokenIndex, which EndsStatement and ';' leave
  // unended. When the limit is hit, all MaxTokens slots count.
  const int tokenCount = FState.TokenIndex < MaxTokens ? FState.TokenIndex + 1 : MaxTokens;
  // Example "FOR I:=1 TO 10 DO". FOR opens part 1, "I:=1" fills it, TO opens part 2 with "10", and
  // DO opens part 3. This gives the form " FOR x TO y DO" with three parts.
  for (int i = 0; i < tokenCount && !FState.Rejected; ++i) {
    const AnsiString& token = FState.Tokens[static_cast<size_t>(i)];
    // An empty slot appears when the statement's last token was already ended, for example by a
    // blank before ';'.
    if (token.empty()) continue;
    if (IsReserved(token)) {
      FState.Form += ' ';
      FState.Form += token;
      BeginPart();
    } else if (token == ":=" && i + 1 < tokenCount) {
      ReduceAssignment(i, tokenCount);
    } else if (token == ":=") {
      ReportProgramError(FState.Parts[static_cast<size_t>(FState.PartIndex)] + ":= ?");
    } else {
      AppendToPart(token);
      AppendY();
    }
  }
  FState.PartCount = FState.PartIndex;
  // A trailing reserved word such as DO opens an empty part, which is dropped here. In the FOR
  // example, PartCount becomes 2.
  if (FState.PartCount > 0 && FState.Parts[static_cast<size_t>(FState.PartCount)].empty()) --FState.PartCount;
  // A rejected statement ends with an empty form, which maps to skEmpty, so it is neither executed
  // nor checked.
  if (FState.Rejected) {
    FState.Form.clear();
    FState.PartCount = 0;
  }
  // Every reserved word was added with a leading blank, so the first one leaves a blank to strip.
  if (!FState.Form.empty() && FState.Form.front() == ' ') FState.Form.erase(0, 1);
  if (FState.Form == "y") ResolveCall();
  FState.FormNumber = FormNumberOf(FState.Form);
}

// ---------------------------------------------------------------------------
// Syntax check of one statement and of the end of the text

void TProg::CheckStatement() {
  if (FState.FormNumber == skEmpty) return;
  // The statement after a PROCEDURE header must begin with BEGIN.
  if (FState.AfterHeader && FState.Form.compare(0, 5, "BEGIN") != 0) ReportProgramError("BEGIN not found - PROCEDURE BEGIN");
  FState.AfterHeader = false;
  if (FState.FormNumber == skUnknown) ReportProgramError("Expression expected");
  // Parentheses are balanced per part. A quote toggles the string state, and parentheses inside
  // strings are ignored. For example, "F((A)" ends with open = 1 and is reported as a missing ")".
  for (int p = 1; p <= FState.PartCount; ++p) {
    int open = 0;
    bool inString = false;
    for (char c : FState.Parts[static_cast<size_t>(p)]) {
      if (c == '\'') inString = !inString;
      if (inString) continue;
      if (c == '(') ++open;
      if (c == ')') --open;
    }
    if (open > 0) ReportProgramError("\")\" expected but \";\" found");
    if (open < 0) ReportProgramError("\"(\" expected but \";\" found");
  }
  // BlockDepth carries over from statement to statement, so BEGIN and END pair across the whole
  // text; "END ELSE" counts as an END.
  std::string_view words(FState.Form);
  while (!words.empty()) {
    const size_t blank = words.find(' ');
    const std::string_view word = words.substr(0, blank);
    if (word == "BEGIN") ++FState.BlockDepth;
    if (word == "END" && --FState.BlockDepth < 0) ReportProgramError("BEGIN not found");
    words = blank == std::string_view::npos ? std::string_view() : words.substr(blank + 1);
  }
  // A PROCEDURE header must stand outside every BEGIN block, and its BEGIN must start a separate
  // statement.
  if (FState.Form.find("PROCEDURE") != AnsiString::npos) {
    if (FState.Form.find("BEGIN") != AnsiString::npos)
      ReportProgramError("Structure error:+\r  Procedure NAME;\r  Begin ...End;");
    if (FState.BlockDepth != 0) ReportProgramError("Statement expected (BEGIN END) but \"PROCEDURE\" found");
    FState.AfterHeader = true;
  }
}

void TProg::CheckEnd() {
  // At the end of the text, every BEGIN must be closed and the last procedure header must have had
  // a body.
  if (FState.BlockDepth != 0) ReportProgramError("Statement expected (BEGIN END) error");
  if (FState.AfterHeader) ReportProgramError("Procedure body ? ");
}
