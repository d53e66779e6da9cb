// Shared page handling of the two HTML writers: one file per page, links
// between the pages, and the last page's links rewritten at the end.
#pragma once

#include <memory>

#include "ExtraFilter.h"

class THTMLPageFilter : public TExtraFilter {
public:
  explicit THTMLPageFilter(AnsiString fileName);
  ~THTMLPageFilter() override;
  AnsiString Extension() const override { return "HTM"; }

protected:
  void BeginPageOutput() override;
  void EndPageOutput() override;
  void BeginFile() override;
  void EndFile() override;
  void WriteToFile(const AnsiString& s) override;
  virtual void WritePageStart() = 0;
  virtual void WritePageClose() {}
  virtual bool UseFileName() const = 0;
  virtual AnsiString PrevLink() const = 0;
  virtual AnsiString NextLink() const = 0;
  // The file name of page n, with or without the output folder.
  AnsiString PageName(int n, bool withFolder) const;
  AnsiString Heading(bool lastPage) const;
  int64_t PageWidthPx() const { return MicronsToPixels(FPaperWidth); }
  int64_t PageHeightPx() const { return MicronsToPixels(FPaperHeight); }
  AnsiString Title() const;
  static bool IsWhite(TColor c) { return PlainRGB(c) == 0xFFFFFF; }
  // The italic, bold and underline declarations that apply, each after the
  // separator.
  static AnsiString FontStyles(const TFont& f, const char* separator);

private:
  struct TState;
  std::unique_ptr<TState> FState;
};
