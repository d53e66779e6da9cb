// Shared work of the image writers: every page drawn into a picture of the
// paper's size and saved as one file per page.
#pragma once

#include <memory>

#include "ExtraFilter.h"

class TImageFilterOptions;

class TImageFilter : public TExtraFilter {
public:
  explicit TImageFilter(AnsiString fileName);
  ~TImageFilter() override;

protected:
  void WriteBand(TReportBand& band) override;
  void BeginPageOutput() override;
  void EndPageOutput() override;
  void BeginFile() override;
  void EndFile() override;
  virtual const TImageFilterOptions& Options() const = 0;
  // How the page image is saved under its name; ikNone saves nothing.
  enum TImageKind { ikNone, ikBMP, ikJPEG };
  virtual TImageKind KindFor(const AnsiString& upperExt) const = 0;
  AnsiString ImageName(int n) const;

private:
  struct TPageImage;
  std::unique_ptr<TPageImage> FImage;
};
