// The bitmap writer's options and how it saves a page by the output's extension.
#include "BMPFilter.h"

#include "ExtraOptions.h"

const TImageFilterOptions& TBMPFilter::Options() const { return ExtraOptions().BMP; }

TImageFilter::TImageKind TBMPFilter::KindFor(const AnsiString& upperExt) const {
  if (upperExt == ".BMP") return ikBMP;
  if (upperExt == ".JPG" || upperExt == ".JPEG") return ikJPEG;
  return ikNone;
}
