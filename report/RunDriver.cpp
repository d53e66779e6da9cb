// The run operations: prepare (queries saved, program compiled, MAIN run,
// events bound), preview, print or a single procedure, and the restore that
// puts the queries and texts back afterwards.
#include "RunDriver.h"

#include "Prog.h"
#include "QuickRpt.h"
#include "ReportDocument.h"
#include "RunBinding.h"

namespace {

// Carriage return plus line feed. AppendLetStartBlock puts it before each added line, and
// RemoveLetStartBlock looks for it as the two characters before the marker line.
constexpr const char* LineBreak = "\r\n";

// Cleanup that must not stop the error already on its way.
template <class F> void Quietly(F step) noexcept {
  // Exceptions of every type are swallowed here, so a cleanup step run from a catch block or a
  // destructor cannot replace the exception already on its way.
  try {
    step();
  } catch (...) {
    // The first error is the one the caller hears of.
  }
}

}  // namespace

// The separator line break always goes with the block, so that removing the
// block gives back the text exactly, whatever its last line was.
AnsiString AppendLetStartBlock(const AnsiString& programText, const AnsiString& handedOver) {
  // Example: text "A" with handed-over "B" gives "A", CRLF, the begin marker, CRLF, "B", CRLF, the
  // end marker. RemoveLetStartBlock finds the marker line, also cuts the CRLF before it, and gives
  // back "A".
  return programText + LineBreak + LetStartBegin + LineBreak + handedOver + LineBreak + LetStartEnd;
}

AnsiString RemoveLetStartBlock(const AnsiString& programText) {
  const AnsiString marker = LetStartBegin;
  // Testing start <= size also visits the empty last line after a trailing line break. When no
  // line feed is left, end becomes size and start becomes size + 1, which ends the loop.
  for (size_t start = 0; start <= programText.size();) {
    size_t end = programText.find('\n', start);
    if (end == AnsiString::npos) end = programText.size();
    size_t lineEnd = end;
    // A trailing '\r' is dropped from the line, so lines ended by "\r\n" and by "\n" both match.
    if (lineEnd > start && programText[lineEnd - 1] == '\r') --lineEnd;
    // The line must equal the marker exactly. A line that only begins with it, or carries extra
    // spaces, does not match. The first matching line wins.
    if (programText.compare(start, lineEnd - start, marker) == 0) {
      size_t cut = start;
      // Example: in "A\r\n" followed by the marker, start is 3 and cut becomes 1, so "A" is
      // returned. A lone '\n' or '\r' before the marker is cut by the next branch.
      if (cut >= 2 && programText.compare(cut - 2, 2, LineBreak) == 0) cut -= 2;
      else if (cut >= 1 && (programText[cut - 1] == '\n' || programText[cut - 1] == '\r')) cut -= 1;
      return programText.substr(0, cut);
    }
    start = end + 1;
  }
  // With no marker line, the text comes back unchanged.
  return programText;
}

// ---------------------------------------------------------------------------
// The run

TReportRun::TReportRun(TReportDocument& document)
    : OpenScrollSkip(std::make_shared<TOpenScrollSkips>()), FDocument(document),
      FPreviousRun(document.SetActiveRun(this)) {}

// Reinstating the run that was active before lets nested runs unwind in order.
TReportRun::~TReportRun() { FDocument.SetActiveRun(FPreviousRun); }

TA_ReportForm& TReportRun::Form() const { return FDocument.Form(); }

TReportWindows& TReportRun::Windows() const { return FDocument.Windows(); }

// Query n is kept at index n - 1. A slot without a query is saved as empty text and not active.
void TReportRun::SaveQueries() {
  for (int n = 1; n <= TA_ReportForm::QueryCount; ++n) {
    TQuery* query = Form().Query(n);
    SavedQuerySql[n - 1] = query ? query->SQL()->Text() : AnsiString();
    SavedQueryActive[n - 1] = query && query->Active();
  }
}

void TReportRun::RestoreQueries() {
  for (int n = 1; n <= TA_ReportForm::QueryCount; ++n) {
    TQuery* query = Form().Query(n);
    if (!query) continue;
    // Only what differs is set. The SQL text goes back before the open state, so a query reopened
    // here runs its saved text.
    if (query->SQL()->Text() != SavedQuerySql[n - 1]) query->SQL()->SetText(SavedQuerySql[n - 1]);
    if (query->Active() != SavedQueryActive[n - 1]) query->SetActive(SavedQueryActive[n - 1]);
  }
}

// A program that loaded another report leaves it as loaded: the saved state
// belongs to the report it replaced.
void TReportRun::Finish() {
  // The flag holds for one Finish only: it is cleared here, and the run's saved state is left as
  // it stands.
  if (SkipRestoreAfterRun) {
    SkipRestoreAfterRun = false;
    Quietly([] { ClosePreviewWindow(false); });
    return;
  }
  Restore();
}

void TReportRun::Prepare() {
  Windows().ShowProgress(TReportWindows::KeepProgress);
  SaveQueries();
  Windows().EndDesignMoves();
  // The program is compiled before MAIN runs, and the events are bound only after it. A report
  // pass that MAIN starts itself therefore runs no event procedures.
  ProgInit(FDocument.ProgramEditor());
  ::RunProcedure("MAIN", false);
  BindReportEvents(*this);
}

void TReportRun::Restore() {
  // The destructor runs on the normal path and while an exception propagates. Either way the
  // cursor is reset, the text list emptied and the progress hidden.
  struct TEnd {
    TReportRun& Run;
    ~TEnd() {
      Screen()->SetCursor(crDefault);
      Run.RunTextComponents.clear();
      Run.Windows().HideProgress();
    }
  } end{*this};
  Windows().ShowProgress(TReportWindows::KeepProgress);
  ProgFree();
  Screen()->SetCursor(crHourGlass);
  RestoreRunTexts(*this);
  RestoreQueries();
  Quietly([] { ClosePreviewWindow(false); });
}

void TReportRun::Preview() {
  Windows().ShowProgress(100);
  Windows().HideDesigner();
  RunTextComponents.clear();
  // On failure the run is finished quietly and the designer is shown again, so the caller gets the
  // run's own error through the rethrow.
  try {
    Prepare();
    Windows().HideProgress();
    if (TQuickRep* report = Form().Report()) report->Preview();
  } catch (...) {
    Windows().HideProgress();
    Quietly([this] { Finish(); });
    Windows().ShowDesigner();
    throw;
  }
  Windows().HideProgress();
  Finish();
  Windows().ShowDesigner();
}

void TReportRun::PreviewHidden() {
  // Failed stays true unless the preview returns. The destructor then finishes quietly while the
  // exception propagates. On success Finish is called directly, so its own errors reach the
  // caller.
  struct TAlways {
    TReportRun& Run;
    bool Failed = true;
    ~TAlways() {
      if (Failed) Quietly([this] { Run.Finish(); });
    }
  } always{*this};
  Windows().ShowProgress(100);
  Windows().HideDesigner();
  RunTextComponents.clear();
  Prepare();
  if (TQuickRep* report = Form().Report()) report->Preview();
  always.Failed = false;
  Finish();
}

void TReportRun::Print() {
  // The guard finishes the run on every exit and swallows errors from Finish, even after a print
  // that succeeded.
  struct TAlways {
    TReportRun& Run;
    ~TAlways() { Quietly([this] { Run.Finish(); }); }
  } always{*this};
  Windows().ShowProgress(100);
  RunTextComponents.clear();
  Prepare();
  if (TQuickRep* report = Form().Report()) report->Print();
}

void TReportRun::RunProcedure(const AnsiString& name) {
  // Here the events are bound before the procedure runs, unlike Prepare, where MAIN runs first.
  // The guard takes the LetStart block out first and restores only afterwards, skipping the
  // restore once when the flag is set.
  struct TAlways {
    TReportRun& Run;
    const AnsiString& Name;
    ~TAlways() {
      TReportDocument& document = Run.FDocument;
      Quietly([this, &document] {
        // LowerCase makes "LetStart" match in any case.
        if (LowerCase(Name) == "letstart") document.SetProgramText(RemoveLetStartBlock(document.ProgramText()));
      });
      if (Run.SkipRestoreAfterRun) Run.SkipRestoreAfterRun = false;
      else Quietly([this] { Run.Restore(); });
      Screen()->SetCursor(crDefault);
    }
  } always{*this, name};
  Windows().ShowProgress(TReportWindows::KeepProgress);
  SaveQueries();
  Windows().EndDesignMoves();
  ProgInit(FDocument.ProgramEditor());
  BindReportEvents(*this);
  ::RunProcedure(name, false);
}
