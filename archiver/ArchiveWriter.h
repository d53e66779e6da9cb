// Builds a new archive file beside the archive it will replace, keeping the CRCs of
// the pieces written so that the trailer needs no second pass over the file.
#pragma once

#include "ArchiveCrcMap.h"
#include "ArchiveDeflate.h"
#include "ArchiveFormat.h"
#include "FileSystem.h"

#include <vector>

// What is known of a finished archive without reading it back.
struct TWrittenArchive {
  TCrcMap Map;
  int64_t Size = 0;
  TTrailerBytes Trailer{};
};

class TArchiveWriter {
public:
  // A point to go back to: everything written after it can be forgotten.
  struct TMark {
    int64_t Position = 0;
    size_t Pieces = 0;
  };

  // Creates the new file, without a name, in the folder of archiveName.
  TArchiveWriter(const AnsiString& archiveName, const TDeflateSettings& deflate);
  // Nothing stays of the new file unless Commit succeeded.
  ~TArchiveWriter() = default;
  TArchiveWriter(const TArchiveWriter&) = delete;
  TArchiveWriter& operator=(const TArchiveWriter&) = delete;

  int64_t Position() const { return FPos; }

  void Write(const void* data, size_t length);
  // Appends length bytes of src starting at offset. Whole pieces of known (the CRC
  // map of src, when it still describes src) are copied by the kernel without
  // passing through this process; their CRCs are taken from the map.
  void CopyFrom(TFileHandle& src, int64_t offset, int64_t length, const TCrcMap* known = nullptr);
  // Appends the size bytes of src as a zlib stream at level when that is shorter
  // than the file, else the bytes themselves; fills CRC, sizes, flags and level.
  // A file longer than a block is compressed block by block on the pool.
  void StoreFile(TFileHandle& src, int64_t size, TFileCompressionLevel level, TArchiveEntry& entry);
  // Appends a file packed beforehand (PackFile at level) and fills the entry likewise.
  void WritePacked(const TPackedFile& packed, TFileCompressionLevel level, TArchiveEntry& entry);
  // Files up to this size are packed whole, in one job.
  int64_t BlockSize() const { return FBlockSize; }
  TDeflatePool& Pool() { return FPool; }
  TMark Mark();
  void RewindTo(const TMark& mark);

  // Writes registry and trailer. The data reach the disk in Commit.
  void Finish(const std::vector<TArchiveEntry>& entries, TFileCompressionLevel level);
  // Replaces the archive with the finished file, which gets the given permission
  // bits; the data reach the disk before the name does.
  void Commit(int permissions);
  // The finished file's size, trailer and CRC map.
  TWrittenArchive Written() const { return {FMap, FPos, FTrailer}; }

private:
  void Flush();
  void ClosePiece();
  bool CopyInKernel(TFileHandle& src, int64_t offset, int64_t length);
  void CopyByReading(TFileHandle& src, int64_t offset, int64_t length);
  void StoreRaw(TFileHandle& src, int64_t size, uint32_t& fileCrc);
  bool TryCompressBlocks(TFileHandle& src, int64_t size, int zlibLevel, uint32_t& fileCrc);
  void FillEntry(const TMark& start, int64_t size, uint32_t fileCrc, bool compressed, TFileCompressionLevel level,
                 TArchiveEntry& entry);
  bool CompressRegistry(const std::vector<TArchiveEntry>& entries, int zlibLevel);

  AnsiString FTargetName;  // in the folder of FPending
  TPendingFile FPending;
  TFileHandle& FFile;
  std::vector<uint8_t> FBuffer;
  int64_t FPos = 0;
  // Closed pieces of the file, and the CRC of the open piece from FPieceStart on.
  TCrcMap FMap;
  int64_t FPieceStart = 0;
  uint32_t FPieceCrc = 0;
  TTrailerBytes FTrailer{};
  int64_t FBlockSize;
  TDeflatePool FPool;
};
