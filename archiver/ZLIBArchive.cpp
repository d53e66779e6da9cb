// The archive component: opening and validating archives, the registry, reading
// members and rebuilding the archive file for every change.
#include "ZLIBArchive.h"

#include "ArchiveText.h"
#include "ArchiveWriter.h"
#include "CodePage.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <deque>
#include <functional>
#include <iostream>
#include <unordered_map>

#include <zlib.h>

namespace {

constexpr size_t ReadPiece = 4096;
constexpr size_t CopyPiece = 256 * 1024;
// Deflate cannot expand data by more than this factor; a registry claiming more
// records than its stream could hold is refused before anything is read.
constexpr int64_t MaxInflateRatio = 1032;
// The registry in memory stays below this, whatever an archive claims; an archive
// needing more (about a million members) is refused as unreadable.
constexpr int64_t RegistryMemoryLimit = 96 << 20;

// Heap bytes a string of the registry takes besides its own object.
int64_t HeapBytes(const AnsiString& s) { return s.size() > 15 ? int64_t(s.size()) + 17 : 0; }

struct TInflater {
  z_stream z{};
  bool ok = false;
  bool used = false;
  TInflater() { ok = inflateInit(&z) == Z_OK; }
  ~TInflater() {
    if (ok) inflateEnd(&z);
  }
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;
};

}  // namespace

// An inflater and its buffers, kept from one stream to the next.
struct TInflateState {
  TInflater Inflater;
  std::vector<uint8_t> In, Out;
};

namespace {

class EBadData : public Exception {
  using Exception::Exception;
};

// Inflates one zlib stream of inBytes from the file's position into sink,
// refusing more than maxOut bytes of output; answers the bytes produced.
int64_t InflateFrom(TFileHandle& file, int64_t inBytes, int64_t maxOut, size_t piece,
                    const std::function<void(const uint8_t*, size_t)>& sink, TInflateState& state) {
  TInflater& inf = state.Inflater;
  if (!inf.ok || (inf.used && inflateReset(&inf.z) != Z_OK)) throw EBadData("zlib");
  inf.used = true;
  // Buffers grow to what the members need, up to piece, and are then kept.
  std::vector<uint8_t>& in = state.In;
  std::vector<uint8_t>& out = state.Out;
  in.resize(std::max(in.size(), size_t(std::clamp<int64_t>(inBytes, 1, int64_t(piece)))));
  out.resize(std::max(out.size(), size_t(std::clamp<int64_t>(maxOut + 1, 1, int64_t(piece)))));
  int64_t inLeft = inBytes, produced = 0;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (inf.z.avail_in == 0) {
      if (inLeft == 0) throw EBadData("short");
      size_t n = size_t(std::min<int64_t>(inLeft, int64_t(in.size())));
      file.ReadExact(in.data(), n);
      inLeft -= int64_t(n);
      inf.z.next_in = in.data();
      inf.z.avail_in = uInt(n);
    }
    inf.z.next_out = out.data();
    inf.z.avail_out = uInt(out.size());
    rc = inflate(&inf.z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) throw EBadData("inflate");
    size_t have = out.size() - inf.z.avail_out;
    produced += int64_t(have);
    if (produced > maxOut) throw EBadData("long");
    sink(out.data(), have);
  }
  return produced;
}


}  // namespace

TZLBArchive::TZLBArchive() : Console(&std::cout) {}

TZLBArchive::~TZLBArchive() { CloseArchive(); }

void TZLBArchive::Fail(const AnsiString& msg) {
  if (OnErrorLogged) OnErrorLogged(msg);
  throw EArchiveError(msg);
}

void TZLBArchive::Note(const AnsiString& msg) {
  ++FFailures;
  if (OnErrorLogged) OnErrorLogged(msg);
}

void TZLBArchive::ConsoleLine(const AnsiString& text) {
  if (Console) *Console << AnsiToUtf8(text) << '\n' << std::flush;
}

void TZLBArchive::RequireOpen() {
  if (FFileName.empty()) Fail(MsgNoArchive);
}

// ---------------------------------------------------------------------------
// Opening and closing

bool TZLBArchive::OpenArchive(const AnsiString& FileName) {
  CloseArchive();
  TSearchRec info;
  if (!GetFileInfo(FileName, info)) Fail(MsgArchiveNotFound);
  TFileHandle file = OpenForReading(FileName);
  TFileVersion version = TFileVersion::Of(file);
  TCrcMap map;
  TArchiveTrailer trailer = CheckedTrailer(file, version.Size, map);
  // A file that changed while it was read keeps no map: its pieces are read again.
  if (!(TFileVersion::Of(file) == version)) {
    map.Clear();
    version = TFileVersion{};
  }
  LoadRegistry(FileName, file, version.Size, trailer);
  FCrcMap = std::move(map);
  FVersion = version;
  if (OnArchiveOpened) OnArchiveOpened();
  return true;
}

TFileHandle TZLBArchive::OpenForReading(const AnsiString& FileName) {
  try {
    return TFileHandle::OpenRead(FileName);
  } catch (const EInOutError&) {
    Fail(MsgUnableToOpen(NativeToAnsi(FileName)));
  }
}

// Reads the whole file once: the trailer CRC is checked, and the CRC of every
// piece read is kept in map for copying the members later.
TArchiveTrailer TZLBArchive::CheckedTrailer(TFileHandle& file, int64_t size, TCrcMap& map) {
  TArchiveTrailer trailer{};
  trailer.One = 0;
  if (size <= 0) return trailer;
  if (size < int64_t(ArchiveTrailerSize)) Fail(MsgCorrupted);
  std::vector<uint8_t> buf(CopyPiece);
  int64_t left = size - int64_t(ArchiveTrailerSize);
  try {
    while (left > 0) {
      size_t piece = size_t(std::min<int64_t>(left, int64_t(buf.size())));
      file.ReadExact(buf.data(), piece);
      map.Append(int64_t(piece), UpdateCRC32(0, buf.data(), piece));
      left -= int64_t(piece);
    }
    file.ReadExact(buf.data(), ArchiveTrailerSize);
  } catch (const EInOutError&) {
    Fail(MsgCorrupted);
  }
  trailer = DecodeTrailer(buf.data());
  if (trailer.CRC != map.Total()) Fail(MsgCorrupted);
  return trailer;
}

void TZLBArchive::LoadRegistry(const AnsiString& FileName, TFileHandle& file, int64_t size,
                               const TArchiveTrailer& trailer) {
  FTrailer = trailer;
  FEntries.clear();
  InvalidateIndex();
  if (size > 0) {
    try {
      ReadRegistry(file, size);
    } catch (const Exception&) {
      FEntries = std::vector<TArchiveEntry>();
      FTrailer = TArchiveTrailer{};
      Fail(MsgRegistryUnreadable);
    }
    try {
      CheckMemberRanges();
    } catch (const EArchiveError&) {
      FEntries = std::vector<TArchiveEntry>();
      FTrailer = TArchiveTrailer{};
      throw;
    }
  }
  FFileName = FileName;
  FNew = false;
}

// Records are decoded as the registry is read, so that only the decoded entries,
// never the whole registry, are held in memory.
void TZLBArchive::ReadRegistry(TFileHandle& file, int64_t fileSize) {
  const TArchiveTrailer& t = FTrailer;
  int64_t available = fileSize - int64_t(ArchiveTrailerSize) - t.RegistryOffset;
  if (t.Count < 0 || t.RegistryOffset < 0 || available < 0) throw EBadData("trailer");
  int64_t wanted = int64_t(t.Count) * int64_t(ArchiveEntrySize);
  bool compressed = t.Compressed == 1;
  if (compressed ? wanted > available * MaxInflateRatio + 1024 : wanted != available) throw EBadData("size");
  if (int64_t(t.Count) * int64_t(sizeof(TArchiveEntry)) > RegistryMemoryLimit) throw EBadData("too many");
  FEntries.reserve(size_t(t.Count));
  int64_t memory = int64_t(t.Count) * int64_t(sizeof(TArchiveEntry));
  TEntryBytes record{};
  size_t filled = 0;
  auto decode = [&](const uint8_t* data, size_t size) {
    while (size > 0) {
      size_t n = std::min(size, record.size() - filled);
      std::copy(data, data + n, record.begin() + std::ptrdiff_t(filled));
      filled += n;
      data += n;
      size -= n;
      if (filled < record.size()) break;
      filled = 0;
      if (FEntries.size() == size_t(t.Count)) throw EBadData("count");
      FEntries.push_back(DecodeEntry(record.data()));
      memory += HeapBytes(FEntries.back().Name) + HeapBytes(FEntries.back().Path);
      if (memory > RegistryMemoryLimit) throw EBadData("memory");
    }
  };
  file.Seek(t.RegistryOffset);
  if (!compressed) {
    std::vector<uint8_t> piece(CopyPiece);
    for (int64_t left = wanted; left > 0;) {
      size_t n = size_t(std::min<int64_t>(left, int64_t(piece.size())));
      file.ReadExact(piece.data(), n);
      decode(piece.data(), n);
      left -= int64_t(n);
    }
  } else {
    TInflateState state;
    InflateFrom(file, available, wanted, ReadPiece, decode, state);
  }
  if (filled != 0 || FEntries.size() != size_t(t.Count)) throw EBadData("count");
}

// Members written by this system lie back to back before the registry. Ranges that
// overlap would let a small archive expand any number of times; ranges beyond the
// data area are not part of it.
void TZLBArchive::CheckMemberRanges() {
  std::vector<std::pair<int64_t, int64_t>> ranges;
  ranges.reserve(FEntries.size());
  for (const auto& e : FEntries) {
    if (e.Offset < 0 || e.StoredSize < 0 || int64_t(e.Offset) + e.StoredSize > FTrailer.RegistryOffset)
      Fail(MsgCorrupted);
    if (e.StoredSize > 0) ranges.emplace_back(e.Offset, int64_t(e.Offset) + e.StoredSize);
  }
  std::sort(ranges.begin(), ranges.end());
  for (size_t i = 1; i < ranges.size(); ++i)
    if (ranges[i].first < ranges[i - 1].second) Fail(MsgCorrupted);
}

void TZLBArchive::CloseArchive() {
  FEntries.clear();
  InvalidateIndex();
  FReadFile = TFileHandle();
  FInflateState.reset();
  FExtractDir = TExtractDir{};
  FTrailer = TArchiveTrailer{};
  FCrcMap.Clear();
  FVersion = TFileVersion{};
  FFileName.clear();
  FNew = false;
}

void TZLBArchive::CreateArchive(const AnsiString& FileName) {
  AnsiString name = FileName;
  auto slash = name.rfind('/');
  AnsiString base = slash == AnsiString::npos ? name : name.substr(slash + 1);
  if (!name.empty() && base.find('.') == AnsiString::npos) name += ".ZLB";
  CloseArchive();
  if (name.empty()) return;
  TSearchRec info;
  if (GetFileInfo(name, info)) {
    OpenArchive(name);
    return;
  }
  FFileName = name;
  FNew = true;
  if (OnArchiveOpened) OnArchiveOpened();
}

// The archive just written is not read through again: its CRC was taken while it
// was written. A file that is not the one written is opened afresh.
void TZLBArchive::ReopenWritten(const TWrittenArchive& written) {
  AnsiString name = FFileName;
  CloseArchive();
  TFileHandle file;
  TFileVersion version;
  TTrailerBytes bytes{};
  bool same = false;
  try {
    file = TFileHandle::OpenRead(name);
    version = TFileVersion::Of(file);
    same = version.Size == written.Size && written.Size >= int64_t(ArchiveTrailerSize);
    if (same) {
      file.Seek(written.Size - int64_t(ArchiveTrailerSize));
      file.ReadExact(bytes.data(), bytes.size());
    }
  } catch (const EInOutError&) {
    same = false;
  }
  if (!same || bytes != written.Trailer) {
    OpenArchive(name);
    return;
  }
  LoadRegistry(name, file, version.Size, DecodeTrailer(bytes.data()));
  FCrcMap = written.Map;
  FVersion = version;
  if (OnArchiveOpened) OnArchiveOpened();
}

// ---------------------------------------------------------------------------
// Registry access

int TZLBArchive::FileCount() {
  RequireOpen();
  return int(FEntries.size());
}

TArchiveEntry TZLBArchive::GetFileEntry(int Index) {
  if (Index < 0 || Index >= FileCount()) Fail(MsgIndexOutOfBounds);
  return FEntries[size_t(Index)];
}

// The lower-cased key that FindEntry compares with the members' keys.
AnsiString TZLBArchive::LookupKey(const AnsiString& Key) const {
  auto slash = Key.rfind('\\');
  AnsiString dir = slash == AnsiString::npos ? AnsiString() : Key.substr(0, slash + 1);
  AnsiString name = slash == AnsiString::npos ? Key : Key.substr(slash + 1);
  if (SavePaths) {
    auto colon = dir.find(':');
    if (colon != AnsiString::npos) dir.erase(0, colon + 1);
  } else {
    // Members added without paths are keyed by name alone; so are the lookups.
    dir.clear();
  }
  return AnsiLowerCase(dir + name);
}

int TZLBArchive::FindEntry(const AnsiString& Key) {
  RequireOpen();
  AnsiString k = LookupKey(Key);
  auto marker = k.find(PasswordMarker);
  if (marker != AnsiString::npos) {
    EnsureIndex();
    AnsiString wanted = k.substr(marker, 200);
    for (int i : FPasswordEntries)
      if (AnsiLowerCase(FEntries[size_t(i)].Name) == wanted) return i;
    return -1;
  }
  return FirstWithKey(k);
}

void TZLBArchive::InvalidateIndex() {
  FIndexValid = false;
  FKeyIndex.Clear();
  FPasswordEntries.clear();
}

void TZLBArchive::EnsureIndex() {
  if (FIndexValid) return;
  FIndexValid = true;
  auto keyOf = [this](int i) { return AnsiLowerCase(FEntries[size_t(i)].Key()); };
  for (size_t i = 0; i < FEntries.size(); ++i) {
    FKeyIndex.Add(keyOf(int(i)), int(i), keyOf);
    if (AnsiLowerCase(FEntries[i].Name.substr(0, PasswordMarker.size())) == PasswordMarker)
      FPasswordEntries.push_back(int(i));
  }
}

void TZLBArchive::AppendEntry(const TArchiveEntry& entry) {
  FEntries.push_back(entry);
  if (!FIndexValid) return;
  int i = int(FEntries.size() - 1);
  FKeyIndex.Add(AnsiLowerCase(entry.Key()), i, [this](int j) { return AnsiLowerCase(FEntries[size_t(j)].Key()); });
  if (AnsiLowerCase(entry.Name.substr(0, PasswordMarker.size())) == PasswordMarker) FPasswordEntries.push_back(i);
}

int TZLBArchive::FirstWithKey(const AnsiString& lowerKey) {
  EnsureIndex();
  return FKeyIndex.Find(lowerKey, [this](int i) { return AnsiLowerCase(FEntries[size_t(i)].Key()); });
}

AnsiString TZLBArchive::PasswordEntryName() const { return PasswordMarker + Trim(Password); }

bool TZLBArchive::CheckPassword() { return FindEntry(PasswordEntryName()) >= 0; }

AnsiString TZLBArchive::KeyPathOf(const AnsiString& nativeDir) {
  AnsiString p = NativeToAnsi(nativeDir);
  for (char& c : p)
    if (c == '/') c = '\\';
  if (p.empty() || p.front() != '\\') p.insert(p.begin(), '\\');
  if (p.back() != '\\') p += '\\';
  return p;
}

AnsiString TZLBArchive::KeyOfFile(const AnsiString& nativeFile) const {
  AnsiString full = AbsolutePath(nativeFile);
  auto slash = full.rfind('/');
  AnsiString name = NativeToAnsi(full.substr(slash + 1));
  if (!SavePaths) return name;
  return KeyPathOf(full.substr(0, slash + 1)) + name;
}

// ---------------------------------------------------------------------------
// Reading members

void TZLBArchive::CheckMemberRange(int index) {
  const TArchiveEntry& e = FEntries[size_t(index)];
  bool bad = e.Offset < 0 || e.StoredSize < 0 || e.FileSize < 0 ||
             int64_t(e.Offset) + e.StoredSize > FTrailer.RegistryOffset ||
             (e.Stored && e.StoredSize != e.FileSize);
  if (bad) Fail(MsgFileCorrupt(index));
}

bool TZLBArchive::ExtractToStream(int Index, TByteSink& Target) {
  GetFileEntry(Index);
  return ReadMember(Index, Target, CheckCRC);
}

bool TZLBArchive::ReadMember(int Index, TByteSink& Target, bool checkCrc) {
  TArchiveEntry e = GetFileEntry(Index);
  CheckMemberRange(Index);
  uint32_t crc = 0;
  try {
    // One handle serves every member read from the open archive.
    if (!FReadFile.IsOpen()) FReadFile = TFileHandle::OpenRead(FFileName);
    TFileHandle& file = FReadFile;
    file.Seek(e.Offset);
    if (e.Stored) {
      std::vector<uint8_t> in(size_t(std::clamp<int64_t>(e.FileSize, 1, int64_t(CopyPiece))));
      int64_t left = e.FileSize;
      while (left > 0) {
        size_t piece = size_t(std::min<int64_t>(left, int64_t(in.size())));
        file.ReadExact(in.data(), piece);
        if (checkCrc) crc = UpdateCRC32(crc, in.data(), piece);
        Target.Write(in.data(), piece);
        left -= int64_t(piece);
      }
    } else {
      if (!FInflateState) FInflateState = std::make_unique<TInflateState>();
      int64_t written = InflateFrom(
          file, e.StoredSize, e.FileSize, CopyPiece,
          [&](const uint8_t* data, size_t size) {
            if (checkCrc) crc = UpdateCRC32(crc, data, size);
            Target.Write(data, size);
          },
          *FInflateState);
      if (written != e.FileSize) throw EBadData("count");
    }
  } catch (const EArchiveError&) {
    throw;
  } catch (const Exception&) {
    Fail(MsgFileCorrupt(Index));
  }
  if (checkCrc && crc != e.CRC) Fail(MsgFileFailedCRC(Index));
  return true;
}

// ---------------------------------------------------------------------------
// Writing archives

TZLBArchive::TOldArchive TZLBArchive::OpenOldArchive() {
  TOldArchive old;
  try {
    old.File = TFileHandle::OpenRead(FFileName);
  } catch (const EInOutError&) {
    Fail(MsgUnableToOpen(NativeToAnsi(FFileName)));
  }
  if (TFileVersion::Of(old.File) == FVersion) old.Known = &FCrcMap;
  return old;
}

// Pieces copied by their known CRCs are only right while the old archive stays as
// it was read; a change in the meantime abandons the new archive.
void TZLBArchive::CheckOldUnchanged(const TOldArchive& old) {
  if (old.Known && !(TFileVersion::Of(old.File) == FVersion))
    throw EInOutError("Archive changed while being rewritten", EAGAIN);
}

void TZLBArchive::ReplaceArchive(TArchiveWriter& writer) {
  writer.Finish(FEntries, CompressionLevel);
  int mode = FNew ? -1 : FilePermissions(FFileName);
  writer.Commit(mode < 0 ? DefaultFilePermissions() : mode);
}

bool TZLBArchive::IsArchiveItself(const AnsiString& file) const {
  return !FNew && SameFile(file, FFileName);
}

void TZLBArchive::ExpandDirectories(std::vector<AnsiString>& list) {
  std::vector<AnsiString> result;
  std::vector<AnsiString> found;
  for (const auto& item : list) {
    TSearchRec info;
    if (!item.empty() && GetFileInfo(item, info) && (info.Attr & faDirectory)) {
      if (RecursePaths) AppendTree(item, found);
      continue;
    }
    result.push_back(item);
  }
  result.insert(result.end(), found.begin(), found.end());
  list = std::move(result);
}

void TZLBArchive::AppendTree(const AnsiString& dir, std::vector<AnsiString>& list) {
  AnsiString base = dir;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  for (const auto& rec : FindEntries(base, "*")) {
    AnsiString full = base + "/" + rec.Name;
    if (rec.Attr & faDirectory) {
      if (!(rec.Attr & faSymLink)) AppendTree(full, list);
    } else {
      list.push_back(full);
    }
  }
}

TZLBArchive::TStoreResult TZLBArchive::StoreMember(TArchiveWriter& writer, const AnsiString& file,
                                                   TArchiveEntry& entry, bool adding) {
  TSearchRec info;
  // Only regular files are ever opened: a FIFO or device would block or never end.
  if (!GetFileInfo(file, info) || !info.IsRegular()) return TStoreResult::Unreadable;
  if (info.Size > ArchiveSizeLimit) return TStoreResult::TooLarge;
  TFileHandle src;
  try {
    src = TFileHandle::OpenRead(file);
  } catch (const EInOutError&) {
    return TStoreResult::Unreadable;
  }
  TStoreResult result = StoreSource(writer, src, info.Size, NativeToAnsi(AbsolutePath(file)), entry, adding);
  if (result == TStoreResult::Stored) entry.Date = FileDate(info);
  return result;
}

TZLBArchive::TStoreResult TZLBArchive::StoreSource(TArchiveWriter& writer, TFileHandle& src, int64_t size,
                                                   const AnsiString& shownName, TArchiveEntry& entry, bool adding) {
  return StoreShown(writer, shownName, entry, adding,
                    [&](TArchiveEntry& e) { writer.StoreFile(src, size, CompressionLevel, e); });
}

// The member's lines around writing it; a member that would take the archive past
// its size limit is taken back.
TZLBArchive::TStoreResult TZLBArchive::StoreShown(TArchiveWriter& writer, const AnsiString& shownName,
                                                  TArchiveEntry& entry, bool adding,
                                                  const std::function<void(TArchiveEntry&)>& write) {
  ShowProgress((adding ? "Adding " : "Updating ") + shownName, 0);
  TArchiveWriter::TMark start = writer.Mark();
  try {
    write(entry);
  } catch (const ESourceReadError&) {
    writer.RewindTo(start);
    return TStoreResult::Unreadable;
  }
  if (writer.Position() > ArchiveSizeLimit) {
    writer.RewindTo(start);
    return TStoreResult::TooLarge;
  }
  if (adding) ShowProgress("@PERCENT@", -int(PackPercentage(entry.StoredSize, entry.FileSize)));
  return TStoreResult::Stored;
}

void TZLBArchive::ReportStoreProblem(TStoreResult result, const AnsiString& file) {
  AnsiString name = NativeToAnsi(AbsolutePath(file));
  if (result == TStoreResult::TooLarge) {
    ConsoleLine(MsgFileTooLarge(name));
    Note(MsgFileTooLarge(name));
  } else {
    Note(MsgUnableToOpen(name));
  }
}

template <class F>
void TZLBArchive::Rewrite(F&& build) {
  RequireOpen();
  auto savedEntries = FEntries;
  TWrittenArchive written;
  try {
    TArchiveWriter writer(FFileName, Deflate);
    build(writer);
    ReplaceArchive(writer);
    written = writer.Written();
  } catch (const EArchiveError&) {
    FEntries = std::move(savedEntries);
    InvalidateIndex();
    throw;
  } catch (const std::exception& e) {
    // An unexpected failure (a full disk, a size limit, a read-only folder): the new
    // file is gone and the old archive stands.
    FEntries = std::move(savedEntries);
    InvalidateIndex();
    Fail(MsgUnableToWrite(NativeToAnsi(FFileName), e.what()));
  }
  ReopenWritten(written);
}

void TZLBArchive::AddFiles(std::vector<AnsiString> List) { AddListed(std::move(List), false); }

// A file whose key differs from member index only in letter case is a second file
// when the member's own file is there as well; otherwise it is that member's file.
bool TZLBArchive::IsCaseTwin(const AnsiString& file, int index) const {
  const TArchiveEntry& member = FEntries[size_t(index)];
  if (member.Key() == KeyOfFile(file)) return false;
  AnsiString full = AbsolutePath(file);
  AnsiString memberFile;
  if (SavePaths) {
    memberFile = AnsiToNative(member.Key());
    std::replace(memberFile.begin(), memberFile.end(), '\\', '/');
  } else {
    memberFile = full.substr(0, full.rfind('/') + 1) + AnsiToNative(member.Name);
  }
  TSearchRec info;
  return GetFileInfo(memberFile, info) && !SameFile(memberFile, full);
}

// Work handed to the pool ahead of its turn. Each item's turn (its console lines,
// reports and registry record) comes on this thread in the order the items were
// queued, and only a bounded number of items and bytes wait for theirs. Small
// pieces of work go to the pool in batches, so that handing them over costs little.
class TZLBArchive::TInOrder {
public:
  using TWork = std::function<void(TDeflateEngine&)>;

  explicit TInOrder(TDeflatePool& pool)
      : FPool(pool), FAhead(pool.Threads() > 1 ? size_t(32 * pool.Threads()) : 0) {}
  TInOrder(const TInOrder&) = delete;
  TInOrder& operator=(const TInOrder&) = delete;

  // work, when given, runs on the pool before the turn and must not raise.
  void Push(TWork work, int64_t bytes, std::function<void()> turn) {
    std::shared_ptr<TBatch> batch;
    if (work) {
      if (!FOpen) FOpen = std::make_shared<TBatch>();
      FOpen->Works.push_back(std::move(work));
      FOpen->Bytes += bytes;
      batch = FOpen;
      if (FOpen->Works.size() >= BatchFiles || FOpen->Bytes >= BatchBytes) SubmitOpen();
    }
    FItems.push_back({std::move(batch), bytes, std::move(turn)});
    FBytes += bytes;
    while (!FItems.empty() && (FItems.size() > FAhead || FBytes > MaxBytesAhead)) TakeFront();
  }
  void Drain() {
    while (!FItems.empty()) TakeFront();
  }

private:
  static constexpr int64_t MaxBytesAhead = 8 << 20;
  static constexpr size_t BatchFiles = 16;
  static constexpr int64_t BatchBytes = 128 << 10;
  struct TBatch {
    std::vector<TWork> Works;
    int64_t Bytes = 0;
    TDeflatePool::TTicket Ticket;
  };
  struct TItem {
    std::shared_ptr<TBatch> Batch;
    int64_t Bytes = 0;
    std::function<void()> Turn;
  };
  void SubmitOpen() {
    std::shared_ptr<TBatch> batch = std::move(FOpen);
    // The job takes the work itself: a job that held its batch would keep itself alive.
    batch->Ticket = FPool.Submit([works = std::move(batch->Works)](TDeflateEngine& engine) {
      for (auto& w : works) w(engine);
    });
  }
  void TakeFront() {
    TItem item = std::move(FItems.front());
    FItems.pop_front();
    FBytes -= item.Bytes;
    if (item.Batch) {
      if (item.Batch == FOpen) SubmitOpen();
      FPool.Wait(item.Batch->Ticket);
    }
    item.Turn();
  }

  TDeflatePool& FPool;
  size_t FAhead;
  std::deque<TItem> FItems;
  int64_t FBytes = 0;
  std::shared_ptr<TBatch> FOpen;
};

namespace {

// A file read and packed on the pool, waiting for its turn.
struct TQueuedFile {
  AnsiString File;  // as listed
  int64_t Size = 0;
  TFileCompressionLevel Level = fcDefault;
  bool Opened = false;
  bool ReadFailed = false;
  TPackedFile Packed;
  std::exception_ptr Error;  // a read error other than a short file, raised in turn
};

}  // namespace

// A file not in the archive yet: small files are read and packed on the pool, a
// large one is compressed in blocks when its turn comes.
void TZLBArchive::QueueNewMember(TArchiveWriter& writer, TInOrder& inOrder, const AnsiString& item,
                                 TArchiveEntry entry, std::unordered_map<AnsiString, int>& queuedKeys) {
  TSearchRec info;
  // Only regular files are ever opened: a FIFO or device would block or never end.
  bool regular = GetFileInfo(item, info) && info.IsRegular();
  if (!regular || info.Size > ArchiveSizeLimit) {
    TStoreResult problem = regular ? TStoreResult::TooLarge : TStoreResult::Unreadable;
    inOrder.Push(nullptr, 0, [this, problem, item] { ReportStoreProblem(problem, item); });
    return;
  }
  AnsiString key = AnsiLowerCase(entry.Key());
  ++queuedKeys[key];
  auto unqueue = [&queuedKeys, key] {
    if (--queuedKeys[key] == 0) queuedKeys.erase(key);
  };
  if (info.Size > writer.BlockSize()) {
    inOrder.Push(nullptr, 0, [this, &writer, item, entry, unqueue]() mutable {
      unqueue();
      TStoreResult r = StoreMember(writer, item, entry, true);
      if (r == TStoreResult::Stored)
        AppendEntry(entry);
      else
        ReportStoreProblem(r, item);
    });
    return;
  }
  auto job = std::make_shared<TQueuedFile>();
  job->File = item;
  job->Size = info.Size;
  job->Level = CompressionLevel;
  auto work = [job](TDeflateEngine& engine) {
    try {
      TFileHandle src;
      try {
        src = TFileHandle::OpenRead(job->File);
      } catch (const EInOutError&) {
        return;
      }
      job->Opened = true;
      PackFile(engine, src, job->Size, job->Level, job->Packed);
    } catch (const ESourceReadError&) {
      job->ReadFailed = true;
    } catch (...) {
      job->Error = std::current_exception();
    }
  };
  AnsiString shown = NativeToAnsi(AbsolutePath(item));
  inOrder.Push(std::move(work), info.Size, [this, &writer, job, entry, info, shown, unqueue]() mutable {
    unqueue();
    if (job->Error) std::rethrow_exception(job->Error);
    if (!job->Opened) {
      ReportStoreProblem(TStoreResult::Unreadable, job->File);
      return;
    }
    TStoreResult r = StoreShown(writer, shown, entry, true, [&](TArchiveEntry& e) {
      if (job->ReadFailed) throw ESourceReadError("File shrank while reading", 5);
      writer.WritePacked(job->Packed, job->Level, e);
    });
    if (r == TStoreResult::Stored) {
      entry.Date = FileDate(info);
      AppendEntry(entry);
    } else {
      ReportStoreProblem(r, job->File);
    }
  });
}

void TZLBArchive::AddListed(std::vector<AnsiString> List, bool withPasswordEntry) {
  RequireOpen();
  ExpandDirectories(List);
  bool updateNeeded = false;
  Rewrite([&](TArchiveWriter& writer) {
    if (!FNew) {
      TOldArchive old = OpenOldArchive();
      writer.CopyFrom(old.File, 0, FTrailer.RegistryOffset, old.Known);
      CheckOldUnchanged(old);
    }
    TInOrder inOrder(writer.Pool());
    // Keys of members queued but not yet in the registry, and how many of each.
    std::unordered_map<AnsiString, int> queuedKeys;
    for (auto& item : List) {
      if (Trim(item).empty()) continue;
      AnsiString fileKey = KeyOfFile(item);
      if (!queuedKeys.empty()) {
        // Whether this file is new depends on the members queued before it.
        AnsiString k = LookupKey(fileKey);
        if (k.find(PasswordMarker) != AnsiString::npos || queuedKeys.count(k)) inOrder.Drain();
      }
      int found = FindEntry(fileKey);
      if (found >= 0 && IsCaseTwin(item, found)) {
        AnsiString name = NativeToAnsi(AbsolutePath(item));
        inOrder.Push(nullptr, 0, [this, name] { Note(MsgCaseTwin(name)); });
      } else if (found >= 0) {
        updateNeeded = true;
        continue;
      } else if (!IsArchiveItself(item)) {
        TArchiveEntry entry;
        AnsiString full = AbsolutePath(item);
        auto slash = full.rfind('/');
        entry.Name = NativeToAnsi(full.substr(slash + 1)).substr(0, ArchiveStringMax);
        entry.Path = SavePaths ? KeyPathOf(full.substr(0, slash + 1)).substr(0, ArchiveStringMax) : AnsiString();
        QueueNewMember(writer, inOrder, item, entry, queuedKeys);
      }
      item.clear();
    }
    inOrder.Drain();
    if (withPasswordEntry) {
      // The entry is stored as if it were a file beside the archive, made just now.
      static const char contents[] = " \r\n";
      AnsiString full = AbsolutePath(FFileName);
      auto slash = full.rfind('/');
      TArchiveEntry entry;
      entry.Name = PasswordEntryName().substr(0, ArchiveStringMax);
      entry.Path = SavePaths ? KeyPathOf(full.substr(0, slash + 1)).substr(0, ArchiveStringMax) : AnsiString();
      TFileHandle src;
      try {
        src = MemoryFile(contents, 3);
      } catch (const EInOutError&) {
        ConsoleLine(MsgFileCreation);
        ++FFailures;
        return;
      }
      StoreSource(writer, src, 3, NativeToAnsi(full.substr(0, slash + 1)) + entry.Name, entry, true);
      TSearchRec now;
      now.ModTime = int64_t(std::time(nullptr));
      entry.Date = FileDate(now);
      AppendEntry(entry);
    }
  });
  if (updateNeeded) UpdateFiles(List);
}

void TZLBArchive::UpdateFiles(std::vector<AnsiString> List) {
  RequireOpen();
  std::erase_if(List, [](const AnsiString& s) { return Trim(s).empty(); });
  if (List.empty()) return;
  if (RefreshSameOrOlder) {
    std::vector<AnsiString> kept;
    for (const auto& item : List) {
      TSearchRec info;
      // A file that is not there is dropped here rather than failing later.
      if (!GetFileInfo(item, info)) continue;
      int index = FindEntry(KeyOfFile(item));
      if (index < 0) Fail(MsgIndexOutOfBounds);
      if (FEntries[size_t(index)].Date > FileDate(info)) continue;
      kept.push_back(item);
    }
    List = std::move(kept);
    if (List.empty()) return;
  }
  ExpandDirectories(List);
  Rewrite([&](TArchiveWriter& writer) {
    TOldArchive old;
    if (!FNew) old = OpenOldArchive();
    // Each member takes the first list item with its key that no earlier member took.
    struct TItems {
      std::vector<size_t> Positions;
      size_t Next = 0;
    };
    std::unordered_map<AnsiString, TItems> byKey;
    for (size_t j = 0; j < List.size(); ++j) byKey[AnsiLowerCase(KeyOfFile(List[j]))].Positions.push_back(j);
    for (size_t i = 0; i < FEntries.size(); ++i) {
      TArchiveEntry& entry = FEntries[i];
      auto it = byKey.find(AnsiLowerCase(entry.Key()));
      if (it == byKey.end() || it->second.Next == it->second.Positions.size()) {
        CopyMember(old, writer, int(i), entry);
        continue;
      }
      const AnsiString& item = List[it->second.Positions[it->second.Next++]];
      TStoreResult r = StoreMember(writer, item, entry, false);
      if (r == TStoreResult::TooLarge) ReportStoreProblem(r, item);
      if (r != TStoreResult::Stored) Fail(MsgUnableToOpen(NativeToAnsi(FFileName)));
    }
    CheckOldUnchanged(old);
  });
}

void TZLBArchive::CopyMember(TOldArchive& old, TArchiveWriter& writer, int index, TArchiveEntry& entry) {
  CheckMemberRange(index);
  int32_t offset = int32_t(writer.Position());
  if (entry.StoredSize > 0) {
    try {
      writer.CopyFrom(old.File, entry.Offset, entry.StoredSize, old.Known);
    } catch (const EInOutError&) {
      if (!old.File.IsOpen()) Fail(MsgUnableToOpen(NativeToAnsi(FFileName)));
      throw;
    }
  }
  entry.Offset = offset;
}

void TZLBArchive::DeleteFiles(std::vector<AnsiString> List) {
  RequireOpen();
  // How many list items name each key: every item removes one member.
  std::unordered_map<AnsiString, int> keys;
  for (const auto& item : List) {
    auto slash = item.rfind('\\');
    AnsiString dir = slash == AnsiString::npos ? AnsiString() : item.substr(0, slash + 1);
    auto colon = dir.find(':');
    if (colon != AnsiString::npos) dir.erase(0, colon + 1);
    ++keys[AnsiLowerCase(dir + (slash == AnsiString::npos ? item : item.substr(slash + 1)))];
  }
  // Work on a copy with the old indices, so that the stored bytes can be found.
  std::vector<TArchiveEntry> remaining;
  std::vector<int> oldIndex;
  for (size_t i = 0; i < FEntries.size(); ++i) {
    auto it = keys.find(AnsiLowerCase(FEntries[i].Key()));
    if (it != keys.end() && it->second > 0) {
      --it->second;
      ShowProgress("Deleting " + FEntries[i].Key(), 0);
      continue;
    }
    remaining.push_back(FEntries[i]);
    oldIndex.push_back(int(i));
  }
  Rewrite([&](TArchiveWriter& writer) {
    TOldArchive old;
    if (!FNew) old = OpenOldArchive();
    for (size_t j = 0; j < remaining.size(); ++j) CopyMember(old, writer, oldIndex[j], remaining[j]);
    CheckOldUnchanged(old);
    FEntries = remaining;
    InvalidateIndex();
  });
}

void TZLBArchive::RenameEntry(const AnsiString& OldKey, const AnsiString& NewName) {
  int index = FindEntry(OldKey);
  if (index < 0) return;
  auto slash = NewName.rfind('\\');
  AnsiString name = slash == AnsiString::npos ? NewName : NewName.substr(slash + 1);
  AnsiString dir = slash == AnsiString::npos ? AnsiString() : NewName.substr(0, slash);
  // A member without a name could never be extracted again.
  if (Trim(name).empty()) {
    ++FFailures;
    return;
  }
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  Rewrite([&](TArchiveWriter& writer) {
    if (!FNew) {
      TOldArchive old = OpenOldArchive();
      writer.CopyFrom(old.File, 0, FTrailer.RegistryOffset, old.Known);
      CheckOldUnchanged(old);
    }
    FEntries[size_t(index)].Name = name.substr(0, ArchiveStringMax);
    FEntries[size_t(index)].Path = dir.substr(0, ArchiveStringMax);
    InvalidateIndex();
  });
}

TDateTime TZLBArchive::FileDate(const TSearchRec& info) {
  // The registry keeps times at the two-second resolution of the original file system.
  return FileTimeToDateTime(info.ModTime - (info.ModTime & 1));
}
