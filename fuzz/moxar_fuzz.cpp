// Opens arbitrary bytes as an archive, lists it and extracts it. Any crash, hang or
// file written outside the destination folder is a finding.
#include "ZLIBArchive.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A key holds at most 255 characters, so it can climb at most 85 folders with
// "..\"; the destination lies deeper than that below the watched root, and every
// escape lands somewhere the check below looks.
constexpr int DestinationDepth = 90;

struct TWorkDirs {
  fs::path Root, Dest, Sentinel, Archive;
  // The folders that must never change (every one but the destination), with the
  // modification time each had: adding, removing or renaming an entry changes it.
  std::vector<std::pair<fs::path, timespec>> Watched;
};

timespec ModificationTime(const fs::path& p) {
  struct stat st {};
  if (stat(p.c_str(), &st) != 0) std::abort();
  return st.st_mtim;
}

const TWorkDirs& WorkDirs() {
  static const TWorkDirs dirs = [] {
    char pattern[] = "/tmp/moxarfuzzXXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    TWorkDirs d;
    d.Root = pattern;
    d.Dest = d.Root;
    for (int i = 0; i < DestinationDepth; ++i) d.Dest /= "d";
    d.Sentinel = d.Root / "sentinel";
    d.Archive = d.Root / "input.mox";
    fs::create_directories(d.Dest);
    fs::create_directories(d.Sentinel);
    std::ofstream(d.Archive) << "";
    for (fs::path p = d.Root; p != d.Dest; p /= "d") d.Watched.emplace_back(p, ModificationTime(p));
    d.Watched.emplace_back(d.Sentinel, ModificationTime(d.Sentinel));
    return d;
  }();
  return dirs;
}

bool SomethingOutside(const TWorkDirs& d) {
  for (const auto& [path, time] : d.Watched) {
    timespec now = ModificationTime(path);
    if (now.tv_sec != time.tv_sec || now.tv_nsec != time.tv_nsec) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TWorkDirs& d = WorkDirs();
  // A link inside the destination must never be followed.
  if (!fs::exists(fs::symlink_status(d.Dest / "sub"))) fs::create_directory_symlink(d.Sentinel, d.Dest / "sub");

  std::string bytes(reinterpret_cast<const char*>(data), size);
  // Most inputs would stop at the trailer check; fixing the CRC on odd first bytes
  // lets the fuzzer reach the registry and member readers.
  if (size >= ArchiveTrailerSize && (data[0] & 1)) {
    uint32_t crc = UpdateCRC32(0, data, size - ArchiveTrailerSize);
    for (int i = 0; i < 4; ++i) bytes[size - ArchiveTrailerSize + i] = char(crc >> (8 * i));
  }
  std::ofstream(d.Archive, std::ios::binary) << bytes;

  std::ostringstream console;
  TZLBArchive archive;
  archive.Console = &console;
  archive.ExtractWithPath = size > 1 && (data[1] & 1);
  archive.CheckCRC = size > 1 && (data[1] & 2);
  try {
    archive.OpenArchive(d.Archive.string());
    archive.ListFiles("", true);
    archive.ListFiles("*", false);
    archive.ExtractMatching(d.Dest.string(), "");
  } catch (const EArchiveError&) {
  } catch (const std::exception&) {
  }
  if (SomethingOutside(d)) std::abort();
  for (auto& entry : fs::directory_iterator(d.Dest))
    if (entry.path().filename() != "sub") fs::remove_all(entry.path());
  return 0;
}
