// Starting programs: command-line splitting, waiting, and the error numbers of
// programs that cannot start.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Process.h"
#include "TestDirs.h"

namespace fs = std::filesystem;

namespace {

class ProcessTest : public ::testing::Test {
protected:
  std::string Path(const std::string& name) const { return Dir + "/" + name; }
  // Creates parent folders as needed. The default mode lets the owner read and write but not run
  // the file.
  void WriteFile(const std::string& name, const std::string& text, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
    fs::create_directories(fs::path(Path(name)).parent_path());
    std::ofstream(Path(name)) << text;
    fs::permissions(Path(name), perms);
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(Path(name));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A program that writes each of its arguments on a line of args.txt beside it.
  std::string MakeHelper(const std::string& name) {
    // The helper gets full owner rights so it can be run as a program.
    WriteFile(name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n",
              fs::perms::owner_all);
    return Path(name);
  }
  vorda::test::TTempDir Temp{"process-test"};
  std::string Dir = Temp.Path().string();
};

// Quotes group spaces and may open mid-word, and "" inside quotes gives one quote. Before a quote,
// 2n backslashes become n and the quote toggles, while 2n+1 become n plus a literal quote.
// Backslashes anywhere else stay as written, so Windows paths survive.
TEST(CommandLine, SplitsByTheDesktopRules) {
  struct Case {
    const char* line;
    std::vector<AnsiString> args;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"  prog\t a   b  ", {"prog", "a", "b"}},
      {"\"my dir/prog\" \"a b\" c", {"my dir/prog", "a b", "c"}},
      {"prog a\"b c\"d", {"prog", "ab cd"}},
      {"prog \"\" x", {"prog", "", "x"}},
      {"prog a\\\"b", {"prog", "a\"b"}},
      {"prog a\\\\\"b c\"", {"prog", "a\\b c"}},
      {"prog a\\\\\\\"b", {"prog", "a\\\"b"}},
      {"prog a\\b\\\\c", {"prog", "a\\b\\\\c"}},
      {"prog \"say \"\"hi\"\"\"", {"prog", "say \"hi\""}},
      {"C:\\tools\\prog.exe x", {"C:\\tools\\prog.exe", "x"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

TEST_F(ProcessTest, ExeNamesFindTheLowerCaseExecutable) {
  std::string helper = MakeHelper("helper");
  // The ".exe" suffix is dropped and the name lower-cased to find the executable. An unknown name
  // yields an empty string, while a bare "sh" is looked up as an executable program.
  EXPECT_EQ(FindProgramFile(Path("HELPER.exe")), helper);
  EXPECT_EQ(FindProgramFile(Path("helper")), helper);
  EXPECT_EQ(FindProgramFile(Path("other.exe")), "");
  AnsiString sh = FindProgramFile("sh");
  EXPECT_TRUE(sh.size() > 3 && sh.substr(sh.size() - 3) == "/sh" && ::access(sh.c_str(), X_OK) == 0) << sh;
  EXPECT_EQ(FindProgramFile("no-such-program-here.exe"), "");
}

TEST_F(ProcessTest, WaitsForTheProcessAndPassesArguments) {
  MakeHelper("helper");
  // "Helper.exe" resolves to the helper script. The arguments arrive as "a b", c"d and an empty
  // string.
  TProcessStart run = StartProcess("\"" + Path("Helper.exe") + "\" \"a b\" c\\\"d \"\"", true, false);
  ASSERT_TRUE(run.Started()) << run.Error;
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(ReadFile("args.txt"), "a b\nc\"d\n\n");
  EXPECT_EQ(StartProcess("/bin/sh -c \"exit 3\"", true, false).ExitCode, 3);
}

TEST_F(ProcessTest, StartFailuresGiveTheSystemErrorNumber) {
  // A missing program, a missing folder and an empty command line all give error 2.
  EXPECT_EQ(StartProcess("no-such-program-here.exe x", true, false).Error, 2);
  EXPECT_EQ(StartProcess(Path("missing/PROG.exe"), true, false).Error, 2);
  EXPECT_EQ(StartProcess("", true, false).Error, 2);
  WriteFile("plain", "#!/bin/sh\n");
  // A file that lacks execute permission gives EACCES.
  EXPECT_EQ(StartProcess(Path("plain"), true, false).Error, EACCES);
}

TEST_F(ProcessTest, WithoutWaitReturnsWhileTheProcessRuns) {
  // The child blocks reading this FIFO, so the output file cannot exist until the test writes to
  // it.
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  TProcessStart run =
      StartProcess("/bin/sh -c \"read x < " + Path("fifo") + "; echo $x > " + Path("out") + "\"", false, false);
  ASSERT_TRUE(run.Started());
  EXPECT_FALSE(fs::exists(Path("out")));
  std::ofstream(Path("fifo")) << "released\n";  // the child blocks until this line arrives
  EXPECT_EQ(WaitForProcess(run.Pid), 0);
  EXPECT_EQ(ReadFile("out"), "released\n");
}

TEST_F(ProcessTest, HiddenProcessesGetNoConsole) {
  char own[PATH_MAX] = {};
  ASSERT_GT(::readlink("/proc/self/fd/2", own, sizeof own - 1), 0);
  for (bool show : {false, true}) {
    StartProcess("/bin/sh -c \"readlink /proc/self/fd/2 > " + Path("fd2") + "\"", true, show);
    // A hidden child's standard error is /dev/null; a shown child keeps the test's own.
    EXPECT_EQ(ReadFile("fd2"), show ? std::string(own) + "\n" : "/dev/null\n") << show;
  }
}

TEST_F(ProcessTest, ChildrenInheritNoFurtherDescriptors) {
  // The descriptor is left open across exec; the child's descriptor listing must still not contain
  // its number.
  int fd = ::open(Path("kept").c_str(), O_CREAT | O_WRONLY, 0600);  // not close-on-exec
  ASSERT_GE(fd, 3);
  StartProcess("/bin/sh -c \"ls /proc/$$/fd > " + Path("fds") + "\"", true, false);
  ::close(fd);
  EXPECT_EQ(ReadFile("fds").find(std::to_string(fd) + "\n"), std::string::npos) << ReadFile("fds");
}

TEST(ShellOpen, MailAddressesBecomeMailtoLinks) {
  struct Case {
    const char* text;
    const char* target;
  } cases[] = {
      {"someone@example.org", "mailto:someone@example.org"},
      {"mailto:someone@example.org", "mailto:someone@example.org"},
      {"https://example.org/@team", "https://example.org/@team"},
      {"https://example.org/", "https://example.org/"},
      {"/home/u/report.pdf", "/home/u/report.pdf"},
  };
  // Only a bare address gets the mailto: prefix. URLs containing @, existing mailto: links and
  // paths pass unchanged.
  for (const Case& c : cases) EXPECT_EQ(ShellOpenTarget(c.text), c.target) << c.text;
}

TEST_F(ProcessTest, OpenerReceivesTheLinkAsOneArgument) {
  std::string opener = MakeHelper("opener");
  ASSERT_TRUE(ShellOpenWith(opener, "someone@example.org", true).Started());
  EXPECT_EQ(ReadFile("args.txt"), "mailto:someone@example.org\n");
  // The link is handed to the opener as one argument, so its spaces, semicolon and $( ) arrive
  // verbatim. The touch command inside it never runs.
  std::string link = "https://example.org/a b;$(touch " + Path("pwned") + ")";
  ASSERT_TRUE(ShellOpenWith(opener, link, true).Started());
  EXPECT_EQ(ReadFile("args.txt"), link + "\n");
  EXPECT_FALSE(fs::exists(Path("pwned")));
}

TEST_F(ProcessTest, ClearDirectoryEmptiesTheTreeAndKeepsTheTop) {
  WriteFile("top/a.txt", "a");
  WriteFile("top/.hidden", "h");
  WriteFile("top/sub/deeper/ro.txt", "r", fs::perms::owner_read);
  // The deepest folder is made read-only and its file read-only, and clearing must still remove
  // both.
  fs::permissions(Path("top/sub/deeper"), fs::perms::owner_read | fs::perms::owner_exec);
  WriteFile("outside/keep.txt", "k");
  // Links inside the tree are removed without following them, so the outside file keeps its
  // content and its write permission.
  fs::create_directory_symlink(Path("outside"), Path("top/link"));
  fs::create_symlink(Path("outside/keep.txt"), Path("top/sub/filelink"));

  EXPECT_TRUE(ClearDirectoryTree(Path("top")));
  EXPECT_TRUE(fs::is_directory(Path("top")));
  EXPECT_TRUE(fs::is_empty(Path("top")));
  EXPECT_EQ(ReadFile("outside/keep.txt"), "k");
  EXPECT_EQ(fs::status(Path("outside/keep.txt")).permissions() & fs::perms::owner_write, fs::perms::owner_write);

  // Clearing an already empty folder still succeeds; a missing path or a regular file gives false.
  EXPECT_TRUE(ClearDirectoryTree(Path("top")));
  EXPECT_FALSE(ClearDirectoryTree(Path("nowhere")));
  WriteFile("file", "f");
  EXPECT_FALSE(ClearDirectoryTree(Path("file")));
}

}  // namespace
