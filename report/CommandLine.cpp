// The command lines of vorda that run without windows: the expression
// evaluator, program runs and checks, and the batch rendering of reports.
#include "CommandLine.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "BatchRun.h"
#include "CodePage.h"
#include "Locale.h"
#include "ScriptCommands.h"
#include "prExpr.h"

namespace {

// The help text printed by --help on standard output, and after every usage error on standard
// error; it documents the exit codes 0, 1 and 2 that the functions below return.
constexpr const char* Usage =
    "usage: vorda REPORT.rp --pdf OUT.pdf [--set NAME=VALUE ...] [--safe]\n"
    "       vorda REPORT.rp --export OUT.EXT [--filter NAME] [--set NAME=VALUE ...] [--safe]\n"
    "       vorda REPORT.rp --print [--printer NAME] [--set NAME=VALUE ...] [--safe]\n"
    "       vorda --eval EXPR [EXPR ...]\n"
    "       vorda --run PROGRAM.pr [PROCEDURE] [--set NAME=VALUE ...] [--safe]\n"
    "       vorda --check PROGRAM.pr\n"
    "       vorda --help\n"
    "\n"
    "  REPORT.rp        render a report pair (REPORT.rp and its program REPORT.pr)\n"
    "                   without windows: the program's MAIN runs, the report's\n"
    "                   events and {{ }} templates fire as in a preview, and the\n"
    "                   pages go to one output:\n"
    "    --pdf OUT.pdf  the whole pages as printed (shapes, images, charts,\n"
    "                   barcodes) in a PDF file;\n"
    "    --export OUT.EXT\n"
    "                   through the export writer for the extension: pdf, xls,\n"
    "                   wk1, wq1, rtf, htm, html, bmp, jpg, txt, csv, or qrp (the\n"
    "                   saved page file); htm, bmp, jpg and \"CSS2 File\" write\n"
    "                   one file per page, OUT0001.EXT, OUT0002.EXT ...;\n"
    "    --filter NAME  with --export: the writer by its name instead (such as\n"
    "                   \"CSS2 File\", \"HTML File\", \"Adobe PDF File\");\n"
    "    --print        on the report's printer, or --printer NAME.\n"
    "                   Messages as with --run. Exit code 0 only when the pages\n"
    "                   were written; a missing or unreadable report, a failing\n"
    "                   query or a stopped program gives 1, the message on\n"
    "                   standard error, and no output file.\n"
    "  --set NAME=VALUE creates the string variable NAME with the value before MAIN\n"
    "                   runs (repeatable), so one report serves many runs. A name\n"
    "                   the script does not accept gives exit code 1.\n"
    "  --safe           for programs from people you do not trust: RUN, CREATEFILE,\n"
    "                   WRITE, WRITELN, SAVETOFILE, a report's EXPORT and SAVE,\n"
    "                   loading a packed report, batch moves and SQL that changes\n"
    "                   data or files are refused with a script error that names\n"
    "                   them; reading files and the report's data works.\n"
    "  --eval EXPR ...  evaluate each expression of the script language in order,\n"
    "                   sharing one set of variables (X := 1 assigns to a variable\n"
    "                   created with VARADD('X', 'I')). Prints one line per\n"
    "                   expression: the value, a tab and its type name. An error\n"
    "                   prints \"error: \" and the message on standard error and\n"
    "                   makes the exit code 1; the other expressions still run.\n"
    "  --run PROGRAM.pr [PROCEDURE]\n"
    "                   run a procedure (default MAIN) of a program text without\n"
    "                   windows. SHOWMESSAGE texts go to standard output, other\n"
    "                   messages and questions to standard error; the question\n"
    "                   \"Do you want to stop program ?\" is answered Yes. Exit code\n"
    "                   0 when the run ended normally, 1 when it failed or stopped.\n"
    "  --check PROGRAM.pr\n"
    "                   check the syntax of the whole program text; on an error\n"
    "                   print it with \"Error at line: N\" on standard error and\n"
    "                   exit with 1.\n"
    "  --help           show this text.\n";

// Converts the program's ANSI text to UTF-8 and writes the bytes unchanged with fwrite, then
// appends a newline, so no format string can misread a percent sign in the text.
void PrintLine(std::FILE* stream, const AnsiString& text) {
  const std::string utf8 = AnsiToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fputc('\n', stream);
}

// A value without run-time type information (an object) has no type name.
AnsiString TypeNameOf(IValue& value) {
  // Some values have no run-time type information, and asking them for a type name throws
  // EExpression.
  try {
    return value.ValueTypeName();
  } catch (const EExpression&) {
    // An empty type name makes the printed line the value followed by a tab and nothing else.
    return AnsiString();
  }
}

// Evaluates each expression in order, all of them in one shared set of script variables; an error
// stops only its own expression, and the exit code is 0 only when none failed.
int EvaluateAll(const std::vector<const char*>& expressions) {
  int exitCode = 0;
  for (const char* expression : expressions) {
    try {
      // The arguments come straight from argv as UTF-8 and are converted to ANSI here, one
      // expression at a time.
      const IValuePtr value = ParseScriptText(Utf8ToAnsi(expression));
      // An expression that yields no value prints nothing and leaves the exit code as it is.
      if (!value) continue;
      const AnsiString text = value->ReadString();
      // One line per expression: the value's text, a tab, then its type name.
      PrintLine(stdout, text + "\t" + TypeNameOf(*value));
    } catch (const Exception& error) {
      // Standard output is flushed first, so that when both streams go to one place the error line
      // comes after the lines printed before it.
      std::fflush(stdout);
      PrintLine(stderr, "error: " + error.Message);
      exitCode = 1;
    }
  }
  return exitCode;
}

// Prints "vorda: " with the message, then the whole usage text, and returns 2, which keeps wrong
// arguments apart from a failed run, which returns 1.
int UsageError(const AnsiString& message) {
  std::fprintf(stderr, "vorda: %s\n%s", AnsiToUtf8(message).c_str(), Usage);
  return 2;
}

// vorda --run PROGRAM.pr [PROCEDURE] with --safe and --set anywhere after --run.
int RunCommand(const std::vector<AnsiString>& args) {
  TScriptOptions options;
  std::vector<AnsiString> positional;
  AnsiString error;
  // Script options (--set, --safe) may appear anywhere among the arguments; any other argument
  // starting with "--" is rejected, and the rest are positional.
  for (size_t i = 0; i < args.size();) {
    if (TakeScriptOption(args, i, options, error)) {
      if (!error.empty()) return UsageError(error);
      continue;
    }
    if (args[i].rfind("--", 0) == 0) return UsageError("unknown option " + args[i]);
    positional.push_back(args[i++]);
  }
  // Needs one or two positional arguments, the program file and an optional procedure; "vorda
  // --run a.pr MAIN x" gives three and is a usage error.
  if (positional.empty() || positional.size() > 2) return UsageError("--run needs a program file");
  // Without a procedure an empty name is passed on.
  return RunProgramFile(positional[0], positional.size() == 2 ? positional[1] : AnsiString(), options);
}

}  // namespace

int RunConsoleCommandLine(int argc, char** argv) {
  // Adopts the environment's locale so that LoadFormatSettingsFromLocale can read the user's
  // formats, then puts LC_NUMERIC back to "C" so the C library reads and writes numbers with a
  // point; the loading has to come between the two calls.
  std::setlocale(LC_ALL, "");
  LoadFormatSettingsFromLocale();
  std::setlocale(LC_NUMERIC, "C");
  std::vector<AnsiString> args;
  // args skips argv[0], so args[0] is the first user argument, such as the report file or the
  // option word.
  for (int i = 1; i < argc; ++i) args.push_back(Utf8ToAnsi(argv[i]));
  // --eval takes the raw argv strings after it; with no expressions nothing is printed and the
  // exit code is 0.
  if (argc >= 2 && std::strcmp(argv[1], "--eval") == 0) return EvaluateAll({argv + 2, argv + argc});
  if (argc >= 2 && std::strcmp(argv[1], "--run") == 0) return RunCommand({args.begin() + 1, args.end()});
  const bool check = argc >= 2 && std::strcmp(argv[1], "--check") == 0;
  // For "vorda --check a.pr" argc is 3 and args[1] is "a.pr"; any other count is a usage error.
  if (check && argc != 3) return UsageError("--check needs a program file");
  if (check) return CheckProgramFile(args[1]);
  if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(Usage, stdout);
    return 0;
  }
  // Any other first argument that starts with "--" is unknown; args[0] holds its converted text.
  if (argc >= 2 && std::strncmp(argv[1], "--", 2) == 0) return UsageError("unknown option " + args[0]);
  // A lone report file with no output option cannot be run, so it gets exit code 2.
  if (argc == 2) {
    std::fputs("vorda: the report windows are not part of this build yet; give an output\n", stderr);
    std::fputs(Usage, stderr);
    return 2;
  }
  // All of args goes to ParseBatchOptions, which expects the report file first; argument errors
  // give 2 through UsageError, while a failed run gives 1 from RunBatch.
  if (argc >= 2) {
    TBatchOptions options;
    AnsiString error;
    if (!ParseBatchOptions(args, options, error)) return UsageError(error);
    return RunBatch(options);
  }
  // Reached only with no arguments at all.
  std::fputs(Usage, stderr);
  return 2;
}

