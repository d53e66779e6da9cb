// Archive operations on real files: add, update, refresh, delete, rename,
// password entry, letter case, masks and split/merge.
#include "ArchiveFixture.h"
#include "ArchiveKeyIndex.h"
#include "SplitMerge.h"

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Collects each member's key in archive order, so one expectation checks both which members exist
// and the order they are in.
std::vector<std::string> Keys(TZLBArchive& a) {
  std::vector<std::string> keys;
  for (int i = 0; i < a.FileCount(); ++i) keys.push_back(a.GetFileEntry(i).Key());
  return keys;
}

// Lists entries in the directory whose names begin with "MOX". The rewrite tests expect this list
// to be empty after both successful and failed runs, so any temporary file left beside the archive
// makes them fail.
std::vector<std::string> TempLeftovers(const fs::path& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("MOX", 0) == 0) names.push_back(e.path().filename());
  return names;
}

// With SavePaths off, keys are bare names. The second AddFiles replaces a.txt in place at index 0
// with its new content and appends b.txt after it, so updating a member does not move it.
TEST_F(ArchiveTest, AddsNewFilesThenUpdatesExistingOnes) {
  WriteAll(Dir / "a.txt", "one");
  WriteAll(Dir / "b.txt", "two");
  TZLBArchive a;
  Prepare(a);
  a.SavePaths = false;
  a.CreateArchive(Path("arc.mox"));
  a.AddFiles({Path("a.txt")});
  WriteAll(Dir / "a.txt", "changed");
  a.AddFiles({Path("a.txt"), Path("b.txt")});
  EXPECT_EQ(Keys(a), (std::vector<std::string>{"a.txt", "b.txt"}));
  StringSink sink;
  a.ExtractToStream(0, sink);
  EXPECT_EQ(sink.Data, "changed");
  EXPECT_EQ(a.FindEntry("A.TXT"), 0) << "keys ignore case";
  EXPECT_EQ(a.FindEntry("\\any\\dir\\b.txt"), 1) << "without paths a lookup compares the name";
}

// With RefreshSameOrOlder set, a member is replaced only when its file is dated the same as the
// member or later. missing.txt names no file, and the expectations below cover only f.txt.
TEST_F(ArchiveTest, RefreshSameOrOlderKeepsNewerMembers) {
  WriteAll(Dir / "f.txt", "v1");
  SetFileModificationTime(Path("f.txt"), 44000.5);
  TZLBArchive a;
  Prepare(a);
  a.CreateArchive(Path("arc.mox"));
  a.AddFiles({Path("f.txt")});
  WriteAll(Dir / "f.txt", "v2");
  // The file is now dated before the stored member, so the refresh keeps "v1" even though the
  // content differs.
  SetFileModificationTime(Path("f.txt"), 43000.5);
  a.RefreshSameOrOlder = true;
  a.UpdateFiles({Path("f.txt"), Path("missing.txt")});
  StringSink sink;
  a.ExtractToStream(0, sink);
  EXPECT_EQ(sink.Data, "v1") << "the member is later than its file";
  // The file takes back the member's own date, which counts as the same and lets the update
  // replace it.
  SetFileModificationTime(Path("f.txt"), 44000.5);
  a.UpdateFiles({Path("f.txt")});
  sink.Data.clear();
  a.ExtractToStream(0, sink);
  EXPECT_EQ(sink.Data, "v2") << "same date replaces";
}

TEST_F(ArchiveTest, DeleteRenameAndPasswordEntry) {
  WriteAll(Dir / "src/x.dbf", "x");
  WriteAll(Dir / "src/y.txt", "y");
  TZLBArchive a;
  Prepare(a);
  // The padded password is trimmed before use: the entry file that must not remain is named after
  // "Secret" without spaces, and the later check passes with "secret".
  a.Password = "  Secret ";
  a.CreateArchive(Path("arc.mox"));
  a.AddMask(Path("src/*.*"));
  EXPECT_FALSE(fs::exists(Dir / "moxarpwdSecret")) << "the password file is removed again";
  // Two source files plus one password entry make three members.
  ASSERT_EQ(a.FileCount(), 3);
  EXPECT_TRUE(a.CheckPassword());
  a.Password = "secret";
  EXPECT_TRUE(a.CheckPassword()) << "the password ignores case";
  a.Password = "other";
  EXPECT_FALSE(a.CheckPassword());
  // The mask matches no file, yet the count goes from three to four. Adding under the other
  // password stores a second password entry.
  a.AddMask(Path("src/*.none"));
  EXPECT_EQ(a.FileCount(), 4) << "a second password opens too";

  // "*" selects every ordinary member but neither password entry, so two members remain.
  a.DeleteMask("*");
  EXPECT_EQ(a.FileCount(), 2) << "masks never select the password entries";
  a.CloseArchive();

  // A fresh component opening the archive from disk still accepts the password, so the entry is
  // part of the written archive.
  TZLBArchive b;
  Prepare(b);
  b.OpenArchive(Path("arc.mox"));
  b.Password = "secret";
  EXPECT_TRUE(b.CheckPassword());
}

// The password entry is stored from memory: a file of that name beside the
// archive belongs to the user and stays as it is.
TEST_F(ArchiveTest, PasswordEntryLeavesTheUsersFilesAlone) {
  WriteAll(Dir / "src/a.txt", "a");
  // Files whose names match the entry names for both passwords sit beside the archive and must
  // keep their content.
  WriteAll(Dir / "moxarpwdkey", "the user's own notes");
  WriteAll(Dir / "moxarpwd", "more notes");
  // The entry is named "moxarpwd" followed by the password, so the empty password gives the plain
  // "moxarpwd" name.
  for (const char* password : {"key", ""}) {
    SCOPED_TRACE(password);
    // Each round starts from a new archive, so the count is one file plus one entry.
    fs::remove(Dir / "arc.mox");
    TZLBArchive a;
    Prepare(a);
    a.Password = password;
    a.CreateArchive(Path("arc.mox"));
    a.AddMask(Path("src/*.*"));
    ASSERT_EQ(a.FileCount(), 2);
    TArchiveEntry e = a.GetFileEntry(1);
    EXPECT_EQ(e.Name, std::string("moxarpwd") + password);
    // The entry's key path is the archive's directory, in the form KeyPathOf produces.
    EXPECT_EQ(e.Path, TZLBArchive::KeyPathOf(Dir.string()));
    // It is stored uncompressed as three bytes: a space, a carriage return and a line feed, as the
    // extraction below shows.
    EXPECT_EQ(e.FileSize, 3);
    EXPECT_TRUE(e.Stored);
    EXPECT_GT(e.Date, 40000.0) << "dated like a file made now";
    StringSink sink;
    a.ExtractToStream(1, sink);
    EXPECT_EQ(sink.Data, " \r\n");
    EXPECT_TRUE(a.CheckPassword());
  }
  EXPECT_EQ(ReadAll(Dir / "moxarpwdkey"), "the user's own notes");
  EXPECT_EQ(ReadAll(Dir / "moxarpwd"), "more notes");
}

// Names that differ only in letter case are two files here but one key in the
// archive: the second is not added (and does not replace the first).
TEST_F(ArchiveTest, FilesDifferingOnlyInCaseAreNotMerged) {
  WriteAll(Dir / "src/Report.TXT", "upper");
  WriteAll(Dir / "src/report.txt", "lower");
  WriteAll(Dir / "src/Other.txt", "other");
  TZLBArchive a;
  Prepare(a);
  a.CreateArchive(Path("arc.mox"));
  a.AddMask(Path("src/*.*"));
  // KeyPathOf turns the source directory into the key-path prefix that members added from it
  // carry.
  std::string src = TZLBArchive::KeyPathOf(Path("src"));
  // Only Report.TXT is kept among the case twins. The password entry comes last because it is
  // added after the files.
  EXPECT_EQ(Keys(a), (std::vector<std::string>{src + "Other.txt", src + "Report.TXT", TZLBArchive::KeyPathOf(Dir.string()) + "moxarpwd"}))
      << "keys keep their case";
  // Exactly one error names the lower-case twin, and Failures counts it once.
  EXPECT_EQ(Errors, std::vector<std::string>{"Name differs from a member only in letter case, not added (" +
                                             Path("src/report.txt") + ")"});
  EXPECT_EQ(a.Failures(), 1);
  StringSink sink;
  a.ExtractToStream(1, sink);
  EXPECT_EQ(sink.Data, "upper");
  EXPECT_EQ(a.FindEntry(src + "REPORT.txt"), 1) << "lookups ignore case";

  // Adding again updates the member from its own file and skips the twin again.
  WriteAll(Dir / "src/Report.TXT", "upper 2");
  Errors.clear();
  // Adding the same mask again updates member 1 from Report.TXT and reports the twin again; the
  // count stays at three.
  a.AddMask(Path("src/*.*"));
  EXPECT_EQ(a.FileCount(), 3);
  EXPECT_EQ(Errors.size(), 1u);
  sink.Data.clear();
  a.ExtractToStream(1, sink);
  EXPECT_EQ(sink.Data, "upper 2");

  // A member keyed in lower case whose file is known only in another case is that file.
  WriteAll(Dir / "old/Note.txt", "new text");
  // In this hand-built archive the member's key path is in lower case, while the file on disk is
  // old/Note.txt. AddFiles treats the two as the same member and updates index 0 without an error,
  // so the archive still has two members.
  WriteAll(Dir / "old.mox",
           BuildArchive({StoredMember(AnsiLowerCase(TZLBArchive::KeyPathOf(Path("old"))), "note.txt", "old text"),
                         PasswordMember()}));
  TZLBArchive b;
  Prepare(b);
  Errors.clear();
  b.OpenArchive(Path("old.mox"));
  b.AddFiles({Path("old/Note.txt")});
  EXPECT_TRUE(Errors.empty());
  ASSERT_EQ(b.FileCount(), 2);
  sink.Data.clear();
  b.ExtractToStream(0, sink);
  EXPECT_EQ(sink.Data, "new text");
}

// A member that compresses to less than 1 % still ends its progress line.
TEST_F(ArchiveTest, EveryAddedFileEndsItsProgressLine) {
  // A mebibyte of zeros compresses to almost nothing, so its progress line must still end, with
  // "0%".
  WriteAll(Dir / "zeros.bin", std::string(1 << 20, '\0'));
  WriteAll(Dir / "next.txt", "next");
  TZLBArchive a;
  Prepare(a);
  a.CreateArchive(Path("arc.mox"));
  a.AddFiles({Path("zeros.bin"), Path("next.txt")});
  std::string lines = Out.str();
  // Builds the expected line. The message is cut to its last 75 characters, then a space and dots
  // are added until the message and padding reach 74 characters, followed by a space, the
  // percentage and a newline. For an 8-character message the padding is 66 characters; for a
  // 75-character message it is a single space.
  auto line = [](const std::string& msg, const std::string& pct) {
    std::string cut = msg.size() > 75 ? msg.substr(msg.size() - 75) : msg;
    std::string tail = " ";
    while (cut.size() + tail.size() <= 73) tail += ".";
    return cut + tail + " " + pct + "\n";
  };
  EXPECT_EQ(lines, line("Adding " + Path("zeros.bin"), "0%") + line("Adding " + Path("next.txt"), "100%"));
}

// With SavePaths off, renaming to "g.txt" gives the key "\g.txt". With SavePaths on, the new key
// splits into a path and a name. Throughout, the member's data is unchanged.
TEST_F(ArchiveTest, RenameGivesNewNameAndPath) {
  WriteAll(Dir / "f.txt", "data");
  TZLBArchive a;
  Prepare(a);
  a.SavePaths = false;
  a.CreateArchive(Path("arc.mox"));
  a.AddFiles({Path("f.txt")});
  a.RenameEntry("f.txt", "g.txt");
  EXPECT_EQ(Keys(a), std::vector<std::string>{"\\g.txt"}) << "no directory becomes \\";
  a.SavePaths = true;
  a.RenameEntry("\\g.txt", "\\new\\dir\\h.txt");
  EXPECT_EQ(Keys(a), std::vector<std::string>{"\\new\\dir\\h.txt"});
  // A key that is not in the archive leaves everything as it is.
  a.RenameEntry("\\nothing", "z");
  a.RenameEntry("\\new\\dir\\h.txt", "");
  EXPECT_EQ(Keys(a), std::vector<std::string>{"\\new\\dir\\h.txt"}) << "an empty new name is refused";
  StringSink sink;
  a.ExtractToStream(0, sink);
  EXPECT_EQ(sink.Data, "data");
}

TEST_F(ArchiveTest, ExtractionPathRules) {
  // Hand-built archive: the password entry first, then members with a three-level path, a
  // one-level path and an empty path.
  const std::string arc = BuildArchive({PasswordMember(), StoredMember("\\Data\\DB\\Sub\\", "a.txt", "A"),
                                        StoredMember("\\other\\", "b.txt", "B"), StoredMember("", "c.txt", "C")});
  WriteAll(Dir / "arc.mox", arc);
  // withPath sets ExtractWithPath, behind sets ExtractBehindFoolder and lowLevel sets
  // SubDirLowLevel. In these rows, level 0 extracts only the member with no directory and level 1
  // adds the one-level member. The password entry is never among the expected files.
  struct Case {
    std::string name;
    bool withPath;
    std::string behind;
    int lowLevel;
    std::vector<std::string> files;
  } cases[] = {
      {"flat", false, "", -1, {"a.txt", "b.txt", "c.txt"}},
      {"with paths, in their stored case", true, "", -1, {"Data/DB/Sub/a.txt", "c.txt", "other/b.txt"}},
      {"behind folder, found ignoring case", true, "db", -1, {"Sub/a.txt"}},
      {"low level 0", true, "", 0, {"c.txt"}},
      {"low level 1", true, "", 1, {"c.txt", "other/b.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Dir / "out");
    TZLBArchive a;
    Prepare(a);
    a.ExtractWithPath = c.withPath;
    a.ExtractBehindFoolder = c.behind;
    a.SubDirLowLevel = c.lowLevel;
    a.OpenArchive(Path("arc.mox"));
    // The empty mask extracts every ordinary member.
    a.ExtractMatching(Path("out"), "");
    std::vector<std::string> files;
    for (auto& e : fs::recursive_directory_iterator(Dir / "out"))
      if (e.is_regular_file()) files.push_back(fs::relative(e.path(), Dir / "out").string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, c.files);
  }
}

TEST_F(ArchiveTest, ReplaceQuestionAndRefreshOnExtract) {
  WriteAll(Dir / "arc.mox", BuildArchive({PasswordMember(), [] {
                                            auto m = StoredMember("", "f.txt", "archived");
                                            // This date lies between the two file dates used
                                            // below, so one file counts as newer than the member
                                            // and the other as older.
                                            m.Entry.Date = 44000.0;
                                            return m;
                                          }()}));
  WriteAll(Dir / "out/f.txt", "existing");
  TZLBArchive a;
  Prepare(a);
  a.OpenArchive(Path("arc.mox"));
  std::vector<std::string> asked;
  // The callback receives the destination path and a replace flag that starts false. Leaving it
  // false declines, so the existing file stays.
  a.OnReplaceFile = [&](const AnsiString& f, bool& replace) {
    asked.push_back(f);
    EXPECT_FALSE(replace);
  };
  a.ExtractFile(Path("out"), "f.txt");
  EXPECT_EQ(ReadAll(Dir / "out/f.txt"), "existing");
  EXPECT_EQ(asked, std::vector<std::string>{Path("out/f.txt")});
  EXPECT_EQ(Out.str(), "Extracting " + Path("out/f.txt") + "\n") << "the line is written even when declined";

  // With no callback and RefreshSameOrOlder set, dates decide: a file dated after the member
  // stays, and one dated before it is overwritten.
  a.OnReplaceFile = nullptr;
  a.RefreshSameOrOlder = true;
  SetFileModificationTime(Path("out/f.txt"), 45000.0);
  a.ExtractFile(Path("out"), "f.txt");
  EXPECT_EQ(ReadAll(Dir / "out/f.txt"), "existing") << "a newer file stays";
  SetFileModificationTime(Path("out/f.txt"), 43000.0);
  a.ExtractFile(Path("out"), "f.txt");
  EXPECT_EQ(ReadAll(Dir / "out/f.txt"), "archived");
}

// Hostile names and paths and links in the destination never lead outside it.
TEST_F(ArchiveTest, ExtractionStaysInsideTheDestination) {
  // elsewhere is the target of both links placed in dest. It must stay empty in every round.
  fs::create_directories(Dir / "elsewhere");
  struct Case {
    std::string name, path, member;
    bool expectUnsafe;
  } cases[] = {
      {"dotdot name", "", "..\\x", true},
      {"dotdot path", "\\a\\..\\..\\", "x", true},
      {"root dotdot", "\\..", "x", true},
      {"empty name", "\\p\\", "", true},
      {"slash in name", "", "a/../../x", true},
      {"link dir", "\\sub\\", "x", true},
      {"link file", "", "f", true},
      {"long name", "", std::string(255, 'n'), false},
      // The system would end the name at the NUL: "..<NUL>a" acts as "..".
      {"nul in path", std::string("\\..\0a\\", 6), "x", true},
      {"nul in name", "", std::string("x\0y", 3), true},
      {"control character in name", "", "a\x01b", true},
      {"line feed in path", "\\p\nq\\", "x", true},
  };
  // Each hostile entry must be skipped with one console line that repeats the stored path and
  // name, and counted as one failure. The 255-character name is allowed and is extracted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Dir / "dest");
    fs::create_directories(Dir / "dest");
    // Recreated every round: dest/sub links to the elsewhere directory and dest/f to a file inside
    // it, so a member written through either link would land outside dest.
    fs::create_directory_symlink(Dir / "elsewhere", Dir / "dest/sub");
    fs::create_symlink(Dir / "elsewhere/f", Dir / "dest/f");
    WriteAll(Dir / "arc.mox", BuildArchive({PasswordMember(), StoredMember(c.path, c.member, "payload")}));
    TZLBArchive a;
    Prepare(a);
    a.ExtractWithPath = true;
    a.OpenArchive(Path("arc.mox"));
    // The console is cleared so that only this round's message is compared.
    Out.str("");
    a.ExtractMatching(Path("dest"), "");
    EXPECT_TRUE(fs::is_empty(Dir / "elsewhere"));
    EXPECT_FALSE(fs::exists(Dir / "x"));
    size_t outside = 0;
    // Counts entries in Dir other than dest, elsewhere and the archive. Any file that escaped the
    // destination at this level would be counted.
    for (auto& e : fs::directory_iterator(Dir)) outside += e.path().filename() != "dest" && e.path().filename() != "elsewhere" && e.path().filename() != "arc.mox";
    EXPECT_EQ(outside, 0u) << "nothing is written beside the destination";
    if (c.expectUnsafe) {
      EXPECT_EQ(Out.str(), "Unsafe path skipped: " + c.path + c.member + "\n");
      EXPECT_EQ(a.Failures(), 1);
    } else {
      EXPECT_EQ(ReadAll(Dir / "dest" / c.member), "payload");
    }
  }
}

TEST_F(ArchiveTest, SpecialFilesAndTheArchiveItselfAreNotAdded) {
  WriteAll(Dir / "src/a.txt", "a");
  // The FIFO is reported once per pass as a file that cannot be opened. The archive, created
  // inside src, matches the mask but is never added.
  ASSERT_EQ(mkfifo(Path("src/pipe").c_str(), 0600), 0);
  TZLBArchive a;
  Prepare(a);
  a.SavePaths = false;
  a.CreateArchive(Path("src/arc.mox"));
  a.AddMask(Path("src/*.*"));
  // A second pass shows that neither the FIFO nor the archive is added on a repeat. Only the
  // password entry, keyed "moxarpwd" without a path, joins a.txt.
  a.AddMask(Path("src/*.*"));
  EXPECT_EQ(Keys(a), (std::vector<std::string>{"a.txt", "moxarpwd"}));
  EXPECT_EQ(Errors, (std::vector<std::string>{"Unable to open file (" + Path("src/pipe") + ")",
                                              "Unable to open file (" + Path("src/pipe") + ")"}));
}

TEST_F(ArchiveTest, FilesOfTwoGigabytesAreRefused) {
  {
    TFileHandle big = TFileHandle::Create(Path("big.bin"));
    // Extends the file to 2^31 bytes; the enclosing scope closes the handle before the add.
    big.Truncate(int64_t(1) << 31);  // sparse: no disk space used
  }
  WriteAll(Dir / "small.txt", "small");
  TZLBArchive a;
  Prepare(a);
  a.SavePaths = false;
  a.CreateArchive(Path("arc.mox"));
  // The big file is refused with one message, written both to Errors and to the console, and the
  // small file after it is still added.
  a.AddFiles({Path("big.bin"), Path("small.txt")});
  EXPECT_EQ(Keys(a), std::vector<std::string>{"small.txt"});
  std::string msg = "File too large for an archive, 2 GB or more (" + Path("big.bin") + ")";
  EXPECT_EQ(Errors, std::vector<std::string>{msg});
  EXPECT_NE(Out.str().find(msg + "\n"), std::string::npos);
}

// A rewrite that fails at any point leaves the old archive byte for byte and no
// temporary file; the archive keeps its permission bits.
TEST_F(ArchiveTest, FailedRewriteKeepsTheOldArchive) {
  std::string text;
  // Produces varied digits, so the archive and the rewrite span enough bytes for each size limit
  // below to cut the write at a different point.
  for (int i = 0; i < 20000; ++i) text += std::to_string(i * 7919 % 10007) + ",";
  WriteAll(Dir / "src/one.txt", text);
  WriteAll(Dir / "src/two.txt", text + text);
  {
    TZLBArchive a;
    Prepare(a);
    a.CreateArchive(Path("arc.mox"));
    a.AddFiles({Path("src/one.txt")});
  }
  // These permission bits must survive the successful rewrite at the end.
  chmod(Path("arc.mox").c_str(), 0640);
  const std::string before = ReadAll(Dir / "arc.mox");
  // The limits are zero, very small, half the old size, just past it and well past it. Adding
  // two.txt needs more than any of them, so every run must report status 3 and leave the old
  // bytes.
  for (rlim_t limit : {rlim_t(0), rlim_t(100), rlim_t(before.size() / 2), rlim_t(before.size() + 10),
                       rlim_t(before.size() + 3000)}) {
    SCOPED_TRACE(limit);
    int status = ExitStatusWithFileSizeLimit(limit, [&](TZLBArchive& a) {
      a.OpenArchive(Path("arc.mox"));
      a.AddFiles({Path("src/two.txt")});
    });
    EXPECT_EQ(status, 3) << "the failure is reported";
    EXPECT_EQ(ReadAll(Dir / "arc.mox"), before);
    EXPECT_TRUE(TempLeftovers(Dir).empty());
  }
  // Without a limit the same add succeeds, and the archive keeps its 0640 bits with no temporary
  // file left.
  TZLBArchive a;
  Prepare(a);
  a.OpenArchive(Path("arc.mox"));
  a.AddFiles({Path("src/two.txt")});
  EXPECT_EQ(a.FileCount(), 2);
  EXPECT_EQ(FilePermissions(Path("arc.mox")), 0640);
  EXPECT_TRUE(TempLeftovers(Dir).empty());
}

// Matching covers the whole key and ignores case, so "x.dbf" does not match "\db\x.dbf". An empty
// pattern matches nothing, and "*" matches empty text. "a**" matches "ab" but not "a".
TEST(WildcardMatch, WholeKeysMatchIgnoringCaseWithStarAndQuestionMark) {
  struct Case {
    const char* text;
    const char* pattern;
    bool expected;
  } cases[] = {
      {"\\db\\x.dbf", "*.dbf", true},  {"\\db\\sub\\y", "\\db\\*", true}, {"x.dbf", "x.dbf", true},
      {"\\db\\x.dbf", "x.dbf", false}, {"ABC", "a?c", true},              {"abc", "", false},
      {"", "*", true},                 {"a", "a*", true},                 {"a", "a**", false},
      {"ab", "a**", true},             {"abc", "a*c*", true},             {"abd", "a*c", false},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*a*a*a*c", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TZLBArchive::WildcardMatch(c.text, c.pattern), c.expected) << c.text << " ~ " << c.pattern;
  // MatchesMask never selects a password entry name, even with "*". A mask made only of spaces
  // selects nothing.
  EXPECT_FALSE(TZLBArchive::MatchesMask("\\dir\\moxarpwdX", "*"));
  EXPECT_FALSE(TZLBArchive::MatchesMask("a", "  "));
}

// The first member holding a key is the one found, however large the table grew.
TEST(KeyIndex, FindsTheFirstMemberWithAKey) {
  std::vector<std::string> keys;
  // 5000 keys built from i % 5 and i % 2500, so i and i + 2500 share a key. For example,
  // keys[2600] is "\dir0\f100", the same as keys[100].
  for (int i = 0; i < 5000; ++i) keys.push_back("\\dir" + std::to_string(i % 5) + "\\f" + std::to_string(i % 2500));
  // The index holds member numbers and reads keys back through keyOf when it compares.
  auto keyOf = [&](int i) { return keys[size_t(i)]; };
  TKeyIndex index;
  EXPECT_EQ(index.Find("anything", keyOf), -1);
  for (size_t i = 0; i < keys.size(); ++i) index.Add(keys[i], int(i), keyOf);
  for (size_t i = 0; i < keys.size(); ++i) {
    int first = int(std::find(keys.begin(), keys.end(), keys[i]) - keys.begin());
    ASSERT_EQ(index.Find(keys[i], keyOf), first) << keys[i];
  }
  EXPECT_EQ(index.Find(keys[2600], keyOf), 100) << "a later twin is not found";
  // f runs only from 0 to 2499, so this key never occurs.
  EXPECT_EQ(index.Find("\\dir0\\f2500", keyOf), -1);
  index.Clear();
  EXPECT_EQ(index.Find(keys[0], keyOf), -1);
}

class SplitTest : public ArchiveTest {};

TEST_F(SplitTest, SplitAndMergeRoundTrip) {
  struct Case {
    size_t length;
    int64_t size;
    int parts;
    size_t lastPart;
  } cases[] = {{0, 100, 1, 20}, {50, 100, 1, 70}, {180, 100, 2, 100}, {181, 100, 3, 1}, {1000, 21, 49, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::string data(c.length, '\0');
    for (size_t i = 0; i < c.length; ++i) data[i] = char(i * 31);
    WriteAll(Dir / "f.dat", data);
    std::ostringstream out;
    ASSERT_TRUE(SplitFile(Path("f.dat"), c.size, out));
    EXPECT_EQ(out.str(), "Begin Split " + Path("f.dat") + "\nEnd   Split " + Path("f.dat") + "    " +
                             std::to_string(c.parts) + " files\n");
    // The first part keeps the original name and starts with the header. The other parts take
    // suffixes 1 to parts - 1, and no part uses suffix 0.
    EXPECT_EQ(ReadAll(Dir / "f.dat").substr(0, 20), SplitHeader(c.parts));
    EXPECT_EQ(ReadSplitCount(Path("f.dat")), c.parts);
    EXPECT_FALSE(fs::exists(Dir / "f.dat0"));
    std::string last = c.parts == 1 ? Path("f.dat") : Path("f.dat" + std::to_string(c.parts - 1));
    EXPECT_EQ(fs::file_size(last), c.lastPart);
    EXPECT_FALSE(fs::exists(Dir / ("f.dat" + std::to_string(c.parts))));
    out.str("");
    // Merging restores the original bytes and removes every numbered part.
    ASSERT_TRUE(MergeFile(Path("f.dat"), out));
    EXPECT_EQ(ReadAll(Dir / "f.dat"), data);
    for (int k = 0; k <= c.parts; ++k) EXPECT_FALSE(fs::exists(Dir / ("f.dat" + std::to_string(k))));
  }
}

TEST_F(SplitTest, FailuresChangeNothing) {
  std::string data(500, 'x');
  WriteAll(Dir / "f.dat", data);
  std::ostringstream out;
  // A part size of 20 is refused with a message, and a missing source file fails as well.
  EXPECT_FALSE(SplitFile(Path("f.dat"), 20, out));
  EXPECT_EQ(out.str(), "Split size must be more than 20 bytes\n");
  EXPECT_FALSE(SplitFile(Path("none"), 100, out));

  // A part that cannot be written: the original stays, the written parts go.
  fs::create_directory(Dir / "f.dat2");
  out.str("");
  EXPECT_FALSE(SplitFile(Path("f.dat"), 100, out));
  EXPECT_EQ(ReadAll(Dir / "f.dat"), data);
  EXPECT_FALSE(fs::exists(Dir / "f.dat0"));
  EXPECT_FALSE(fs::exists(Dir / "f.dat1"));
  fs::remove(Dir / "f.dat2");

  // A missing middle part: the first part gets its name back, the others stay.
  ASSERT_TRUE(SplitFile(Path("f.dat"), 100, out));
  const std::string first = ReadAll(Dir / "f.dat");
  fs::remove(Dir / "f.dat3");
  out.str("");
  EXPECT_FALSE(MergeFile(Path("f.dat"), out));
  EXPECT_EQ(out.str(), "Begin Merging " + Path("f.dat") + "     6 files\nError, split files count\n");
  EXPECT_EQ(ReadAll(Dir / "f.dat"), first);
  EXPECT_TRUE(fs::exists(Dir / "f.dat4"));

  // A file without a split header merges as success, with no output and its content unchanged.
  WriteAll(Dir / "plain", "not split at all, long enough");
  out.str("");
  EXPECT_TRUE(MergeFile(Path("plain"), out));
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(ReadAll(Dir / "plain"), "not split at all, long enough");
}

}  // namespace
