// The HTML writer with absolutely positioned blocks: every text a block at
// its place on the page.
#pragma once

#include "HTMLPageFilter.h"

class TCSS2Filter : public THTMLPageFilter {
public:
  using THTMLPageFilter::THTMLPageFilter;
  AnsiString Description() const override { return "CSS2 File"; }
  AnsiString FilterName() const override { return "CSS2 File"; }

protected:
  void WritePageStart() override;
  void WritePageClose() override;
  void WriteBand(TReportBand& band) override;
  bool UseFileName() const override;
  AnsiString PrevLink() const override;
  AnsiString NextLink() const override;
};
