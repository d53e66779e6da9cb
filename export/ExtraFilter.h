// The framework of the export writers: it turns the engine's text outputs
// into positioned items, groups a page's items into rows and calls the
// writer's hooks.
#pragma once

#include <memory>
#include <vector>

#include "ExportUnits.h"
#include "Graphics.h"
#include "QRExport.h"

// One positioned text of an exported page; positions and sizes in micrometres.
struct TReportItem {
  int Kind = 1;  // 1 text; 2 would be a picture
  int Row = 0;
  int64_t Top = 0;
  int64_t X = 0;
  int64_t Height = 0;
  int64_t Width = 0;
  int64_t Left = 0;
  int64_t TextWidth = 0;
  int64_t TextHeight = 0;
  AnsiString Text;
  bool Sized = false;
  TExportAlignment Alignment = eaLeft;
  TColor BackColor = clWhite;
  TFont* Font = nullptr;  // the engine's; valid while the page is processed
  int SeqNo = 0;
};

// The items handed to a writer at once: one row, or one whole page.
using TReportBand = std::vector<TReportItem*>;

// Message of the writers that create extra files and cannot write one.
inline const char* const SFileError = "File Error: ";

// Base of the writers: collects a page's texts, sorts them into rows and calls
// the hooks. Rows hold texts whose tops lie within 20 micrometres of the
// row's first text. An export that fails leaves no partial output file, and
// destroying a writer never raises.
class TExtraFilter : public TQRExportFilter {
public:
  explicit TExtraFilter(AnsiString fileName);
  ~TExtraFilter() override;

  void Start(double paperWidth, double paperHeight, TFont* font) override;
  void NewPage() override;
  void TextOut(double x, double y, TFont* font, TColor backgroundColor, TExportAlignment alignment,
               const AnsiString& text) override;
  void EndPage() override;
  void Finish() override;

  int RowCount() const { return FRowCount; }
  int PageCount() const { return FPageCount; }
  int64_t PaperWidth() const { return FPaperWidth; }
  int64_t PaperHeight() const { return FPaperHeight; }

protected:
  // The hooks, in the framework's order.
  virtual void WriteToFile(const AnsiString& s);
  virtual void WriteBand(TReportBand& band);
  virtual void BeginRow();
  virtual void EndRow();
  virtual void BeginPageOutput();
  virtual void EndPageOutput();
  virtual void BeginFile();
  virtual void EndFile();

  void WriteToBody(const AnsiString& s) { FBody += s; }
  // Bytes written to the output file so far.
  int64_t FileOffset() const;
  // Closes the output file and removes it: for writers that put their output
  // into page files only.
  void DeleteOutputFile();
  // Raises the printer-class "File Error: " exception for the file.
  [[noreturn]] static void RaiseFileError(const AnsiString& fileName);

  int FRowCount = 0;
  int FColCount = 0;
  int FPageCount = 0;
  int FSeqNo = 0;
  int64_t FPaperWidth = 0;
  int64_t FPaperHeight = 0;
  bool FLastPage = false;
  std::vector<std::unique_ptr<TReportItem>> FItems;
  AnsiString FBody;
  bool FRowGrouping = true;

private:
  void GroupRows();
  void OutputPage();
  void CloseFile();
  // Closes the output file unchecked and, unless the export completed,
  // removes it: what a failed or abandoned export leaves behind.
  void Discard() noexcept;
  struct TOutput;
  std::unique_ptr<TOutput> FOutput;
};
