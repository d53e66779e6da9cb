// The running program's place and its data folder PREFIX/share/vorda/.
#include "ProgramData.h"

#include <unistd.h>

#include <climits>

#include "CodePage.h"
#include "FileSystem.h"

AnsiString RunningProgramDir() {
  char buf[PATH_MAX];
  // readlink adds no terminator, so its returned length sizes the string. One byte of the buffer
  // is held back, and a failure gives an empty result.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? ExtractFilePath(AnsiString(buf, size_t(n))) : AnsiString();
}

AnsiString ProgramDataDirFor(const AnsiString& programDir) {
  if (programDir.empty()) return "";
  // AbsolutePath folds the "..", so /opt/x/bin/ gives /opt/x/share/vorda/.
  AnsiString dir = AbsolutePath(IncludeTrailingPathDelimiter(programDir) + "../share/vorda");
  return DirectoryExists(dir) ? IncludeTrailingPathDelimiter(dir) : AnsiString();
}

AnsiString ProgramDataDir() { return ProgramDataDirFor(Utf8ToAnsi(RunningProgramDir())); }

AnsiString ProgramDataPath(const AnsiString& relative) {
  const AnsiString dir = ProgramDataDir();
  if (dir.empty()) return "";
  const AnsiString path = dir + relative;
  return FileExists(path) || DirectoryExists(path) ? path : AnsiString();
}
