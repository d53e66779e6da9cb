// Extraction of members to files: the target below the destination is built
// segment by segment without following symbolic links, so that no member can be
// written outside the destination folder.
#include "ZLIBArchive.h"

#include "ArchiveText.h"
#include "CodePage.h"

#include <stdexcept>

namespace {

AnsiString LowerKey(const AnsiString& s) { return AnsiLowerCase(s); }

std::vector<AnsiString> Segments(const AnsiString& path) {
  std::vector<AnsiString> result;
  AnsiString seg;
  for (char c : path + "\\") {
    if (c == '\\' || c == '/') {
      if (!seg.empty() && seg != ".") result.push_back(seg);
      seg.clear();
    } else {
      seg += c;
    }
  }
  return result;
}

bool HasParentSegment(const AnsiString& text) {
  for (const auto& s : Segments(text))
    if (s == "..") return true;
  return false;
}

// The system ends a name at a NUL byte, so "..<NUL>a" would act as ".."; no
// control character belongs in a file name at all.
bool HasControlCharacter(const AnsiString& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 32) return true;
  return false;
}

bool IsSafeName(const AnsiString& name) {
  if (Trim(name).empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\") == AnsiString::npos;
}

// A failing write is no fault of the archive: it must not pass for a corrupt member.
class ETargetWriteError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Writes into a file that no one else sees until it is complete.
class TMemberFileSink : public TByteSink {
public:
  explicit TMemberFileSink(TFileHandle& file) : FFile(file) {}
  void Write(const void* data, size_t length) override {
    try {
      FFile.Write(data, length);
    } catch (const EInOutError& e) {
      throw ETargetWriteError(e.Message);
    }
  }

private:
  TFileHandle& FFile;
};

}  // namespace

AnsiString NativeToAnsi(const AnsiString& native) { return Utf8ToAnsi(native); }
AnsiString AnsiToNative(const AnsiString& ansi) { return AnsiToUtf8(ansi); }

void TZLBArchive::SkipUnsafe(const AnsiString& key) {
  ++FFailures;
  ConsoleLine(MsgUnsafePath + key);
}

void TZLBArchive::ExtractFile(const AnsiString& DestDir, const AnsiString& Key) {
  RequireOpen();
  int index = FirstWithKey(LowerKey(Key));
  if (index < 0) Fail(MsgNotInArchive);
  const TArchiveEntry entry = FEntries[size_t(index)];

  // The stored path keeps its letter case; only the folder search ignores it.
  AnsiString relative;
  if (ExtractWithPath) {
    AnsiString p = entry.Path;
    if (!p.empty() && p.back() != '\\') p += '\\';
    AnsiString folder = LowerKey(Trim(ExtractBehindFoolder));
    if (!folder.empty()) {
      if (folder.back() != '\\') folder += '\\';
      if (folder.front() != '\\') folder.insert(folder.begin(), '\\');
      auto pos = LowerKey(p).find(folder);
      if (pos == AnsiString::npos) return;
      relative = p.substr(pos + folder.size() - 1);
    } else {
      relative = p;
    }
  }
  if (HasParentSegment(entry.Path) || HasParentSegment(relative) || HasControlCharacter(entry.Path) ||
      HasControlCharacter(entry.Name) || !IsSafeName(entry.Name)) {
    SkipUnsafe(entry.Key());
    return;
  }
  std::vector<AnsiString> segments = Segments(relative);
  if (SubDirLowLevel >= 0 && int(segments.size()) > SubDirLowLevel) return;

  AnsiString given = Trim(DestDir);
  TExtractDir& cached = FExtractDir;
  AnsiString base = cached.Dir.IsOpen() && cached.Given == given
                        ? cached.Base
                        : AbsolutePath(given.empty() ? AnsiString(".") : given);
  AnsiString target = base == "/" ? AnsiString() : base;
  for (const auto& seg : segments) target += "/" + AnsiToNative(seg);
  // Members of one folder follow each other: the folder walked to for the last
  // member serves the next one without a second walk.
  if (!cached.Dir.IsOpen() || cached.Base != base || cached.Segments != segments) {
    cached = TExtractDir{};
    if (!CreateDirectoryChain(base)) Fail(MsgNoDestination);
    TFileHandle dir;
    try {
      dir = OpenDirectory(base);
    } catch (const EInOutError&) {
      Fail(MsgNoDestination);
    }
    for (const auto& seg : segments) {
      TFileHandle sub;
      switch (OpenSubDirectory(dir, AnsiToNative(seg), true, sub)) {
        case TSubDirectory::Opened: break;
        case TSubDirectory::SymLink: SkipUnsafe(entry.Key()); return;
        case TSubDirectory::Failed: Fail(MsgNoDestination);
      }
      dir = std::move(sub);
    }
    cached = TExtractDir{given, base, segments, std::move(dir)};
  }
  const TFileHandle& dir = cached.Dir;
  AnsiString nativeName = AnsiToNative(entry.Name);
  AnsiString fullName = target + "/" + nativeName;

  TFileStatus st;
  bool exists = EntryStatusAt(dir, nativeName, st);
  if (exists && st.IsSymLink) {
    SkipUnsafe(entry.Key());
    return;
  }
  if (exists && RefreshSameOrOlder) {
    TSearchRec info;
    info.ModTime = st.ModTime;
    if (FileDate(info) > entry.Date) return;
  }
  bool write = true;
  if (exists && OnReplaceFile) {
    write = false;
    OnReplaceFile(NativeToAnsi(fullName), write);
  }
  if (write) {
    WriteMemberFile(index, dir, nativeName, fullName);
    if (OnFileExtracted) OnFileExtracted(NativeToAnsi(fullName));
  }
  ShowProgress("Extracting " + NativeToAnsi(fullName), 0);
}

void TZLBArchive::WriteMemberFile(int index, const TFileHandle& dir, const AnsiString& nativeName,
                                  const AnsiString& fullName) {
  // The member is written without a name first; the existing file is replaced only
  // when the member has been read completely and its CRC is right.
  try {
    TPendingFile pending(dir, ".MOX");
    TMemberFileSink sink(pending.File());
    ReadMember(index, sink, true);
    if (FNewFileMode < 0) FNewFileMode = DefaultFilePermissions();
    pending.Commit(nativeName, FNewFileMode, false);
  } catch (const ETargetWriteError& e) {
    // A full disk or a size limit ends the extraction.
    Fail(MsgUnableToWrite(NativeToAnsi(fullName), e.what()));
  } catch (const EInOutError&) {
    Note(MsgUnableToOpen(NativeToAnsi(fullName)));
  }
}
