// The interpreter's state, owned in one place: the run flags, the step
// debugger, the program object, the variables, the script's open file and the
// container's list of names. All runs share one session; an event that fires
// while a statement runs starts a nested run on the same session. The process
// has one from its start; a scope puts a fresh one in place (tests, tools).
#pragma once

#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#include "prExpr.h"

class TProg;
class TStrings;

// The debugger's states and the program editor's commands, by their numbers.
// Next is turned into Step or Goto by the command at once and never seen by a
// run; RunCommand is Run as the editor's tool row sends it.
enum class TDebugState : int { Run = 0, Goto = 4, Step = 7, Next = 8, RunCommand = 9, Terminate = 10 };

struct TDebugger {
  TDebugState State = TDebugState::Run;
  // The target line of Goto.
  int RunToLine = 0;
  // Lines (editor row less one) on which a run turns into stepping; they
  // survive runs and programs, only ToggleBreakpoint changes them.
  std::set<int> Breakpoints;
  // True while a run waits for a debugging command.
  bool Paused = false;
};

// The last error of the interpreter, for the editor to show its place.
struct TLastScriptError {
  AnsiString Text;
  int Line = -1;
  int Position = -1;
};

class TScriptSession {
public:
  TScriptSession();
  ~TScriptSession();
  TScriptSession(const TScriptSession&) = delete;
  TScriptSession& operator=(const TScriptSession&) = delete;

  // False: errors raise EExpression. True: a program runs and errors are asked about.
  bool InteractiveErrors = false;
  // Set when the user chose to stop the running program.
  bool StopRequested = false;
  TDebugger Debugger;
  TLastScriptError LastScriptError;
  // The variables; they live as long as the session, across runs.
  TExprVar Variables;
  // The container window's list of component names (ADDTOC, SETC); the list
  // stays its owner's; nullptr until one is handed over.
  TStrings* CollectedComponents = nullptr;

  // Safe mode also makes the database layer refuse SQL that changes data.
  bool SafeMode() const { return FSafeMode; }
  void SetSafeMode(bool on);

  // The program object of ProgInit, the objects replaced while one of their
  // runs waits (freed when the outermost run returns), the count of runs in
  // progress and the object whose run or scan is in progress.
  std::unique_ptr<TProg> Program;
  std::vector<std::unique_ptr<TProg>> Retired;
  int ActiveRuns = 0;
  TProg* ActiveProg = nullptr;

  // Statement texts being parsed inside one another (EVAL of EVAL ...).
  int TextNesting = 0;

  struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  // The one file of the script's file functions.
  std::unique_ptr<std::FILE, TFileCloser> File;

private:
  bool FSafeMode = false;
};

// The session in place.
TScriptSession& ScriptSession();

// Puts a fresh session in place for the scope's lifetime and the previous one
// back afterwards (with its safe mode).
class TScriptSessionScope {
public:
  TScriptSessionScope();
  ~TScriptSessionScope();
  TScriptSessionScope(const TScriptSessionScope&) = delete;
  TScriptSessionScope& operator=(const TScriptSessionScope&) = delete;
  TScriptSession& Session() { return *FSession; }

private:
  std::unique_ptr<TScriptSession> FSession;
  TScriptSession* FPrevious;
};
