// CRC-32s of consecutive pieces of an archive file, taken while the file was read
// or written, so that whole pieces can later be copied without being read again;
// and the version of the file they describe.
#pragma once

#include "FileSystem.h"

#include <cstdint>
#include <vector>

struct TFilePiece {
  int64_t Offset = 0;
  int64_t Length = 0;
  uint32_t Crc = 0;
};

// Pieces lie back to back from offset 0 on.
class TCrcMap {
public:
  void Append(int64_t length, uint32_t crc);
  void Resize(size_t count) { FPieces.resize(count); }
  void Clear() { FPieces.clear(); }
  size_t Count() const { return FPieces.size(); }
  int64_t End() const { return FPieces.empty() ? 0 : FPieces.back().Offset + FPieces.back().Length; }
  const TFilePiece& operator[](size_t i) const { return FPieces[i]; }
  // The CRC of all pieces together.
  uint32_t Total() const;
  // The piece that holds offset, or Count() when none does.
  size_t PieceAt(int64_t offset) const;
  // Length of the run of whole pieces that begins exactly at offset and ends by end.
  int64_t WholePiecesFrom(int64_t offset, int64_t end) const;

private:
  std::vector<TFilePiece> FPieces;
};

// Identifies one version of a file's contents: writing, truncating or replacing
// the file changes it. A default value matches no file.
struct TFileVersion {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  int64_t Size = -1;
  int64_t ModifiedNs = 0;
  int64_t ChangedNs = 0;

  static TFileVersion Of(const TFileHandle& file);
  bool operator==(const TFileVersion&) const = default;
};
