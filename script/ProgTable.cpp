// The program object's life, its table of procedures and the entries that
// other parts of the system call: run, check and the error reporter.
#include <memory>

#include "Dialogs.h"
#include "ExprSupport.h"
#include "Prog.h"

namespace {

// A program object replaced while one of its runs waits (a pause, a dialog)
// lives on until the outermost run has returned.
void RetireProgram() {
  TScriptSession& session = ScriptSession();
  if (!session.Program) return;
  if (session.ActiveRuns > 0)
    session.Retired.push_back(std::move(session.Program));
  else
    session.Program.reset();
}

void ShowUseProgInit() { MessageDlg("use ProgInit", mtWarning, TMsgDlgButtons{mbOK}); }

// Counts the runs in progress; the last one to end frees the retired programs,
// whichever way it ends.
class TRunScope {
public:
  TRunScope() : FSession(ScriptSession()) { ++FSession.ActiveRuns; }
  ~TRunScope() {
    if (--FSession.ActiveRuns == 0) FSession.Retired.clear();
  }
  TRunScope(const TRunScope&) = delete;
  TRunScope& operator=(const TRunScope&) = delete;

private:
  TScriptSession& FSession;
};

// Runs one entry of the interpreter. The system's own errors (the script's,
// conversions, files, databases) end it with false; anything else, such as
// exhausted memory, is no script fault and goes on to the caller.
template <class F> bool GuardedRun(F run) {
  TRunScope scope;
  try {
    return run();
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace

TActiveProgScope::TActiveProgScope(TProg* prog) : FPrevious(ScriptSession().ActiveProg) {
  ScriptSession().ActiveProg = prog;
}
TActiveProgScope::~TActiveProgScope() { ScriptSession().ActiveProg = FPrevious; }

TProg* ActiveProg() {
  TScriptSession& session = ScriptSession();
  return session.ActiveProg ? session.ActiveProg : session.Program.get();
}

TProg::TProg(TProgEditor& editor) : FEditor(editor), FSession(ScriptSession()) {
  FSession.LastScriptError = TLastScriptError();
}

// ---------------------------------------------------------------------------
// Procedure table

void TProg::ScanProcedures() {
  TActiveProgScope active(this);
  FProcedures.clear();
  FState.Line = -1;
  AnsiString text = AnsiUpperCase(FEditor.Text());
  // Nothing inside quotes is a header; comments are not excluded.
  for (size_t quote = text.find('\''); quote != AnsiString::npos; quote = text.find('\'', quote)) {
    const size_t close = text.find('\'', quote + 1);
    const size_t end = close == AnsiString::npos ? text.size() : close + 1;
    text.replace(quote, end - quote, end - quote, 'x');
    quote = end;
  }
  constexpr size_t WordLength = 9;  // "PROCEDURE"
  for (size_t at = text.find("PROCEDURE "); at != AnsiString::npos; at = text.find("PROCEDURE ", at + 2)) {
    const AnsiString after = text.substr(at + WordLength, 255);
    const size_t semicolon = after.find(';');
    if (semicolon != AnsiString::npos) {
      const AnsiString name = Trim(after.substr(0, semicolon));
      if (!name.empty()) AddProcedure(name, static_cast<int>(at + WordLength + semicolon + 1));
    }
    text[at] = text[at + 1] = 'x';
  }
}

void TProg::AddProcedure(const AnsiString& name, int position) {
  if (ProcedureIndex(name) != -1) {
    ReportProgramError("Procedure \"" + name + "\" redeclared");
    return;
  }
  if (name.empty() || !IsIdentStart(name[0])) {
    ReportProgramError("Procedure name \"" + name + "\" - error primary char");
  } else {
    for (char c : name)
      if (!IsIdentChar(c)) {
        ReportProgramError("Procedure name \"" + name + "\" - error characters");
        break;
      }
  }
  FProcedures.push_back({AnsiUpperCase(name), position});
}

int TProg::ProcedureIndex(const AnsiString& name) const {
  const AnsiString key = AnsiUpperCase(Trim(name));
  for (const TProcedure& procedure : FProcedures)
    if (procedure.Name == key) return procedure.Position;
  return -1;
}

int TProg::ProcedurePosition(const AnsiString& name) {
  const int position = ProcedureIndex(name);
  if (position == -1) ReportProgramError("Procedure \"" + name + "\" not found");
  return position;
}

AnsiString TProg::ProcedureNames() const {
  AnsiString names;
  for (const TProcedure& procedure : FProcedures) {
    if (!names.empty()) names += "\r\n";
    names += procedure.Name;
  }
  return names;
}

// ---------------------------------------------------------------------------
// Entries

TProg* Prog() { return ScriptSession().Program.get(); }

void ProgInit(TProgEditor& editor) {
  TScriptSession& session = ScriptSession();
  RetireProgram();
  session.InteractiveErrors = false;
  session.Program = std::make_unique<TProg>(editor);
  session.Program->ScanProcedures();
}

void ProgFree() {
  RetireProgram();
  ScriptSession().InteractiveErrors = false;
}

int ProcedureIndex(const AnsiString& name) { return Prog() ? Prog()->ProcedureIndex(name) : -1; }

int ProcedurePosition(const AnsiString& name) { return Prog() ? Prog()->ProcedurePosition(name) : -1; }

AnsiString ProcedureNames() { return Prog() ? Prog()->ProcedureNames() : AnsiString(); }

int ProcedureCount() { return Prog() ? Prog()->ProcedureCount() : 0; }

bool CheckProcedure(const AnsiString& name) {
  TProg* prog = Prog();
  if (!prog) {
    ShowUseProgInit();
    return false;
  }
  ScriptSession().InteractiveErrors = false;
  return GuardedRun([&] { return prog->ExecuteProgram(false, name); });
}

bool RunProcedure(const AnsiString& name, bool highlight) {
  TProg* prog = Prog();
  if (!prog) {
    ShowUseProgInit();
    return false;
  }
  // The run's colour and interactive errors end with it, also when an error
  // that is not the script's passes through. A run started by an event of a
  // running one leaves the error mode to the run it interrupted.
  class TRunLook {
  public:
    TRunLook(TProgEditor& editor, bool highlight, bool nested)
        : FEditor(editor), FBackground(editor.BackgroundColour()), FHighlight(highlight), FNested(nested),
          FSession(ScriptSession()), FPrevious(FSession.InteractiveErrors) {
      FSession.InteractiveErrors = true;
      if (FHighlight) FEditor.SetBackgroundColour(clAqua);
    }
    ~TRunLook() {
      if (FHighlight) FEditor.SetBackgroundColour(FBackground);
      // After a Terminate errors stay raised, for the interrupted run too.
      FSession.InteractiveErrors = FNested && !FSession.StopRequested ? FPrevious : false;
    }
    TRunLook(const TRunLook&) = delete;
    TRunLook& operator=(const TRunLook&) = delete;

  private:
    TProgEditor& FEditor;
    TColor FBackground;
    bool FHighlight;
    bool FNested;
    TScriptSession& FSession;
    bool FPrevious;
  };
  TRunLook look(prog->Editor(), highlight, prog->Running());
  return GuardedRun([&] { return prog->ExecuteProgram(true, name); });
}

void ReportProgramError(const AnsiString& message) {
  ScriptSession().Debugger.State = TDebugState::Run;
  AnsiString text = message;
  const size_t marker = text.find("\xFF\xFE");
  if (marker != AnsiString::npos) text.replace(marker, 2, ":=");
  const TProg* prog = ActiveProg();
  const int line = prog ? prog->CurrentLine() : -1;
  const int position = prog ? prog->CurrentPosition() : -1;
  text += "\rError at line: " + IntToStr(line);
  ScriptSession().LastScriptError = TLastScriptError{text, line, position};
  ReportScriptError(text);
}

AnsiString EvaluateStatementText(AnsiString text) {
  const IValuePtr value = ParseScriptText(text);
  if (value) return value->ReadString();
  ReportProgramError("Error program interpreter");
  return AnsiString();
}
