// The file operations of the desktop platform's runtime on names in the code
// page (as programs, reports and settings hold them): the system sees UTF-8.
// Also the replacement of a pair of files that belong together.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CodePage.h"
#include "FileSystem.h"

namespace {

std::string OsName(const AnsiString& path) { return AnsiToUtf8(path); }

bool Stat(const AnsiString& path, struct stat& st) { return ::stat(OsName(path).c_str(), &st) == 0; }

const char* const SFCreateError = "Cannot create file \"%s\". %s";

[[noreturn]] void RaiseCreateError(const AnsiString& target, int error) {
  throw EFCreateError(Format(SFCreateError, {target, std::strerror(error)}));
}

// A new empty file beside target, with the mode the target has (or would
// get), to be renamed over it. Removed on scope exit unless renamed.
class TSiblingTempFile {
public:
  explicit TSiblingTempFile(const AnsiString& target) {
    std::string pattern = OsName(ExtractFilePath(target)) + "." + OsName(ExtractFileName(target)) + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) RaiseCreateError(target, errno);
    const int mode = FilePermissions(OsName(target));
    ::fchmod(fd, mode_t(mode >= 0 ? mode : DefaultFilePermissions()));
    ::close(fd);
    FPath = pattern;
  }
  ~TSiblingTempFile() {
    if (!FPath.empty()) ::unlink(FPath.c_str());
  }
  TSiblingTempFile(const TSiblingTempFile&) = delete;
  TSiblingTempFile& operator=(const TSiblingTempFile&) = delete;

  AnsiString Path() const { return Utf8ToAnsi(FPath); }
  void RenameTo(const AnsiString& target) {
    if (::rename(FPath.c_str(), OsName(target).c_str()) != 0) RaiseCreateError(target, errno);
    FPath.clear();
  }

private:
  std::string FPath;
};

// A hard link to a file about to be replaced; PutBack renames it over the
// file again (or removes the file when there was none before). The link is
// removed on scope exit.
class TOldFileKeeper {
public:
  explicit TOldFileKeeper(const AnsiString& file) : FFile(OsName(file)) {
    FExisted = ::access(FFile.c_str(), F_OK) == 0;
    if (!FExisted) return;
    for (int n = 0; n < 100 && FLink.empty(); ++n) {
      std::string candidate = FFile + ".old" + std::to_string(::getpid()) + "-" + std::to_string(n);
      if (::link(FFile.c_str(), candidate.c_str()) == 0) FLink = candidate;
      else if (errno != EEXIST) break;
    }
  }
  ~TOldFileKeeper() {
    if (!FLink.empty()) ::unlink(FLink.c_str());
  }
  TOldFileKeeper(const TOldFileKeeper&) = delete;
  TOldFileKeeper& operator=(const TOldFileKeeper&) = delete;
  void PutBack() {
    if (!FExisted) ::unlink(FFile.c_str());
    else if (!FLink.empty() && ::rename(FLink.c_str(), FFile.c_str()) == 0) FLink.clear();
  }

private:
  bool FExisted = false;
  std::string FFile;
  std::string FLink;
};

}  // namespace

bool FileExists(const AnsiString& path) {
  struct stat st{};
  return Stat(path, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const AnsiString& path) {
  struct stat st{};
  return Stat(path, st) && S_ISDIR(st.st_mode);
}

bool DeleteFile(const AnsiString& path) { return FileExists(path) && ::unlink(OsName(path).c_str()) == 0; }

// Like the platform the system comes from, renaming never replaces an existing file.
bool RenameFile(const AnsiString& oldName, const AnsiString& newName) {
  struct stat st{};
  if (::lstat(OsName(newName).c_str(), &st) == 0) return false;
  return std::rename(OsName(oldName).c_str(), OsName(newName).c_str()) == 0;
}

AnsiString GetCurrentDir() {
  std::vector<char> buf(4096);
  while (!::getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return AnsiString();
    buf.resize(buf.size() * 2);
  }
  return Utf8ToAnsi(buf.data());
}

bool SetCurrentDir(const AnsiString& dir) { return ::chdir(OsName(dir).c_str()) == 0; }

bool ForceDirectories(const AnsiString& dir) {
  const AnsiString path = ExcludeTrailingPathDelimiter(dir);
  if (path.empty()) return false;
  if (DirectoryExists(path)) return true;
  const AnsiString parent = ExtractFileDir(path);
  if (!parent.empty() && parent != path && !ForceDirectories(parent)) return false;
  return ::mkdir(OsName(path).c_str(), 0777) == 0 || (errno == EEXIST && DirectoryExists(path));
}

TDateTime FileAgeDateTime(const AnsiString& path) {
  struct stat st{};
  if (!Stat(path, st)) return -1;
  const TDateTime seconds = UnixTimeToDateTime(int64_t(st.st_mtim.tv_sec));
  const double msec = double(st.st_mtim.tv_nsec / 1000000) / 86400000.0;
  return seconds < 0 ? seconds - msec : seconds + msec;
}

void ReplaceFilePair(const AnsiString& mainFile, const AnsiString& companionFile, const TFilePairWriter& write) {
  TSiblingTempFile companionTemp(companionFile);
  TSiblingTempFile mainTemp(mainFile);
  write(mainTemp.Path(), companionTemp.Path());
  TOldFileKeeper oldCompanion(companionFile);
  companionTemp.RenameTo(companionFile);
  try {
    mainTemp.RenameTo(mainFile);
  } catch (...) {
    oldCompanion.PutBack();
    throw;
  }
}
