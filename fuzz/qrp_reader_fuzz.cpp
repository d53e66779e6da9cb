// Saved page files come from anywhere: reading arbitrary bytes must end in
// pages or in EReadError, never in a crash or a runaway allocation. Inputs
// whose first byte is odd are taken as the body and given a valid header,
// compression and CRC, so the body's reader is reached past those checks.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "QRPFile.h"

namespace {

std::string Wrapped(const std::string& body) {
  uLongf packedSize = compressBound(uLong(body.size()));
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(body.data()),
            uLong(body.size()), Z_BEST_SPEED);
  packed.resize(packedSize);
  std::string file("VORDAQRP", 8);
  auto put = [&](uint32_t v, size_t n) { file.append(reinterpret_cast<const char*>(&v), n); };
  put(QRPFileVersion, 2);
  put(0, 2);
  put(uint32_t(body.size()), 4);
  put(uint32_t(packed.size()), 4);
  put(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))), 4);
  return file + packed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) bytes = Wrapped(bytes);
  TQRPageModel pages;
  try {
    QRPagesFromBytes(pages, bytes);
    // What was read writes back and reads again.
    TQRPageModel again;
    QRPagesFromBytes(again, QRPagesToBytes(pages));
  } catch (const EReadError&) {
  }
  return 0;
}
