// The HTML writer in table layout: every row a borderless table whose cell
// widths reproduce the horizontal positions.
#pragma once

#include <memory>

#include "HTMLPageFilter.h"

class THTMLFilter : public THTMLPageFilter {
public:
  explicit THTMLFilter(AnsiString fileName);
  ~THTMLFilter() override;
  AnsiString Description() const override { return "HTML File"; }
  AnsiString FilterName() const override { return "HTML File"; }

protected:
  void WritePageStart() override;
  void BeginRow() override;
  void WriteBand(TReportBand& band) override;
  void EndRow() override;
  bool UseFileName() const override;
  AnsiString PrevLink() const override;
  AnsiString NextLink() const override;

private:
  AnsiString CellText(const TReportItem& item, int64_t& previousEnd);
  struct TState;
  std::unique_ptr<TState> FState;
};
