// The PDF writer: one page object per report page, the texts in the standard
// Type 1 fonts, the file's tables written at the end.
#pragma once

#include <functional>
#include <memory>

#include "ExtraFilter.h"

class TPDFFilter : public TExtraFilter {
public:
  explicit TPDFFilter(AnsiString fileName);
  ~TPDFFilter() override;
  AnsiString Description() const override { return "Adobe PDF File"; }
  AnsiString Extension() const override { return "PDF"; }
  AnsiString FilterName() const override { return "Adobe PDF File"; }
  // The creation date as yyyymmdd; today's date unless replaced.
  std::function<AnsiString()> CreationDate;

protected:
  void WriteBand(TReportBand& band) override;
  void BeginPageOutput() override;
  void EndPageOutput() override;
  void BeginFile() override;
  void EndFile() override;

private:
  void Line(const AnsiString& s);
  void Record(int object);
  int NewObject();
  int FontFor(const TFont& font);
  void WriteTextItem(const TReportItem& item);
  void WriteFonts();
  void WriteInfo();
  void WritePageTree();
  void WriteXref();
  struct TState;
  std::unique_ptr<TState> FState;
};

// The PDF base font of a report font.
AnsiString PDFBaseFont(const TFont& font);
