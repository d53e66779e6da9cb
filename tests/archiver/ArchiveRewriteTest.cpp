// Rewriting archives whose unchanged pieces are copied by the CRCs known from
// opening or writing them: the result must be the archive a full read would give.
#include "ArchiveCrcMap.h"
#include "ArchiveFixture.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <map>
#include <random>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string TextBytes(size_t n, const std::string& word) {
  std::string s;
  for (int i = 0; s.size() < n; ++i) s += word + " " + std::to_string(i) + "\n";
  s.resize(n);
  return s;
}

std::vector<std::string> TempLeftovers(const fs::path& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("MOX", 0) == 0) names.push_back(e.path().filename());
  return names;
}

// Gives the file a new modification time, as any other writer would.
void Touch(const std::string& path, time_t seconds) {
  timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(CrcMap, PiecesCombineAndAreFoundByOffset) {
  const std::vector<std::string> pieces = {"abc", "", RandomBytes(100000, 1), "x", RandomBytes(70000, 2)};
  TCrcMap map;
  std::string all;
  for (const auto& p : pieces) {
    map.Append(int64_t(p.size()), Crc(p));
    all += p;
  }
  EXPECT_EQ(map.Total(), Crc(all));
  EXPECT_EQ(map.End(), int64_t(all.size()));
  EXPECT_EQ(TCrcMap().Total(), 0u);

  struct TCase {
    int64_t Offset, End;
    size_t Piece;
    int64_t Whole;
  };
  const TCase cases[] = {
      {0, 3, 0, 3},                  // exactly the first piece
      {0, 2, 0, 0},                  // a piece cut short is not whole
      {1, 100003, 0, 0},             // inside a piece
      {3, 100003, 2, 100000},        // the empty piece is found nowhere, the next one is
      {3, 100004, 2, 100001},        // two whole pieces
      {3, 170004, 2, 170001},        // up to the end
      {100003, 170004, 3, 70001},    //
      {170004, 170004, 5, 0},        // past the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Offset) + ".." + std::to_string(c.End));
    EXPECT_EQ(map.PieceAt(c.Offset), c.Piece);
    EXPECT_EQ(map.WholePiecesFrom(c.Offset, c.End), c.Whole);
  }
}

// An archive on disk, the component that works on it and the contents expected.
struct TArchiveUnderTest {
  std::string File;
  TZLBArchive Archive;
  std::ostringstream Console;
};

void ExpectSound(const std::string& file, const std::map<std::string, std::string>& contents) {
  std::string bytes = ReadAll(file);
  ASSERT_GE(bytes.size(), ArchiveTrailerSize);
  size_t body = bytes.size() - ArchiveTrailerSize;
  TArchiveTrailer t = DecodeTrailer(reinterpret_cast<const uint8_t*>(bytes.data() + body));
  EXPECT_EQ(t.CRC, Crc(bytes.substr(0, body))) << "trailer CRC against a full recomputation";
  TZLBArchive fresh;
  std::ostringstream sink;
  fresh.Console = &sink;
  fresh.CheckCRC = true;
  fresh.SavePaths = false;
  fresh.OpenArchive(file);
  ASSERT_EQ(fresh.FileCount(), int(contents.size()));
  for (int i = 0; i < fresh.FileCount(); ++i) {
    std::string key = fresh.GetFileEntry(i).Key();
    auto it = contents.find(key);
    ASSERT_NE(it, contents.end()) << key;
    StringSink out;
    fresh.ExtractToStream(i, out);
    EXPECT_TRUE(out.Data == it->second) << key;
  }
}

// A chain of rewrites on one component, starting from an archive opened from disk
// (pieces of the open's reading) and going on with the pieces the writer recorded.
// A twin archive takes the same steps with its pieces always read again; both must
// come out byte for byte the same.
TEST_F(ArchiveTest, RewritesByKnownPiecesEqualFullReading) {
  std::map<std::string, std::string> contents = {{"big1.bin", RandomBytes(2621440 + 333, 3)},
                                                 {"empty.txt", ""},
                                                 {"mid.txt", TextBytes(5000, "middle")},
                                                 {"big2.bin", RandomBytes(1572864 + 17, 4)}};
  auto put = [&](const std::string& name, const std::string& data) {
    contents[name] = data;
    WriteAll(Dir / "src" / name, data);
  };
  for (const auto& [name, data] : contents) WriteAll(Dir / "src" / name, data);
  {
    TZLBArchive a;
    Prepare(a);
    a.SavePaths = false;
    a.CreateArchive(Path("known.mox"));
    a.AddFiles({Path("src/big1.bin"), Path("src/empty.txt"), Path("src/mid.txt"), Path("src/big2.bin")});
  }
  fs::copy_file(Dir / "known.mox", Dir / "read.mox");
  TArchiveUnderTest known, read;
  known.File = Path("known.mox");
  read.File = Path("read.mox");
  for (auto* t : {&known, &read}) {
    t->Archive.Console = &t->Console;
    t->Archive.SavePaths = false;
    t->Archive.OpenArchive(t->File);
  }

  struct TStep {
    const char* Name;
    std::function<void()> Change;  // source files and expected contents
    std::function<void(TZLBArchive&)> Run;
  };
  const std::vector<TStep> steps = {
      {"update the middle member", [&] { put("mid.txt", TextBytes(7000, "changed")); },
       [&](TZLBArchive& a) { a.UpdateFiles({Path("src/mid.txt")}); }},
      {"update the first member", [&] { put("big1.bin", RandomBytes(1048576 + 5, 5)); },
       [&](TZLBArchive& a) { a.UpdateFiles({Path("src/big1.bin")}); }},
      {"update the empty member", [&] { put("empty.txt", "now filled"); },
       [&](TZLBArchive& a) { a.UpdateFiles({Path("src/empty.txt")}); }},
      {"delete a member", [&] { contents.erase("mid.txt"); }, [&](TZLBArchive& a) { a.DeleteFiles({"mid.txt"}); }},
      {"rename a member",
       [&] {
         contents["\\big3.bin"] = contents["big2.bin"];
         contents.erase("big2.bin");
       },
       [&](TZLBArchive& a) { a.RenameEntry("big2.bin", "big3.bin"); }},
      {"add one file and update another",
       [&] {
         put("new.txt", TextBytes(3000, "new"));
         put("empty.txt", "");
       },
       [&](TZLBArchive& a) { a.AddFiles({Path("src/new.txt"), Path("src/empty.txt")}); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Change();
    // The twin's archive is touched, so its component no longer trusts the pieces it knows.
    Touch(read.File, 1000000000);
    step.Run(known.Archive);
    step.Run(read.Archive);
    ExpectSound(known.File, contents);
    EXPECT_TRUE(ReadAll(known.File) == ReadAll(read.File)) << "both ways give the same bytes";
  }
  EXPECT_TRUE(TempLeftovers(Dir).empty());
}

// Runs a hook once when a line containing Trigger is written to the console.
class THookedConsole : public std::stringbuf {
public:
  THookedConsole(std::string trigger, std::function<void()> hook)
      : FTrigger(std::move(trigger)), FHook(std::move(hook)) {}

protected:
  int sync() override {
    if (FHook && str().find(FTrigger) != std::string::npos) std::exchange(FHook, nullptr)();
    return 0;
  }

private:
  std::string FTrigger;
  std::function<void()> FHook;
};

// Another writer changes the archive while a rewrite copies it: the pieces known
// from opening no longer describe it, so the new archive must not replace it.
TEST_F(ArchiveTest, ArchiveChangedDuringARewriteIsNotReplaced) {
  const std::string big1 = RandomBytes(2 << 20, 6), big2 = RandomBytes(3 << 20, 7);
  WriteAll(Dir / "big1.bin", big1);
  WriteAll(Dir / "mid.txt", "middle");
  WriteAll(Dir / "big2.bin", big2);
  {
    TZLBArchive a;
    Prepare(a);
    a.SavePaths = false;
    a.CreateArchive(Path("arc.mox"));
    a.AddFiles({Path("big1.bin"), Path("mid.txt"), Path("big2.bin")});
  }
  WriteAll(Dir / "mid.txt", "changed");
  std::string changed;
  THookedConsole hooked("Updating", [&] {
    int fd = open(Path("arc.mox").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // A byte of the last member, which the rewrite has not copied yet.
    ASSERT_EQ(pwrite(fd, "!", 1, off_t(big1.size() + 100 + 4096)), 1);
    close(fd);
    Touch(Path("arc.mox"), 1000000000);
    changed = ReadAll(Dir / "arc.mox");
  });
  std::ostream console(&hooked);
  TZLBArchive a;
  a.Console = &console;
  a.SavePaths = false;
  a.OpenArchive(Path("arc.mox"));
  EXPECT_THROW(a.UpdateFiles({Path("mid.txt")}), EArchiveError);
  ASSERT_FALSE(changed.empty()) << "the hook ran during the rewrite";
  EXPECT_TRUE(ReadAll(Dir / "arc.mox") == changed);
  EXPECT_TRUE(TempLeftovers(Dir).empty());
}

// While an archive is being rebuilt its new file has no name, so a run killed at
// that moment leaves nothing behind; the archive keeps its name throughout.
TEST_F(ArchiveTest, RewriteBuildsAnUnnamedFile) {
  WriteAll(Dir / "one.txt", TextBytes(100000, "one"));
  WriteAll(Dir / "two.txt", TextBytes(100000, "two"));
  std::vector<std::vector<std::string>> seen;
  THookedConsole hooked("Adding", [&] {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(Dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    seen.push_back(names);
  });
  std::ostream console(&hooked);
  TZLBArchive a;
  a.Console = &console;
  a.SavePaths = false;
  a.CreateArchive(Path("arc.mox"));
  a.AddFiles({Path("one.txt")});
  ASSERT_EQ(seen.size(), 1u) << "the hook ran during the rewrite";
  EXPECT_EQ(seen[0], (std::vector<std::string>{"one.txt", "two.txt"}));
  EXPECT_EQ(a.FileCount(), 1);
}

// Every operation that rewrites an archive of several pieces, stopped by a file
// size limit anywhere in the copy, leaves the old archive byte for byte.
TEST_F(ArchiveTest, FailedRewriteOfALargeArchiveKeepsIt) {
  WriteAll(Dir / "big.bin", RandomBytes(3 << 20, 8));
  WriteAll(Dir / "mid.txt", TextBytes(2000, "middle"));
  WriteAll(Dir / "tail.bin", RandomBytes(300000, 9));
  WriteAll(Dir / "new.txt", "new");
  {
    TZLBArchive a;
    Prepare(a);
    a.SavePaths = false;
    a.CreateArchive(Path("arc.mox"));
    a.AddFiles({Path("big.bin"), Path("mid.txt"), Path("tail.bin")});
  }
  WriteAll(Dir / "mid.txt", TextBytes(2500, "changed"));
  chmod(Path("arc.mox").c_str(), 0640);
  const std::string before = ReadAll(Dir / "arc.mox");
  struct TOperation {
    const char* Name;
    std::function<void(TZLBArchive&)> Run;
  };
  const TOperation operations[] = {
      {"add", [&](TZLBArchive& a) { a.AddFiles({Path("new.txt")}); }},
      {"update", [&](TZLBArchive& a) { a.UpdateFiles({Path("mid.txt")}); }},
      {"delete", [&](TZLBArchive& a) { a.DeleteFiles({"mid.txt"}); }},
      {"rename", [&](TZLBArchive& a) { a.RenameEntry("tail.bin", "end.bin"); }},
  };
  const rlim_t limits[] = {0, 100, (1 << 20) + 10, rlim_t(before.size() / 2), rlim_t(before.size() - 4096)};
  for (const auto& op : operations) {
    for (rlim_t limit : limits) {
      SCOPED_TRACE(std::string(op.Name) + " limited to " + std::to_string(limit));
      int status = ExitStatusWithFileSizeLimit(limit, [&](TZLBArchive& a) {
        a.SavePaths = false;
        a.OpenArchive(Path("arc.mox"));
        op.Run(a);
      });
      EXPECT_EQ(status, 3) << "the failure is reported";
      EXPECT_TRUE(ReadAll(Dir / "arc.mox") == before);
      EXPECT_TRUE(TempLeftovers(Dir).empty());
    }
  }
  for (const auto& op : operations) {
    SCOPED_TRACE(op.Name);
    TZLBArchive a;
    Prepare(a);
    a.SavePaths = false;
    a.OpenArchive(Path("arc.mox"));
    op.Run(a);
    EXPECT_EQ(FilePermissions(Path("arc.mox")), 0640);
  }
  EXPECT_EQ(Errors, std::vector<std::string>{});
}

}  // namespace
