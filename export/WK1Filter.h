// The Lotus 1-2-3 worksheet writer: every text a label cell, one worksheet
// row per report row.
#pragma once

#include "ExtraFilter.h"

class TWK1Filter : public TExtraFilter {
public:
  using TExtraFilter::TExtraFilter;
  AnsiString Description() const override { return "Lotus 123 File"; }
  AnsiString Extension() const override { return "WK1"; }
  AnsiString FilterName() const override { return "Lotus 123 File"; }

protected:
  void WriteBand(TReportBand& band) override;
  void BeginFile() override;
  void EndFile() override;
  // The version word of the beginning record.
  virtual uint16_t Version() const { return 0x0406; }
  virtual AnsiString LabelRecord(int column, int row, const AnsiString& text) const;
};
