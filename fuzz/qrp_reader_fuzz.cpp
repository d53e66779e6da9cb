// Saved page files come from anywhere: reading arbitrary bytes must end in
// pages or in EReadError, never in a crash or a runaway allocation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "QRPFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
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
