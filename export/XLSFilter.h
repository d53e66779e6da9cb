// The Excel (BIFF4) worksheet writer: label cells with their fonts and
// alignment, the file assembled at the end of the export.
#pragma once

#include <memory>

#include "ExtraFilter.h"

class TXLSFilter : public TExtraFilter {
public:
  explicit TXLSFilter(AnsiString fileName);
  ~TXLSFilter() override;
  AnsiString Description() const override { return "Excel File"; }
  AnsiString Extension() const override { return "XLS"; }
  AnsiString FilterName() const override { return "Excel File"; }

protected:
  void WriteBand(TReportBand& band) override;
  void BeginFile() override;
  void EndFile() override;

private:
  struct TState;
  std::unique_ptr<TState> FState;
};
