// The export framework: items from the engine's text outputs, rows, the
// hooks' default work on the output file, and cleanup of a failed export.
#include "ExtraFilter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "FileSystem.h"
#include "TextMetrics.h"

// Kept behind a pointer so the header needs no stdio; Offset counts only bytes that WriteToFile
// wrote to this file.
struct TExtraFilter::TOutput {
  std::FILE* File = nullptr;
  int64_t Offset = 0;
  bool Unfinished = false;  // the file exists but the export has not completed
};

TExtraFilter::TExtraFilter(AnsiString fileName)
    : TQRExportFilter(std::move(fileName)), FOutput(std::make_unique<TOutput>()) {}

// Discard cannot throw and removes a file whose export did not complete.
TExtraFilter::~TExtraFilter() { Discard(); }

int64_t TExtraFilter::FileOffset() const { return FOutput->Offset; }

// BeginFile comes last, after the counters and paper size are set; it truncates or creates the
// output file and throws EFCreateError when it cannot.
void TExtraFilter::Start(double paperWidth, double paperHeight, TFont* font) {
  TQRExportFilter::Start(paperWidth, paperHeight, font);
  FRowGrouping = true;
  FBody.clear();
  FPaperWidth = EngineToMicrons(paperWidth);
  FPaperHeight = EngineToMicrons(paperHeight);
  BeginFile();
}

// FSeqNo is not reset here; BeginPageOutput resets it, so numbering restarts after each page that
// produced output.
void TExtraFilter::NewPage() { FItems.clear(); }

void TExtraFilter::TextOut(double x, double y, TFont* font, TColor backgroundColor,
                           TExportAlignment alignment, const AnsiString& text) {
  auto item = std::make_unique<TReportItem>();
  // SeqNo records arrival order on the page; GroupRows uses it to break ties and CSS2 output uses
  // it for stacking.
  item->SeqNo = ++FSeqNo;
  item->Top = EngineToMicrons(y);
  item->X = EngineToMicrons(x);
  item->Text = text;
  item->Font = font;
  item->BackColor = backgroundColor;
  item->Alignment = alignment;
  TTextExtent extent = MeasureText(*font, text);
  // The measured extent is in pixels and is converted back to micrometres; Width and Height start
  // equal to the text's size.
  item->TextWidth = item->Width = PixelsToMicrons(extent.Width);
  item->TextHeight = item->Height = PixelsToMicrons(extent.Height);
  // Left is derived from X, the measured width and the alignment, so right or centred text gets a
  // left edge other than X.
  item->Left = ExportTextLeft(item->X, item->TextWidth, alignment);
  FItems.push_back(std::move(item));
}

// Items with equal positions keep their arrival order, so none is lost.
void TExtraFilter::GroupRows() {
  auto byPosition = [](const auto& a, const auto& b) {
    if (a->Top != b->Top) return a->Top < b->Top;
    if (a->X != b->X) return a->X < b->X;
    return a->SeqNo < b->SeqNo;
  };
  // Sorting by top first lets a single pass open rows from the top down; SeqNo makes the order
  // total.
  std::sort(FItems.begin(), FItems.end(), byPosition);
  int row = -1;
  int64_t rowTop = 0;
  for (auto& item : FItems) {
    // The comparison is always against the row's first top, not the previous item's, so a slow
    // downward drift cannot chain many rows into one.
    if (row < 0 || ExportStartsNewRow(rowTop, item->Top)) {
      ++row;
      rowTop = item->Top;
    }
    item->Row = row;
  }
  // Within a row, texts go left to right; stable_sort keeps the top-then-arrival order for equal
  // X.
  std::stable_sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) {
    if (a->Row != b->Row) return a->Row < b->Row;
    return a->X < b->X;
  });
}

void TExtraFilter::OutputPage() {
  // Called before any band, so a writer's page setup, such as opening a page file, precedes the
  // rows.
  BeginPageOutput();
  TReportBand band;
  band.reserve(FItems.size());
  if (FRowGrouping) {
    // Each run of equal Row values forms one band; this relies on GroupRows having made rows
    // contiguous.
    for (size_t i = 0; i < FItems.size();) {
      band.clear();
      int row = FItems[i]->Row;
      for (; i < FItems.size() && FItems[i]->Row == row; ++i) band.push_back(FItems[i].get());
      BeginRow();
      WriteBand(band);
      EndRow();
    }
  } else {
    // Without grouping the whole page is one band in FItems' order; the pointers stay owned by
    // FItems.
    for (auto& item : FItems) band.push_back(item.get());
    BeginRow();
    WriteBand(band);
    EndRow();
  }
  EndPageOutput();
}

void TExtraFilter::EndPage() {
  // A page without texts writes nothing and is not counted, because FPageCount grows only in
  // BeginPageOutput.
  if (!FItems.empty()) {
    GroupRows();
    OutputPage();
  }
  FItems.clear();
}

void TExtraFilter::Finish() {
  // However finishing ends, the export is over: the body is freed and the
  // filter inactive. One that fails here leaves no file that looks whole.
  struct TEndOfExport {
    TExtraFilter& Filter;
    // Runs on a normal return and when EndFile throws: Unfinished is still set then, so Discard
    // removes the incomplete file.
    ~TEndOfExport() {
      if (Filter.FOutput->Unfinished) Filter.Discard();
      Filter.FBody.clear();
      // shrink_to_fit releases the body's memory, not just its contents.
      Filter.FBody.shrink_to_fit();
      Filter.TQRExportFilter::Finish();
    }
  } end{*this};
  EndFile();
  // Cleared only after EndFile returned, marking the file complete so the guard keeps it.
  FOutput->Unfinished = false;
}

void TExtraFilter::WriteToFile(const AnsiString& s) {
  // With no open file, nothing is written and nothing is reported.
  if (!FOutput->File) return;
  if (std::fwrite(s.data(), 1, s.size(), FOutput->File) != s.size())
    throw EWriteError(Format("Error writing file \"%s\". %s", {FFileName, std::strerror(errno)}));
  // Not advanced when the write fails, because the throw comes first.
  FOutput->Offset += int64_t(s.size());
}

void TExtraFilter::WriteBand(TReportBand&) {}
// FColCount restarts with each row, while FRowCount counts rows across the whole file until
// BeginFile.
void TExtraFilter::BeginRow() { FColCount = 0; }
void TExtraFilter::EndRow() { ++FRowCount; }

void TExtraFilter::BeginPageOutput() {
  // Incremented before any page output, so the first page is numbered 1.
  ++FPageCount;
  FSeqNo = 0;
}

void TExtraFilter::EndPageOutput() {}

void TExtraFilter::BeginFile() {
  FRowCount = FColCount = FPageCount = 0;
  // Any earlier file is closed first; that close can throw.
  CloseFile();
  FOutput->File = OpenFileStream(FFileName, "wb");
  if (!FOutput->File) throw EFCreateError(Format("Cannot create file \"%s\". %s", {FFileName, std::strerror(errno)}));
  // Set only after a successful open, so a failed open deletes nothing.
  FOutput->Unfinished = true;
  FOutput->Offset = 0;
}

void TExtraFilter::EndFile() { CloseFile(); }

void TExtraFilter::CloseFile() {
  if (!FOutput->File) return;
  std::FILE* f = FOutput->File;
  // Cleared before fclose, so a later Discard never closes the same stream twice.
  FOutput->File = nullptr;
  if (std::fclose(f) != 0) {
    // errno is saved before Discard, whose file deletion can change it.
    int error = errno;
    Discard();
    throw EWriteError(Format("Error writing file \"%s\". %s", {FFileName, std::strerror(error)}));
  }
}

void TExtraFilter::DeleteOutputFile() {
  CloseFile();
  DeleteFile(FFileName);
  // The file is gone, so neither Discard nor Finish's guard will try to delete it again.
  FOutput->Unfinished = false;
}

void TExtraFilter::Discard() noexcept {
  // The fclose result is ignored here; this path only cleans up.
  if (FOutput->File) std::fclose(FOutput->File);
  FOutput->File = nullptr;
  if (FOutput->Unfinished) DeleteFile(FFileName);
  FOutput->Unfinished = false;
}

void TExtraFilter::RaiseFileError(const AnsiString& fileName) { throw EPrinter(SFileError + fileName); }
