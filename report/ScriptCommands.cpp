// The command-line runs of program texts, on the headless editor and the
// console's dialogs.
#include "ScriptCommands.h"

#include <cstdio>
#include <memory>

#include "CodePage.h"
#include "ExprSupport.h"
#include "Prog.h"
#include "SafeMode.h"
#include "prExpr.h"

// The text is converted to UTF-8 first. Then every "\r\n" and every lone '\r' becomes '\n', and a
// lone '\n' stays as it is. Example: "a\rb\r\nc" is written as "a\nb\nc\n". The flush keeps the
// output in order with other writes.
void PrintConsoleText(std::FILE* stream, const AnsiString& text) {
  std::string utf8 = AnsiToUtf8(text);
  std::string lines;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r') {
      lines += '\n';
      if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
    } else {
      lines += utf8[i];
    }
  }
  lines += '\n';
  std::fwrite(lines.data(), 1, lines.size(), stream);
  std::fflush(stream);
}

TModalResult TConsoleDialogHandler::MessageDlg(const AnsiString& text, TMsgDlgType, TMsgDlgButtons buttons) {
  // Standard output is flushed before writing to standard error, so the two streams keep their
  // order on a shared terminal.
  std::fflush(stdout);
  PrintConsoleText(stderr, text);
  // Answer order: Yes when offered, then OK, which is also the answer when no buttons are given,
  // then Cancel, and otherwise No.
  if (buttons.Contains(mbYes)) return mrYes;
  if (buttons.Contains(mbOK) || buttons.Empty()) return mrOk;
  return buttons.Contains(mbCancel) ? mrCancel : mrNo;
}

bool TConsoleDialogHandler::AskStopProgram(const AnsiString& message) {
  std::fflush(stdout);
  // PrintConsoleText turns the '\r' into a line break, so the question prints on its own line.
  PrintConsoleText(stderr, message + "\r" + StopProgramQuestion);
  FStopAnswered = true;
  return true;
}

void TConsoleDialogHandler::ShowMessage(const AnsiString& text) { PrintConsoleText(stdout, text); }

// Expects index < args.size(). When the option is taken, the answer is true even if error was set;
// then index stays put, and the caller must check error.
bool TakeScriptOption(const std::vector<AnsiString>& args, size_t& index, TScriptOptions& options, AnsiString& error) {
  if (args[index] == "--safe") {
    options.Safe = true;
    ++index;
    return true;
  }
  if (args[index] != "--set") return false;
  if (index + 1 >= args.size()) {
    error = "--set needs NAME=VALUE";
    return true;
  }
  const AnsiString& pair = args[index + 1];
  // The split is at the first '='. "A=b=c" gives name "A" and value "b=c", and "=x" gives an empty
  // name.
  const size_t equals = pair.find('=');
  if (equals == AnsiString::npos) {
    error = "--set needs NAME=VALUE, not " + pair;
    return true;
  }
  options.Variables.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
  index += 2;
  return true;
}

bool ApplyScriptOptions(const TScriptOptions& options) {
  // Safe mode is set before any variable is created, even when a variable fails later.
  SetSafeMode(options.Safe);
  for (const auto& [name, value] : options.Variables) {
    // A dotted name would be read as a component's property, never as the variable.
    AnsiString problem = name.find('.') != AnsiString::npos ? AnsiString("a variable name has no '.'") : AnsiString();
    if (problem.empty()) {
      try {
        GlobalExprVar().SetVariable(name, value, vkString);
      } catch (const Exception& error) {
        problem = error.Message;
      }
    }
    if (!problem.empty()) {
      std::fflush(stdout);
      PrintConsoleText(stderr, "vorda: --set " + name + ": " + problem);
      // The first bad name stops the loop. Variables set before it stay set.
      return false;
    }
  }
  return true;
}

namespace {

bool ReadProgramFile(const AnsiString& fileName, AnsiString& text) {
  try {
    text = ReadWholeFile(fileName);
    return true;
  } catch (const Exception&) {
    // The file name is converted to UTF-8 for the message. Exit code 2 comes from this false.
    std::fprintf(stderr, "vorda: cannot read %s\n", AnsiToUtf8(fileName).c_str());
    return false;
  }
}

// Binds the program to the editor; a scan error is printed and gives false.
bool LoadProgram(TPlainTextEditor& editor) {
  try {
    ProgInit(editor);
    return true;
  } catch (const Exception& error) {
    PrintConsoleText(stderr, error.Message);
    return false;
  }
}

}  // namespace

int RunProgramFile(const AnsiString& fileName, const AnsiString& procedure, const TScriptOptions& options) {
  AnsiString text;
  if (!ReadProgramFile(fileName, text)) return 2;
  if (!ApplyScriptOptions(options)) return 1;
  TDialogHandlerScope dialogs(std::make_unique<TConsoleDialogHandler>());
  TPlainTextEditor editor(text);
  // The procedure runs only after a successful load. ProgFree runs in both cases, before the exit
  // code is chosen.
  const bool ok = LoadProgram(editor) && RunProcedure(procedure.empty() ? AnsiString("MAIN") : procedure, false);
  ProgFree();
  return ok ? 0 : 1;
}

int CheckProgramFile(const AnsiString& fileName) {
  AnsiString text;
  if (!ReadProgramFile(fileName, text)) return 2;
  TDialogHandlerScope dialogs(std::make_unique<TConsoleDialogHandler>());
  TPlainTextEditor editor(text);
  bool ok = LoadProgram(editor);
  if (ok) {
    // Only MAIN is checked. The stored script error text is printed when the check fails.
    ok = CheckProcedure("MAIN");
    if (!ok) PrintConsoleText(stderr, ScriptSession().LastScriptError.Text);
  }
  ProgFree();
  return ok ? 0 : 1;
}
