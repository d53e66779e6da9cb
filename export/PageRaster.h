// The pixels of one exported page and the two image files made of them.
// Pages are mostly blank, so the raster remembers which rectangles were
// drawn on: only those are converted for a file and cleared afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include "SysUtils.h"

struct TPixelRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;  // right and bottom exclusive
};

class TPageRaster {
public:
  // Pixels are 0xFFRRGGBB words, rows top down; a new raster is white.
  void Resize(int width, int height);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  uint32_t* Row(int y) { return FPixels.data() + size_t(y) * size_t(FWidth); }
  const uint32_t* Row(int y) const { return FPixels.data() + size_t(y) * size_t(FWidth); }
  uint32_t Pixel(int x, int y) const { return Row(y)[x]; }

  // Records a rectangle about to be drawn on; it is clipped to the page.
  // Outside the recorded rectangles every pixel stays white.
  void MarkDrawn(TPixelRect rect);
  const std::vector<TPixelRect>& Drawn() const { return FDrawn; }
  // Makes the page white again.
  void Clear();

private:
  int FWidth = 0, FHeight = 0;
  std::vector<uint32_t> FPixels;
  std::vector<TPixelRect> FDrawn;
};

// Windows bitmap files: bottom-up rows, 8 bits with a palette or 24 bits.
// A page of at most 256 colours keeps them exactly; beyond that the
// palette is fixed and every pixel takes its nearest colour. False when the
// file cannot be written.
bool WriteBMPFile(const AnsiString& fileName, const TPageRaster& page, bool palette);

// A JPEG file at the encoder's default settings.
bool WriteJPEGFile(const AnsiString& fileName, const TPageRaster& page);
