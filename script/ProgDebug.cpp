// The step debugger: breakpoints, stepping, running to a line, pausing with
// the statement's row highlighted, and the editor's commands.
#include "Dialogs.h"
#include "Prog.h"

bool TProg::PauseApplies() const {
  const TDebugState state = FSession.Debugger.State;
  return state == TDebugState::Step || (state == TDebugState::Goto && FState.Marked);
}

// The row shown is the one of the statement's first character, not the end of
// the previous statement where the reading began.
void TProg::Highlight() {
  if (FState.HighlightedRow >= 0) FEditor.SetRowColour(FState.HighlightedRow, clBlack);
  const int row = FEditor.RowOfPosition(FState.FirstChar >= 0 ? FState.FirstChar : FState.StatementStart);
  FEditor.SelectRow(row);
  FEditor.SetRowColour(row, clBlue);
  FState.HighlightedRow = row;
  FEditor.SetFocus();
  Application()->ProcessMessages();
}

void TProg::ForgetHighlight() {
  if (FState.HighlightedRow >= 0) FEditor.SetRowColour(FState.HighlightedRow, clBlack);
  FState.HighlightedRow = -1;
}

// Waits for a debugging command. Without a user-interface layer nothing could
// ever answer, so the run goes on at once.
void TProg::Pause() {
  TScriptSession& session = FSession;
  session.Debugger.Paused = true;
  Highlight();
  while (session.Debugger.Paused && !session.StopRequested)
    if (!Application()->ProcessMessages()) break;
  ForgetHighlight();
  session.Debugger.Paused = false;
}

void DebugCommand(TDebugState command, const AnsiString& name) {
  TScriptSession& session = ScriptSession();
  TDebugger& debugger = session.Debugger;
  if (command == TDebugState::Terminate) {
    session.InteractiveErrors = false;
    session.StopRequested = true;
    return;
  }
  TProg* prog = Prog();
  if (!prog) return;
  switch (command) {
    case TDebugState::Run: case TDebugState::Goto: case TDebugState::Step: case TDebugState::Next: break;
    case TDebugState::RunCommand: command = TDebugState::Run; break;
    default: return;
  }
  debugger.State = command;
  TProgEditor& editor = prog->Editor();
  if (command == TDebugState::Goto) debugger.RunToLine = editor.CaretRow() - 1;
  if (command == TDebugState::Next) {
    if (!debugger.Paused) {
      debugger.State = TDebugState::Step;
    } else {
      debugger.State = TDebugState::Goto;
      debugger.RunToLine = editor.CaretRow();
    }
  }
  debugger.Paused = false;
  editor.SetFocus();
  if (!session.InteractiveErrors) RunProcedure(name, true);
}

// A breakpoint's line is the editor row less one: the current line while the
// statement that starts on that row is read.
void ToggleBreakpoint(TProgEditor& editor) {
  editor.SetFocus();
  editor.CaretToRowStart();
  const int row = editor.CaretRow();
  if (Trim(editor.RowText(row)).empty()) return;
  editor.SelectRow(row);
  std::set<int>& breakpoints = ScriptSession().Debugger.Breakpoints;
  if (breakpoints.insert(row - 1).second) {
    editor.SetRowUnderline(row);
  } else {
    breakpoints.erase(row - 1);
    editor.ClearRowStyle(row);
  }
}
