// Selection by masks, the listing and the console progress lines.
#include "ZLIBArchive.h"

#include "ArchiveText.h"
#include "CodePage.h"

#include <cmath>
#include <iostream>

namespace {

bool IsPasswordName(const AnsiString& name) {
  // Compares only the name's first characters, case-insensitively.
  return AnsiLowerCase(name.substr(0, PasswordMarker.size())) == PasswordMarker;
}

AnsiString NameOfKey(const AnsiString& key) {
  // A key without a backslash is a name on its own.
  auto slash = key.rfind('\\');
  return slash == AnsiString::npos ? key : key.substr(slash + 1);
}

AnsiString CurrentDir() { return CurrentDirectory(); }

// A mask's directory made absolute, with doubled separators folded.
AnsiString MaskDirectory(AnsiString dir) {
  // An empty directory means the current one; a relative one is placed under it.
  if (Trim(dir).empty())
    dir = CurrentDir();
  else if (dir.front() != '/')
    dir = CurrentDir() + "/" + dir;
  while (dir.find("//") != AnsiString::npos) dir.replace(dir.find("//"), 2, "/");
  // "a//b" becomes "a/b".
  return dir;
}

std::vector<AnsiString> Lines(const AnsiString& text) {
  std::vector<AnsiString> result;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find("\r\n", i);
    if (j == AnsiString::npos) j = text.size();
    // Empty lines are dropped: "a\r\n\r\nb" yields "a" and "b".
    if (j > i) result.push_back(text.substr(i, j - i));
    i = j + 2;
  }
  return result;
}

AnsiString FitColumn(AnsiString text, size_t width) {
  // The size column widens at its first space: "100 50%" becomes "100", nine spaces, "50%", which
  // right-aligns the percentage in 15 characters.
  if (width == 15) {
    while (text.size() < 15 && text.find(' ') != AnsiString::npos) text.insert(text.find(' '), " ");
    text.resize(15, ' ');
    return text;
  }
  while (text.size() > width && text.find('\\') != AnsiString::npos) text.erase(0, text.find('\\') + 1);
  if (text.size() > width) text.erase(0, text.size() - width);
  text.resize(width, ' ');
  return text;
}

AnsiString FormatMemberDate(double date) {
  // NaN, infinities and dates outside these bounds show as an empty column.
  if (!std::isfinite(date) || date < -657434.0 || date > 2958466.0) return "";
  AnsiString text = DateToStr(date);
  double dayPart = std::floor(date);
  // A whole-day value shows the date alone.
  if (date != dayPart) text += " " + TimeToStr(date);
  return text;
}

// The pattern test as memoised recursion: each (text, pattern) suffix pair is
// decided once, so hostile masks cannot make it exponential.
class TWildcard {
public:
  TWildcard(const AnsiString& text, const AnsiString& pattern)
      : T(text), P(pattern), FMemo((text.size() + 1) * (pattern.size() + 1), -1) {}
  bool Match(size_t i, size_t j) {
    // An exhausted pattern answers false, so the '*' loop in Run walks on to the end of the text,
    // where the final test of Run accepts it.
    if (j == P.size()) return false;
    int8_t& memo = FMemo[i * (P.size() + 1) + j];
    if (memo >= 0) return memo == 1;
    bool result = Run(i, j);
    memo = result ? 1 : 0;
    return result;
  }

private:
  bool Run(size_t i, size_t j) {
    while (i < T.size() && j < P.size()) {
      char c = P[j];
      if (c == '?') {
        ++i;
        ++j;
      } else if (c == '*') {
        // A '*' tries each later text position for the rest of the pattern; the memo makes each
        // repeated try cost one lookup.
        ++j;
        while (!Match(i, j) && i < T.size()) ++i;
      } else if (T[i] == c) {
        ++i;
        ++j;
      } else {
        // A mismatch ends the loop; only a lone trailing '*' can still succeed.
        i = T.size();
      }
    }
    if (i == T.size() && j == P.size()) return true;
    // The text ran out with one '*' left, as when "a" meets "a*".
    return P.size() - j == 1 && P[j] == '*';
  }

  const AnsiString& T;
  const AnsiString& P;
  std::vector<int8_t> FMemo;
};

}  // namespace

bool TZLBArchive::WildcardMatch(const AnsiString& Text, const AnsiString& Pattern) {
  AnsiString t = AnsiLowerCase(Text), p = AnsiLowerCase(Pattern);
  // An empty pattern matches nothing.
  if (p.empty()) return false;
  return TWildcard(t, p).Match(0, 0);
}

bool TZLBArchive::MatchesMask(const AnsiString& Key, const AnsiString& Pattern) {
  // The password entry is never selected, whatever path it was stored with.
  if (IsPasswordName(NameOfKey(Key)) || Trim(Pattern).empty()) return false;
  return WildcardMatch(Key, Pattern);
}

// ---------------------------------------------------------------------------
// Files on disk

AnsiString TZLBArchive::FindFiles(const AnsiString& Dir, const AnsiString& Pattern, int Bits) {
  AnsiString dir = Trim(Dir);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir.empty()) return "";
  // The root gets an empty prefix so that paths do not start with "//".
  AnsiString prefix = dir == "/" ? AnsiString() : dir;
  AnsiString result;
  for (const auto& rec : FindEntries(dir, Pattern)) {
    // A single bit such as faHidden skips every hidden entry.
    if (Bits != 0 && (rec.Attr & Bits) == Bits) continue;
    AnsiString full = prefix + "/" + rec.Name;
    // The entry's key form is checked against WithoutFiles, the same test applied to members.
    AnsiString key = KeyPathOf(prefix + "/") + NativeToAnsi(rec.Name);
    if (MatchesMask(key, WithoutFiles)) continue;
    // CRLF-separated, as Lines splits it.
    result += full + "\r\n";
  }
  return result;
}

void TZLBArchive::ScanSubDirs(const AnsiString& Dir, const AnsiString& Pattern, int Bits) {
  // The directory counter belongs to the whole add: it limits how many directories
  // may have their subdirectories searched.
  if (SubDirLowLevel != -1 && FDirCounter + 1 > SubDirLowLevel) return;
  ++FDirCounter;
  AnsiString dir = Dir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  AnsiString prefix = dir == "/" ? AnsiString() : dir;
  // Every entry is read here; the pattern applies only to files, inside FindFiles.
  for (const auto& rec : FindEntries(dir, "*")) {
    // Hidden, system and linked directories are not descended into.
    bool searchable = (rec.Attr & faDirectory) && !(rec.Attr & (faHidden | faSysFile | faSymLink));
    if (!searchable) continue;
    AnsiString sub = prefix + "/" + rec.Name;
    // Appends to the list AddMask started before calling this.
    FFileList += FindFiles(sub, Pattern, Bits);
    ScanSubDirs(sub, Pattern, Bits);
  }
}

// ---------------------------------------------------------------------------
// Mask-level operations

void TZLBArchive::AddMask(const AnsiString& Mask) {
  RequireOpen();
  int bits = (AddWithoutReadOnlyFiles ? faReadOnly : 0) | (AddWithoutHiddenFiles ? faHidden : 0) |
             (AddWithoutSysFiles ? faSysFile : 0);
  // Each add starts counting directories afresh.
  FDirCounter = 0;
  auto slash = Mask.rfind('/');
  // Text before the last slash names the directory, the rest is the pattern.
  AnsiString dir = MaskDirectory(slash == AnsiString::npos ? AnsiString() : Mask.substr(0, slash));
  AnsiString pattern = slash == AnsiString::npos ? Mask : Mask.substr(slash + 1);
  FFileList = FindFiles(dir, pattern, bits);
  ScanSubDirs(dir, pattern, bits);
  std::vector<AnsiString> list = Lines(FFileList);
  // The shared list is cleared once copied, so the next add starts empty.
  FFileList.clear();

  // The password entry is added from memory, never through a file of that name.
  AddListed(list, FindEntry(PasswordEntryName()) < 0);
}

void TZLBArchive::ExtractMask(const AnsiString& ArchiveMask, const AnsiString& DestDir, const AnsiString& FileMask) {
  auto slash = ArchiveMask.rfind('/');
  AnsiString dir = MaskDirectory(slash == AnsiString::npos ? AnsiString() : ArchiveMask.substr(0, slash));
  AnsiString pattern = slash == AnsiString::npos ? ArchiveMask : ArchiveMask.substr(slash + 1);
  // Bits 0 filters no attributes: every name matching the pattern is tried.
  std::vector<AnsiString> archives = Lines(FindFiles(dir, pattern, 0));
  int opened = 0;
  for (const auto& name : archives) {
    TSearchRec info;
    // Directories and other non-regular entries are passed over.
    if (!GetFileInfo(name, info) || !info.IsRegular()) continue;
    OpenArchive(name);
    ++opened;
    // A file that opens with no members is reported and the next archive is tried.
    if (FileCount() == 0) {
      Note(MsgNotAnArchive(NativeToAnsi(name)));
      continue;
    }
    if (!CheckPassword()) {
      ConsoleLine(MsgInvalidPassword + NativeToAnsi(name));
      ++FFailures;
      continue;
    }
    // Members are extracted only after the password check passes.
    ExtractMatching(DestDir, FileMask);
  }
  // Naming an archive that is not there is a failure even without a message.
  if (opened == 0) ++FFailures;
}

void TZLBArchive::ExtractMatching(const AnsiString& DestDir, const AnsiString& FileMask) {
  int count = FileCount();
  AnsiString mask = Trim(FileMask);
  // The selection is made over the whole registry before the first member is extracted.
  std::vector<AnsiString> keys;
  for (int i = 0; i < count; ++i) {
    const TArchiveEntry& e = FEntries[size_t(i)];
    if (IsPasswordName(e.Name)) continue;
    // An empty mask selects every member.
    if (!mask.empty() && !WildcardMatch(e.Key(), mask)) continue;
    if (MatchesMask(e.Key(), WithoutFiles)) continue;
    keys.push_back(e.Key());
  }
  for (const auto& key : keys) ExtractFile(DestDir, key);
}

std::vector<AnsiString> TZLBArchive::MatchingKeys(const AnsiString& mask) {
  int count = FileCount();
  std::vector<AnsiString> keys;
  for (int i = 0; i < count; ++i) {
    AnsiString key = FEntries[size_t(i)].Key();
    // A member must match the mask and must not match WithoutFiles.
    if (MatchesMask(key, mask) && !MatchesMask(key, WithoutFiles)) keys.push_back(key);
  }
  return keys;
}

void TZLBArchive::DeleteMask(const AnsiString& Mask) {
  // An empty mask deletes nothing.
  if (Trim(Mask).empty()) return;
  DeleteFiles(MatchingKeys(Mask));
}

void TZLBArchive::UpdateMask(const AnsiString& Mask) {
  std::vector<AnsiString> files;
  for (const auto& key : MatchingKeys(Mask)) {
    AnsiString native = AnsiToNative(key);
    for (char& c : native)
      if (c == '\\') c = '/';
    // With SavePaths, the member's stored path is used with '/' separators; otherwise a file of
    // the member's name in the current directory.
    files.push_back(SavePaths ? native : CurrentDir() + "/" + AnsiToNative(NameOfKey(key)));
  }
  UpdateFiles(files);
}

void TZLBArchive::ListFiles(const AnsiString& Mask, bool WithInfo) {
  int count = FileCount();
  if (WithInfo) {
    // The header reports count - 1 files, so a registry with one member or none shows as empty.
    if (count <= 1)
      ConsoleLine(MsgEmptyArchive);
    else
      ConsoleLine(FitColumn("** ARCHIVED FILES " + IntToStr(count - 1) + ", " + IntToStr(FTrailer.RegistryOffset) +
                                " bytes",
                            42) +
                  " " + FitColumn("SIZE pack to %", 15) + " Date      Time **");
  }
  AnsiString mask = Trim(Mask);
  AnsiString without = Trim(WithoutFiles);
  for (int i = 0; i < count; ++i) {
    const TArchiveEntry& e = FEntries[size_t(i)];
    if (IsPasswordName(e.Name)) continue;
    if (!mask.empty() && !WildcardMatch(e.Key(), mask)) continue;
    if (MatchesMask(e.Key(), without)) continue;
    if (!WithInfo) {
      ConsoleLine(e.Key());
      continue;
    }
    // 1000 bytes stored in 333 show as "1000 33%".
    AnsiString sizes = IntToStr(e.FileSize) + " " + IntToStr(PackPercentage(e.StoredSize, e.FileSize)) + "%";
    ConsoleLine(FitColumn(e.Key(), 42) + " " + FitColumn(sizes, 15) + " " + FormatMemberDate(e.Date));
  }
}

// ---------------------------------------------------------------------------
// Console progress

void TZLBArchive::ShowProgress(const AnsiString& Msg, int Percentage) {
  // Lines about the password entry print nothing and clear FLastMessage, so the following percent
  // line is suppressed too.
  if (Msg.find(PasswordMarker) != AnsiString::npos) {
    FLastMessage.clear();
    return;
  }
  // A member that shrinks to less than 1 % shows " 0%": every added file ends its line.
  if (Msg == "@PERCENT@" && Percentage <= 0 && !FLastMessage.empty()) {
    AnsiString tail = " ";
    while (FLastMessage.size() + tail.size() <= 73) tail += ".";
    tail += " " + IntToStr(-int64_t(Percentage)) + "%";
    ConsoleLine(tail);
    return;
  }
  // Add lines are printed without a line break so that the percentage can end them.
  bool adding = Msg.compare(0, 3, "Add") == 0;
  AnsiString shown = Msg;
  // Long Add lines keep their last 75 characters.
  if (adding && shown.size() > 75) shown.erase(0, shown.size() - 75);
  // Repeats are not printed, and messages starting with '@' are control messages that are never
  // shown.
  if (!Msg.empty() && shown != FLastMessage && Msg[0] != '@') {
    if (adding) {
      if (Console) *Console << AnsiToUtf8(shown) << std::flush;
    } else {
      ConsoleLine(Msg);
    }
  }
  // Even an unprinted control message becomes FLastMessage.
  if (!Msg.empty()) FLastMessage = shown;
}
