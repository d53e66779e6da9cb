// File and folder access: search patterns, attributes, temporary files and
// whole-file replacement on real folders.
#include "FileSystem.h"
#include "TestDirs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Every test gets its own "ostest" temporary folder. Write stores bytes unchanged into a file
// named relative to it.
class FileSystemTest : public ::testing::Test {
protected:
  void Write(const std::string& rel, const std::string& data) {
    std::ofstream(Dir + "/" + rel, std::ios::binary) << data;
  }
  vorda::test::TTempDir Temp{"ostest"};
  std::string Dir = Temp.Path().string();
};

// "*.*" also matches names without a dot, extensions compare case-insensitively, "*" matches the
// empty name, and a pattern without wildcards must match the whole name.
TEST(FilePatternTest, MatchesLikeTheDesktopSearch) {
  struct Case {
    const char* name;
    const char* pattern;
    bool expected;
  } cases[] = {
      {"readme", "*.*", true},       {"a.txt", "*.TXT", true},  {"a.txt", "*.dbf", false},
      {"abc", "a?c", true},          {"ac", "a?c", false},      {"a.b.c", "*.c", true},
      {"x", "*", true},              {"", "*", true},           {"abc", "abc", true},
      {"abcd", "abc", false},        {"aXbXc", "a*b*c", true},  {"acb", "a*b*c", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesFilePattern(c.name, c.pattern), c.expected) << c.name << " ~ " << c.pattern;
}

TEST_F(FileSystemTest, FindEntriesReportsNamesSizesAndAttributes) {
  Write("b.txt", "12345");
  Write(".hidden", "x");
  Write("ro.txt", "r");
  // Read-only mode 0444 must show up as faReadOnly.
  chmod((Dir + "/ro.txt").c_str(), 0444);
  fs::create_directory(Dir + "/sub");
  ASSERT_EQ(mkfifo((Dir + "/pipe").c_str(), 0600), 0);
  fs::create_symlink(Dir + "/b.txt", Dir + "/link");

  auto entries = FindEntries(Dir, "*.*");
  std::vector<std::string> names;
  for (auto& e : entries) names.push_back(e.Name);
  // Names come back sorted, hidden ones included, and "." and ".." are absent.
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "b.txt", "link", "pipe", "ro.txt", "sub"}));

  auto attr = [&](const std::string& n) {
    for (auto& e : entries)
      if (e.Name == n) return e.Attr;
    return -1;
  };
  EXPECT_EQ(attr("b.txt") & (faReadOnly | faHidden | faSysFile | faDirectory), 0);
  EXPECT_TRUE(attr(".hidden") & faHidden);
  EXPECT_TRUE(attr("ro.txt") & faReadOnly);
  EXPECT_TRUE(attr("sub") & faDirectory);
  // A FIFO counts as a system file, and so does anything that is neither a regular file nor a
  // folder.
  EXPECT_TRUE(attr("pipe") & faSysFile);
  EXPECT_TRUE(attr("link") & faSymLink);
  EXPECT_FALSE(attr("link") & faSysFile) << "a link to a regular file counts as that file";
  // Index 1 is b.txt because of the sorted order; its 5 bytes are the size written.
  EXPECT_EQ(entries[1].Size, 5);

  // Only b.txt and ro.txt match; the link named "link" has no extension.
  auto txt = FindEntries(Dir, "*.txt");
  ASSERT_EQ(txt.size(), 2u);
  // A missing folder yields an empty list rather than an error.
  EXPECT_TRUE(FindEntries(Dir + "/missing", "*").empty());
}

TEST_F(FileSystemTest, FileTimesRoundTripInLocalTime) {
  Write("t", "x");
  // 2021-03-04 05:06:08 local time.
  TDateTime when = 44259.0 + (5 * 3600 + 6 * 60 + 8) / 86400.0;
  ASSERT_TRUE(SetFileModificationTime(Dir + "/t", when));
  TSearchRec info;
  ASSERT_TRUE(GetFileInfo(Dir + "/t", info));
  // The stored time may differ by at most half a second. Converting to the file-time format and
  // back must give exactly the time that was read.
  EXPECT_NEAR(info.Time, when, 0.5 / 86400);
  EXPECT_EQ(FileTimeToDateTime(DateTimeToFileTime(when)), info.Time);
}

// A FIFO, a folder and a missing path must each throw EInOutError. The FIFO case must not hang
// waiting for a writer.
TEST_F(FileSystemTest, OpenReadRefusesSpecialFilesWithoutBlocking) {
  ASSERT_EQ(mkfifo((Dir + "/pipe").c_str(), 0600), 0);
  EXPECT_THROW(TFileHandle::OpenRead(Dir + "/pipe"), EInOutError);
  EXPECT_THROW(TFileHandle::OpenRead(Dir), EInOutError);
  EXPECT_THROW(TFileHandle::OpenRead(Dir + "/none"), EInOutError);
}

TEST_F(FileSystemTest, ReplaceFileSwapsContentsAndLeavesNoTemporary) {
  Write("target", "old");
  TFileHandle f;
  AnsiString temp = CreateTempFile(Dir, "MOX", f);
  // The temporary name must begin with the folder and the given prefix.
  EXPECT_EQ(temp.rfind(Dir + "/MOX", 0), 0u);
  f.Write("new!", 4);
  f.Close();
  ReplaceFile(temp, Dir + "/target");
  std::ifstream in(Dir + "/target");
  std::string s((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(s, "new!");
  EXPECT_FALSE(fs::exists(temp));
  // Replacing from a source that does not exist throws.
  EXPECT_THROW(ReplaceFile(Dir + "/gone", Dir + "/target"), EInOutError);
}

// A pending file is seen under no name until it is committed, then replaces the
// target in one step; one given up leaves the folder as it was.
TEST_F(FileSystemTest, PendingFileIsNamedOnlyWhenCommitted) {
  Write("target", "old");
  TFileHandle dir = OpenDirectory(Dir);
  auto names = [&] {
    std::vector<std::string> n;
    for (auto& e : fs::directory_iterator(Dir)) n.push_back(e.path().filename());
    return n;
  };
  {
    TPendingFile pending(dir, "MOX");
    pending.File().Write("new!", 4);
    // The data is written before Commit, yet the folder listing shows only the old target.
    EXPECT_TRUE(pending.IsUnnamed()) << "this file system offers unnamed files";
    EXPECT_EQ(names(), std::vector<std::string>{"target"});
    pending.Commit("target", 0640, true);
  }
  std::ifstream in(Dir + "/target");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "new!");
  // Commit applies the given mode, 0640, to the replaced file.
  EXPECT_EQ(FilePermissions(Dir + "/target"), 0640);
  EXPECT_EQ(names(), std::vector<std::string>{"target"});
  {
    // Dropping a pending file without Commit must leave no entry behind.
    TPendingFile abandoned(dir, "MOX");
    abandoned.File().Write("lost", 4);
  }
  EXPECT_EQ(names(), std::vector<std::string>{"target"});
  TPendingFile intoFolder(dir, "MOX");
  fs::create_directory(Dir + "/folder");
  EXPECT_THROW(intoFolder.Commit("folder", 0600, false), EInOutError);
  // The failed commit leaves only target and folder, so exactly 2 names.
  EXPECT_EQ(names().size(), 2u) << "a failed commit leaves no temporary name";
}

// Directory walks step from open folder to open folder and report links.
TEST_F(FileSystemTest, SubDirectoriesAreOpenedWithoutFollowingLinks) {
  TFileHandle dir = OpenDirectory(Dir);
  TFileHandle sub;
  // With creation allowed, a missing subfolder is created and opened.
  EXPECT_EQ(OpenSubDirectory(dir, "new", true, sub), TSubDirectory::Opened);
  EXPECT_TRUE(fs::is_directory(Dir + "/new"));
  fs::create_directory_symlink(Dir + "/new", Dir + "/link");
  // A link to a folder is reported as SymLink and not followed. A missing name with creation
  // turned off gives Failed.
  EXPECT_EQ(OpenSubDirectory(dir, "link", true, sub), TSubDirectory::SymLink);
  EXPECT_EQ(OpenSubDirectory(dir, "missing", false, sub), TSubDirectory::Failed);
  TFileStatus st;
  ASSERT_TRUE(EntryStatusAt(dir, "link", st));
  EXPECT_TRUE(st.IsSymLink);
  EXPECT_FALSE(EntryStatusAt(dir, "missing", st));
  // A read asking for 4 bytes gets the 3 stored ones. The zeroed buffer keeps the result
  // terminated for EXPECT_STREQ.
  TFileHandle mem = MemoryFile("abc", 3);
  char buf[4] = {};
  EXPECT_EQ(mem.Read(buf, 4), 3u);
  EXPECT_STREQ(buf, "abc");
}

TEST_F(FileSystemTest, CreateDirectoryChainAndAbsolutePath) {
  EXPECT_TRUE(CreateDirectoryChain(Dir + "/a/b/c"));
  EXPECT_TRUE(fs::is_directory(Dir + "/a/b/c"));
  Write("file", "x");
  // Fails when a path component is a regular file.
  EXPECT_FALSE(CreateDirectoryChain(Dir + "/file/sub"));
  // Doubled slashes, "." and ".." are resolved textually, a trailing slash is dropped, and ".."
  // never climbs above "/".
  EXPECT_EQ(AbsolutePath("/x//y/./z/../w/"), "/x/y/w");
  EXPECT_EQ(AbsolutePath("/.."), "/");
}

}  // namespace
