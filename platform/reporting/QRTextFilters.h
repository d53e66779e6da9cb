// The engine's own export filters: plain text, CSV and HTML.
#pragma once

#include <vector>

#include "QRExport.h"

// Texts of one page grouped into rows (tops less than 20 micrometres apart
// share a row) and each row ordered by its left edge.
struct TQRRowText {
  double Left = 0;  // tenths of a millimetre
  double Top = 0;
  AnsiString Text;
};
using TQRTextRows = std::vector<std::vector<TQRRowText>>;

// Base of the three: collects each page's texts and hands its rows to WriteRows.
class TQRRowFilter : public TQRExportFilter {
public:
  using TQRExportFilter::TQRExportFilter;
  void Start(double paperWidth, double paperHeight, TFont* font) override;
  void NewPage() override { FTexts.clear(); }
  void TextOut(double x, double y, TFont* font, TColor backgroundColor, TExportAlignment alignment,
               const AnsiString& text) override;
  void EndPage() override;
  void Finish() override;

protected:
  virtual AnsiString Header() { return AnsiString(); }
  virtual AnsiString PageText(const TQRTextRows& rows, int pageNumber) = 0;
  virtual AnsiString Footer() { return AnsiString(); }
  double FCharWidth = 20;  // one character of the report font, tenths of a millimetre

private:
  void Write(const AnsiString& s);
  std::vector<TQRRowText> FTexts;
  std::FILE* FFile = nullptr;
  int FPage = 0;
};

// One line per row, the texts placed at their columns.
class TQRTextExportFilter : public TQRRowFilter {
public:
  using TQRRowFilter::TQRRowFilter;
  AnsiString Description() const override { return "Text file"; }
  AnsiString Extension() const override { return "TXT"; }
  AnsiString FilterName() const override { return "Text"; }

protected:
  AnsiString PageText(const TQRTextRows& rows, int pageNumber) override;
};

// One line per row, fields separated by Separator and quoted where needed.
class TQRCSVExportFilter : public TQRRowFilter {
public:
  explicit TQRCSVExportFilter(AnsiString fileName, AnsiString separator = ",")
      : TQRRowFilter(std::move(fileName)), FSeparator(std::move(separator)) {}
  AnsiString Description() const override { return "Comma separated file"; }
  AnsiString Extension() const override { return "CSV"; }
  AnsiString FilterName() const override { return "CSV"; }
  static AnsiString Field(const AnsiString& text, const AnsiString& separator);

protected:
  AnsiString PageText(const TQRTextRows& rows, int pageNumber) override;

private:
  AnsiString FSeparator;
};

// One HTML file, a table per page, every text escaped.
class TQRHTMLExportFilter : public TQRRowFilter {
public:
  using TQRRowFilter::TQRRowFilter;
  AnsiString Description() const override { return "HTML document"; }
  AnsiString Extension() const override { return "HTML"; }
  AnsiString FilterName() const override { return "HTML"; }
  static AnsiString Escape(const AnsiString& text);

protected:
  AnsiString Header() override;
  AnsiString PageText(const TQRTextRows& rows, int pageNumber) override;
  AnsiString Footer() override;
};

// The three in the order the preview's save dialog offers them.
std::vector<TQRExportFilterEntry> QRBuiltInFilters(const AnsiString& csvSeparator = ",");
