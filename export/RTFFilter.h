// The RTF writer: one paragraph per row, texts placed by tab stops.
#pragma once

#include <memory>

#include "ExtraFilter.h"

class TRTFFilter : public TExtraFilter {
public:
  explicit TRTFFilter(AnsiString fileName);
  ~TRTFFilter() override;
  AnsiString Description() const override { return "RTF File"; }
  AnsiString Extension() const override { return "RTF"; }
  AnsiString FilterName() const override { return "RTF File"; }

protected:
  void WriteBand(TReportBand& band) override;
  void BeginPageOutput() override;
  void EndPageOutput() override;
  void BeginFile() override;
  void EndFile() override;

private:
  struct TState;
  std::unique_ptr<TState> FState;
};
