// The one file of the script language: bytes at a position, shared by the
// file functions; at most one file is open at a time.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "ExprSupport.h"
#include "SafeMode.h"
#include "ScriptFiles.h"

namespace {

// Error code that EInOutError carries when a function needs the file but none is open.
constexpr int FileNotOpen = 103;
// ReadLn reads blocks of 512 bytes, at most five of them (2560 bytes), and stops early once the
// buffer holds a CR LF or a read comes back short.
constexpr size_t LineBlock = 512;
constexpr size_t LineBlocks = 5;

using TFilePtr = std::unique_ptr<std::FILE, TScriptSession::TFileCloser>;

// The file lives in the session, so a fresh session scope starts with none open, and destroying
// the session closes it through TFileCloser.
TFilePtr& ScriptFile() { return ScriptSession().File; }

// Each I/O failure becomes EInOutError with the system's text for the code, and the functions
// below catch it to give their failure answers.
[[noreturn]] void RaiseIo(const AnsiString& what, int code) {
  throw EInOutError(what + ": " + std::strerror(code), code);
}

std::FILE& OpenFile() {
  if (!ScriptFile()) throw EInOutError("File not open", FileNotOpen);
  return *ScriptFile();
}

int64_t Position(std::FILE& file) {
  const long at = std::ftell(&file);
  if (at < 0) RaiseIo("File position", errno);
  return at;
}

// Seeks to the end and then back to the old place, so after a successful call the position is
// unchanged.
int64_t Size(std::FILE& file) {
  const int64_t at = Position(file);
  if (std::fseek(&file, 0, SEEK_END) != 0) RaiseIo("File size", errno);
  const int64_t size = Position(file);
  if (std::fseek(&file, static_cast<long>(at), SEEK_SET) != 0) RaiseIo("File size", errno);
  return size;
}

void MoveTo(std::FILE& file, int64_t position) {
  if (std::fseek(&file, static_cast<long>(position), SEEK_SET) != 0) RaiseIo("Seek", errno);
}

// Reads up to count bytes at the position; the stream switches from writing
// to reading through the seek.
std::vector<char> ReadBytes(std::FILE& file, size_t count) {
  MoveTo(file, Position(file));
  std::vector<char> bytes(count);
  const size_t got = std::fread(bytes.data(), 1, count, &file);
  // A short read without a stream error is the end of the file, and the vector is cut to the bytes
  // got.
  if (got < count && std::ferror(&file)) RaiseIo("Read", EIO);
  bytes.resize(got);
  return bytes;
}

bool HasCrLf(const std::vector<char>& buffer) {
  for (size_t i = 0; i + 1 < buffer.size(); ++i)
    if (buffer[i] == '\r' && buffer[i + 1] == '\n') return true;
  return false;
}

// Runs the action and answers failure in place of any EInOutError; other exceptions go on to the
// caller.
template <class F> bool ErrorGives(bool failure, F action) {
  try {
    return action();
  } catch (const EInOutError&) {
    return failure;
  }
}

}  // namespace

bool ScriptCreateFile(const AnsiString& name) {
  // Closes any open file first; the created file closes again when the local pointer goes out of
  // scope, so creating leaves no file open.
  ScriptFile().reset();
  TFilePtr file(OpenFileStream(name, "wb"));
  if (!file) RaiseIo("Create " + name, errno);
  return false;
}

bool ScriptOpenFile(const AnsiString& name) {
  // Any open file is closed first, so a failed open leaves none open and answers false.
  ScriptFile().reset();
  // In safe mode the file is opened for reading only; WRITE is refused anyway.
  ScriptFile().reset(OpenFileStream(name, SafeMode() ? "rb" : "r+b"));
  return ScriptFile() != nullptr;
}

bool ScriptCloseFile() {
  if (!ScriptFile()) return false;
  // release hands the stream to fclose so the deleter does not close it a second time; the slot is
  // empty whatever fclose answers.
  const bool closed = std::fclose(ScriptFile().release()) == 0;
  return closed;
}

// Answers 0 when no file is open or the size cannot be measured.
int32_t ScriptFileSize() {
  try {
    return static_cast<int32_t>(Size(OpenFile()));
  } catch (const EInOutError&) {
    return 0;
  }
}

// Answers -1 when no file is open or the position cannot be read.
int32_t ScriptFilePos() {
  try {
    return static_cast<int32_t>(Position(OpenFile()));
  } catch (const EInOutError&) {
    return -1;
  }
}

bool ScriptEof() {
  // With no file open, or on an I/O error, end of file counts as true.
  return ErrorGives(true, [] {
    std::FILE& file = OpenFile();
    return Position(file) >= Size(file);
  });
}

bool ScriptSeek(int64_t position) {
  return ErrorGives(false, [position] {
    std::FILE& file = OpenFile();
    // Seeking exactly to the size (the end) is allowed; before 0 or past it the call answers
    // false.
    if (position < 0 || position > Size(file)) throw EInOutError("Seek beyond end of file", 131);
    MoveTo(file, position);
    return true;
  });
}

bool ScriptWrite(const AnsiString& text) {
  return ErrorGives(false, [&text] {
    std::FILE& file = OpenFile();
    // The seek to the current position switches the stream from reading to writing; the flush
    // after each write makes a write error show up here.
    MoveTo(file, Position(file));
    if (std::fwrite(text.data(), 1, text.size(), &file) != text.size() || std::fflush(&file) != 0)
      RaiseIo("Write", errno ? errno : EIO);
    return true;
  });
}

// Unlike the functions above, ReadLn and Read let the EInOutError of an unopened file go on to the
// caller.
AnsiString ScriptReadLn() {
  std::FILE& file = OpenFile();
  const int64_t start = Position(file);
  std::vector<char> buffer;
  for (size_t block = 0; block < LineBlocks && !HasCrLf(buffer); ++block) {
    const std::vector<char> bytes = ReadBytes(file, LineBlock);
    buffer.insert(buffer.end(), bytes.begin(), bytes.end());
    if (bytes.size() < LineBlock) break;
  }
  size_t length = buffer.size();
  size_t skip = 0;
  // A CR LF anywhere in the buffer wins over an earlier lone CR or byte 0; for example "ab\r\n"
  // gives "ab" and moves 4 bytes on.
  for (size_t i = 0; i < buffer.size(); ++i) {
    if (buffer[i] == '\r' && i + 1 < buffer.size() && buffer[i + 1] == '\n') { length = i; skip = 2; break; }
  }
  if (skip == 0) {
    for (size_t i = 0; i < buffer.size(); ++i)
      if (buffer[i] == '\r') { length = i; skip = 1; break; }
  }
  if (skip == 0) {
    // A byte 0 in the data ends the line; it is passed over so that the next
    // read moves on. Without any mark the bytes read are the line.
    for (size_t i = 0; i < buffer.size(); ++i)
      if (buffer[i] == '\0') { length = i; skip = 1; break; }
  }
  // The next read starts just after the line's mark, not after every byte buffered.
  MoveTo(file, start + static_cast<int64_t>(length + skip));
  return AnsiString(buffer.data(), length);
}

AnsiString ScriptRead(int64_t count) {
  if (count < 1) return AnsiString();
  std::FILE& file = OpenFile();
  const int64_t left = Size(file) - Position(file);
  // Reads no more than is left after the position, so a count past the end gives the rest of the
  // file.
  const std::vector<char> bytes = ReadBytes(file, static_cast<size_t>(std::max<int64_t>(0, std::min(count, left))));
  // The text stops at the first byte 0, although the file position has moved past every byte read.
  const auto zero = std::find(bytes.begin(), bytes.end(), '\0');
  return AnsiString(bytes.begin(), zero);
}
