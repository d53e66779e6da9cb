// A fresh temporary folder per test, file helpers, and a builder for archives with
// arbitrary (also hostile) registry contents.
#pragma once

#include "ArchiveFormat.h"
#include "TestDirs.h"
#include "ZLIBArchive.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

inline void WriteAll(const fs::path& p, const std::string& data) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << data;
}

inline std::string Deflate(const std::string& data, int level = Z_DEFAULT_COMPRESSION) {
  uLongf size = compressBound(uLong(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            uLong(data.size()), level);
  out.resize(size);
  return out;
}

inline uint32_t Crc(const std::string& s) { return UpdateCRC32(0, s.data(), s.size()); }

inline std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = char(gen());
  return s;
}

// Runs an operation on an archive component in a child process under a resource
// limit. The exit status is 3 when it raised EArchiveError (the component still
// alive, so nothing was cleaned up by its destruction), 0 when it returned, and -1
// when the child did not exit normally (a crash, an uncaught exception).
inline int ExitStatusWithLimit(int resource, rlim_t limit, const std::function<void(TZLBArchive&)>& run) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit rl{limit, limit};
    setrlimit(resource, &rl);
    TZLBArchive a;
    std::ostringstream sink;
    a.Console = &sink;
    try {
      run(a);
    } catch (const EArchiveError&) {
      _exit(3);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Files may not grow beyond limit bytes.
inline int ExitStatusWithFileSizeLimit(rlim_t limit, const std::function<void(TZLBArchive&)>& run) {
  return ExitStatusWithLimit(RLIMIT_FSIZE, limit, run);
}

// The process's data segment (heap included) may grow by at most extra bytes.
inline int ExitStatusWithMemoryLimit(rlim_t extra, const std::function<void(TZLBArchive&)>& run) {
  std::ifstream statm("/proc/self/statm");
  size_t pages[7] = {};
  for (auto& p : pages) statm >> p;
  rlim_t data = rlim_t(pages[5]) * rlim_t(sysconf(_SC_PAGESIZE));
  return ExitStatusWithLimit(RLIMIT_DATA, data + extra, run);
}

// One member of a hand-made archive: its record and the bytes placed in the data
// area. Offset is filled in unless KeepOffset is set.
struct TRawMember {
  TArchiveEntry Entry;
  std::string Bytes;
  bool KeepOffset = false;
};

inline TRawMember StoredMember(const std::string& path, const std::string& name, const std::string& data) {
  TRawMember m;
  m.Entry.Name = name;
  m.Entry.Path = path;
  m.Entry.FileSize = int32_t(data.size());
  m.Entry.StoredSize = int32_t(data.size());
  m.Entry.CRC = Crc(data);
  m.Entry.Stored = true;
  m.Bytes = data;
  return m;
}

inline TRawMember PasswordMember(const std::string& password = "") {
  return StoredMember("", "moxarpwd" + password, " \r\n");
}

// Archive bytes with a correct trailer CRC; the registry raw or as a zlib stream.
inline std::string BuildArchive(std::vector<TRawMember> members, bool compressRegistry = true,
                                const std::string& registryOverride = std::string()) {
  std::string data;
  for (auto& m : members) {
    if (!m.KeepOffset) m.Entry.Offset = int32_t(data.size());
    data += m.Bytes;
  }
  std::string records;
  for (auto& m : members) {
    auto b = EncodeEntry(m.Entry);
    records.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  std::string registry = registryOverride.empty() ? (compressRegistry ? Deflate(records) : records) : registryOverride;
  TArchiveTrailer t;
  t.Count = int32_t(members.size());
  t.RegistryOffset = int32_t(data.size());
  t.Compressed = compressRegistry ? 1 : 0;
  t.RegistryLength = compressRegistry ? int32_t(registry.size()) : 0;
  std::string body = data + registry;
  t.CRC = Crc(body);
  auto tb = EncodeTrailer(t);
  return body + std::string(reinterpret_cast<const char*>(tb.data()), tb.size());
}

// A zlib stream of count registry records that are all zero bytes, made in pieces
// so that the records themselves are never held.
inline std::string ZeroRecordsStream(int64_t count) {
  z_stream z{};
  deflateInit(&z, 9);
  std::string zeros(ArchiveEntrySize * 1024, '\0'), out, buf(1 << 16, '\0');
  int64_t left = count;
  do {
    int64_t n = std::min<int64_t>(left, 1024);
    z.next_in = reinterpret_cast<Bytef*>(zeros.data());
    z.avail_in = uInt(n * int64_t(ArchiveEntrySize));
    left -= n;
    int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = reinterpret_cast<Bytef*>(buf.data());
      z.avail_out = uInt(buf.size());
      deflate(&z, flush);
      out.append(buf.data(), buf.size() - z.avail_out);
    } while (z.avail_out == 0);
  } while (left > 0);
  deflateEnd(&z);
  return out;
}

// Rewrites the trailer of archive bytes after changing it, keeping the CRC right.
inline std::string WithTrailer(std::string bytes, void (*change)(TArchiveTrailer&)) {
  size_t at = bytes.size() - ArchiveTrailerSize;
  TArchiveTrailer t = DecodeTrailer(reinterpret_cast<const uint8_t*>(bytes.data() + at));
  change(t);
  t.CRC = Crc(bytes.substr(0, at));
  auto tb = EncodeTrailer(t);
  bytes.replace(at, ArchiveTrailerSize, reinterpret_cast<const char*>(tb.data()), tb.size());
  return bytes;
}

class StringSink : public TByteSink {
public:
  void Write(const void* data, size_t length) override { Data.append(static_cast<const char*>(data), length); }
  std::string Data;
};

class ArchiveTest : public ::testing::Test {
protected:
  // An archive component writing its console lines into Out and its errors into Errors.
  void Prepare(TZLBArchive& a) {
    a.Console = &Out;
    a.OnErrorLogged = [this](const AnsiString& m) { Errors.push_back(m); };
  }
  std::string Path(const std::string& rel) const { return (Dir / rel).string(); }

  vorda::test::TTempDir Temp{"moxartest"};
  const fs::path Dir = Temp.Path();
  std::ostringstream Out;
  std::vector<std::string> Errors;
};
