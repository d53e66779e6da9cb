// The archive writer: member data, registry and trailer into a new file that
// takes the archive's name only when it is complete.
#include "ArchiveWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <zlib.h>

namespace {

constexpr size_t BufferSize = 256 * 1024;
// Shorter runs of known pieces are read and written like any other bytes.
constexpr int64_t DirectCopyMin = 64 * 1024;

AnsiString FolderOf(const AnsiString& file) {
  auto slash = file.rfind('/');
  if (slash == AnsiString::npos) return ".";
  return slash == 0 ? AnsiString("/") : file.substr(0, slash);
}

AnsiString NameOf(const AnsiString& file) {
  auto slash = file.rfind('/');
  return slash == AnsiString::npos ? file : file.substr(slash + 1);
}

// zlib state that ends itself.
struct TDeflater {
  z_stream z{};
  bool ok = false;
  explicit TDeflater(int level) { ok = deflateInit(&z, level) == Z_OK; }
  ~TDeflater() {
    if (ok) deflateEnd(&z);
  }
};

}  // namespace

TArchiveWriter::TArchiveWriter(const AnsiString& archiveName)
    : FTargetName(NameOf(archiveName)), FPending(OpenDirectory(FolderOf(archiveName)), "MOX"),
      FFile(FPending.File()) {
  FBuffer.reserve(BufferSize);
}

void TArchiveWriter::Flush() {
  if (!FBuffer.empty()) {
    FFile.Write(FBuffer.data(), FBuffer.size());
    FBuffer.clear();
  }
}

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

void TArchiveWriter::ClosePiece() {
  if (FPos > FPieceStart) FMap.Append(FPos - FPieceStart, FPieceCrc);
  FPieceStart = FPos;
  FPieceCrc = 0;
}

TArchiveWriter::TMark TArchiveWriter::Mark() {
  ClosePiece();
  return {FPos, FMap.Count()};
}

void TArchiveWriter::RewindTo(const TMark& mark) {
  Flush();
  FFile.Truncate(mark.Position);
  FFile.Seek(mark.Position);
  FPos = mark.Position;
  FMap.Resize(mark.Pieces);
  FPieceStart = FPos;
  FPieceCrc = 0;
}

void TArchiveWriter::CopyFrom(TFileHandle& src, int64_t offset, int64_t length, const TCrcMap* known) {
  ClosePiece();
  const int64_t end = offset + length;
  while (offset < end) {
    int64_t whole = known ? known->WholePiecesFrom(offset, end) : 0;
    if (whole >= DirectCopyMin && CopyInKernel(src, offset, whole)) {
      for (size_t i = known->PieceAt(offset); i < known->Count() && (*known)[i].Offset < offset + whole; ++i)
        FMap.Append((*known)[i].Length, (*known)[i].Crc);
      offset += whole;
      FPos += whole;
      FPieceStart = FPos;
      continue;
    }
    // Bytes not covered by whole known pieces are read up to the next piece boundary.
    int64_t stop = end;
    if (whole > 0) {
      stop = offset + whole;
    } else if (known) {
      size_t i = known->PieceAt(offset);
      if (i < known->Count()) stop = std::min(end, (*known)[i].Offset + (*known)[i].Length);
    }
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
  std::vector<uint8_t> buf(size_t(std::min<int64_t>(length, int64_t(BufferSize))));
  while (length > 0) {
    size_t piece = size_t(std::min<int64_t>(length, int64_t(buf.size())));
    src.ReadExact(buf.data(), piece);
    Write(buf.data(), piece);
    length -= int64_t(piece);
  }
  ClosePiece();
}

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

bool TArchiveWriter::TryCompress(TFileHandle& src, int64_t size, int zlibLevel, uint32_t& fileCrc) {
  TDeflater d(zlibLevel);
  if (!d.ok) return false;
  std::vector<uint8_t> in(BufferSize), out(BufferSize);
  int64_t left = size, produced = 0;
  fileCrc = 0;
  src.Seek(0);
  int flush = Z_NO_FLUSH;
  do {
    if (d.z.avail_in == 0 && flush != Z_FINISH) {
      size_t piece = size_t(std::min<int64_t>(left, int64_t(in.size())));
      if (piece > 0 && src.Read(in.data(), piece) != piece) throw ESourceReadError("File shrank while reading", 5);
      fileCrc = UpdateCRC32(fileCrc, in.data(), piece);
      left -= int64_t(piece);
      d.z.next_in = in.data();
      d.z.avail_in = uInt(piece);
      if (left == 0) flush = Z_FINISH;
    }
    d.z.next_out = out.data();
    d.z.avail_out = uInt(out.size());
    int rc = deflate(&d.z, flush);
    if (rc == Z_STREAM_ERROR) return false;
    size_t have = out.size() - d.z.avail_out;
    produced += int64_t(have);
    // A stream that reaches the file's length can only end up stored.
    if (produced >= size) return false;
    Write(out.data(), have);
    if (rc == Z_STREAM_END) return true;
  } while (true);
}

void TArchiveWriter::StoreFile(TFileHandle& src, int64_t size, TFileCompressionLevel level,
                               TArchiveEntry& entry) {
  TMark start = Mark();
  uint32_t fileCrc = 0;
  // Level 0 and empty files never give a stream shorter than the file.
  bool compressed = level != fcNone && size > 0 && TryCompress(src, size, ZlibLevel(level), fileCrc);
  if (!compressed) {
    RewindTo(start);
    StoreRaw(src, size, fileCrc);
  }
  ClosePiece();
  entry.FileSize = int32_t(size);
  entry.StoredSize = int32_t(FPos - start.Position);
  entry.Offset = int32_t(start.Position);
  entry.CRC = fileCrc;
  entry.Stored = !compressed;
  entry.Level = compressed ? uint8_t(level) : 0;
}

// Records are encoded one at a time, so that the registry is never held whole.
bool TArchiveWriter::CompressRegistry(const std::vector<TArchiveEntry>& entries, int zlibLevel) {
  TDeflater d(zlibLevel);
  if (!d.ok) return false;
  std::vector<uint8_t> out(BufferSize);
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
  if (FPos > ArchiveSizeLimit) throw EInOutError("Archive too large", 27);
  TMark start = Mark();
  if (CompressRegistry(entries, ZlibLevel(level))) {
    trailer.Compressed = 1;
    trailer.RegistryLength = int32_t(FPos - start.Position);
  } else {
    RewindTo(start);
    for (const auto& e : entries) {
      auto b = EncodeEntry(e);
      Write(b.data(), b.size());
    }
    trailer.Compressed = 0;
    trailer.RegistryLength = 0;
  }
  ClosePiece();
  trailer.CRC = FMap.Total();
  FTrailer = EncodeTrailer(trailer);
  Write(FTrailer.data(), FTrailer.size());
  ClosePiece();
  Flush();
}

void TArchiveWriter::Commit(int permissions) { FPending.Commit(FTargetName, permissions, true); }
