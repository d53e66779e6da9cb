// Compression on two threads: members compressed in blocks are one zlib stream that
// every inflater reads, and an archive written with two threads is the one written
// with one, with the same console lines and reports.
#include "ArchiveFixture.h"

#include <cstdio>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Text that compresses, with enough variety that blocks differ.
std::string MixedText(size_t n, unsigned seed) {
  // The fixed seed makes the same n and seed give the same text on every run; gen() % 8 picks
  // among the eight words, and a number, when one is added, is glued to the front of the next
  // word.
  std::mt19937 gen(seed);
  static const char* words[] = {"invoice", "order", "total", "amount", "customer", "report", "band", "page"};
  std::string s;
  while (s.size() < n) {
    s += words[gen() % 8];
    s += gen() % 5 == 0 ? '\n' : ' ';
    if (gen() % 7 == 0) s += std::to_string(gen() % 100000);
  }
  // The loop can overshoot n by one word, a separator and a number, so the text is cut back to
  // exactly n bytes.
  s.resize(n);
  return s;
}

// The output buffer is sized to the expected length, so a stream that inflates to more or fewer
// bytes fails too; on failure a message is returned in place of the data, so a comparison with the
// original text fails and does not crash.
std::string ZlibUncompress(const std::string& stream, size_t size) {
  std::string out(size, '\0');
  uLongf got = uLongf(size);
  int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &got, reinterpret_cast<const Bytef*>(stream.data()),
                      uLong(stream.size()));
  if (rc != Z_OK || got != size) return "uncompress failed: " + std::to_string(rc);
  return out;
}

bool HaveCommand(const std::string& name) {
  // "command -v" exits with status 0 only when the shell finds the name; its output is thrown
  // away.
  return std::system(("command -v " + name + " > /dev/null 2>&1").c_str()) == 0;
}

// Output of a shell filter fed with input; empty when it failed.
std::string Filter(const std::string& command, const std::string& input, const fs::path& dir) {
  // The input goes through a file in dir and the output comes back through another; both are
  // removed whether or not the command succeeded, and a non-zero exit status yields an empty
  // result.
  fs::path in = dir / "filter.in", out = dir / "filter.out";
  WriteAll(in, input);
  int rc = std::system((command + " < '" + in.string() + "' > '" + out.string() + "' 2>/dev/null").c_str());
  std::string result = rc == 0 ? ReadAll(out) : std::string();
  fs::remove(in);
  fs::remove(out);
  return result;
}

// The first line where two texts differ, or empty when they are equal.
std::string FirstDifference(const std::string& a, const std::string& b) {
  // Lines are numbered from 1; when one text runs out before the other, that line counts as a
  // difference. Returning empty for equal texts lets EXPECT_EQ against "" print the first
  // differing line when it fails.
  std::istringstream x(a), y(b);
  std::string lx, ly;
  for (int line = 1;; ++line) {
    bool gx = bool(std::getline(x, lx)), gy = bool(std::getline(y, ly));
    if (!gx && !gy) return std::string();
    if (!gx || !gy || lx != ly) return "line " + std::to_string(line) + ": '" + lx + "' against '" + ly + "'";
  }
}

// What one Add captures: the console output of adding, every error passed to OnErrorLogged, the
// archive file's bytes, and the listing printed afterwards.
struct TRun {
  std::string Console;
  std::vector<std::string> Errors;
  std::string Bytes;
  std::string Listing;
};

}  // namespace

class ArchiveThreadsTest : public ArchiveTest {
protected:
  // Adds list to a new archive with the given threads and block size.
  TRun Add(const std::string& name, const std::vector<AnsiString>& list, int threads, int64_t blockSize,
           TFileCompressionLevel level = fcDefault) {
    // The console is swapped to a second stream before ListFiles, so Console holds only what
    // AddFiles printed and Listing only what the listing printed.
    TRun run;
    std::ostringstream console;
    TZLBArchive a;
    a.Console = &console;
    a.OnErrorLogged = [&run](const AnsiString& m) { run.Errors.push_back(m); };
    a.Deflate.Threads = threads;
    a.Deflate.BlockSize = blockSize;
    a.CompressionLevel = level;
    a.CreateArchive(Path(name));
    a.AddFiles(list);
    run.Console = console.str();
    std::ostringstream listing;
    a.Console = &listing;
    a.ListFiles("", true);
    run.Listing = listing.str();
    // The file is read after the listing, with the archive object still alive, so Bytes is the
    // archive as it stands once both steps are done.
    run.Bytes = ReadAll(Path(name));
    return run;
  }
};

TEST_F(ArchiveThreadsTest, MemberInBlocksIsOneZlibStreamForEveryReader) {
  // A text of 3 MiB, so every block size below it splits the member into many blocks.
  const std::string text = MixedText(3 << 20, 7);
  WriteAll(Dir / "src/big.txt", text);
  struct Case {
    const char* name;
    TFileCompressionLevel level;
    int zlibLevel;
    int64_t blockSize;
  } cases[] = {
      {"default level, 64 KiB blocks", fcDefault, Z_DEFAULT_COMPRESSION, 64 << 10},
      {"fastest, blocks shorter than the window", fcFastest, 1, 10000},
      {"maximum, blocks of an odd size", fcMaximum, 9, 300001},
  };
  // Each tool is looked up once; a tool that is absent only skips its own check.
  const bool python = HaveCommand("python3"), pigz = HaveCommand("pigz"), zlibFlate = HaveCommand("zlib-flate");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file names carry the level, so each case writes its own pair of archives.
    TRun two = Add(std::string("two") + std::to_string(int(c.level)) + ".mox", {Path("src/big.txt")}, 2, c.blockSize,
                   c.level);
    TRun one = Add(std::string("one") + std::to_string(int(c.level)) + ".mox", {Path("src/big.txt")}, 1, c.blockSize,
                   c.level);
    // EXPECT_TRUE is used rather than EXPECT_EQ so that a failure does not print megabytes of
    // archive bytes.
    EXPECT_TRUE(two.Bytes == one.Bytes) << "one thread and two write the same archive";
    EXPECT_EQ(FirstDifference(two.Console, one.Console), "");

    TZLBArchive reader;
    Prepare(reader);
    // The archive written with two threads is read back with one.
    reader.Deflate.Threads = 1;
    ASSERT_TRUE(reader.OpenArchive(Path(std::string("two") + std::to_string(int(c.level)) + ".mox")));
    TArchiveEntry e = reader.GetFileEntry(0);
    ASSERT_FALSE(e.Stored);
    EXPECT_EQ(e.Level, uint8_t(c.level));
    EXPECT_EQ(e.CRC, Crc(text));
    // Less than half the text's size shows the member was compressed rather than stored.
    EXPECT_LT(e.StoredSize, int32_t(text.size() / 2));
    // The member's compressed data is cut straight out of the archive file at its recorded offset
    // and stored size.
    std::string stream = two.Bytes.substr(size_t(e.Offset), size_t(e.StoredSize));
    // The first two bytes of a zlib stream are its header, whose flag byte records the level, so
    // they are compared with the header the fixture's Deflate writes at the matching zlib level.
    EXPECT_EQ(stream.substr(0, 2), Deflate("x", c.zlibLevel).substr(0, 2)) << "zlib's own header for the level";
    // A single uncompress call succeeds only on one complete zlib stream whose trailer checksum
    // matches the data.
    EXPECT_TRUE(ZlibUncompress(stream, text.size()) == text) << "stock zlib reads the stream";
    if (python) {
      EXPECT_TRUE(Filter("python3 -c 'import sys, zlib; sys.stdout.buffer.write(zlib.decompress(sys.stdin.buffer.read()))'",
                         stream, Dir) == text)
          << "python's zlib reads the stream";
    }
    if (pigz) {
      EXPECT_TRUE(Filter("pigz -dz", stream, Dir) == text) << "pigz reads the stream";
    }
    if (zlibFlate) {
      EXPECT_TRUE(Filter("zlib-flate -uncompress", stream, Dir) == text) << "zlib-flate reads the stream";
    }
    StringSink sink;
    // With CheckCRC set, extraction also verifies the member's CRC.
    reader.CheckCRC = true;
    EXPECT_TRUE(reader.ExtractToStream(0, sink));
    EXPECT_TRUE(sink.Data == text);
  }
  // This is the fixture's own error list, not the Errors of either TRun.
  EXPECT_TRUE(Errors.empty());
}

TEST_F(ArchiveThreadsTest, MembersOfOneBlockAreExactlyZlibsStream) {
  const std::string text = MixedText(200000, 3);
  WriteAll(Dir / "t.txt", text);
  // The same file forms one block or several, by the block size alone.
  TRun whole = Add("whole.mox", {Path("t.txt")}, 2, 200000);
  // With a block size of 200000 the 200000-byte file is one block; at 199999 it becomes two, a
  // block of 199999 bytes and one of a single byte.
  TRun split = Add("split.mox", {Path("t.txt")}, 2, 199999);
  std::string zlibs = Deflate(text);
  // The member begins at offset 0, so the archive's first bytes are its stream; as one block it
  // must equal zlib's own output byte for byte.
  EXPECT_TRUE(whole.Bytes.substr(0, zlibs.size()) == zlibs);
  // Split into blocks, the stream differs from zlib's, yet it still inflates with stock zlib.
  EXPECT_NE(split.Bytes.substr(0, zlibs.size()), zlibs);
  TZLBArchive reader;
  Prepare(reader);
  ASSERT_TRUE(reader.OpenArchive(Path("split.mox")));
  TArchiveEntry e = reader.GetFileEntry(0);
  EXPECT_TRUE(ZlibUncompress(split.Bytes.substr(size_t(e.Offset), size_t(e.StoredSize)), text.size()) == text);
}

TEST_F(ArchiveThreadsTest, LargeIncompressibleMemberIsStored) {
  // 1 MiB of random bytes does not shrink at any level, even at maximum with 32 KiB blocks.
  const std::string noise = RandomBytes(1 << 20, 9);
  WriteAll(Dir / "noise.bin", noise);
  TRun two = Add("two.mox", {Path("noise.bin")}, 2, 32 << 10, fcMaximum);
  TRun one = Add("one.mox", {Path("noise.bin")}, 1, 32 << 10, fcMaximum);
  EXPECT_TRUE(two.Bytes == one.Bytes);
  TZLBArchive reader;
  Prepare(reader);
  ASSERT_TRUE(reader.OpenArchive(Path("two.mox")));
  TArchiveEntry e = reader.GetFileEntry(0);
  EXPECT_TRUE(e.Stored);
  EXPECT_EQ(e.Level, 0);
  EXPECT_EQ(e.StoredSize, e.FileSize);
  // A stored member is the file's raw bytes, placed at the start of the archive.
  EXPECT_TRUE(two.Bytes.substr(0, noise.size()) == noise);
}

// Many files of every kind, with lines that are not members: the order of lines,
// reports and members must not depend on which thread compressed what.
TEST_F(ArchiveThreadsTest, ManySmallMembersMatchOneThreadExactly) {
  std::vector<AnsiString> list;
  std::map<std::string, std::string> contents;
  for (int i = 0; i < 400; ++i) {
    std::string name = "tree/d" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".dat";
    std::string data;
    // Six kinds in turn: empty files, texts of 1 to 8 bytes, random bytes, medium texts, texts of
    // more than 70000 bytes that span several 64 KiB blocks, and 4000-byte texts.
    switch (i % 6) {
      case 0: data = ""; break;
      case 1: data = MixedText(size_t(1 + i % 8), unsigned(i)); break;
      case 2: data = RandomBytes(size_t(100 + i * 13), unsigned(i)); break;
      case 3: data = MixedText(size_t(200 + i * 37), unsigned(i)); break;
      case 4: data = MixedText(size_t(70000 + i * 101), unsigned(i)); break;  // several blocks
      default: data = MixedText(4000, unsigned(i)); break;
    }
    WriteAll(Dir / name, data);
    contents[name] = data;
    list.push_back(Path(name));
    // The same file again, spelled another way, and a file that is not there.
    if (i % 50 == 10) list.push_back(Path("tree/d" + std::to_string(i % 7) + "/./f" + std::to_string(i) + ".dat"));
    // i = 5, 95, 185, 275 and 365 give the five missing names expected below.
    if (i % 90 == 5) list.push_back(Path("tree/missing" + std::to_string(i)));
    // f0.dat was already added at i = 0, so this is a duplicate with the same spelling.
    if (i == 200) list.push_back(Path("tree/d0/f0.dat"));
  }
  WriteAll(Dir / "tree/locked.dat", "no access");
  // Mode 0 leaves the file unreadable to anyone but root, which is why the expected report and '%'
  // counts depend on geteuid().
  chmod(Path("tree/locked.dat").c_str(), 0);
  // Inserted at position 123, so the failing file sits in the middle of the list.
  list.insert(list.begin() + 123, Path("tree/locked.dat"));
  // F1.dat and the existing f1.dat differ only in letter case, which gives the one "letter case"
  // report.
  WriteAll(Dir / "tree/d1/F1.dat", "case twin");  // a second file whose key differs only in case
  list.push_back(Path("tree/d1/F1.dat"));

  TRun one = Add("one.mox", list, 1, 64 << 10);
  TRun two = Add("two.mox", list, 2, 64 << 10);
  EXPECT_EQ(FirstDifference(two.Console, one.Console), "");
  EXPECT_EQ(two.Errors, one.Errors);
  EXPECT_EQ(FirstDifference(two.Listing, one.Listing), "");
  EXPECT_TRUE(two.Bytes == one.Bytes) << "the same registry, CRCs and member bytes";
  // The reports that the list calls for are there, in list order.
  size_t missing = 0, locked = 0, twins = 0;
  for (const auto& e : two.Errors) {
    // Each bool adds 0 or 1, so every error message is counted at most once per kind.
    missing += e.find("missing") != std::string::npos;
    locked += e.find("locked.dat") != std::string::npos;
    twins += e.find("letter case") != std::string::npos;
  }
  EXPECT_EQ(missing, 5u);
  EXPECT_EQ(locked, geteuid() == 0 ? 0u : 1u);
  EXPECT_EQ(twins, 1u);
  // The console holds 400 '%' characters when locked.dat cannot be read, and one more when running
  // as root, which can read it.
  EXPECT_EQ(std::count(two.Console.begin(), two.Console.end(), '%'), std::ptrdiff_t(400 + (geteuid() == 0)));

  // Every member reads back through a one-thread component, CRCs checked.
  TZLBArchive reader;
  Prepare(reader);
  reader.Deflate.Threads = 1;
  reader.CheckCRC = true;
  ASSERT_TRUE(reader.OpenArchive(Path("two.mox")));
  size_t checked = 0;
  for (int i = 0; i < reader.FileCount(); ++i) {
    TArchiveEntry e = reader.GetFileEntry(i);
    std::string key = e.Key();
    // Keys may use backslashes; they are turned into slashes and made relative to Dir so they can
    // be matched against the names in contents.
    std::replace(key.begin(), key.end(), '\\', '/');
    std::string rel = fs::relative(fs::path(key), Dir).string();
    // Members that are not among the 400 generated files, such as the case twin or a readable
    // locked.dat, are skipped.
    if (!contents.count(rel)) continue;
    StringSink sink;
    EXPECT_TRUE(reader.ExtractToStream(i, sink));
    EXPECT_TRUE(sink.Data == contents[rel]) << rel;
    ++checked;
  }
  // Each key in contents is checked once per member that has it, so a file stored twice would push
  // the count above contents.size().
  EXPECT_EQ(checked, contents.size());
}
