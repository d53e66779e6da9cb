// The JPEG writer: one picture per page.
#pragma once

#include "ImageFilter.h"

// Saves every page as a JPEG picture, since KindFor returns ikJPEG whatever extension the output
// file name has.
class TJPEGFilter : public TImageFilter {
public:
  using TImageFilter::TImageFilter;
  AnsiString Description() const override { return "JPEG File"; }
  AnsiString Extension() const override { return "JPG"; }
  AnsiString FilterName() const override { return "JPEG File"; }

protected:
  // The naming and pixel options come from the JPEG section of the export options.
  const TImageFilterOptions& Options() const override;
  TImageKind KindFor(const AnsiString&) const override { return ikJPEG; }
};
