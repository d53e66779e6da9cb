// Split and merge of plain files; a merge builds the joined file aside and
// replaces the first part only when every part has been read.
#include "SplitMerge.h"

#include "ArchiveFormat.h"
#include "FileSystem.h"

#include <ostream>
#include <vector>

namespace {

// Buffer size for every copy and CRC pass in this file.
constexpr size_t CopyPiece = 64 * 1024;

// Names holding `*` or `?` are not expanded; split and merge skip them and report success.
bool HasWildcard(const AnsiString& s) { return s.find_first_of("*?") != AnsiString::npos; }

// Part k is the file name with k appended, so "data.bin" gives "data.bin0", "data.bin1" and so on.
AnsiString PartName(const AnsiString& file, int64_t k) { return file + IntToStr(k); }

void CopyBytes(TFileHandle& from, TFileHandle& to, int64_t count, std::vector<uint8_t>& buf) {
  while (count > 0) {
    // Each step copies at most one buffer, so a count of 150000 bytes goes as 65536, 65536 and
    // 18928.
    size_t piece = size_t(std::min<int64_t>(count, int64_t(buf.size())));
    from.ReadExact(buf.data(), piece);
    to.Write(buf.data(), piece);
    count -= int64_t(piece);
  }
}

// Appends everything from the current position of from.
void CopyRest(TFileHandle& from, TFileHandle& to, std::vector<uint8_t>& buf) {
  while (size_t n = from.Read(buf.data(), buf.size())) to.Write(buf.data(), n);
}

// "dir/a" gives "dir", "/a" gives "/", and a bare name gives ".", so the pending merge file is
// made beside the target.
AnsiString FolderOf(const AnsiString& file) {
  auto slash = file.rfind('/');
  if (slash == AnsiString::npos) return ".";
  return slash == 0 ? AnsiString("/") : file.substr(0, slash);
}

AnsiString NameOf(const AnsiString& file) {
  auto slash = file.rfind('/');
  return slash == AnsiString::npos ? file : file.substr(slash + 1);
}

// An archive whose first member happens to begin with a split header is still an
// archive: its trailer CRC checks out, which a first part's cannot (the header
// is not part of the archive the part was cut from).
bool HasArchiveTrailer(TFileHandle& f) {
  // Only a file at least one trailer long can have one; the CRC covers every byte before the
  // trailer.
  int64_t size = f.Size();
  if (size < int64_t(ArchiveTrailerSize)) return false;
  std::vector<uint8_t> buf(CopyPiece);
  uint32_t crc = 0;
  f.Seek(0);
  for (int64_t left = size - int64_t(ArchiveTrailerSize); left > 0;) {
    size_t n = size_t(std::min<int64_t>(left, int64_t(buf.size())));
    f.ReadExact(buf.data(), n);
    crc = UpdateCRC32(crc, buf.data(), n);
    left -= int64_t(n);
  }
  f.ReadExact(buf.data(), ArchiveTrailerSize);
  return DecodeTrailer(buf.data()).CRC == crc;
}

}  // namespace

// Answers the part count from a first part's header, or 0 for anything else, including unreadable
// files and real archives.
int ReadSplitCount(const AnsiString& file) {
  if (HasWildcard(file)) return 0;
  TSearchRec info;
  if (!GetFileInfo(file, info) || !info.IsRegular() || info.Size < int64_t(SplitHeaderSize)) return 0;
  char head[SplitHeaderSize];
  TFileHandle f;
  try {
    f = TFileHandle::OpenRead(file);
    f.ReadExact(head, sizeof head);
  } catch (const EInOutError&) {
    return 0;
  }
  AnsiString text(head, sizeof head);
  auto marker = text.find("SplitMOXAR(");
  // The marker must begin within the first four bytes of the header.
  if (marker == AnsiString::npos || marker > 3) return 0;
  auto open = text.find('(');
  auto close = text.find(')', open);
  if (close == AnsiString::npos) return 0;
  int32_t count = 0;
  // Only a positive whole number between the parentheses counts as a part count.
  if (!TryStrToInt(text.substr(open + 1, close - open - 1), count) || count <= 0) return 0;
  try {
    // A file that passes the archive trailer check is treated as an archive, even with a split
    // header.
    if (HasArchiveTrailer(f)) return 0;
  } catch (const EInOutError&) {
    return 0;
  }
  return count;
}

AnsiString SplitHeader(int64_t parts) {
  AnsiString header = "SplitMOXAR(" + IntToStr(parts) + ")";
  // The header is padded with spaces to the fixed header size, so data in the first part always
  // starts at the same offset.
  if (header.size() < SplitHeaderSize) header.resize(SplitHeaderSize, ' ');
  return header;
}

bool SplitFile(const AnsiString& file, int64_t partSize, std::ostream& out) {
  if (HasWildcard(file)) return true;
  TSearchRec info;
  if (!GetFileInfo(file, info) || !info.IsRegular()) {
    out << "File not found " << file << '\n';
    return false;
  }
  // The first part must hold the header and at least one byte of the file.
  if (partSize <= int64_t(SplitHeaderSize)) {
    out << "Split size must be more than " << SplitHeaderSize << " bytes" << '\n';
    return false;
  }
  out << "Begin Split " << file << '\n';
  int64_t total = info.Size + int64_t(SplitHeaderSize);
  // This is the ceiling of total over partSize; for example, 1030 bytes with partSize 300 gives 3
  // full parts plus 1.
  int64_t parts = total / partSize + (total % partSize != 0 ? 1 : 0);
  AnsiString header = SplitHeader(parts);
  int64_t written = 0;
  std::vector<uint8_t> buf(CopyPiece);
  try {
    TFileHandle src = TFileHandle::OpenRead(file);
    int64_t left = info.Size;
    for (int64_t k = 0; k < parts; ++k) {
      TFileHandle part = TFileHandle::Create(PartName(file, k));
      // Counts the parts created so far, so a failure removes exactly those.
      written = k + 1;
      int64_t room = partSize;
      if (k == 0) {
        part.Write(header.data(), header.size());
        room -= int64_t(header.size());
      }
      // The last part takes everything left, whatever room remains.
      int64_t count = (k == parts - 1) ? left : std::min(room, left);
      CopyBytes(src, part, count, buf);
      left -= count;
      part.Sync();
      part.Close();
    }
  } catch (const EInOutError& e) {
    // The original has not been touched yet, so removing the parts undoes the whole split.
    for (int64_t k = 0; k < written; ++k) RemoveFile(PartName(file, k));
    out << "Split error " << file << ": " << e.Message << '\n';
    return false;
  }
  // Renaming over the original replaces it in one step.
  try {
    // Part 0 takes over the original's name, so the first part keeps the file's own name.
    ReplaceFile(PartName(file, 0), file);
  } catch (const EInOutError& e) {
    for (int64_t k = 0; k < written; ++k) RemoveFile(PartName(file, k));
    out << "Split error " << file << ": " << e.Message << '\n';
    return false;
  }
  out << "End   Split " << file << "    " << parts << " files" << '\n';
  return true;
}

bool MergeFile(const AnsiString& file, std::ostream& out) {
  if (HasWildcard(file)) return true;
  TSearchRec info;
  if (!GetFileInfo(file, info)) {
    out << "File not found " << file << '\n';
    return false;
  }
  int count = ReadSplitCount(file);
  // A file that is not a first part is left alone, and this counts as success.
  if (count <= 0) return true;
  out << "Begin Merging " << file << "     " << count << " files" << '\n';
  // The joined file has no name until every part was read; nothing is replaced or
  // deleted before.
  int64_t found = 0;
  try {
    TPendingFile whole(OpenDirectory(FolderOf(file)), ".MOX");
    std::vector<uint8_t> buf(CopyPiece);
    // Parts are read in order, starting with the file itself as part 0, until the next name is
    // missing or is not a regular file.
    for (int64_t k = 0;; ++k) {
      AnsiString name = k == 0 ? file : PartName(file, k);
      TSearchRec partInfo;
      if (!GetFileInfo(name, partInfo) || !partInfo.IsRegular()) break;
      TFileHandle part = TFileHandle::OpenRead(name);
      // Skips the split header, so only the original bytes are joined.
      if (k == 0) part.Seek(int64_t(SplitHeaderSize));
      CopyRest(part, whole.File(), buf);
      ++found;
    }
    // Returning here leaves the pending file uncommitted; the parts remain as they were.
    if (found < count) {
      out << "Error, split files count" << '\n';
      return false;
    }
    int mode = FilePermissions(file);
    // The joined file takes the first part's name, keeping its permissions when they can be read.
    whole.Commit(NameOf(file), mode < 0 ? DefaultFilePermissions() : mode, true);
  } catch (const EInOutError& e) {
    out << "Merge error " << file << ": " << e.Message << '\n';
    return false;
  }
  // Only parts 1 to count are removed; part 0 has already been replaced by the joined file.
  for (int64_t k = 1; k <= count; ++k) RemoveFile(PartName(file, k));
  out << "End   Merging " << file << "     " << found << " files" << '\n';
  return true;
}
