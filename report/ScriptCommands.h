// Program texts and reports run from the command line without windows:
// vorda --run, vorda --check and the batch rendering of reports.
#pragma once

#include <utility>
#include <vector>

#include "Dialogs.h"
#include "SysUtils.h"

// The options every command-line run shares.
struct TScriptOptions {
  // --safe: the program may not start processes or write files.
  bool Safe = false;
  // --set NAME=VALUE, in the order given: string variables made before the run.
  std::vector<std::pair<AnsiString, AnsiString>> Variables;
};

// Takes --safe or --set NAME=VALUE at args[index] (advancing index past a
// taken option and its value) and answers whether it was one of them. A --set
// without its value or without '=' puts a message in error.
bool TakeScriptOption(const std::vector<AnsiString>& args, size_t& index, TScriptOptions& options, AnsiString& error);
// Switches safe mode and creates the variables. A name the script would not
// accept prints "vorda: --set NAME: " and the reason on standard error and
// answers false.
bool ApplyScriptOptions(const TScriptOptions& options);

// The console's dialogs: messages of the program (SHOWMESSAGE) go to standard
// output, everything else to standard error. A question is answered Yes when
// offered, else OK; the stop question is answered Yes, so it stops the run.
class TConsoleDialogHandler : public TDialogHandler {
public:
  TModalResult MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons) override;
  bool AskStopProgram(const AnsiString& message) override;
  void ShowMessage(const AnsiString& text) override;
  void Beep() override {}
  // Whether the question "Do you want to stop program ?" was answered Yes.
  bool StopAnswered() const { return FStopAnswered; }

private:
  bool FStopAnswered = false;
};

// Console lines end with a line feed whatever the text's carriage returns.
void PrintConsoleText(std::FILE* stream, const AnsiString& text);

// Runs procedure (MAIN when empty) of the program file. SHOWMESSAGE texts go to
// standard output, other messages and questions to standard error, the stop
// question is answered Yes. 0 when the run ended normally, 1 when it failed or
// was stopped, 2 when the file cannot be read.
int RunProgramFile(const AnsiString& fileName, const AnsiString& procedure, const TScriptOptions& options = {});
// The syntax check of the program file: 0 when it passes; otherwise the error
// with its line on standard error and 1 (2 when the file cannot be read).
int CheckProgramFile(const AnsiString& fileName);
