// The archive writer: member data, registry and trailer into a new file that
// takes the archive's name only when it is complete.
#include "ArchiveWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>

#include <zlib.h>

namespace {

constexpr size_t BufferSize = 256 * 1024;
// Shorter runs of known pieces are read and written like any other bytes.
constexpr int64_t DirectCopyMin = 64 * 1024;

// Returns the folder part of a slash-separated path. For example "a/b/c.mox" gives "a/b" and
// "/c.mox" gives "/". A bare "c.mox" gives ".", so the new file is created in the current folder.
AnsiString FolderOf(const AnsiString& file) {
  auto slash = file.rfind('/');
  if (slash == AnsiString::npos) return ".";
  return slash == 0 ? AnsiString("/") : file.substr(0, slash);
}

// Returns the last path component: "a/b/c.mox" gives "c.mox", and a name without a slash comes
// back whole. Commit gives this name to the finished file in the folder chosen by FolderOf.
AnsiString NameOf(const AnsiString& file) {
  auto slash = file.rfind('/');
  return slash == AnsiString::npos ? file : file.substr(slash + 1);
}

// zlib state that ends itself.
struct TDeflater {
  // Zero-initialised, so zalloc, zfree and opaque are null and zlib uses its default allocators.
  z_stream z{};
  bool ok = false;
  explicit TDeflater(int level) { ok = deflateInit(&z, level) == Z_OK; }
  // deflateEnd runs only after a successful deflateInit, because a failed init leaves no state to
  // free.
  ~TDeflater() {
    if (ok) deflateEnd(&z);
  }
};

}  // namespace

// FFile is a reference into FPending, so FPending must be constructed first, and the member order
// in the header keeps it so. The block size is clamped to at least 1 because TryCompressBlocks
// subtracts one block length per loop, and a zero length would never end the loop.
TArchiveWriter::TArchiveWriter(const AnsiString& archiveName, const TDeflateSettings& deflate)
    : FTargetName(NameOf(archiveName)), FPending(OpenDirectory(FolderOf(archiveName)), "MOX"),
      FFile(FPending.File()), FBlockSize(std::max<int64_t>(deflate.BlockSize, 1)),
      FPool(EffectiveDeflateThreads(deflate.Threads)) {
  // Reserving the full capacity once lets Write insert up to BufferSize bytes without
  // reallocating.
  FBuffer.reserve(BufferSize);
}

void TArchiveWriter::Flush() {
  if (!FBuffer.empty()) {
    FFile.Write(FBuffer.data(), FBuffer.size());
    FBuffer.clear();
  }
}

// The CRC and position are updated for every byte, whether it is buffered or written directly, so
// the open piece's CRC stays exact. Bytes that would overflow the buffer first flush what is
// buffered, which keeps the file order. For example, with 200 KiB buffered, a 100 KiB write
// flushes and is then buffered, while a 300 KiB write goes straight to the file.
void TArchiveWriter::Write(const void* data, size_t length) {
  FPieceCrc = UpdateCRC32(FPieceCrc, data, length);
  FPos += int64_t(length);
  if (FBuffer.size() + length > BufferSize) {
    Flush();
    if (length >= BufferSize) {
      FFile.Write(data, length);
      return;
    }
  }
  const auto* p = static_cast<const uint8_t*>(data);
  FBuffer.insert(FBuffer.end(), p, p + length);
}

// Records the bytes since FPieceStart as one map piece with their CRC. No piece is added when
// nothing was written since the last close, so the map holds no zero-length pieces.
void TArchiveWriter::ClosePiece() {
  if (FPos > FPieceStart) FMap.Append(FPos - FPieceStart, FPieceCrc);
  FPieceStart = FPos;
  FPieceCrc = 0;
}

// The open piece is closed first, so a mark always falls on a piece boundary and RewindTo can cut
// the map at a whole piece count.
TArchiveWriter::TMark TArchiveWriter::Mark() {
  ClosePiece();
  return {FPos, FMap.Count()};
}

void TArchiveWriter::RewindTo(const TMark& mark) {
  // Flushing before the truncation keeps buffered bytes from reaching the file later, past the
  // rewound position.
  Flush();
  FFile.Truncate(mark.Position);
  FFile.Seek(mark.Position);
  FPos = mark.Position;
  FMap.Resize(mark.Pieces);
  FPieceStart = FPos;
  FPieceCrc = 0;
}

void TArchiveWriter::CopyFrom(TFileHandle& src, int64_t offset, int64_t length, const TCrcMap* known) {
  // Closing the open piece first makes the pieces taken from known start on a boundary in this
  // file too.
  ClosePiece();
  const int64_t end = offset + length;
  while (offset < end) {
    int64_t whole = known ? known->WholePiecesFrom(offset, end) : 0;
    // When the kernel copy is refused, nothing has been written, and the same run is then read
    // through below.
    if (whole >= DirectCopyMin && CopyInKernel(src, offset, whole)) {
      // Each map piece whose offset lies inside the copied run is appended with its own length and
      // CRC, so this file's map mirrors src's map over that run.
      for (size_t i = known->PieceAt(offset); i < known->Count() && (*known)[i].Offset < offset + whole; ++i)
        FMap.Append((*known)[i].Length, (*known)[i].Crc);
      offset += whole;
      // FPos is advanced by hand because these bytes bypassed Write. FPieceStart follows it, so
      // ClosePiece does not count the bytes again.
      FPos += whole;
      FPieceStart = FPos;
      continue;
    }
    // Bytes not covered by whole known pieces are read up to the next piece boundary.
    int64_t stop = end;
    // A refused kernel copy is read over exactly its run. Otherwise reading stops at the end of
    // the known piece that holds offset, or at end if that comes sooner. With no map, everything
    // up to end is read in one go.
    if (whole > 0) {
      stop = offset + whole;
    } else if (known) {
      size_t i = known->PieceAt(offset);
      if (i < known->Count()) stop = std::min(end, (*known)[i].Offset + (*known)[i].Length);
    }
    // CopyByReading closes its own piece, so a run that ends on a piece boundary of src also ends
    // one here.
    CopyByReading(src, offset, stop - offset);
    offset = stop;
  }
}

// False when the file system cannot copy between these files; nothing is written then.
bool TArchiveWriter::CopyInKernel(TFileHandle& src, int64_t offset, int64_t length) {
  Flush();
  return CopyFileRangeInKernel(src, offset, FFile, length);
}

void TArchiveWriter::CopyByReading(TFileHandle& src, int64_t offset, int64_t length) {
  src.Seek(offset);
  // The buffer is only as large as the run (at most BufferSize), so short runs between known
  // pieces allocate little.
  std::vector<uint8_t> buf(size_t(std::min<int64_t>(length, int64_t(BufferSize))));
  while (length > 0) {
    size_t piece = size_t(std::min<int64_t>(length, int64_t(buf.size())));
    src.ReadExact(buf.data(), piece);
    Write(buf.data(), piece);
    length -= int64_t(piece);
  }
  ClosePiece();
}

// fileCrc is reset because StoreFile calls this after a rewound compression attempt that may have
// started its own CRC. A short read throws, since size was taken before reading and the file has
// since shrunk.
void TArchiveWriter::StoreRaw(TFileHandle& src, int64_t size, uint32_t& fileCrc) {
  std::vector<uint8_t> buf(BufferSize);
  fileCrc = 0;
  src.Seek(0);
  while (size > 0) {
    size_t piece = size_t(std::min<int64_t>(size, int64_t(buf.size())));
    if (src.Read(buf.data(), piece) != piece) throw ESourceReadError("File shrank while reading", 5);
    fileCrc = UpdateCRC32(fileCrc, buf.data(), piece);
    Write(buf.data(), piece);
    size -= int64_t(piece);
  }
}

namespace {

// One block of a member and what became of it; shared by the writer and its job.
struct TBlock {
  // Window counts the leading bytes of Input that only prime the deflater; the block's own Length
  // bytes follow them.
  std::vector<uint8_t> Input;  // the window before the block, then the block
  size_t Window = 0;
  size_t Length = 0;
  bool Last = false;
  int Level = 0;
  std::vector<uint8_t> Output;
  bool Deflated = false;
  uint32_t Crc = 0;
  uint32_t Adler = 0;
  // This is the TAbandon flag of the TryCompressBlocks call that queued the block.
  std::shared_ptr<const std::atomic<bool>> Abandoned;
};

void DeflateBlock(TBlock& block, TDeflateEngine& engine) {
  // Checksums cover only the block's bytes, not the window, so the writer can combine them in
  // block order.
  if (*block.Abandoned) return;
  const uint8_t* data = block.Input.data() + block.Window;
  block.Crc = UpdateCRC32(0, data, block.Length);
  block.Adler = UpdateAdler32(1, data, block.Length);
  block.Deflated = engine.Deflate(block.Level, block.Input.data(), block.Window, data, block.Length, block.Last,
                                  SIZE_MAX, block.Output);
  // Only the output waits for its turn.
  std::vector<uint8_t>().swap(block.Input);
}

}  // namespace

// The blocks form one zlib stream: each is primed with the data before it and all
// but the last end on a byte boundary, so that any inflater reads them as one stream.
bool TArchiveWriter::TryCompressBlocks(TFileHandle& src, int64_t size, int zlibLevel, uint32_t& fileCrc) {
  // Jobs still queued when the member is given up skip their work.
  struct TAbandon {
    // The flag is held by a shared pointer so that jobs still queued after this function returns
    // can read it. The destructor sets it on every exit, including return false and exceptions.
    std::shared_ptr<std::atomic<bool>> Flag = std::make_shared<std::atomic<bool>>(false);
    ~TAbandon() { *Flag = true; }
  } abandon;
  // Blocks are consumed from the front in submission order, so output lands in stream order
  // whichever thread finishes first.
  std::deque<std::pair<TDeflatePool::TTicket, std::shared_ptr<TBlock>>> pending;
  // Blocks read ahead are bounded, and with them the memory a large member takes.
  const size_t ahead = size_t(2 * FPool.Threads());
  int64_t produced = 0;
  uint32_t adler = 1;
  fileCrc = 0;
  auto header = ZlibHeader(zlibLevel);
  Write(header.data(), header.size());
  produced += int64_t(header.size());
  // The oldest block goes into the file; false once the stream cannot be shorter than the file.
  auto takeOldest = [&]() {
    auto [ticket, block] = std::move(pending.front());
    pending.pop_front();
    FPool.Wait(ticket);
    produced += int64_t(block->Output.size());
    // Produced also counts rejected output. Once header, outputs and the 4-byte Adler trailer
    // reach the file size, stored bytes would be no longer. For example, size 1,000,000 with
    // produced at 999,996 gives 999,996 + 4 >= 1,000,000, so compression is given up.
    if (!block->Deflated || produced + 4 >= size) return false;
    Write(block->Output.data(), block->Output.size());
    // The per-block checksums are combined using the block length, so the whole-file CRC and Adler
    // come out without rereading the file.
    fileCrc = CombineCRC32(fileCrc, block->Crc, int64_t(block->Length));
    adler = CombineAdler32(adler, block->Adler, int64_t(block->Length));
    return true;
  };
  // Holds the last DeflateWindow bytes before the next block. Since Input already contains the
  // previous window, several small blocks can together fill it.
  std::vector<uint8_t> window;
  src.Seek(0);
  for (int64_t left = size; left > 0;) {
    auto block = std::make_shared<TBlock>();
    block->Length = size_t(std::min<int64_t>(left, FBlockSize));
    block->Window = window.size();
    block->Input.resize(block->Window + block->Length);
    std::copy(window.begin(), window.end(), block->Input.begin());
    if (src.Read(block->Input.data() + block->Window, block->Length) != block->Length)
      throw ESourceReadError("File shrank while reading", 5);
    left -= int64_t(block->Length);
    block->Last = left == 0;
    block->Level = zlibLevel;
    block->Abandoned = abandon.Flag;
    size_t keep = std::min(block->Input.size(), DeflateWindow);
    window.assign(block->Input.end() - std::ptrdiff_t(keep), block->Input.end());
    // The job captures its own shared pointer, so a block outlives this function while an
    // abandoned job still holds it.
    auto ticket = FPool.Submit([block](TDeflateEngine& engine) { DeflateBlock(*block, engine); });
    pending.emplace_back(std::move(ticket), std::move(block));
    while (pending.size() >= ahead)
      if (!takeOldest()) return false;
  }
  while (!pending.empty())
    if (!takeOldest()) return false;
  std::vector<uint8_t> tail;
  // The stream's Adler-32 is written only after every block has been accepted.
  AppendAdler(tail, adler);
  Write(tail.data(), tail.size());
  return true;
}

// The open piece is closed so that FPos is final. StoredSize is everything written since the mark,
// and a stored member records level 0.
void TArchiveWriter::FillEntry(const TMark& start, int64_t size, uint32_t fileCrc, bool compressed,
                               TFileCompressionLevel level, TArchiveEntry& entry) {
  ClosePiece();
  entry.FileSize = int32_t(size);
  entry.StoredSize = int32_t(FPos - start.Position);
  entry.Offset = int32_t(start.Position);
  entry.CRC = fileCrc;
  entry.Stored = !compressed;
  entry.Level = compressed ? uint8_t(level) : 0;
}

void TArchiveWriter::StoreFile(TFileHandle& src, int64_t size, TFileCompressionLevel level,
                               TArchiveEntry& entry) {
  // A file that fits in one block is packed whole on the pool's caller engine instead of being
  // split.
  if (size <= FBlockSize) {
    TPackedFile packed;
    src.Seek(0);
    PackFile(FPool.CallerEngine(), src, size, level, packed);
    WritePacked(packed, level, entry);
    return;
  }
  // The mark lets a failed or too-long attempt be undone, so the raw bytes take its place at the
  // same offset.
  TMark start = Mark();
  uint32_t fileCrc = 0;
  // With fcNone the block attempt is skipped, and the member is stored raw.
  bool compressed = level != fcNone && TryCompressBlocks(src, size, ZlibLevel(level), fileCrc);
  if (!compressed) {
    RewindTo(start);
    StoreRaw(src, size, fileCrc);
  }
  FillEntry(start, size, fileCrc, compressed, level, entry);
}

void TArchiveWriter::WritePacked(const TPackedFile& packed, TFileCompressionLevel level, TArchiveEntry& entry) {
  TMark start = Mark();
  Write(packed.Bytes.data(), packed.Bytes.size());
  FillEntry(start, packed.FileSize, packed.Crc, !packed.Stored, level, entry);
}

// Records are encoded one at a time, so that the registry is never held whole.
bool TArchiveWriter::CompressRegistry(const std::vector<TArchiveEntry>& entries, int zlibLevel) {
  TDeflater d(zlibLevel);
  if (!d.ok) return false;
  std::vector<uint8_t> out(BufferSize);
  // The extra pass at i == entries.size() feeds no input and finishes the stream with Z_FINISH.
  for (size_t i = 0; i <= entries.size(); ++i) {
    TEntryBytes record{};
    int flush = Z_FINISH;
    if (i < entries.size()) {
      record = EncodeEntry(entries[i]);
      d.z.next_in = record.data();
      d.z.avail_in = uInt(record.size());
      flush = Z_NO_FLUSH;
    }
    int rc;
    do {
      d.z.next_out = out.data();
      d.z.avail_out = uInt(out.size());
      rc = deflate(&d.z, flush);
      if (rc == Z_STREAM_ERROR) return false;
      Write(out.data(), out.size() - d.z.avail_out);
    } while (flush == Z_FINISH ? rc != Z_STREAM_END : d.z.avail_in > 0 || d.z.avail_out == 0);
  }
  return true;
}

void TArchiveWriter::Finish(const std::vector<TArchiveEntry>& entries, TFileCompressionLevel level) {
  TArchiveTrailer trailer;
  trailer.Count = int32_t(entries.size());
  trailer.RegistryOffset = int32_t(FPos);
  // The check comes after RegistryOffset is taken but before the registry is written, so an
  // oversize archive fails before more bytes are spent.
  if (FPos > ArchiveSizeLimit) throw EInOutError("Archive too large", 27);
  TMark start = Mark();
  if (CompressRegistry(entries, ZlibLevel(level))) {
    trailer.Compressed = 1;
    trailer.RegistryLength = int32_t(FPos - start.Position);
  } else {
    // Any partial compressed registry is discarded. The raw records are marked by Compressed 0 and
    // RegistryLength 0.
    RewindTo(start);
    for (const auto& e : entries) {
      auto b = EncodeEntry(e);
      Write(b.data(), b.size());
    }
    trailer.Compressed = 0;
    trailer.RegistryLength = 0;
  }
  ClosePiece();
  // The trailer CRC covers every byte before the trailer, taken from the closed pieces without a
  // second pass.
  trailer.CRC = FMap.Total();
  FTrailer = EncodeTrailer(trailer);
  Write(FTrailer.data(), FTrailer.size());
  // The trailer becomes its own piece, so the map from Written covers the whole file. Flush then
  // puts every byte in the file before Commit.
  ClosePiece();
  Flush();
}

void TArchiveWriter::Commit(int permissions) { FPending.Commit(FTargetName, permissions, true); }
