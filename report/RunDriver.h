// Running the report: the program's MAIN, the bound events, the preview or the
// printer, and afterwards everything the run changed put back. One TReportRun
// is made per run; it owns what the run saved and remembered.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "SysUtils.h"
#include "uReport1.h"

class TComponent;
class TReportDocument;
class TReportWindows;

// Whether the scroll that opening query n causes is still to be skipped
// (indexed by the query's digit 1..6, 0 unused). The bindings a run makes
// share them with the run: bindings stay attached after it.
using TOpenScrollSkips = std::array<bool, TA_ReportForm::QueryCount + 1>;

class TReportRun {
public:
  // A run of the document's report and program; it is the document's active
  // run (what a running program's LOAD and INIT reach) for its lifetime.
  explicit TReportRun(TReportDocument& document);
  ~TReportRun();
  TReportRun(const TReportRun&) = delete;
  TReportRun& operator=(const TReportRun&) = delete;

  TReportDocument& Document() const { return FDocument; }
  TA_ReportForm& Form() const;

  // Saves the queries, compiles the program, runs MAIN and binds the events.
  void Prepare();
  // Puts back what the run changed: the texts and the queries; discards the
  // compiled program and closes the preview.
  void Restore();
  // The preview, with the designer's windows hidden and shown again afterwards.
  void Preview();
  // The preview for the embedding component: the windows stay hidden.
  void PreviewHidden();
  void Print();
  // Runs one procedure with the report bound, then restores (a LetStart
  // run also takes its block out of the program text again).
  void RunProcedure(const AnsiString& name);

  // The SQL text and the open state of Q1 .. Q6 when the run began.
  AnsiString SavedQuerySql[TA_ReportForm::QueryCount];
  bool SavedQueryActive[TA_ReportForm::QueryCount] = {};
  // Labels, barcodes and memos whose template text is kept in their Hint.
  std::vector<TComponent*> RunTextComponents;
  // Set by a program that loaded another report: the saved state belongs to
  // the report it replaced, so this run does not restore it.
  bool SkipRestoreAfterRun = false;
  const std::shared_ptr<TOpenScrollSkips> OpenScrollSkip;

private:
  TReportWindows& Windows() const;
  void SaveQueries();
  void RestoreQueries();
  void Finish();
  TReportDocument& FDocument;
  TReportRun* FPreviousRun;
};

// The lines that enclose program text appended for one run of "LetStart".
inline constexpr const char* LetStartBegin = "//++/Begin LetStart temp";
inline constexpr const char* LetStartEnd = "//--/End LetStart temp";
// The program text with the handed-over text appended between the two marker
// lines, and the reverse: the text without the marker line and all after it.
AnsiString AppendLetStartBlock(const AnsiString& programText, const AnsiString& handedOver);
AnsiString RemoveLetStartBlock(const AnsiString& programText);
