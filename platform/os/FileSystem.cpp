// File search, attributes, temporary files and directory walks on POSIX: the one
// place where the programs meet the operating system's file calls.
#include "FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void RaiseOsError(const AnsiString& what, int err) {
  throw EInOutError(what + ": " + std::strerror(err), err);
}

// Converts only the ASCII capitals, so the pattern match ignores case for those and compares every
// other byte exactly.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Walks name and pattern together and remembers only the latest '*': on a mismatch the star takes
// one more name character and matching resumes just after it. For example, "*b" against "abb"
// first fails at 'a', then retries from "bb", matches the first 'b', runs out of pattern with "b"
// left, and retries from "b", which matches.
bool MatchFrom(const char* n, const char* p) {
  // Iterative glob with one backtracking point: linear enough for file names.
  const char* starP = nullptr;
  const char* starN = nullptr;
  while (*n) {
    if (*p == '*') {
      starP = ++p;
      starN = n;
    } else if (*p == '?' || (*p && LowerAscii(*p) == LowerAscii(*n))) {
      ++p;
      ++n;
    } else if (starP) {
      p = starP;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == 0;
}

// The type bits exclude each other: directory, regular file, or anything else (device, FIFO,
// socket, dangling link) as a system file. The read-only, hidden and link bits are added on top.
int AttributesOf(const AnsiString& name, const struct stat& st, bool isLink) {
  int attr = 0;
  if (S_ISDIR(st.st_mode))
    attr |= faDirectory;
  else if (S_ISREG(st.st_mode))
    attr |= faArchive;
  else
    attr |= faSysFile;
  if ((st.st_mode & S_IWUSR) == 0) attr |= faReadOnly;
  if (!name.empty() && name[0] == '.') attr |= faHidden;
  if (isLink) attr |= faSymLink;
  return attr;
}

// Looks up path relative to dirFd but stores name as the entry's name, so callers can pass a full
// path with its last segment. The entry is examined with lstat first so that a link can be
// flagged; its attributes then come from the target.
bool InfoAt(int dirFd, const AnsiString& path, const AnsiString& name, TSearchRec& info) {
  struct stat lst {};
  if (fstatat(dirFd, path.c_str(), &lst, AT_SYMLINK_NOFOLLOW) != 0) return false;
  struct stat st = lst;
  bool isLink = S_ISLNK(lst.st_mode);
  // A dangling link is reported as the special entry it is.
  if (isLink && fstatat(dirFd, path.c_str(), &st, 0) != 0) st = lst;
  info.Name = name;
  info.Attr = AttributesOf(name, st, isLink);
  // Size is reported only for regular files; directories and special entries get 0.
  info.Size = S_ISREG(st.st_mode) ? int64_t(st.st_size) : 0;
  info.ModTime = int64_t(st.st_mtim.tv_sec);
  info.Time = FileTimeToDateTime(info.ModTime);
  return true;
}

}  // namespace

// "*.*" is short-circuited because MatchFrom would demand a dot and reject names without one.
bool MatchesFilePattern(const AnsiString& name, const AnsiString& pattern) {
  if (pattern == "*.*") return true;
  return MatchFrom(name.c_str(), pattern.c_str());
}

std::vector<TSearchRec> FindEntries(const AnsiString& dir, const AnsiString& pattern) {
  std::vector<TSearchRec> result;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return result;
  // Each entry is examined through the open directory's descriptor, so the stat refers to the
  // entry in the directory being read even when dir is relative. Entries that vanish between
  // readdir and fstatat are skipped.
  while (dirent* e = readdir(d)) {
    AnsiString name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!MatchesFilePattern(name, pattern)) continue;
    TSearchRec rec;
    if (InfoAt(dirfd(d), name, name, rec)) result.push_back(std::move(rec));
  }
  closedir(d);
  // readdir gives no defined order, so the list is sorted by plain byte comparison of the names.
  std::sort(result.begin(), result.end(),
            [](const TSearchRec& a, const TSearchRec& b) { return a.Name < b.Name; });
  return result;
}

// Trailing slashes are dropped only to find the entry's name: "/a/b/" gives the name "b" while the
// path is passed to the lookup unchanged.
bool GetFileInfo(const AnsiString& path, TSearchRec& info) {
  AnsiString name = path;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  auto slash = name.rfind('/');
  return InfoAt(AT_FDCWD, path, slash == AnsiString::npos ? name : name.substr(slash + 1), info);
}

// Adds the zone offset in force at that instant, so daylight saving is taken from the date itself.
// At UTC+1, 0 seconds gives 25569 + 3600/86400, about 25569.0417.
TDateTime FileTimeToDateTime(int64_t unixSeconds) {
  time_t t = time_t(unixSeconds);
  struct tm local {};
  if (!localtime_r(&t, &local)) return 0;
  int64_t localSeconds = unixSeconds + local.tm_gmtoff;
  // 25569 = days from 30 December 1899 to 1 January 1970.
  return 25569.0 + double(localSeconds) / 86400.0;
}

// Reverses FileTimeToDateTime. The value is rounded half away from zero to whole local seconds,
// split into calendar fields as if they were UTC, and then given to mktime as local time with
// tm_isdst = -1 so the system picks the offset. At UTC+1, 25569.5 becomes 43200 local seconds and
// 39600 epoch seconds.
int64_t DateTimeToFileTime(TDateTime value) {
  double seconds = (value - 25569.0) * 86400.0;
  int64_t localSeconds = int64_t(seconds < 0 ? seconds - 0.5 : seconds + 0.5);
  time_t lt = time_t(localSeconds);
  struct tm fields {};
  gmtime_r(&lt, &fields);
  fields.tm_isdst = -1;
  return int64_t(mktime(&fields));
}

bool SetFileModificationTime(const AnsiString& path, TDateTime value) {
  // The access time is left alone (UTIME_OMIT); only the modification time is set, in whole
  // seconds.
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = time_t(DateTimeToFileTime(value));
  times[1].tv_nsec = 0;
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

AnsiString AbsolutePath(const AnsiString& path) {
  AnsiString full = path;
  if (full.empty() || full[0] != '/') {
    char buf[4096];
    AnsiString cwd = getcwd(buf, sizeof buf) ? buf : "/";
    full = cwd + "/" + full;
  }
  std::vector<AnsiString> parts;
  size_t i = 0;
  // Splits on '/' including the final segment (i may equal the size). Empty and "." segments
  // vanish, and ".." removes the previous one but never climbs above the root. For example,
  // "/a//b/../c/." becomes "/a/c".
  while (i <= full.size()) {
    size_t j = full.find('/', i);
    if (j == AnsiString::npos) j = full.size();
    AnsiString seg = full.substr(i, j - i);
    if (seg == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!seg.empty() && seg != ".") {
      parts.push_back(seg);
    }
    i = j + 1;
  }
  AnsiString result;
  for (const auto& p : parts) result += "/" + p;
  return result.empty() ? "/" : result;
}

bool CreateDirectoryChain(const AnsiString& dir) {
  if (dir.empty()) return false;
  struct stat st {};
  // An existing path answers at once, so a file in the way gives false instead of an attempt to
  // create it.
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  AnsiString parent = dir;
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  auto slash = parent.rfind('/');
  // Parents are created first. Their outcome is not checked here because the final stat decides;
  // EEXIST is tolerated for a directory made concurrently.
  if (slash != AnsiString::npos && slash > 0) CreateDirectoryChain(parent.substr(0, slash));
  if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return false;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

AnsiString TempDirectory() {
  const char* env = std::getenv("TMPDIR");
  AnsiString dir = (env && *env) ? env : "/tmp";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

AnsiString CreateTempDirectory(const AnsiString& dir, const AnsiString& prefix) {
  std::string pattern = dir + "/" + prefix + "XXXXXX";
  // mkdtemp rewrites the X's in the buffer and creates the folder with mode 0700.
  return ::mkdtemp(pattern.data()) ? AnsiString(pattern) : AnsiString();
}

bool RemoveDirectory(const AnsiString& dir) { return ::rmdir(dir.c_str()) == 0; }

TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept {
  // The self-move check keeps the handle from closing its own descriptor.
  if (this != &other) {
    if (FFd >= 0) ::close(FFd);
    FFd = other.Release();
  }
  return *this;
}

TFileHandle::~TFileHandle() {
  if (FFd >= 0) ::close(FFd);
}

TFileHandle TFileHandle::OpenRead(const AnsiString& path) {
  // O_NONBLOCK keeps a FIFO from stalling the open; the type check then refuses it.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) RaiseOsError("Cannot open " + path, errno);
  TFileHandle file(fd);
  struct stat st {};
  if (fstat(fd, &st) != 0) RaiseOsError("Cannot open " + path, errno);
  if (!S_ISREG(st.st_mode)) RaiseOsError("Not a regular file " + path, EINVAL);
  int flags = fcntl(fd, F_GETFL);
  // Non-blocking mode is cleared again once the file is known to be regular, so reads behave
  // normally.
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return file;
}

TFileHandle TFileHandle::Create(const AnsiString& path, int mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) RaiseOsError("Cannot create " + path, errno);
  return TFileHandle(fd);
}

void TFileHandle::Close() {
  if (FFd >= 0) {
    // Released before closing, so the handle counts as closed even when close fails and raises,
    // and the destructor will not close the number again.
    int fd = Release();
    if (::close(fd) != 0) RaiseOsError("Cannot close file", errno);
  }
}

size_t TFileHandle::Read(void* buffer, size_t count) {
  size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  // Short reads and EINTR are retried until count bytes arrive or read reports the end of the
  // file.
  while (done < count) {
    ssize_t n = ::read(FFd, out + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseOsError("Read error", errno);
    }
    if (n == 0) break;
    done += size_t(n);
  }
  return done;
}

void TFileHandle::ReadExact(void* buffer, size_t count) {
  if (Read(buffer, count) != count) throw EInOutError("Read beyond end of file", 38);
}

void TFileHandle::Write(const void* buffer, size_t count) {
  size_t done = 0;
  const auto* in = static_cast<const char*>(buffer);
  while (done < count) {
    ssize_t n = ::write(FFd, in + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseOsError("Write error", errno);
    }
    // A write that makes no progress would loop forever, so it is reported as a full disk.
    if (n == 0) RaiseOsError("Write error", ENOSPC);
    done += size_t(n);
  }
}

int64_t TFileHandle::Seek(int64_t offset) {
  off_t r = ::lseek(FFd, off_t(offset), SEEK_SET);
  if (r < 0) RaiseOsError("Seek error", errno);
  return int64_t(r);
}

int64_t TFileHandle::Position() const {
  off_t r = ::lseek(FFd, 0, SEEK_CUR);
  if (r < 0) RaiseOsError("Seek error", errno);
  return int64_t(r);
}

int64_t TFileHandle::Size() const {
  struct stat st {};
  if (fstat(FFd, &st) != 0) RaiseOsError("Stat error", errno);
  return int64_t(st.st_size);
}

void TFileHandle::Truncate(int64_t length) {
  if (ftruncate(FFd, off_t(length)) != 0) RaiseOsError("Truncate error", errno);
}

void TFileHandle::Sync() {
  if (fsync(FFd) != 0) RaiseOsError("Sync error", errno);
}

AnsiString CreateTempFile(const AnsiString& dir, const AnsiString& prefix, TFileHandle& file) {
  AnsiString pattern = (dir.empty() ? AnsiString(".") : dir) + "/" + prefix + "XXXXXX";
  // mkostemp replaces the X's in place, so it needs a writable, NUL-terminated copy of the
  // pattern.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  int fd = mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) RaiseOsError("Cannot create a temporary file in " + dir, errno);
  file = TFileHandle(fd);
  return AnsiString(buf.data());
}

void ReplaceFile(const AnsiString& source, const AnsiString& target) {
  {
    int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) RaiseOsError("Cannot open " + source, errno);
    TFileHandle f(fd);
    f.Sync();
  }
  if (::rename(source.c_str(), target.c_str()) != 0) RaiseOsError("Cannot rename " + source, errno);
  AnsiString dir = target;
  auto slash = dir.rfind('/');
  // The folder to flush is derived from target: "/a/b" gives "/a", "/b" gives "/", and "b" gives
  // "."; the directory flush is skipped when that folder cannot be opened.
  dir = slash == AnsiString::npos ? AnsiString(".") : (slash == 0 ? AnsiString("/") : dir.substr(0, slash));
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    ::close(dfd);
  }
}

int FilePermissions(const AnsiString& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return -1;
  // 07777 keeps the permission bits plus setuid, setgid and sticky, and drops the file type.
  return int(st.st_mode & 07777);
}

int DefaultFilePermissions() {
  // The umask can only be read by setting it, so it is set to 0 and restored at once. A mask of
  // 022 gives 0644.
  mode_t mask = umask(0);
  umask(mask);
  return int(0666 & ~mask);
}

bool SameFile(const AnsiString& a, const AnsiString& b) {
  struct stat sa {}, sb {};
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool TruncateStreamHere(std::FILE* stream) {
  // The stream's buffer is written first so that its position and the file's contents agree before
  // the cut.
  if (std::fflush(stream) != 0) return false;
  off_t here = ::ftello(stream);
  return here >= 0 && ::ftruncate(::fileno(stream), here) == 0;
}

namespace {

void FillStatus(const struct stat& st, TFileStatus& status) {
  status.Device = uint64_t(st.st_dev);
  status.Inode = uint64_t(st.st_ino);
  status.Size = int64_t(st.st_size);
  status.ModTime = int64_t(st.st_mtim.tv_sec);
  // Seconds and nanoseconds are folded into one count so that times differing below a second still
  // compare unequal.
  status.ModifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  status.ChangedNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  status.IsRegular = S_ISREG(st.st_mode);
  status.IsDirectory = S_ISDIR(st.st_mode);
  status.IsSymLink = S_ISLNK(st.st_mode);
}

// Named temporary files to remove when a signal ends the process. The handler may
// only read this table, so its slots are plain fixed arrays claimed atomically.
struct TCleanupSlot {
  std::atomic<int> State{0};  // 0 free, 1 being filled, 2 armed
  int DirFd = -1;
  char Name[64] = {};
};
constexpr int CleanupSlots = 64;
TCleanupSlot CleanupTable[CleanupSlots];

// A slot moves from free (0) to being filled (1) by compare-exchange, so two threads never take
// the same slot. The handler ignores it until the name is complete and the state is 2. Answers -1
// when the name does not fit or all 64 slots are taken; the file is then created without interrupt
// cleanup.
int ClaimCleanupSlot(int dirFd, const AnsiString& name) {
  if (name.size() >= sizeof(TCleanupSlot::Name)) return -1;
  for (int i = 0; i < CleanupSlots; ++i) {
    int expected = 0;
    TCleanupSlot& slot = CleanupTable[i];
    if (!slot.State.compare_exchange_strong(expected, 1)) continue;
    slot.DirFd = dirFd;
    std::memcpy(slot.Name, name.c_str(), name.size() + 1);
    slot.State.store(2);
    return i;
  }
  return -1;
}

void ReleaseCleanupSlot(int index) {
  if (index >= 0) CleanupTable[index].State.store(0);
}

// Removes every armed file relative to its stored directory descriptor. It then restores the
// default action and raises the signal again, so the process still ends by that signal.
extern "C" void RemoveTemporariesAndDie(int sig) {
  for (auto& slot : CleanupTable)
    if (slot.State.load() == 2) ::unlinkat(slot.DirFd, slot.Name, 0);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

AnsiString RandomSuffix() {
  static std::mt19937 gen(std::random_device{}());
  static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  AnsiString s;
  // Only the first 62 characters are used, the letters and digits, giving eight-character
  // suffixes.
  for (int i = 0; i < 8; ++i) s += digits[gen() % 62];
  return s;
}

}  // namespace

bool StatusOf(const TFileHandle& file, TFileStatus& status) {
  struct stat st {};
  if (fstat(file.Fd(), &st) != 0) return false;
  FillStatus(st, status);
  return true;
}

TFileHandle OpenDirectory(const AnsiString& path) {
  int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) RaiseOsError("Cannot open folder " + path, errno);
  return TFileHandle(fd);
}

bool EntryStatusAt(const TFileHandle& dir, const AnsiString& name, TFileStatus& status) {
  struct stat st {};
  if (fstatat(dir.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  FillStatus(st, status);
  return true;
}

TSubDirectory OpenSubDirectory(const TFileHandle& dir, const AnsiString& name, bool create, TFileHandle& sub) {
  // EEXIST is accepted so that an existing directory is simply opened; O_NOFOLLOW then refuses a
  // link in its place, and the status check below tells that case apart.
  if (create && ::mkdirat(dir.Fd(), name.c_str(), 0777) != 0 && errno != EEXIST) return TSubDirectory::Failed;
  int fd = ::openat(dir.Fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    sub = TFileHandle(fd);
    return TSubDirectory::Opened;
  }
  TFileStatus st;
  if (EntryStatusAt(dir, name, st) && st.IsSymLink) return TSubDirectory::SymLink;
  return TSubDirectory::Failed;
}

TPendingFile::TPendingFile(const TFileHandle& dir, const AnsiString& prefix) : FPrefix(prefix) {
  // The directory descriptor is duplicated so that the pending file stays usable whatever the
  // caller does with dir.
  int dirFd = ::fcntl(dir.Fd(), F_DUPFD_CLOEXEC, 0);
  if (dirFd < 0) RaiseOsError("Cannot open folder", errno);
  FDir = TFileHandle(dirFd);
  int fd = ::openat(FDir.Fd(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) {
    FFile = TFileHandle(fd);
    return;
  }
  // File systems without unnamed files: a named one, known to the interrupt cleanup.
  int err = errno;
  // Only these errors mean the file system cannot make unnamed files; any other failure is raised
  // at once.
  if (err != EOPNOTSUPP && err != EISDIR && err != EINVAL) RaiseOsError("Cannot create a temporary file", err);
  for (int attempt = 0; attempt < 100; ++attempt) {
    AnsiString name = FPrefix + RandomSuffix();
    // The slot is armed before the file exists, so an interrupt just after the openat still finds
    // the name; the slot is released again if the openat fails.
    int slot = ClaimCleanupSlot(FDir.Fd(), name);
    fd = ::openat(FDir.Fd(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      FFile = TFileHandle(fd);
      FTempName = name;
      FCleanupSlot = slot;
      return;
    }
    err = errno;
    ReleaseCleanupSlot(slot);
    if (err != EEXIST) break;
  }
  RaiseOsError("Cannot create a temporary file", err);
}

TPendingFile::~TPendingFile() { Discard(); }

void TPendingFile::Discard() noexcept {
  // A committed file, or one that never had a name, is not unlinked; the slot is freed in every
  // case.
  if (!FCommitted && !FTempName.empty()) ::unlinkat(FDir.Fd(), FTempName.c_str(), 0);
  ReleaseCleanupSlot(FCleanupSlot);
  FCleanupSlot = -1;
}

bool TPendingFile::LinkAs(const AnsiString& name) {
  // The unnamed file is reached through its descriptor's entry in /proc. linkat fails with EEXIST
  // when the name is taken, which is how Commit detects that case.
  AnsiString procPath = "/proc/self/fd/" + std::to_string(FFile.Fd());
  return ::linkat(AT_FDCWD, procPath.c_str(), FDir.Fd(), name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// An unnamed file can only be linked to a name that is free; it gets a temporary
// one first and is renamed over the target afterwards.
AnsiString TPendingFile::LinkUnderTemporaryName() {
  AnsiString procPath = "/proc/self/fd/" + std::to_string(FFile.Fd());
  int err = EEXIST;
  // Retries only while the random name collides; any other error ends the loop and is raised.
  for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
    AnsiString name = FPrefix + RandomSuffix();
    int slot = ClaimCleanupSlot(FDir.Fd(), name);
    if (::linkat(AT_FDCWD, procPath.c_str(), FDir.Fd(), name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      FTempName = name;
      FCleanupSlot = slot;
      return name;
    }
    err = errno;
    ReleaseCleanupSlot(slot);
  }
  RaiseOsError("Cannot name a temporary file", err);
}

void TPendingFile::Commit(const AnsiString& name, int permissions, bool sync) {
  if (fchmod(FFile.Fd(), mode_t(permissions)) != 0) RaiseOsError("Cannot set permissions", errno);
  if (sync) FFile.Sync();
  bool linkedHere = FTempName.empty();
  // A name that is still free takes the unnamed file at once; linking never
  // replaces an entry, so anything already there goes the renaming way.
  if (linkedHere && LinkAs(name)) {
    FCommitted = true;
    FFile.Close();
    if (sync) fsync(FDir.Fd());
    return;
  }
  // A named fallback file already has FTempName; an unnamed one whose target exists first gets a
  // temporary link so that rename can replace the target in one step.
  if (linkedHere) LinkUnderTemporaryName();
  if (::renameat(FDir.Fd(), FTempName.c_str(), FDir.Fd(), name.c_str()) != 0) {
    int err = errno;
    if (linkedHere) {
      // Back to a file without a name.
      ::unlinkat(FDir.Fd(), FTempName.c_str(), 0);
      FTempName.clear();
      ReleaseCleanupSlot(FCleanupSlot);
      FCleanupSlot = -1;
    }
    RaiseOsError("Cannot rename to " + name, err);
  }
  FCommitted = true;
  // Once the temporary name has become the target it must no longer be removed on interrupt, so
  // the slot is freed.
  ReleaseCleanupSlot(FCleanupSlot);
  FCleanupSlot = -1;
  FFile.Close();
  if (sync) fsync(FDir.Fd());
}

void InstallInterruptCleanup() {
  struct sigaction sa {};
  sa.sa_handler = RemoveTemporariesAndDie;
  sigemptyset(&sa.sa_mask);
  // Only these three signals are caught; the handler runs with an empty extra mask.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
  ::signal(SIGXFSZ, SIG_IGN);
}

bool CopyFileRangeInKernel(const TFileHandle& src, int64_t offset, const TFileHandle& dst, int64_t length) {
  loff_t from = offset;
  int64_t left = length;
  while (left > 0) {
    // Each call moves at most 1 GiB; dst has no offset argument, so its file position advances
    // with each call.
    ssize_t n = ::copy_file_range(src.Fd(), &from, dst.Fd(), nullptr, size_t(std::min<int64_t>(left, 1 << 30)), 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      bool unsupported = errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP;
      // Unsupported is accepted only before any byte moved, so false always means nothing was
      // copied.
      if (unsupported && left == length) return false;
      RaiseOsError("Copy error", errno);
    }
    // A zero return before length bytes means src ended early.
    if (n == 0) throw EInOutError("Read beyond end of file", 38);
    left -= n;
  }
  return true;
}

TFileHandle MemoryFile(const void* data, size_t length) {
  int fd = ::memfd_create("moxar", MFD_CLOEXEC);
  if (fd < 0) RaiseOsError("Cannot create a file in memory", errno);
  TFileHandle file(fd);
  file.Write(data, length);
  // Rewound so that the caller reads the data from the start.
  file.Seek(0);
  return file;
}

bool RemoveFile(const AnsiString& path) { return ::unlink(path.c_str()) == 0; }

bool MoveFile(const AnsiString& source, const AnsiString& target) {
  return ::rename(source.c_str(), target.c_str()) == 0;
}

AnsiString CurrentDirectory() {
  std::vector<char> buf(4096);
  // The buffer doubles each time getcwd reports ERANGE, starting at 4096 bytes.
  while (!::getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return ".";
    buf.resize(buf.size() * 2);
  }
  return AnsiString(buf.data());
}
