// Running a procedure: the reading loop, the actions of the statement forms
// and the block stack that carries blocks, conditions, loops and calls.
#include <cctype>
#include <optional>
#include <utility>

#include "CodePage.h"
#include "Dialogs.h"
#include "Prog.h"

namespace {

constexpr const char* AssignMarker = "@@:=@@";

// Counts a nesting level for the time of a scope.
class TDepthGuard {
public:
  explicit TDepthGuard(int& depth) : FDepth(depth) { ++FDepth; }
  ~TDepthGuard() { --FDepth; }
  TDepthGuard(const TDepthGuard&) = delete;
  TDepthGuard& operator=(const TDepthGuard&) = delete;

private:
  int& FDepth;
};

bool IsLoopKind(char kind) {
  switch (kind) {
    case 'D': case 'F': case 'W': case 'd': case 'f': case 'w':
      return true;
    default:
      return false;
  }
}

bool IsLower(char kind) { return kind >= 'a' && kind <= 'z'; }
char ToUpper(char kind) { return static_cast<char>(std::toupper(static_cast<unsigned char>(kind))); }
char ToLower(char kind) { return static_cast<char>(std::tolower(static_cast<unsigned char>(kind))); }

AnsiString LoopVariableName(const TLevelRec& frame) { return frame.Text.substr(0, frame.Text.find(AssignMarker)); }

// Let a run that loops without end still see a Terminate from the editor.
constexpr unsigned MessageInterval = 1000;

}  // namespace

// A run that starts while another executes a statement (an event that
// statement fired) reads with a fresh reader state and gives the interrupted
// run's back when it ends, so that run goes on after the statement; the pause
// flag goes back with it, and a stop asked for in between stops both.
class TProg::TInterruptedRun {
public:
  explicit TInterruptedRun(TProg& prog)
      : FProg(prog), FState(std::exchange(prog.FState, TReaderState())),
        FDebugPaused(prog.FSession.Debugger.Paused), FStopRequested(prog.FSession.StopRequested) {}
  ~TInterruptedRun() {
    TScriptSession& session = FProg.FSession;
    FProg.FState = std::move(FState);
    session.Debugger.Paused = FDebugPaused;
    session.StopRequested = session.StopRequested || FStopRequested;
  }
  TInterruptedRun(const TInterruptedRun&) = delete;
  TInterruptedRun& operator=(const TInterruptedRun&) = delete;

private:
  TProg& FProg;
  TReaderState FState;
  bool FDebugPaused, FStopRequested;
};

void TReaderState::Restart() {
  for (AnsiString& token : Tokens) token.clear();
  for (AnsiString& part : Parts) part.clear();
  Form.clear();
  Pos = Line = StatementStart = Top = SkipLevel = Previous = 0;
  TokenIndex = PartIndex = PartCount = BlockDepth = 0;
  FormNumber = skEmpty;
  AfterHeader = Rejected = Marked = MarkPending = Continued = false;
  FirstChar = HighlightedRow = -1;
}

bool TProg::ExecuteProgram(bool runMode, const AnsiString& name) {
  const bool nested = Running();
  std::optional<TInterruptedRun> interrupted;
  if (nested) interrupted.emplace(*this);
  TDepthGuard depth(FRunDepth);
  TActiveProgScope active(this);
  if (!StartRun(runMode, name)) return false;
  if (!RunStatements(runMode)) return false;
  EndRun(runMode, nested);
  return true;
}

// A fresh reader state at the procedure's body (at the start of the text in
// check mode) with the procedure's frame on the stack; false when the
// procedure does not exist.
bool TProg::StartRun(bool runMode, const AnsiString& name) {
  FState.Restart();
  BeginReading(0);
  TScriptSession& session = FSession;
  session.Debugger.Paused = false;
  session.StopRequested = false;
  FState.Pos = ProcedurePosition(AnsiUpperCase(Trim(name)));
  if (FState.Pos == -1) {
    ReportProgramError("\"PROCEDURE " + name + "\" is not found");
    return false;
  }
  Push('P');
  Top().Position = -1;
  if (!runMode) FState.Pos = 0;
  return true;
}

// Reads and executes (or checks) statements until the procedure returns or
// the text ends; false when a stop ends the run.
bool TProg::RunStatements(bool runMode) {
  TScriptSession& session = FSession;
  while (FState.Pos < static_cast<int>(FState.Text.size())) {
    FState.StatementStart = FState.Pos;
    if (session.StopRequested) return false;
    if (FState.Top == 0) break;
    if (!ReadStatement()) return false;
    if (!runMode) {
      CheckStatement();
      continue;
    }
    if (PauseApplies()) Highlight();
    ExecuteStatement();
    if (PauseApplies())
      Pause();
    else
      ForgetHighlight();  // an error during the statement ended stepping
    if (++FStatementCount % MessageInterval == 0) Application()->ProcessMessages();
  }
  return true;
}

// The outermost run's end ends the error mode and stepping; an event's end
// leaves them to the run it interrupted.
void TProg::EndRun(bool runMode, bool nested) {
  if (!runMode) CheckEnd();
  if (nested) return;
  TScriptSession& session = FSession;
  session.InteractiveErrors = false;
  session.Debugger.State = TDebugState::Run;
}

// ---------------------------------------------------------------------------
// Block stack

bool TProg::Push(char kind) {
  if (FState.Top >= MaxLevels) {
    ReportProgramError("Too deep nesting: more than 100 blocks, loops and procedure calls");
    // A frame that is missing would pair every later END with the wrong block.
    FSession.StopRequested = true;
    return false;
  }
  TLevelRec& frame = FState.Levels[static_cast<size_t>(++FState.Top)];
  frame.Kind = kind;
  frame.Limit = 0;
  frame.Text.clear();
  frame.Position = FState.Pos;
  frame.Line = FState.Line;
  return true;
}

void TProg::Pop() {
  if (FState.Top > 0) --FState.Top;
}

void TProg::GoBackTo(const TLevelRec& frame) {
  FState.Pos = frame.Position;
  FState.Line = frame.Line;
}

void TProg::ReturnFromProcedure() {
  GoBackTo(Top());
  Pop();
}

bool TProg::ReadLoopVariable(const TLevelRec& frame, int32_t& value) {
  const AnsiString name = LoopVariableName(frame);
  if (TryStrToInt(Trim(GlobalExprVar().VariableText(name)), value)) return true;
  value = 0;
  ReportProgramError("For cycle, \"" + name + "\" is not integer value");
  return false;
}

// The end-of-pass test of a loop; a FOR variable is stepped when the loop goes on.
bool TProg::LoopGoesOn(TLevelRec& frame) {
  if (frame.Kind == 'W' || frame.Kind == 'w') return EvaluateStatementText(frame.Text) == "TRUE";
  const bool up = frame.Kind == 'F' || frame.Kind == 'f';
  int32_t value;
  ReadLoopVariable(frame, value);
  if (up ? value >= frame.Limit : value <= frame.Limit) return false;
  const AnsiString name = LoopVariableName(frame);
  TExprVar& vars = GlobalExprVar();
  vars.SetVariable(name, IntToStr(up ? value + 1 : value - 1), vars.VariableKind(name));
  return true;
}

void TProg::EndBlock() {
  if (FState.Top == 0) return;
  if (FState.SkipLevel != 0) {
    if (FState.SkipLevel >= FState.Top) FState.SkipLevel = 0;
    Pop();
    return;
  }
  TLevelRec& frame = Top();
  switch (frame.Kind) {
    case 'B':
      Pop();
      if (FState.Top > 0 && Top().Kind == 'P') ReturnFromProcedure();
      break;
    case 'P':
      ReturnFromProcedure();
      break;
    default:
      if (!IsLoopKind(frame.Kind))
        Pop();
      else if (LoopGoesOn(frame))
        GoBackTo(frame);
      else
        Pop();
      break;
  }
}

// ---------------------------------------------------------------------------
// Statements

void TProg::ExecuteStatement() {
  const int number = FState.FormNumber;
  if (number == skEmpty || FState.Top == 0) return;
  FState.Continued = false;
  if (number == skUnknown) {
    ReportProgramError("Unknown commads");
    PostStep(number);
    return;
  }
  if (FState.SkipLevel != 0 && !(number >= skEnd && number <= skEndElse)) {
    // Skipped conditions and loops still push, so that their BEGIN, ELSE and END pair up.
    if (number >= skIf && number <= skForDownto && Push("iwfd"[number - skIf])) Top().Limit = -1;
    PostStep(number);
    return;
  }
  switch (number) {
    case skAssign:
    case skCall: EvaluateStatementText(Part(1)); break;
    case skEnd: EndBlock(); break;
    case skBegin: DoBegin(); break;
    case skElse: DoElse(false); break;
    case skEndElse: DoElse(true); break;
    case skExit: DoExit(); break;
    case skBreak: DoBreak(); break;
    case skContinue: DoContinue(); break;
    case skProc: DoProc(); break;
    case skIf: DoIf(); break;
    case skWhile: DoWhile(); break;
    case skForTo: DoFor(false); break;
    case skForDownto: DoFor(true); break;
    case skIntegers: DoDeclare("Integer"); break;
    case skFloats: DoDeclare("Float"); break;
    case skBooleans: DoDeclare("Boolean"); break;
    case skStrings: DoDeclare("String"); break;
    case skBeep: MessageBeep(); break;
    case skQuit: DoQuit(); return;
    case skProcedure: ReportProgramError("PROCEDURE declaration in procedure"); break;
    default: break;
  }
  PostStep(number);
}

// Single-statement bodies end after their statement, nested ones together.
void TProg::PostStep(int number) {
  FState.Previous = number;
  if ((number >= skBegin && number <= skEndElse) || (number >= skIf && number <= skForDownto)) return;
  // CONTINUE has already started the next pass; ending the body again would skip one.
  if (FState.Continued) return;
  while (FState.Top > 0 && IsLower(Top().Kind)) {
    const int top = FState.Top;
    EndBlock();
    if (FState.Top == top) break;
  }
}

void TProg::DoBegin() {
  const bool opensBody = FState.Previous == skElse || FState.Previous == skEndElse || (FState.Previous >= skIf && FState.Previous <= skForDownto);
  if (opensBody && FState.Top > 0) {
    TLevelRec& frame = Top();
    frame.Kind = ToUpper(frame.Kind);
    frame.Position = FState.Pos;
    frame.Line = FState.Line;
  } else {
    Push('B');
  }
}

void TProg::DoElse(bool endElse) {
  const char kind = FState.Top > 0 ? Top().Kind : ' ';
  if (endElse) {
    if (kind != 'I') ReportProgramError("\"THEN BEGIN\" not found for \"END ELSE\"");
  } else if (kind != 'i' && kind != 'I') {
    ReportProgramError("\"ELSE\" without \"IF ... THEN\"");
  } else if (kind == 'I') {
    ReportProgramError("\"END\" not found");
  }
  if (FState.Top == 0) return;
  Top().Kind = ToLower(Top().Kind);
  ChangeSkipForElse();
}

// The THEN part ran: skip the ELSE part; it was skipped: run it. A whole IF
// inside a skipped body leaves the skip level alone.
void TProg::ChangeSkipForElse() {
  if (FState.SkipLevel == 0)
    FState.SkipLevel = FState.Top;
  else if (FState.SkipLevel == FState.Top)
    FState.SkipLevel = 0;
}

void TProg::DoExit() {
  while (FState.Top > 0 && Top().Kind != 'P') Pop();
  if (FState.Top > 0) ReturnFromProcedure();
}

// The nearest loop of the running procedure, 0 (after the message) when there is none.
int TProg::FindLoop(const char* withoutCycleMessage) {
  for (int level = FState.Top; level >= 1; --level) {
    const char kind = FState.Levels[static_cast<size_t>(level)].Kind;
    if (IsLoopKind(kind)) return level;
    if (kind == 'P') break;
  }
  ReportProgramError(withoutCycleMessage);
  return 0;
}

void TProg::DoBreak() {
  const int level = FindLoop("\"BREAK\" without cycle");
  if (level != 0) FState.SkipLevel = level;
}

void TProg::DoContinue() {
  const int level = FindLoop("\"CONTINUE\" without cycle");
  if (level == 0) return;
  TLevelRec& frame = FState.Levels[static_cast<size_t>(level)];
  if (LoopGoesOn(frame)) {
    FState.Top = level;
    GoBackTo(frame);
    FState.Continued = true;
  } else {
    FState.SkipLevel = level;
  }
}

void TProg::DoProc() {
  const AnsiString name = AnsiUpperCase(Trim(Part(1)));
  if (name == "MAIN") ReportProgramError("\"PROC MAIN\" -error");
  const int position = ProcedurePosition(name);
  if (position == -1) {
    ReportProgramError("PROC " + name + ", procedure not exists");
    return;
  }
  if (Push('P')) FState.Pos = position;
}

void TProg::DoIf() {
  if (!Push('i')) return;
  const int level = FState.Top;
  const bool holds = EvaluateStatementText(Part(1)) == "TRUE";
  FState.Levels[static_cast<size_t>(level)].Limit = holds ? 1 : -1;
  if (!holds) FState.SkipLevel = level;
}

void TProg::DoWhile() {
  if (!Push('w')) return;
  const int level = FState.Top;
  const AnsiString condition = Part(1);
  TLevelRec& frame = FState.Levels[static_cast<size_t>(level)];
  if (EvaluateStatementText(condition) == "TRUE") {
    frame.Limit = 1;
    frame.Text = condition;
  } else {
    frame.Limit = -1;
    FState.SkipLevel = level;
  }
}

// The limit is taken once; the variable is read again at every pass. A limit
// that is not an integer skips the body like an empty range.
void TProg::DoFor(bool downto) {
  if (!Push(downto ? 'd' : 'f')) return;
  const int level = FState.Top;
  TLevelRec& frame = FState.Levels[static_cast<size_t>(level)];
  frame.Text = Part(1);
  const AnsiString limitText = Part(2);
  try {
    EvaluateStatementText(frame.Text);
  } catch (const Exception&) {
    ReportProgramError("FOR \"?\" cycle expression error");
  }
  int32_t limit = 0;
  bool limitValid = false;
  try {
    limitValid = TryStrToInt(Trim(EvaluateStatementText(limitText)), limit);
  } catch (const Exception&) {
    limitValid = false;
  }
  if (!limitValid) ReportProgramError("FOR ... TO \"?\" parameter is not integer type");
  int32_t value = 0;
  if (limitValid) ReadLoopVariable(frame, value);
  if (!limitValid || (downto ? limit > value : limit < value)) {
    limit = -1;
    frame.Text.clear();
    FState.SkipLevel = level;
  }
  frame.Limit = limit;
}

void TProg::DoDeclare(const char* kindWord) {
  EvaluateStatementText("VarAdd('" + Part(1) + "','" + kindWord + "')");
}

void TProg::DoQuit() {
  FState.Top = 0;
  ClosePreviewWindow(false);
}
