// File search, attributes, file times, temporary files and safe replacement.
//
// Paths are native (UTF-8, '/' separated), except in the section "Files named in
// the code page" at the end. This is the only place that knows the system is
// POSIX; callers see the attribute bits and local times of the desktop platform
// the programs were designed for.
#pragma once

#include "SysUtils.h"

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <vector>

// Attribute bits. On this system: read-only = the owner may not write the file,
// hidden = the name begins with ".", system = neither a regular file nor a directory.
constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;
constexpr int faSysFile = 0x04;
constexpr int faDirectory = 0x10;
constexpr int faArchive = 0x20;
// Not a desktop bit: the entry itself is a symbolic link (attributes are its target's).
constexpr int faSymLink = 0x40;

struct TSearchRec {
  AnsiString Name;      // the entry's name, without directory
  int Attr = 0;         // fa* bits
  int64_t Size = 0;     // bytes; 0 for directories
  TDateTime Time = 0;   // last modification, local time
  int64_t ModTime = 0;  // the same, seconds since the epoch
  bool IsRegular() const { return (Attr & (faDirectory | faSysFile)) == 0; }
};

// Wildcard test of one file name as the directory search applies it: '*' and '?',
// ASCII case ignored, and "*.*" also takes names without a dot.
bool MatchesFilePattern(const AnsiString& name, const AnsiString& pattern);

// The entries of dir whose names match pattern, sorted by name. "." and ".." are
// not returned. An unreadable or missing directory gives an empty list.
std::vector<TSearchRec> FindEntries(const AnsiString& dir, const AnsiString& pattern);

// Attributes, size and time of one path (following a final symbolic link, which
// then also sets faSymLink). False when nothing is there.
bool GetFileInfo(const AnsiString& path, TSearchRec& info);

// Local file time: seconds since the epoch <-> TDateTime in the local time zone.
TDateTime FileTimeToDateTime(int64_t unixSeconds);
int64_t DateTimeToFileTime(TDateTime value);
bool SetFileModificationTime(const AnsiString& path, TDateTime value);

// Absolute form of a path (relative ones below the current directory), without
// resolving symbolic links; "." and ".." segments are folded, doubled '/' removed.
AnsiString AbsolutePath(const AnsiString& path);

// Creates dir and every missing parent. True when dir is a directory afterwards.
bool CreateDirectoryChain(const AnsiString& dir);

// The system's temporary folder ($TMPDIR or /tmp), without trailing '/'.
AnsiString TempDirectory();
// Creates a new, uniquely named folder "<dir>/<prefix>XXXXXX" that only this
// user may enter; answers its name, empty when it could not be made.
AnsiString CreateTempDirectory(const AnsiString& dir, const AnsiString& prefix);
// Removes an empty folder; false when it could not be removed.
bool RemoveDirectory(const AnsiString& dir);

// An open file descriptor that closes itself. Every failing call raises
// EInOutError with the system's error number.
class TFileHandle {
public:
  TFileHandle() = default;
  explicit TFileHandle(int fd) : FFd(fd) {}
  TFileHandle(TFileHandle&& other) noexcept : FFd(other.Release()) {}
  TFileHandle& operator=(TFileHandle&& other) noexcept;
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  ~TFileHandle();

  // Opens an existing regular file for reading; never blocks on special files.
  static TFileHandle OpenRead(const AnsiString& path);
  // Creates or truncates a file for writing.
  static TFileHandle Create(const AnsiString& path, int mode = 0666);

  bool IsOpen() const { return FFd >= 0; }
  int Fd() const { return FFd; }
  int Release() noexcept { int fd = FFd; FFd = -1; return fd; }
  void Close();

  // Reads up to count bytes; fewer only at the end of the file.
  size_t Read(void* buffer, size_t count);
  void ReadExact(void* buffer, size_t count);
  void Write(const void* buffer, size_t count);
  int64_t Seek(int64_t offset);  // from the start
  int64_t Position() const;
  int64_t Size() const;
  void Truncate(int64_t length);
  void Sync();

private:
  int FFd = -1;
};

// Creates a new, uniquely named file "<dir>/<prefix>XXXXXX" opened for reading and
// writing by this process only; answers its name.
AnsiString CreateTempFile(const AnsiString& dir, const AnsiString& prefix, TFileHandle& file);

// Makes target the file that source was, in one atomic step: the data of source are
// flushed first and the directory entry afterwards, so a crash leaves either the old
// or the new target. Both must be in one folder (one file system). Raises EInOutError.
void ReplaceFile(const AnsiString& source, const AnsiString& target);

// Identity, size and times of a file, as far as the archiver needs them.
struct TFileStatus {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  int64_t Size = 0;
  int64_t ModTime = 0;  // seconds since the epoch
  int64_t ModifiedNs = 0;
  int64_t ChangedNs = 0;
  bool IsRegular = false;
  bool IsDirectory = false;
  bool IsSymLink = false;
};

// Status of an open file; false when the system cannot tell.
bool StatusOf(const TFileHandle& file, TFileStatus& status);

// Walking below a directory without ever following a symbolic link: every step is
// taken relative to an open directory, so a link swapped in meanwhile is noticed.
TFileHandle OpenDirectory(const AnsiString& path);  // raises EInOutError
// Status of the entry name of dir itself (a link is reported as a link); false
// when nothing is there.
bool EntryStatusAt(const TFileHandle& dir, const AnsiString& name, TFileStatus& status);
enum class TSubDirectory { Opened, SymLink, Failed };
// Opens (with create, first creating) the subdirectory name of dir into sub.
TSubDirectory OpenSubDirectory(const TFileHandle& dir, const AnsiString& name, bool create, TFileHandle& sub);

// A new file that nobody sees under a name until Commit gives it one. It is
// created unnamed where the file system allows (O_TMPFILE); elsewhere under a
// hidden temporary name that is removed on failure, on destruction and when the
// process is interrupted (see InstallInterruptCleanup). A process killed outright
// leaves nothing behind in the first case.
class TPendingFile {
public:
  // In the open directory dir (which is duplicated, not taken); prefix names a
  // temporary file should one be needed.
  TPendingFile(const TFileHandle& dir, const AnsiString& prefix);
  ~TPendingFile();
  TPendingFile(const TPendingFile&) = delete;
  TPendingFile& operator=(const TPendingFile&) = delete;

  TFileHandle& File() { return FFile; }
  bool IsUnnamed() const { return FTempName.empty(); }
  // Gives the file the permission bits, flushes it when sync is set, and makes it
  // name in its directory in one step, replacing what was there. Raises EInOutError.
  void Commit(const AnsiString& name, int permissions, bool sync);

private:
  AnsiString LinkUnderTemporaryName();
  // Links the unnamed file under the name when that is free.
  bool LinkAs(const AnsiString& name);
  void Discard() noexcept;

  TFileHandle FDir;
  TFileHandle FFile;
  AnsiString FPrefix;
  AnsiString FTempName;  // empty while the file has no name
  int FCleanupSlot = -1;
  bool FCommitted = false;
};

// Makes SIGINT, SIGTERM and SIGHUP remove the named temporary files of pending
// files before the process ends by the signal, and makes a file size limit an
// ordinary write error (EFBIG) instead of a fatal signal. Call once at start.
void InstallInterruptCleanup();

// Copies length bytes of src from offset to the current position of dst inside
// the kernel. False when the file systems cannot do that (nothing was copied
// then); raises EInOutError on any other failure.
bool CopyFileRangeInKernel(const TFileHandle& src, int64_t offset, const TFileHandle& dst, int64_t length);

// An open file holding data, in memory only; raises EInOutError.
TFileHandle MemoryFile(const void* data, size_t length);

// Removes a file; false when it could not be removed (or was not there).
bool RemoveFile(const AnsiString& path);
// Renames a file, replacing target; false on failure.
bool MoveFile(const AnsiString& source, const AnsiString& target);
// The current directory (native), "." when it cannot be read.
AnsiString CurrentDirectory();

// The permission bits of a file, or -1 when it does not exist.
int FilePermissions(const AnsiString& path);
// The permission bits a newly created file gets (0666 without the process umask).
int DefaultFilePermissions();

// True when both paths name the same file (same device and inode).
bool SameFile(const AnsiString& a, const AnsiString& b);

// Writes out what the stream holds and cuts its file at the stream's current
// position, dropping whatever followed. False when either step fails.
bool TruncateStreamHere(std::FILE* stream);

// ---------------------------------------------------------------------------
// Files named in the code page, as programs, reports and the settings store
// hold their names; the system sees them as UTF-8.

bool FileExists(const AnsiString& path);
bool DirectoryExists(const AnsiString& path);
bool DeleteFile(const AnsiString& path);
// Never replaces an existing file: false when newName is taken.
bool RenameFile(const AnsiString& oldName, const AnsiString& newName);
AnsiString GetCurrentDir();
bool SetCurrentDir(const AnsiString& dir);
bool ForceDirectories(const AnsiString& dir);
// The modification time of a file as local TDateTime; -1 when it does not exist.
TDateTime FileAgeDateTime(const AnsiString& path);

// Fills the two temporary files (main, companion) of a pair replacement.
using TFilePairWriter = std::function<void(const AnsiString& mainTemp, const AnsiString& companionTemp)>;
// Replaces two files that belong together (a report and its program) so that a
// failure leaves the old pair: write fills a temporary file beside each target,
// each with the mode its target has (or would get); only when both are complete
// does the companion replace its target, its old file kept under a second name
// until the main file is in place too, and put back when that fails. The
// temporary files never stay behind; errors (EFCreateError for a file that
// cannot be made or moved) travel on to the caller.
void ReplaceFilePair(const AnsiString& mainFile, const AnsiString& companionFile, const TFilePairWriter& write);
