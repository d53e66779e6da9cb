// Adds arbitrary file contents to an archive with tiny compression blocks, on two
// threads and on one. A finding is an archive that differs between the two, a
// member that zlib cannot inflate to the file, or a wrong CRC.
#include "ZLIBArchive.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <zlib.h>

namespace fs = std::filesystem;

namespace {

const fs::path& WorkDir() {
  static const fs::path dir = [] {
    char pattern[] = "/tmp/moxarblocksXXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    return fs::path(pattern);
  }();
  return dir;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class TStringSink : public TByteSink {
public:
  void Write(const void* data, size_t length) override { Data.append(static_cast<const char*>(data), length); }
  std::string Data;
};

// Adds file to a new archive named name; answers the archive's bytes.
std::string AddOne(const fs::path& file, const fs::path& archive, int threads, int64_t blockSize,
                   TFileCompressionLevel level) {
  fs::remove(archive);
  std::ostringstream console;
  TZLBArchive a;
  a.Console = &console;
  a.SavePaths = false;
  a.Deflate.Threads = threads;
  a.Deflate.BlockSize = blockSize;
  a.CompressionLevel = level;
  a.CreateArchive(archive.string());
  a.AddFiles({file.string()});
  return ReadAll(archive);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first byte picks the block size (blocks far shorter than deflate's window
  // included), the second the level; the rest is the file.
  const int64_t blockSize = 1 + int64_t(data[0]) * 7;
  const TFileCompressionLevel level = TFileCompressionLevel(1 + data[1] % 3);
  const std::string contents(reinterpret_cast<const char*>(data + 2), size - 2);
  const fs::path& dir = WorkDir();
  const fs::path file = dir / "member.dat";
  std::ofstream(file, std::ios::binary) << contents;

  std::string two = AddOne(file, dir / "two.mox", 2, blockSize, level);
  std::string one = AddOne(file, dir / "one.mox", 1, blockSize, level);
  // The password-free archive carries the file's date only, so both runs match.
  if (two != one) std::abort();

  TZLBArchive reader;
  std::ostringstream console;
  reader.Console = &console;
  reader.CheckCRC = true;
  if (!reader.OpenArchive((dir / "two.mox").string()) || reader.FileCount() != 1) std::abort();
  TArchiveEntry e = reader.GetFileEntry(0);
  if (e.FileSize != int32_t(contents.size()) || e.CRC != UpdateCRC32(0, contents.data(), contents.size()))
    std::abort();
  std::string member = two.substr(size_t(e.Offset), size_t(e.StoredSize));
  if (e.Stored) {
    if (member != contents) std::abort();
  } else {
    if (member.size() >= contents.size()) std::abort();
    std::string out(contents.size(), '\0');
    uLongf got = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &got, reinterpret_cast<const Bytef*>(member.data()),
                   uLong(member.size())) != Z_OK ||
        got != out.size() || out != contents)
      std::abort();
  }
  TStringSink sink;
  if (!reader.ExtractToStream(0, sink) || sink.Data != contents) std::abort();
  return 0;
}
