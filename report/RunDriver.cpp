// The run operations of the report form: prepare (queries saved, program
// compiled, MAIN run, events bound), preview, print or a single procedure,
// and the restore that puts the queries and texts back afterwards.
#include "RunDriver.h"

#include "Dialogs.h"
#include "Prog.h"
#include "QRPreview.h"
#include "QuickRpt.h"
#include "ReportDocument.h"
#include "uReport1.h"

namespace {

std::unique_ptr<TRunWindows>& InstalledRunWindows() {
  static std::unique_ptr<TRunWindows> windows = std::make_unique<TRunWindows>();
  return windows;
}

constexpr const char* LineBreak = "\r\n";

// A form without a document runs an empty program.
TProgEditor& ProgramEditorOf(TA_ReportForm& form) {
  static TPlainTextEditor noProgram;
  return form.Document() ? form.Document()->ProgramEditor() : noProgram;
}

// Cleanup that must not stop the error already on its way.
template <class F> void Quietly(F step) noexcept {
  try {
    step();
  } catch (...) {
    // The first error is the one the caller hears of.
  }
}

}  // namespace

bool PreviewsShown() { return dynamic_cast<TQtDialogHandler*>(&DialogHandler()) != nullptr; }

void ShowReportPreview(TQuickRep& report) {
  if (PreviewsShown()) report.Preview();
  else QRPrepareForPreview(&report);
}

TRunWindows& RunWindows() { return *InstalledRunWindows(); }

std::unique_ptr<TRunWindows> SetRunWindows(std::unique_ptr<TRunWindows> windows) {
  std::unique_ptr<TRunWindows> previous = std::move(InstalledRunWindows());
  InstalledRunWindows() = windows ? std::move(windows) : std::make_unique<TRunWindows>();
  return previous;
}

// The separator line break always goes with the block, so that removing the
// block gives back the text exactly, whatever its last line was.
AnsiString AppendLetStartBlock(const AnsiString& programText, const AnsiString& handedOver) {
  return programText + LineBreak + LetStartBegin + LineBreak + handedOver + LineBreak + LetStartEnd;
}

AnsiString RemoveLetStartBlock(const AnsiString& programText) {
  const AnsiString marker = LetStartBegin;
  for (size_t start = 0; start <= programText.size();) {
    size_t end = programText.find('\n', start);
    if (end == AnsiString::npos) end = programText.size();
    size_t lineEnd = end;
    if (lineEnd > start && programText[lineEnd - 1] == '\r') --lineEnd;
    if (programText.compare(start, lineEnd - start, marker) == 0) {
      size_t cut = start;
      if (cut >= 2 && programText.compare(cut - 2, 2, LineBreak) == 0) cut -= 2;
      else if (cut >= 1 && (programText[cut - 1] == '\n' || programText[cut - 1] == '\r')) cut -= 1;
      return programText.substr(0, cut);
    }
    start = end + 1;
  }
  return programText;
}

// ---------------------------------------------------------------------------
// Operations of the report form

namespace {

void SaveQueries(TA_ReportForm& form) {
  for (int n = 1; n <= TA_ReportForm::QueryCount; ++n) {
    TQuery* query = form.Query(n);
    form.SavedQuerySql[n - 1] = query ? query->SQL()->Text() : AnsiString();
    form.SavedQueryActive[n - 1] = query && query->Active();
  }
}

void RestoreQueries(TA_ReportForm& form) {
  for (int n = 1; n <= TA_ReportForm::QueryCount; ++n) {
    TQuery* query = form.Query(n);
    if (!query) continue;
    if (query->SQL()->Text() != form.SavedQuerySql[n - 1]) query->SQL()->SetText(form.SavedQuerySql[n - 1]);
    if (query->Active() != form.SavedQueryActive[n - 1]) query->SetActive(form.SavedQueryActive[n - 1]);
  }
}

void EndDesignMoves(TA_ReportForm& form) {
  form.RefitFrame();
  form.DragState = -1;
}

// A program that loaded another report leaves it as loaded: the saved state
// belongs to the report it replaced.
void FinishRun(TA_ReportForm& form) {
  if (form.SkipRestoreAfterRun) {
    form.SkipRestoreAfterRun = false;
    Quietly([] { ClosePreviewWindow(false); });
    return;
  }
  form.RestoreAfterRun();
}

}  // namespace

void TA_ReportForm::PrepareRun() {
  RunWindows().ShowProgress(0);
  SaveQueries(*this);
  EndDesignMoves(*this);
  ProgInit(ProgramEditorOf(*this));
  RunProcedure("MAIN", false);
  BindReportEvents();
}

void TA_ReportForm::RestoreAfterRun() {
  struct TEnd {
    TA_ReportForm& Form;
    ~TEnd() {
      Screen()->SetCursor(crDefault);
      Form.RunTextComponents.clear();
      RunWindows().HideProgress();
    }
  } end{*this};
  RunWindows().ShowProgress(0);
  ProgFree();
  Screen()->SetCursor(crHourGlass);
  RestoreRunTexts();
  RestoreQueries(*this);
  Quietly([] { ClosePreviewWindow(false); });
}

void TA_ReportForm::RunPreview() {
  RunWindows().ShowProgress(100);
  RunWindows().HideDesigner();
  RunTextComponents.clear();
  try {
    PrepareRun();
    RunWindows().HideProgress();
    if (TQuickRep* report = Report()) ShowReportPreview(*report);
  } catch (...) {
    RunWindows().HideProgress();
    Quietly([this] { FinishRun(*this); });
    RunWindows().ShowDesigner();
    throw;
  }
  RunWindows().HideProgress();
  FinishRun(*this);
  RunWindows().ShowDesigner();
}

void TA_ReportForm::RunPreviewHidden() {
  struct TAlways {
    TA_ReportForm& Form;
    bool Failed = true;
    ~TAlways() {
      if (Failed) Quietly([this] { FinishRun(Form); });
    }
  } always{*this};
  RunWindows().ShowProgress(100);
  RunWindows().HideDesigner();
  RunTextComponents.clear();
  PrepareRun();
  if (TQuickRep* report = Report()) ShowReportPreview(*report);
  always.Failed = false;
  FinishRun(*this);
}

void TA_ReportForm::RunPrint() {
  struct TAlways {
    TA_ReportForm& Form;
    ~TAlways() { Quietly([this] { FinishRun(Form); }); }
  } always{*this};
  RunWindows().ShowProgress(100);
  RunTextComponents.clear();
  PrepareRun();
  if (TQuickRep* report = Report()) report->Print();
}

void TA_ReportForm::RunProgramProcedure(const AnsiString& name) {
  struct TAlways {
    TA_ReportForm& Form;
    const AnsiString& Name;
    ~TAlways() {
      Quietly([this] {
        if (LowerCase(Name) == "letstart" && Form.Document()) {
          TReportDocument& document = *Form.Document();
          document.SetProgramText(RemoveLetStartBlock(document.ProgramText()));
        }
      });
      if (Form.SkipRestoreAfterRun) Form.SkipRestoreAfterRun = false;
      else Quietly([this] { Form.RestoreAfterRun(); });
      Screen()->SetCursor(crDefault);
    }
  } always{*this, name};
  RunWindows().ShowProgress(0);
  SaveQueries(*this);
  EndDesignMoves(*this);
  ProgInit(ProgramEditorOf(*this));
  BindReportEvents();
  RunProcedure(name, false);
}
