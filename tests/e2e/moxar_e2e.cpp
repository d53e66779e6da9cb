// Runs the built moxar program on temporary folders and compares its console lines,
// exit statuses and files.
#include "ArchiveFixture.h"
#include "SplitMerge.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

struct TResult {
  // Status holds WEXITSTATUS only for a normal exit; Signal holds the ending signal, and it is 0
  // for a normal exit.
  int Status = -1;  // -1 when ended by a signal
  int Signal = 0;
  std::string Out;
  std::string Err;
};

// How a run is started and, optionally, stopped.
struct TRunOptions {
  fs::path Cwd;
  std::optional<rlim_t> FileSizeLimit;  // the file size signal keeps its default action
  std::string StopAfter;                // a console text after which the run is sent StopSignal
  int StopSignal = SIGTERM;
};

// 2021-03-04 05:06:08 UTC; the runs use TZ=UTC.
constexpr time_t FixedTime = 1614834368;

class MoxarE2E : public ::testing::Test {
protected:

  // The file's access and modification times are set to FixedTime, so listings show a fixed date
  // and time whatever day the test runs.
  void Fixture(const std::string& rel, const std::string& data) {
    WriteAll(Dir / rel, data);
    utimbuf t{FixedTime, FixedTime};
    utime((Dir / rel).c_str(), &t);
  }

  // An empty cwd makes the child start in Dir.
  TResult Run(const std::vector<std::string>& args, const fs::path& cwd = fs::path()) {
    TRunOptions options;
    options.Cwd = cwd;
    return Run(args, options);
  }

  // Forks and execs MOXAR_PATH. Standard output goes through a pipe and is read while the child
  // runs, so StopAfter can signal the child partway through. Standard error goes to a file that is
  // read after the child ends.
  TResult Run(const std::vector<std::string>& args, const TRunOptions& options) {
    int pipeFds[2];
    EXPECT_EQ(pipe(pipeFds), 0);
    // The error file sits beside Dir rather than inside it, so it never appears in Tree() listings
    // or among the files the tests archive.
    const std::string errFile = Dir.string() + ".err";
    pid_t pid = fork();
    if (pid == 0) {
      // Only the child's standard output goes into the pipe; the read end is closed in the child
      // so that the pipe has just the one reader.
      dup2(pipeFds[1], 1);
      close(pipeFds[0]);
      int errFd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(errFd, 2);
      // A failed chdir ends the child with 99, and a failed execv ends it with 98, so a setup
      // failure is not mistaken for a moxar status.
      if (chdir((options.Cwd.empty() ? Dir : options.Cwd).c_str()) != 0) _exit(99);
      // The file size signal is reset to its default action because the child may inherit an
      // ignored disposition from the test runner. The limit tests then prove that moxar itself
      // deals with that signal.
      signal(SIGXFSZ, SIG_DFL);
      if (options.FileSizeLimit) {
        // The soft and hard limits are both set to the same value, so the child cannot raise its
        // own limit.
        rlimit rl{*options.FileSizeLimit, *options.FileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &rl);
      }
      // TZ=UTC makes FixedTime show as 05:06:08 on 04/03/2021 in listings. LC_ALL=C keeps messages
      // independent of the host locale.
      setenv("TZ", "UTC", 1);
      setenv("LC_ALL", "C", 1);
      std::vector<char*> argv{const_cast<char*>(MOXAR_PATH)};
      for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(MOXAR_PATH, argv.data());
      _exit(98);
    }
    // The parent closes its write end, so read() returns 0 once the child and any process it
    // started have closed standard output.
    close(pipeFds[1]);
    TResult r;
    char buf[4096];
    ssize_t n;
    bool stopped = false;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) {
      r.Out.append(buf, size_t(n));
      // Every read searches the whole output gathered so far, so a marker split across two reads
      // is still found. The stopped flag makes sure the signal is sent only once.
      if (!options.StopAfter.empty() && !stopped && r.Out.find(options.StopAfter) != std::string::npos) {
        kill(pid, options.StopSignal);
        stopped = true;
      }
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gets Status -1 and its signal number in Signal; a normal exit gets
    // Signal 0.
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    r.Err = ReadAll(errFile);
    // The error file is removed after each run, so one run's errors never show up in the next
    // run's result.
    fs::remove(errFile);
    return r;
  }

  // Names in the test folder and below, sorted.
  std::vector<std::string> Tree() const {
    std::vector<std::string> names;
    // Paths are relative to Dir and include folders as well as files, so any leftover temporary
    // file or folder changes the result.
    for (auto& e : fs::recursive_directory_iterator(Dir)) names.push_back(fs::relative(e.path(), Dir).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string D() const { return Dir.string(); }
  // The key form of a folder below the test folder.
  std::string Key(const std::string& rel) const {
    // Forward slashes become backslashes, which matches how the stored member keys are printed;
    // for example, Dir/"d/x.dbf" comes out with every '/' replaced by '\'.
    std::string k = (Dir / rel).string();
    for (char& c : k)
      if (c == '/') c = '\\';
    return k;
  }

  vorda::test::TTempDir Temp{"moxare2e"};
  const fs::path Dir = Temp.Path();
};

std::string Pad(std::string s, size_t n) {
  // resize also cuts strings longer than n, so the result is always exactly n characters.
  s.resize(n, ' ');
  return s;
}

TEST_F(MoxarE2E, UsageText) {
  const std::string usage = R"(MOXAR.exe, ver 1.2.1  archiver of the vorda report builder
Syntax:
  MOXAR <Command> <Switchers> <Archive> [<Destianation>] [<FileName>]
Commands:
  a : add (or update) files from directory (and subdir) to archive with paths
      MOXAR a <Switches> <ArchiveName> <WildcardFileName>
  b : add (or update) files from directory (and subdir), without paths
  e : extract files from archive without paths
      MOXAR e <Switches> <ArchiveName> <DestianationPath> [<WildcardFileName>]
  x : extract files with paths
  d : delete files from archive
  u : update files: MOXAR u <Switches> <ArchiveName> <WildcardFileName>
  r : rename file from archive to NewFileName
  l : list archive files: MOXAR l [-i] <ArchiveName> <WindlcardFileName>
  m : merge split archive (files): MOXAR m <ArchiveName>
  s [-@<SizeInByte>]: split file (default size 1456000 bytes)
Destination path:
  destination path must specified for extract command (<e>,<x>),
  for current directory use "." character
Switchers:
  -m : add files <a>,<b>, use maximum compression level
  -d : add files <a>,<b>, use default compression level
  -f : add files <a>,<b>, use fastest compression level
  -h : add files <a>,<b>, without hidden files
  -s : add files <a>,<b>, without system files
  -r : add files <a>,<b>, without read only files
  -i : list archive file <l>, without information of file sizes
  -o : refresh only same or older files, for add, update, extract commands
  -w<FileName> :without files <FileName> (add,extract,list,delete,update)
  -$<Folder> : extract <x><e>, files behind <Folder> directory and subpaths
  -#<LowLevelSubDirNumber> : add <a><b> or extract <x><e> files
                            from max.low level subdirectory
  -p<password> : password specification (password allowed chars: 0..9, A..z, _, -
Examples:
 moxar a aaa \db\*.*  (add all files and subdir_files from "db" with paths)
 moxar a -s aaa "c:\program files\*.*" (add no system files)
 moxar a #0 aaa c:\db\*.dbf (add "dbf" files from "db" without subdir_files
 moxar a -w*.hlp aaa *.*  (add all files without "*.hlp" files)
 moxar b aaa *.*  (add all files (and subdir_files) without paths)
 moxar e aaa backup\ (extract without paths)
 moxar e aaa backup\ *.dbf (extract "*.dbf" files to "backup" directory)
 moxar x aaa backup\ (extract with paths)
 moxar l aaa *.dbf (list archive files)
 moxar d aaa \db\*.dbf (delete "dbf" files from archive)
 moxar r aaa \path\OldFileName, \path\NewFileName (rename file)
 moxar s x.dat (split "x.dat" file to the files with default size 1456000 bytes
 moxar m x.dat (merging split files "x.dat" (x.dat1,x.dat2...))
)";
  // With no arguments, the usage text is printed and the exit status is 2. A command with no
  // archive name also gives 2, while --help gives the same text with 0.
  auto none = Run({});
  EXPECT_EQ(none.Out, usage);
  EXPECT_EQ(none.Status, 2);
  EXPECT_EQ(Run({"l"}).Status, 2);
  auto help = Run({"--help"});
  EXPECT_EQ(help.Out, usage);
  EXPECT_EQ(help.Status, 0);
}

TEST_F(MoxarE2E, AddListExtractWithPaths) {
  Fixture("src/a.txt", std::string(1000, 'a'));
  Fixture("src/sub/b.txt", "bb");
  Fixture("src/empty", "");
  // "arc" has no extension, and the run must add ".mox" to it.
  auto add = Run({"a", "arc", "src/*.*"});
  EXPECT_EQ(add.Status, 0);
  std::string src = D() + "/src/";
  auto dots = [](const std::string& line, const std::string& pct) {
    std::string tail = " ";
    while (line.size() + tail.size() <= 73) tail += ".";
    return line + tail + " " + pct + "\n";
  };
  // Only the last 75 characters of a long "Adding" line are kept, the same way the program
  // shortens them.
  auto cut = [](std::string s) { return s.size() > 75 ? s.substr(s.size() - 75) : s; };
  // Members are reported in path order. The 1000 equal bytes of a.txt pack to 1%, while the empty
  // file and the two-byte file show 100%.
  EXPECT_EQ(add.Out, dots(cut("Adding " + src + "a.txt"), "1%") + dots(cut("Adding " + src + "empty"), "100%") +
                         dots(cut("Adding " + src + "sub/b.txt"), "100%"));
  ASSERT_TRUE(fs::exists(Dir / "arc.mox")) << "the .mox extension is added";

  auto list = Run({"l", "arc"});
  EXPECT_EQ(list.Status, 0);
  std::istringstream lines(list.Out);
  std::string header, l1, l2, l3;
  std::getline(lines, header);
  std::getline(lines, l1);
  std::getline(lines, l2);
  std::getline(lines, l3);
  // Only the fixed start and end of the header are compared, because the characters between them
  // vary with the archive.
  EXPECT_EQ(header.substr(0, 21), "** ARCHIVED FILES 3, ");
  EXPECT_EQ(header.substr(42), " SIZE  pack to % Date      Time **");
  auto fit = [](std::string key) {
    while (key.size() > 42 && key.find('\\') != std::string::npos) key.erase(0, key.find('\\') + 1);
    if (key.size() > 42) key.erase(0, key.size() - 42);
    return Pad(key, 42);
  };
  EXPECT_EQ(l1, fit(Key("src/a.txt")) + " 1000         1% 04/03/2021 05:06:08");
  EXPECT_EQ(l2, fit(Key("src/empty")) + " 0          100% 04/03/2021 05:06:08");
  EXPECT_EQ(l3, fit(Key("src/sub/b.txt")) + " 2          100% 04/03/2021 05:06:08");

  // "*.TXT" matches the lowercase names, so wildcard matching ignores case; -i prints only the
  // keys.
  EXPECT_EQ(Run({"l", "-i", "arc", "*.TXT"}).Out, Key("src/a.txt") + "\n" + Key("src/sub/b.txt") + "\n");

  auto x = Run({"x", "arc", "out"});
  EXPECT_EQ(x.Status, 0);
  // Stored paths are recreated in their own letter case.
  std::string out = D() + "/out" + D() + "/src/";
  EXPECT_EQ(x.Out, "Extracting " + out + "a.txt\nExtracting " + out + "empty\nExtracting " + out + "sub/b.txt\n");
  EXPECT_EQ(ReadAll(Dir / ("out" + D()) / "src/sub/b.txt"), "bb");

  // Run from src/sub with "." as the destination, e writes b.txt back to its own folder.
  auto e = Run({"e", D() + "/arc", ".", "*b.txt"}, Dir / "src/sub");
  EXPECT_EQ(e.Out, "Extracting " + D() + "/src/sub/b.txt\n") << "\".\" is the current folder";
}

TEST_F(MoxarE2E, PackWithoutPathsAndCheckWithPythonZlib) {
  // The fixed seed makes the 50000 random bytes the same on every run, so any failure can be
  // repeated.
  std::mt19937 gen(5);
  std::string random(50000, '\0');
  for (auto& c : random) c = char(gen());
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "row " + std::to_string(i) + "\n";
  Fixture("tables/one.db", text);
  Fixture("tables/two.bin", random);
  Fixture("tables/three.txt", "3");
  // Every level packs into a fresh archive, and each result is checked by the external script.
  // That script must print "OK 3" for the three members and exit with 0.
  for (const char* level : {"-f", "-d", "-m"}) {
    SCOPED_TRACE(level);
    fs::remove(Dir / "pack.mox");
    ASSERT_EQ(Run({"b", level, "pack.mox", "tables/*.*"}).Status, 0);
    std::string cmd = "python3 " MOXAR_CHECK_SCRIPT " " + D() + "/pack.mox " + D() + "/tables";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[256] = {};
    std::string result = fgets(buf, sizeof buf, p) ? buf : "";
    EXPECT_EQ(pclose(p), 0) << result;
    EXPECT_EQ(result, "OK 3\n");
  }
  // b stores bare names, so the listing shows no folders.
  EXPECT_EQ(Run({"l", "-i", "pack"}).Out, "one.db\nthree.txt\ntwo.bin\n");
  auto e = Run({"e", "pack", "unpacked"});
  EXPECT_EQ(e.Status, 0);
  EXPECT_EQ(ReadAll(Dir / "unpacked/two.bin"), random);
}

TEST_F(MoxarE2E, PasswordDeleteUpdateRename) {
  Fixture("d/x.dbf", "x");
  Fixture("d/y.dbf", "y");
  Fixture("d/z.txt", "z");
  ASSERT_EQ(Run({"a", "-pKey", "arc", "d/*.*"}).Status, 0);
  const std::string before = ReadAll(Dir / "arc.mox");

  // A wrong password must leave the archive byte for byte as it was before the run.
  auto wrong = Run({"d", "-pother", "arc", "*.dbf"});
  EXPECT_EQ(wrong.Out, "Invalid archive password: arc.mox\n");
  EXPECT_EQ(wrong.Status, 1);
  EXPECT_EQ(ReadAll(Dir / "arc.mox"), before);
  EXPECT_EQ(Run({"l", "-i", "arc"}).Status, 1) << "no password is a wrong password too";

  // The archive was made with "Key" and is opened here with "key", so password checks ignore
  // letter case.
  auto del = Run({"d", "-pkey", "arc", "*.dbf"});
  EXPECT_EQ(del.Out, "Deleting " + Key("d/x.dbf") + "\nDeleting " + Key("d/y.dbf") + "\n");
  EXPECT_EQ(del.Status, 0);
  EXPECT_EQ(Run({"l", "-i", "-pkey", "arc"}).Out, Key("d/z.txt") + "\n");

  // New content for z.txt lets the test see that u really replaced the member.
  Fixture("d/z.txt", "new z");
  // The mixed-case pattern is matched without regard to case, and the real path is printed.
  auto upd = Run({"u", "-pkey", "arc", "*Z.TXT"});
  EXPECT_EQ(upd.Out, "Updating " + D() + "/d/z.txt\n");
  // The old name is given in a different case from the stored one; the new name is stored exactly
  // as typed.
  auto ren = Run({"r", "-pkey", "arc", D() + "/d/Z.TXT", "Sub/New.TXT"});
  EXPECT_EQ(ren.Status, 0);
  EXPECT_EQ(Run({"l", "-i", "-pkey", "arc"}).Out, "Sub\\New.TXT\n") << "the new name keeps its case";
  // e drops the folder part of the key, so the file lands directly in out.
  Run({"e", "-pkey", "arc", "out"});
  EXPECT_EQ(ReadAll(Dir / "out/New.TXT"), "new z");
  // With "-+" and no password, the run reports the bad password but still lists the member, and it
  // ends with status 1.
  auto cont = Run({"l", "-i", "-+", "arc"});
  EXPECT_EQ(cont.Out, "Invalid archive password: arc.mox\nSub\\New.TXT\n");
  EXPECT_EQ(cont.Status, 1);
}

TEST_F(MoxarE2E, AddSwitchesSelectFiles) {
  Fixture("s/plain.txt", "p");
  Fixture("s/.hidden", "h");
  Fixture("s/ro.txt", "r");
  // Mode 0444 makes ro.txt read-only, so that -r has a file to leave out.
  chmod((Dir / "s/ro.txt").c_str(), 0444);
  Fixture("s/skip.hlp", "w");
  Fixture("s/l1/one.txt", "1");
  Fixture("s/l1/l2/two.txt", "2");
  struct Case {
    std::vector<std::string> switches;
    std::string listing;
  } cases[] = {
      {{}, ".hidden\none.txt\nplain.txt\nro.txt\nskip.hlp\ntwo.txt\n"},
      {{"-h"}, "one.txt\nplain.txt\nro.txt\nskip.hlp\ntwo.txt\n"},
      {{"-r"}, ".hidden\none.txt\nplain.txt\nskip.hlp\ntwo.txt\n"},
      {{"-w*.HLP"}, ".hidden\none.txt\nplain.txt\nro.txt\ntwo.txt\n"},
      {{"-#0"}, ".hidden\nplain.txt\nro.txt\nskip.hlp\n"},
      {{"-#1"}, ".hidden\none.txt\nplain.txt\nro.txt\nskip.hlp\n"},
  };
  for (const auto& c : cases) {
    // The trace shows the switch under test, or "none" for the case with no switch.
    SCOPED_TRACE(c.switches.empty() ? "none" : c.switches[0]);
    // The previous archive is removed so each case starts from an empty archive rather than
    // updating the last one.
    fs::remove(Dir / "sel.mox");
    std::vector<std::string> args{"b"};
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    args.insert(args.end(), {"sel", "s/*.*"});
    EXPECT_EQ(Run(args).Status, 0);
    // The listing is sorted before comparing, so only which members are stored matters, not their
    // order.
    std::string listing = Run({"l", "-i", "sel"}).Out;
    std::istringstream in(listing);
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) names.push_back(line);
    std::sort(names.begin(), names.end());
    std::string sorted;
    for (auto& n : names) sorted += n + "\n";
    EXPECT_EQ(sorted, c.listing);
  }
}

// Each case expects a fixed console text and status. Bad numbers after -# or -@ give status 2; the
// other errors give 1.
TEST_F(MoxarE2E, CommandLineErrorsAndExitStatus) {
  Fixture("f.txt", "f");
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int status;
  } cases[] = {
      {{"q", "arc"}, "Invalid command. Regular commands: a,b,e,x,u,d,l,r,s,m\nArchive not found arc.mox\n", 1},
      {{"a", "arc", "nodir/*.*"}, "Directory nodir not exists\n", 1},
      {{"a", "arc", "\\*.*"}, "Directory  not exists\n", 1},
      {{"l", "missing"}, "Archive not found missing.mox\n", 1},
      {{"l", "-i"}, "Invalid archive name\n", 1},
      {{"e", "missing", "out"}, "", 1},
      {{"a", "-#x", "arc", "f.txt"}, "'x' is not a valid integer value\n", 2},
      {{"s", "-@abc", "f.txt"}, "'abc' is not a valid integer value\n", 2},
      {{"s", "-@20", "f.txt"}, "Split size must be more than 20 bytes\n", 1},
      {{"m", "nothing"}, "File not found nothing.mox\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    auto r = Run(c.args);
    EXPECT_EQ(r.Out, c.out);
    EXPECT_EQ(r.Status, c.status);
  }
  // None of the failed adds may leave an archive behind.
  EXPECT_FALSE(fs::exists(Dir / "arc.mox"));

  // A damaged archive ends the run with status 1 and its message, and stays as it was.
  WriteAll(Dir / "bad.mox", std::string(100, 'z'));
  // A damaged archive reports only on standard error, and its bytes must stay unchanged.
  auto bad = Run({"a", "bad.mox", "f.txt"});
  EXPECT_EQ(bad.Out, "");
  EXPECT_EQ(bad.Err, "The archive file appears to be corrupted\n");
  EXPECT_EQ(bad.Status, 1);
  EXPECT_EQ(ReadAll(Dir / "bad.mox"), std::string(100, 'z'));
}

TEST_F(MoxarE2E, SplitMergeAndSplitArchives) {
  Fixture("data/a.txt", std::string(5000, 'q'));
  ASSERT_EQ(Run({"b", "-f", "arc", "data/*.*"}).Status, 0);
  const std::string whole = ReadAll(Dir / "arc.mox");
  auto split = Run({"s", "-@1000", "arc.mox"});
  // This is ceiling division of the archive size plus 20 by the part size of 1000. For example, a
  // 2500-byte archive gives (2500 + 20 + 999) / 1000 = 3 parts.
  size_t parts = (whole.size() + 20 + 999) / 1000;
  EXPECT_EQ(split.Out, "Begin Split arc.mox\nEnd   Split arc.mox    " + std::to_string(parts) + " files\n");
  EXPECT_EQ(split.Status, 0);
  // Listing a split archive merges it first and reports the merge; the merged file must match the
  // original bytes.
  auto list = Run({"l", "-i", "arc"});
  EXPECT_EQ(list.Out, "Archive is split\nBegin Merging arc.mox     " + std::to_string(parts) +
                          " files\nEnd   Merging arc.mox     " + std::to_string(parts) + " files\na.txt\n");
  EXPECT_EQ(ReadAll(Dir / "arc.mox"), whole);

  // Because -@ comes after -f it is not read, so the default size applies and the small archive
  // becomes a single part.
  Run({"s", "-f", "-@1000", "arc.mox"});
  EXPECT_EQ(ReadSplitCount((Dir / "arc.mox").string()), 1) << "-@ after another switch is not read";
  auto merge = Run({"m", "arc.mox"});
  EXPECT_EQ(merge.Out, "Begin Merging arc.mox     1 files\nEnd   Merging arc.mox     1 files\n");
  EXPECT_EQ(ReadAll(Dir / "arc.mox"), whole);
}

// Every failure says what went wrong on standard error; console lines stay on
// standard output.
TEST_F(MoxarE2E, FailuresAreReportedOnStandardError) {
  Fixture("f.txt", "f");
  // The reference archive holds one stored member plus a PasswordMember(), in the layout
  // BuildArchive produces.
  const std::string good = BuildArchive({StoredMember("", "a.txt", "hello"), PasswordMember()});
  const std::string corrupted = "The archive file appears to be corrupted\n";
  const std::string list = "Unable to read archive file list\n";
  TRawMember badCrc = StoredMember("", "bad.txt", "damaged");
  // Flipping the lowest bit makes the stored CRC disagree with the member's data.
  badCrc.Entry.CRC ^= 1;
  struct Case {
    std::string name, bytes;
    std::vector<std::string> args;
    std::string out, err;
  } cases[] = {
      {"zero length", "", {"l", "arc.mox"}, "", "Not an archive: arc.mox\n"},
      {"zero length, add", "", {"a", "arc.mox", "f.txt"}, "", "Not an archive: arc.mox\n"},
      {"zero length, extract", "", {"e", "arc.mox", "out"}, "", "Not an archive: " + D() + "/arc.mox\n"},
      {"not an archive", "just some text, not an archive at all", {"l", "arc.mox"}, "", corrupted},
      {"truncated", good.substr(0, good.size() - 1), {"x", "arc.mox", "out"}, "", corrupted},
      {"bad count", WithTrailer(good, [](TArchiveTrailer& t) { t.Count = 7; }), {"l", "arc.mox"}, "", list},
      {"damaged member", BuildArchive({badCrc, PasswordMember()}), {"e", "arc.mox", "out"}, "", "File (0) failed CRC check\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing "out" before each case lets the check below see whether this case wrote anything
    // there.
    fs::remove_all(Dir / "out");
    WriteAll(Dir / "arc.mox", c.bytes);
    auto r = Run(c.args);
    EXPECT_EQ(r.Out, c.out);
    EXPECT_EQ(r.Err, c.err);
    EXPECT_EQ(r.Status, 1);
    // Whatever fails, the archive file must keep exactly the bytes that were written before the
    // run.
    EXPECT_EQ(ReadAll(Dir / "arc.mox"), c.bytes);
    EXPECT_TRUE(!fs::exists(Dir / "out") || fs::is_empty(Dir / "out")) << "nothing half-written stays";
  }

  // Destinations that cannot be written (as they would be even for the superuser).
  WriteAll(Dir / "arc.mox", good);
  // A plain file where a folder is needed makes the destination path impossible to create.
  WriteAll(Dir / "plain", "a file where a folder should be");
  auto noFolder = Run({"x", "arc.mox", "plain/out"});
  EXPECT_EQ(noFolder.Err, "Unable to create destination path\n");
  EXPECT_EQ(noFolder.Status, 1);
  // A folder named like the member blocks e from opening its output file, and that folder must
  // stay empty.
  fs::create_directories(Dir / "dest/a.txt");
  auto occupied = Run({"e", "arc.mox", "dest"});
  EXPECT_EQ(occupied.Err, "Unable to open file (" + D() + "/dest/a.txt)\n");
  EXPECT_EQ(occupied.Status, 1);
  EXPECT_TRUE(fs::is_empty(Dir / "dest/a.txt"));
}

// A file size limit is an ordinary write error: the run says so, ends with status
// 1 and leaves the archive and its folder as they were.
TEST_F(MoxarE2E, FileSizeLimitIsAWriteError) {
  Fixture("small.txt", "small");
  ASSERT_EQ(Run({"b", "arc", "small.txt"}).Status, 0);
  const std::string before = ReadAll(Dir / "arc.mox");
  // The data is 3 << 20 = 3145728 random bytes, which cannot compress below the 1 << 20 =
  // 1048576-byte limit, so the write is sure to hit it.
  Fixture("big.bin", RandomBytes(3 << 20, 11));
  const auto tree = Tree();
  TRunOptions options;
  options.FileSizeLimit = 1 << 20;
  auto r = Run({"b", "arc", "big.bin"}, options);
  // Signal 0 shows the program ended by itself, not through the file size signal, which the child
  // left at its default action.
  EXPECT_EQ(r.Signal, 0) << "not ended by the file size signal";
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "Unable to write file (arc.mox): Write error: File too large\n");
  EXPECT_EQ(ReadAll(Dir / "arc.mox"), before);
  // An unchanged Tree() means no temporary or partial file remains.
  EXPECT_EQ(Tree(), tree);

  // The same on extraction: no part of the member stays.
  ASSERT_EQ(Run({"b", "big", "big.bin"}).Status, 0);
  auto x = Run({"e", "big", "out"}, options);
  EXPECT_EQ(x.Signal, 0);
  EXPECT_EQ(x.Status, 1);
  EXPECT_EQ(x.Err, "Unable to write file (" + D() + "/out/big.bin): Write error: File too large\n");
  EXPECT_TRUE(fs::is_empty(Dir / "out"));
}

// A run stopped while it rebuilds the archive leaves the old archive and no
// temporary file, whichever signal stops it.
TEST_F(MoxarE2E, InterruptedAddLeavesNothingBehind) {
  Fixture("small.txt", "small");
  ASSERT_EQ(Run({"b", "arc", "small.txt"}).Status, 0);
  const std::string before = ReadAll(Dir / "arc.mox");
  // Long enough to compress that the signal arrives while the file is being added.
  Fixture("big.bin", RandomBytes(24 << 20, 12));
  const auto tree = Tree();
  // SIGKILL cannot be caught, so even a run that gets no chance to clean up must leave the old
  // archive and no temporary file.
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(strsignal(sig));
    TRunOptions options;
    // The signal is sent as soon as "Adding " appears on standard output.
    options.StopAfter = "Adding ";
    options.StopSignal = sig;
    auto r = Run({"b", "-m", "arc", "big.bin"}, options);
    // The run must end by the signal it was sent, not by an exit status.
    EXPECT_EQ(r.Signal, sig);
    EXPECT_EQ(ReadAll(Dir / "arc.mox"), before);
    EXPECT_EQ(Tree(), tree);
  }
}

// An archive whose first member is stored and begins like a split file is an
// archive all the same: no command merges it, and a file named like a part of it
// stays untouched.
TEST_F(MoxarE2E, ArchiveBeginningWithASplitHeaderIsNotMerged) {
  // The stored member's data starts with a one-part split header, so the archive's first bytes
  // look like a split file.
  TRawMember first = StoredMember("", "old.mox", SplitHeader(1) + "data of a one-part split file");
  const std::string arc = BuildArchive({first, PasswordMember()});
  WriteAll(Dir / "new.mox", arc);
  WriteAll(Dir / "new.mox1", "an unrelated file");
  // ReadSplitCount must return 0 here, so the archive is not seen as a split file.
  EXPECT_EQ(ReadSplitCount((Dir / "new.mox").string()), 0);
  auto list = Run({"l", "-i", "new.mox"});
  EXPECT_EQ(list.Out, "old.mox\n");
  EXPECT_EQ(list.Status, 0);
  // m prints nothing for this archive and leaves both it and the unrelated "new.mox1" file
  // untouched.
  auto merge = Run({"m", "new.mox"});
  EXPECT_EQ(merge.Out, "");
  EXPECT_EQ(ReadAll(Dir / "new.mox"), arc);
  EXPECT_EQ(ReadAll(Dir / "new.mox1"), "an unrelated file");

  // A real one-part split of that archive still merges back.
  fs::remove(Dir / "new.mox1");
  ASSERT_EQ(Run({"s", "new.mox"}).Status, 0);
  auto l2 = Run({"l", "-i", "new.mox"});
  // After a real split, listing merges the single part back, and the result equals the archive
  // byte for byte.
  EXPECT_EQ(l2.Out, "Archive is split\nBegin Merging new.mox     1 files\nEnd   Merging new.mox     1 files\nold.mox\n");
  EXPECT_EQ(ReadAll(Dir / "new.mox"), arc);
}

}  // namespace
