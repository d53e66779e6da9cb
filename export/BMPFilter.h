// The Windows bitmap writer: one picture per page (a JPEG one when the
// output file is named so).
#pragma once

#include "ImageFilter.h"

class TBMPFilter : public TImageFilter {
public:
  using TImageFilter::TImageFilter;
  AnsiString Description() const override { return "Bitmap File"; }
  AnsiString Extension() const override { return "BMP"; }
  AnsiString FilterName() const override { return "Bitmap File"; }

protected:
  const TImageFilterOptions& Options() const override;
  TImageKind KindFor(const AnsiString& upperExt) const override;
};
