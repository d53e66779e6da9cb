// Page pixels and the bitmap and JPEG encoders of the image writers.
#include "PageRaster.h"

#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <csetjmp>
#include <cstring>
#include <memory>

namespace {

constexpr uint32_t White = 0xFFFFFFFF;

struct TFileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFilePtr = std::unique_ptr<std::FILE, TFileCloser>;

bool CloseChecked(TFilePtr file) { return std::fclose(file.release()) == 0; }

}  // namespace

void TPageRaster::Resize(int width, int height) {
  FWidth = std::max(width, 0);
  FHeight = std::max(height, 0);
  FPixels.assign(size_t(FWidth) * size_t(FHeight), White);
  FDrawn.clear();
}

void TPageRaster::MarkDrawn(TPixelRect r) {
  r.Left = std::max(r.Left, 0);
  r.Top = std::max(r.Top, 0);
  r.Right = std::min(r.Right, FWidth);
  r.Bottom = std::min(r.Bottom, FHeight);
  if (r.Left < r.Right && r.Top < r.Bottom) FDrawn.push_back(r);
}

void TPageRaster::Clear() {
  for (const TPixelRect& r : FDrawn)
    for (int y = r.Top; y < r.Bottom; ++y) std::fill(Row(y) + r.Left, Row(y) + r.Right, White);
  FDrawn.clear();
}

// ---------------------------------------------------------------------------
// Windows bitmap

namespace {

void PutU16(unsigned char*& p, uint32_t v) {
  *p++ = uint8_t(v);
  *p++ = uint8_t(v >> 8);
}
void PutU32(unsigned char*& p, uint32_t v) {
  PutU16(p, v & 0xFFFF);
  PutU16(p, v >> 16);
}

// Colours of a page for an 8-bit file, white first. Up to 256 colours are
// kept as they are; a busier page is mapped onto a fixed palette of the
// standard colours, a 6x6x6 cube and greys: a palette colour stays exact,
// any other takes the entry nearest to the middle of its 5-5-5 cell.
class TPalette {
public:
  // The page's own colours; false when it has more than the file can hold.
  bool CollectExact(const TPageRaster& page);
  // The fixed palette, built once; its cells are looked up across pages.
  static TPalette& Fixed();

  const std::vector<uint32_t>& Colours() const { return FColours; }

  uint8_t IndexOf(uint32_t pixel) {
    uint32_t rgb = pixel & 0xFFFFFF;
    int found = Find(rgb);
    if (found >= 0) return uint8_t(found);
    size_t cell = size_t((rgb >> 9 & 0x7C00) | (rgb >> 6 & 0x3E0) | (rgb >> 3 & 0x1F));
    if (FCells.empty()) FCells.assign(size_t(1) << 15, NoIndex);
    if (FCells[cell] == NoIndex)
      FCells[cell] = Nearest(uint32_t(cell >> 10 << 19 | (cell >> 5 & 0x1F) << 11 | (cell & 0x1F) << 3) | 0x040404);
    return uint8_t(FCells[cell]);
  }

private:
  static constexpr uint32_t Empty = 0xFFFFFFFF;
  static constexpr uint16_t NoIndex = 0xFFFF;
  static constexpr size_t Slots = 1024;  // open addressing for at most 256 colours
  static size_t Hash(uint32_t rgb) { return size_t((rgb * 2654435761u) >> 22); }

  int Find(uint32_t rgb) const {
    for (size_t i = Hash(rgb);; i = (i + 1) % Slots) {
      if (FKeys[i] == rgb) return FIndex[i];
      if (FKeys[i] == Empty) return -1;
    }
  }
  void Add(uint32_t rgb) {
    size_t i = Hash(rgb);
    while (FKeys[i] != Empty && FKeys[i] != rgb) i = (i + 1) % Slots;
    if (FKeys[i] == rgb) return;
    FKeys[i] = rgb;
    FIndex[i] = uint8_t(FColours.size());
    FColours.push_back(rgb);
  }
  void Reset() {
    FKeys.fill(Empty);
    FColours.clear();
    Add(White & 0xFFFFFF);
  }
  void BuildFixed();
  uint8_t Nearest(uint32_t rgb) const;

  std::vector<uint32_t> FColours;
  std::array<uint32_t, Slots> FKeys;
  std::array<uint8_t, Slots> FIndex{};
  std::vector<uint16_t> FCells;
};

bool TPalette::CollectExact(const TPageRaster& page) {
  Reset();
  for (const TPixelRect& r : page.Drawn())
    for (int y = r.Top; y < r.Bottom; ++y) {
      const uint32_t* row = page.Row(y);
      uint32_t last = White;
      for (int x = r.Left; x < r.Right; ++x) {
        if (row[x] == last) continue;
        last = row[x];
        Add(last & 0xFFFFFF);
        if (FColours.size() > 256) return false;
      }
    }
  // Sorted, so that the same page always gives the same file.
  std::vector<uint32_t> colours(FColours.begin() + 1, FColours.end());
  std::sort(colours.begin(), colours.end());
  Reset();
  for (uint32_t c : colours) Add(c);
  return true;
}

TPalette& TPalette::Fixed() {
  thread_local TPalette fixed = [] {
    TPalette p;
    p.BuildFixed();
    return p;
  }();
  return fixed;
}

void TPalette::BuildFixed() {
  Reset();
  auto rgb = [](int r, int g, int b) { return uint32_t(r << 16 | g << 8 | b); };
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) Add(rgb(r * 51, g * 51, b * 51));
  // The standard colours outside the cube: the dark ones, silver, the greys.
  for (uint32_t c : {rgb(128, 0, 0), rgb(0, 128, 0), rgb(128, 128, 0), rgb(0, 0, 128), rgb(128, 0, 128),
                     rgb(0, 128, 128), rgb(128, 128, 128), rgb(192, 192, 192), rgb(192, 220, 192), rgb(166, 202, 240),
                     rgb(255, 251, 240), rgb(160, 160, 164)})
    Add(c);
  for (int level = 8; FColours.size() < 256; level += 9) Add(rgb(level, level, level));  // between the cube's greys
}

uint8_t TPalette::Nearest(uint32_t rgb) const {
  int r = int(rgb >> 16), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
  size_t best = 0;
  int bestDistance = 1 << 30;
  for (size_t i = 0; i < FColours.size(); ++i) {
    int dr = r - int(FColours[i] >> 16), dg = g - int(FColours[i] >> 8 & 0xFF), db = b - int(FColours[i] & 0xFF);
    int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) bestDistance = d, best = i;
  }
  return uint8_t(best);
}

}  // namespace

bool WriteBMPFile(const AnsiString& fileName, const TPageRaster& page, bool palette) {
  const int width = page.Width(), height = page.Height();
  const size_t pixelBytes = palette ? 1 : 3;
  const size_t stride = (size_t(width) * pixelBytes + 3) / 4 * 4;
  const size_t paletteBytes = palette ? 256 * 4 : 0;
  const size_t offset = 14 + 40 + paletteBytes;
  // The buffer is kept: a fresh one per page costs more in page faults than
  // the conversion itself.
  thread_local std::vector<unsigned char> file;
  file.assign(offset + stride * size_t(height), 0);

  unsigned char* p = file.data();
  *p++ = 'B';
  *p++ = 'M';
  PutU32(p, uint32_t(file.size()));
  PutU32(p, 0);
  PutU32(p, uint32_t(offset));
  PutU32(p, 40);
  PutU32(p, uint32_t(width));
  PutU32(p, uint32_t(height));  // positive: rows bottom up
  PutU16(p, 1);
  PutU16(p, uint16_t(pixelBytes * 8));
  PutU32(p, 0);  // no compression
  PutU32(p, uint32_t(stride * size_t(height)));
  PutU32(p, 3780);  // 96 pixels per inch
  PutU32(p, 3780);
  PutU32(p, palette ? 256 : 0);
  PutU32(p, 0);

  unsigned char* pixels = file.data() + offset;
  auto rowOf = [&](int y) { return pixels + size_t(height - 1 - y) * stride; };
  if (palette) {
    TPalette exact;
    TPalette& colours = exact.CollectExact(page) ? exact : TPalette::Fixed();
    for (uint32_t c : colours.Colours()) PutU32(p, c);
    // White is entry 0 in both palettes, so a cleared file is a white page.
    std::memset(pixels, 0, stride * size_t(height));
    for (const TPixelRect& r : page.Drawn())
      for (int y = r.Top; y < r.Bottom; ++y) {
        const uint32_t* src = page.Row(y);
        unsigned char* dst = rowOf(y);
        for (int x = r.Left; x < r.Right; ++x) dst[x] = src[x] == White ? 0 : colours.IndexOf(src[x]);
      }
  } else {
    std::memset(pixels, 0xFF, stride * size_t(height));
    for (const TPixelRect& r : page.Drawn())
      for (int y = r.Top; y < r.Bottom; ++y) {
        const uint32_t* src = page.Row(y);
        unsigned char* dst = rowOf(y) + size_t(r.Left) * 3;
        for (int x = r.Left; x < r.Right; ++x) {
          *dst++ = uint8_t(src[x]);
          *dst++ = uint8_t(src[x] >> 8);
          *dst++ = uint8_t(src[x] >> 16);
        }
      }
    // Row padding stays zero, as readers expect.
    if (stride != size_t(width) * 3)
      for (int y = 0; y < height; ++y) std::memset(rowOf(y) + size_t(width) * 3, 0, stride - size_t(width) * 3);
  }

  TFilePtr out(OpenFileStream(fileName, "wb"));
  if (!out) return false;
  bool written = std::fwrite(file.data(), 1, file.size(), out.get()) == file.size();
  return CloseChecked(std::move(out)) && written;
}

// ---------------------------------------------------------------------------
// JPEG

namespace {

struct TJpegError {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
};

[[noreturn]] void JpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<TJpegError*>(info->err)->Jump, 1); }

// The encoder reads the page's words in place: their bytes are B, G, R, X on
// a little-endian machine and X, R, G, B on a big-endian one.
constexpr J_COLOR_SPACE PixelSpace = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;

}  // namespace

bool WriteJPEGFile(const AnsiString& fileName, const TPageRaster& page) {
  TFilePtr out(OpenFileStream(fileName, "wb"));
  if (!out) return false;
  std::vector<JSAMPROW> rows(size_t(page.Height()));
  for (int y = 0; y < page.Height(); ++y)
    rows[size_t(y)] = reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(page.Row(y)));

  jpeg_compress_struct info{};
  TJpegError error{};
  info.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = JpegErrorExit;
  if (setjmp(error.Jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out.get());
  info.image_width = JDIMENSION(page.Width());
  info.image_height = JDIMENSION(page.Height());
  info.input_components = 4;
  info.in_color_space = PixelSpace;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height)
    jpeg_write_scanlines(&info, rows.data() + info.next_scanline, info.image_height - info.next_scanline);
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return CloseChecked(std::move(out));
}
