// The program interpreter: the table of procedures of a program text, the
// statement reader, the executor with its block stack, the syntax check and
// the step debugger. The text is never compiled: every run reads it anew,
// statement by statement.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ProgEditor.h"
#include "ScriptSession.h"
#include "prExpr.h"

// One record of the block stack.
struct TLevelRec {
  // P procedure, B block, i/I IF, w/W WHILE, f/F FOR TO, d/D FOR DOWNTO;
  // lower case: the body is the next statement, upper case: a BEGIN block.
  char Kind = 'P';
  // FOR: the limit; IF, WHILE: 1 when the body runs, -1 when it is skipped.
  int32_t Limit = 0;
  // WHILE: the condition; FOR: the marked assignment of the loop variable.
  AnsiString Text;
  // Where to go on: a procedure's return point, a loop's body start.
  int32_t Position = -1;
  int32_t Line = 0;
};

// Statement forms by number.
enum TStatementKind : int {
  skAssign = 0, skEnd, skBegin, skElse, skEndElse, skExit, skBreak, skContinue, skProc, skIf,
  skWhile, skForTo, skForDownto, skIntegers, skFloats, skBooleans, skStrings, skBeep, skQuit,
  skProcedure, skCall, skEmpty = 100, skUnknown = -1
};

// Limits of the reader and the block stack.
inline constexpr int MaxProgLevels = 100;
inline constexpr int MaxProgTokens = 31;
inline constexpr int MaxProgParts = 10;

// Where one run stands in the text: the reader's position and line, the
// statement being read and reduced, and the block stack. A run started while
// another executes a statement (an event that statement fired) gets a fresh
// one and gives the interrupted run's back when it ends.
struct TReaderState {
  AnsiString Text;
  int Pos = 0;
  int Line = 0;
  // The text position at which the reading of the current statement began.
  int StatementStart = 0;
  std::array<TLevelRec, MaxProgLevels + 1> Levels;  // indexed from 1
  int Top = 0;
  // The level whose body is skipped (0: none).
  int SkipLevel = 0;
  // The form number of the statement before.
  int Previous = 0;
  // The statement reduced to its form ("IF y THEN") and the form's number.
  AnsiString Form;
  int FormNumber = skEmpty;
  std::array<AnsiString, MaxProgTokens> Tokens;
  int TokenIndex = 0;
  std::array<AnsiString, MaxProgParts + 1> Parts;  // indexed from 1
  int PartIndex = 0;
  int PartCount = 0;
  int BlockDepth = 0;
  bool AfterHeader = false;
  bool Rejected = false;
  bool Marked = false;
  bool MarkPending = false;
  bool Continued = false;
  int FirstChar = -1;
  int HighlightedRow = -1;

  // Back to a fresh state's values without making the arrays anew: every
  // run starts so, and an event's run is short. The block stack keeps its
  // records (Push writes every field of the one it takes).
  void Restart();
};

// The program object, bound to the editor that holds the text (not owned).
class TProg {
public:
  static constexpr int MaxLevels = MaxProgLevels;
  static constexpr int MaxTokens = MaxProgTokens;
  static constexpr int MaxParts = MaxProgParts;

  explicit TProg(TProgEditor& editor);
  TProg(const TProg&) = delete;
  TProg& operator=(const TProg&) = delete;
  TProgEditor& Editor() const { return FEditor; }

  // Procedure table: NAME (upper case) and the position right after the header's ";".
  void ScanProcedures();
  void AddProcedure(const AnsiString& name, int position);
  int ProcedureIndex(const AnsiString& name) const;
  int ProcedurePosition(const AnsiString& name);
  AnsiString ProcedureNames() const;
  int ProcedureCount() const { return static_cast<int>(FProcedures.size()); }

  // Run mode executes the named procedure; check mode reads the whole text.
  bool ExecuteProgram(bool runMode, const AnsiString& name);
  void ExecuteStatement();
  void EndBlock();

  // Reading: takes the editor's text and starts at position with line 0.
  void BeginReading(int position);
  // Reads and reduces one statement; false when a stop was requested.
  bool ReadStatement();
  const AnsiString& StatementForm() const { return FState.Form; }
  int FormNumber() const { return FState.FormNumber; }
  int PartCount() const { return FState.PartCount; }
  // Parts are numbered from 1.
  const AnsiString& Part(int number) const;
  int CurrentLine() const { return FState.Line; }
  int CurrentPosition() const { return FState.Pos; }
  int StatementStart() const { return FState.StatementStart; }
  int StackTop() const { return FState.Top; }
  int SkipLevel() const { return FState.SkipLevel; }
  // True while this object executes a run or a check.
  bool Running() const { return FRunDepth > 0; }

private:
  struct TProcedure {
    AnsiString Name;
    int Position;
  };

  // Reader
  bool NextChar(char& c);
  bool SkipComment(char last);
  void MarkForDebugging();
  AnsiString& CurrentToken();
  void AppendToToken(char c);
  void EndToken();
  void AddOwnToken(const char* token);
  void CheckAssignmentTarget();
  void RejectStatement(const char* message);
  bool EndsStatement() const;
  // Reduction
  void ReduceStatement();
  void BeginPart();
  void AppendToPart(const AnsiString& text);
  void ReduceAssignment(int tokenIndex, int tokenCount);
  void AppendY();
  void ResolveCall();
  // Check mode
  void CheckStatement();
  void CheckEnd();
  // Execution
  TLevelRec& Top() { return FState.Levels[static_cast<size_t>(FState.Top)]; }
  bool Push(char kind);
  void Pop();
  void ReturnFromProcedure();
  void GoBackTo(const TLevelRec& frame);
  void PostStep(int number);
  void DoBegin();
  void DoElse(bool endElse);
  void ChangeSkipForElse();
  void DoExit();
  int FindLoop(const char* withoutCycleMessage);
  void DoBreak();
  void DoContinue();
  void DoProc();
  void DoIf();
  void DoWhile();
  void DoFor(bool downto);
  void DoDeclare(const char* kindWord);
  void DoQuit();
  bool LoopGoesOn(TLevelRec& frame);
  bool ReadLoopVariable(const TLevelRec& frame, int32_t& value);
  // Debugging
  bool PauseApplies() const;
  void Highlight();
  void Pause();
  void ForgetHighlight();

  // Steps of a run
  class TInterruptedRun;
  bool StartRun(bool runMode, const AnsiString& name);
  bool RunStatements(bool runMode);
  void EndRun(bool runMode, bool nested);

  TProgEditor& FEditor;
  // The session the program belongs to (the one of its ProgInit).
  TScriptSession& FSession;
  std::vector<TProcedure> FProcedures;
  // The reader state of the run in progress.
  TReaderState FState;
  int FRunDepth = 0;
  unsigned FStatementCount = 0;
};

// The program object, or nullptr before ProgInit and after ProgFree.
TProg* Prog();
// Replaces the program object by one bound to editor and scans its procedures;
// scan errors are raised.
void ProgInit(TProgEditor& editor);
void ProgFree();

int ProcedureIndex(const AnsiString& name);
int ProcedurePosition(const AnsiString& name);
AnsiString ProcedureNames();
int ProcedureCount();
// The syntax check of the whole text; false with LastScriptError set.
bool CheckProcedure(const AnsiString& name);
// Runs a procedure; true when the run ended normally.
bool RunProcedure(const AnsiString& name, bool highlight);

// Appends the line, records LastScriptError and reports the text.
void ReportProgramError(const AnsiString& message);
// Parses and reads a statement's expression text; assignments take effect here.
AnsiString EvaluateStatementText(AnsiString text);

// The editor's debugging commands (Run, Goto, Step, Next, RunCommand,
// Terminate); any other value does nothing.
void DebugCommand(TDebugState command, const AnsiString& name);
void ToggleBreakpoint(TProgEditor& editor);

// The object whose run or procedure scan is in progress (messages take its
// line and position), else the program object.
TProg* ActiveProg();
class TActiveProgScope {
public:
  explicit TActiveProgScope(TProg* prog);
  ~TActiveProgScope();
  TActiveProgScope(const TActiveProgScope&) = delete;
  TActiveProgScope& operator=(const TActiveProgScope&) = delete;

private:
  TProg* FPrevious;
};
