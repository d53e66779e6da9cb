// The vorda program's command-line evaluator, run as a process.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestDirs.h"

namespace {

// Result of one vorda process. ExitCode stays -1 unless the process exited normally, and Out and
// Err hold the whole of its standard output and standard error.
struct TRun {
  int ExitCode = -1;
  std::string Out, Err;
};

// Reads in binary mode so that bytes such as UTF-8 text and newlines come back unchanged. A file
// that cannot be opened yields an empty string.
std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Wraps arg in single quotes for the shell. Each embedded quote becomes '\'' (close, escaped
// quote, reopen), so it's turns into 'it'\''s'.
std::string ShellQuoted(const std::string& arg) {
  std::string result = "'";
  for (char c : arg) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return result + "'";
}

// Runs vorda through the shell with both streams redirected to files in a fresh temporary folder,
// then reads the files back. The folder objects live until return, so the files are read before
// they go away.
TRun RunVorda(const std::vector<std::string>& args) {
  const vorda::test::TTempDir temp{"vorda_e2e"};
  const vorda::test::TSettingsDir settings{temp / "config"};
  const std::filesystem::path& dir = temp.Path();
  // Pins the child's locale, so its console encoding does not depend on the caller's environment.
  std::string command = std::string("LC_ALL=C.UTF-8 ") + ShellQuoted(VORDA_PATH);
  for (const auto& arg : args) command += " " + ShellQuoted(arg);
  command += " >" + ShellQuoted((dir / "out").string()) + " 2>" + ShellQuoted((dir / "err").string());
  TRun run;
  const int status = std::system(command.c_str());
  // A process ended by a signal gives -1, which no test expects.
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.Out = Slurp(dir / "out");
  run.Err = Slurp(dir / "err");
  return run;
}

TEST(VordaEval, PrintsValueTabAndTypeName) {
  const TRun run = RunVorda({"--eval", "7 / 2", "2 ^ 3", "1 = 1", "'a' + 1", "UPPER('x')"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // Each expression prints one line of value, tab and type name. 7 / 2 gives 3.5 and 2 ^ 3 gives
  // 8, and both are Double.
  EXPECT_EQ(run.Out, "3.5\tDouble\n8\tDouble\nTRUE\tBoolean\na1\tString\nX\tString\n");
  EXPECT_EQ(run.Err, "");
}

TEST(VordaEval, ExpressionsShareOneVariableStore) {
  const TRun run = RunVorda({"--eval", "VARADD('X', 'I')", "X := X + 41", "X + 1"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // X + 1 printing 42 shows the declared X starts at 0, X := X + 41 leaves 41, and the value
  // persists between arguments.
  EXPECT_EQ(run.Out, "TRUE\tBoolean\nTRUE\tBoolean\n42\tInteger\n");
}

TEST(VordaEval, AnErrorIsReportedAndTheRestStillRuns) {
  const TRun run = RunVorda({"--eval", "1 +", "'ok'", "-2 ^ 2"});
  // Exit code 1 marks that some expression failed, yet the valid 'ok' in the middle is still
  // printed.
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, "ok\tString\n");
  EXPECT_EQ(run.Err, "error: Unexpected end of factor\nerror: Invalid floating point operation\n");
}

TEST(VordaEval, TextsCrossTheConsoleAsUtf8) {
  const TRun run = RunVorda({"--eval", "UPPER('\xc3\xa9t\xc3\xa9')", "LENGTH('\xc3\xa9')"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // É is two bytes in UTF-8, yet LENGTH counts one character.
  EXPECT_EQ(run.Out, "\xc3\x89T\xc3\x89\tString\n1\tInteger\n") << "one byte per character inside";
}

TEST(VordaEval, HelpAndUnknownOptions) {
  const TRun help = RunVorda({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_NE(help.Out.find("vorda --eval EXPR [EXPR ...]"), std::string::npos) << help.Out;
  const TRun unknown = RunVorda({"--nosuch"});
  // Unknown options exit with 2, kept apart from the 1 given for failing expressions.
  EXPECT_EQ(unknown.ExitCode, 2);
  EXPECT_NE(unknown.Err.find("unknown option --nosuch"), std::string::npos) << unknown.Err;
}

}  // namespace
