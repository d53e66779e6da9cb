// File names and whole files. Names are AnsiString in the code page; the C
// library sees them as UTF-8.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "CodePage.h"
#include "SysUtils.h"

namespace {

const char* const SFOpenError = "Cannot open file \"%s\". %s";
const char* const SFCreateError = "Cannot create file \"%s\". %s";
const char* const SWriteError = "Stream write error";

// Position of the last PathDelim, or npos; every name function below splits the path there.
size_t LastDelimiter(const AnsiString& path) { return path.rfind(PathDelim); }

struct TFileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFile = std::unique_ptr<std::FILE, TFileCloser>;

}  // namespace

AnsiString ExtractFileName(const AnsiString& path) {
  const size_t at = LastDelimiter(path);
  // "/a/b.txt" gives "b.txt"; a path with no delimiter is returned whole.
  return at == AnsiString::npos ? path : path.substr(at + 1);
}

AnsiString ExtractFilePath(const AnsiString& path) {
  const size_t at = LastDelimiter(path);
  // The delimiter stays on the result: "/a/b.txt" gives "/a/", and a bare name gives an empty
  // string.
  return at == AnsiString::npos ? AnsiString() : path.substr(0, at + 1);
}

// The root keeps its delimiter: the directory of "/a" is "/".
AnsiString ExtractFileDir(const AnsiString& path) {
  const size_t at = LastDelimiter(path);
  if (at == AnsiString::npos) return AnsiString();
  // "/a/b" gives "/a"; for "/a" the delimiter is at 0, so one character is kept.
  return path.substr(0, at == 0 ? 1 : at);
}

AnsiString ExtractFileExt(const AnsiString& path) {
  const size_t dot = path.rfind('.');
  const size_t delim = LastDelimiter(path);
  // A dot before the last delimiter belongs to a directory, so "/a.d/b" has no extension;
  // otherwise the result keeps the dot, as in ".txt".
  if (dot == AnsiString::npos || (delim != AnsiString::npos && dot < delim)) return AnsiString();
  return path.substr(dot);
}

AnsiString ChangeFileExt(const AnsiString& path, const AnsiString& ext) {
  // Cuts the old extension by its length and appends ext: "a/b.txt" with ".cfg" gives "a/b.cfg";
  // with no extension ext is simply appended.
  return path.substr(0, path.size() - ExtractFileExt(path).size()) + ext;
}

AnsiString IncludeTrailingPathDelimiter(const AnsiString& path) {
  // An empty path becomes the delimiter alone.
  return !path.empty() && path.back() == PathDelim ? path : path + PathDelim;
}

// The root "/" stays as it is.
AnsiString ExcludeTrailingPathDelimiter(const AnsiString& path) {
  return path.size() > 1 && path.back() == PathDelim ? path.substr(0, path.size() - 1) : path;
}

std::FILE* OpenFileStream(const AnsiString& path, const char* mode) {
  // Returns null when fopen fails; the caller must close the stream it gets.
  return std::fopen(AnsiToUtf8(path).c_str(), mode);
}

AnsiString ReadWholeFile(const AnsiString& fileName) {
  TFile file(OpenFileStream(fileName, "rb"));
  // errno is read at once so the message carries the reason fopen failed.
  if (!file) throw EFOpenError(Format(SFOpenError, {fileName, std::strerror(errno)}));
  AnsiString content;
  char buffer[65536];
  // fread returns 0 both at end of file and on error; ferror below tells the two apart.
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) content.append(buffer, got);
  // A directory opens on Linux but cannot be read.
  if (std::ferror(file.get())) throw EFOpenError(Format(SFOpenError, {fileName, std::strerror(errno)}));
  return content;
}

void WriteWholeFile(const AnsiString& fileName, const AnsiString& bytes) {
  TFile file(OpenFileStream(fileName, "wb"));
  if (!file) throw EFCreateError(Format(SFCreateError, {fileName, std::strerror(errno)}));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  // release() hands the stream to fclose so TFile does not close it a second time; fclose flushes
  // buffered data, so its failure counts as a write error just like a short fwrite.
  if (std::fclose(file.release()) != 0 || !written) throw EWriteError(SWriteError);
}
