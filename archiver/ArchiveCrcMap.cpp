// CRC maps of archive pieces and the version of the file they describe.
#include "ArchiveCrcMap.h"

#include "ArchiveFormat.h"

#include <algorithm>

// Each new piece starts at End(), so pieces stay back to back: after pieces of 10 and 5 bytes the
// next starts at 15.
void TCrcMap::Append(int64_t length, uint32_t crc) { FPieces.push_back({End(), length, crc}); }

uint32_t TCrcMap::Total() const {
  uint32_t crc = 0;
  // Folding in order gives the CRC of all bytes one after the other; an empty map yields 0, the
  // CRC of no data.
  for (const auto& p : FPieces) crc = CombineCRC32(crc, p.Crc, p.Length);
  return crc;
}

size_t TCrcMap::PieceAt(int64_t offset) const {
  // Finds the first piece whose end lies past offset; with pieces [0,10) and [10,15), offset 10
  // picks the second.
  auto it = std::upper_bound(FPieces.begin(), FPieces.end(), offset,
                             [](int64_t value, const TFilePiece& p) { return value < p.Offset + p.Length; });
  // An offset at or past End(), or below 0, finds no piece.
  if (it == FPieces.end() || it->Offset > offset) return FPieces.size();
  return size_t(it - FPieces.begin());
}

int64_t TCrcMap::WholePiecesFrom(int64_t offset, int64_t end) const {
  size_t i = PieceAt(offset);
  // Only an offset that is exactly a piece's start counts; one inside a piece gives 0.
  if (i == FPieces.size() || FPieces[i].Offset != offset) return 0;
  int64_t stop = offset;
  // With pieces of 10, 5 and 8 bytes, offset 10 and end 20 take the 5-byte piece and stop at the
  // one ending at 23, giving 5.
  for (; i < FPieces.size() && FPieces[i].Offset + FPieces[i].Length <= end; ++i) stop += FPieces[i].Length;
  return stop - offset;
}

TFileVersion TFileVersion::Of(const TFileHandle& file) {
  TFileStatus st;
  // When the status cannot be read, the default version is returned, which matches no file.
  if (!StatusOf(file, st)) return {};
  TFileVersion v;
  v.Device = st.Device;
  v.Inode = st.Inode;
  v.Size = st.Size;
  v.ModifiedNs = st.ModifiedNs;
  v.ChangedNs = st.ChangedNs;
  return v;
}
