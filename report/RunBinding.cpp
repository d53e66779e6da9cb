// Binding a report's events to the program's procedures by name, the
// notifications each bound event sends, and the text templates of labels and memos.
#include "RunBinding.h"

#include "DBTables.h"
#include "Prog.h"
#include "QuickRpt.h"
#include "RunDriver.h"
#include "prExpr.h"
#include "uReport1.h"

namespace {

TRunEventCallback& RunEventCallback() {
  static TRunEventCallback callback;
  return callback;
}

// The value of one template's inner text; a blank when there is none.
AnsiString TemplateValue(AnsiString inner) {
  inner = Trim(inner);
  if (!inner.empty() && inner.back() == ';') {
    inner.pop_back();
    inner = Trim(inner);
  }
  if (inner.empty()) return " ";
  try {
    if (const IValuePtr value = ParseScriptText(inner)) return value->ReadString();
  } catch (const std::exception&) {
    // A faulty template prints a blank instead of stopping the band.
  }
  return " ";
}

}  // namespace

TQuietScriptErrors::TQuietScriptErrors() : FPrevious(ScriptSession().InteractiveErrors) {
  ScriptSession().InteractiveErrors = false;
}
TQuietScriptErrors::~TQuietScriptErrors() { ScriptSession().InteractiveErrors = FPrevious; }

AnsiString ExpandTemplates(const AnsiString& text) {
  AnsiString result = text;
  const size_t openLength = AnsiString(TemplateOpen).size();
  const size_t closeLength = AnsiString(TemplateClose).size();
  int replacements = 0;
  for (size_t open = result.find(TemplateOpen); open != AnsiString::npos; open = result.find(TemplateOpen)) {
    const size_t close = result.find(TemplateClose);
    if (close != AnsiString::npos && close > open) {
      if (replacements == MaxTemplateReplacements) break;
      ++replacements;
      const AnsiString inner = result.substr(open + openLength, close - open - openLength);
      result.erase(open, close + closeLength - open);
      result.insert(open, TemplateValue(inner));
    } else {
      // An unmatched delimiter is spoilt so that the text shows where it is.
      result[close == AnsiString::npos ? open : close] = '?';
    }
  }
  return result;
}

TEventProcedureSkeleton EventProcedureSkeleton(const AnsiString& programText, const AnsiString& procedureName) {
  AnsiString skeleton = "\r\nProcedure " + procedureName + ";" + "\r\n" + "begin";
  const size_t onPrint = procedureName.find("_OnPrint");
  if (onPrint != AnsiString::npos)
    skeleton += "\r\n  " + procedureName.substr(0, onPrint) + ".Caption:=" + "''" + ";" + "\r\n" + "end;";
  else
    skeleton += "\r\n\r\nend;";
  TEventProcedureSkeleton result;
  // The skeleton goes on a line of its own after the last one.
  result.Appended = programText.empty() ? skeleton : "\r\n" + skeleton;
  result.Caret = static_cast<int>(programText.size() + result.Appended.size()) - 7;
  return result;
}

TRunEventCallback SetRunEventCallback(TRunEventCallback callback) {
  TRunEventCallback previous = std::move(RunEventCallback());
  RunEventCallback() = std::move(callback);
  return previous;
}

void NotifyRunEvent(TObject* sender, const AnsiString& eventName, uint8_t stage, uint8_t code) {
  if (RunEventCallback()) RunEventCallback()(sender, eventName, stage, code);
}

// ---------------------------------------------------------------------------
// Binding of the report form's events

namespace {

// Between a run's compile and its restore: outside a run the bindings that
// stay attached keep still instead of calling a program that is not there.
bool ProgramCompiled() { return Prog() != nullptr; }

bool HasProcedure(const AnsiString& name) { return ProgramCompiled() && ProcedureIndex(name) >= 0; }

void RunBound(const AnsiString& procedure) { RunProcedure(procedure, false); }

// The handlers' bodies take what the handler knows by value: a procedure may
// rebind (INIT) or detach, which frees the running handler with its captures.

struct TQueryEvent {
  const char* Name;
  TRunEventCode Code;
  TDataSetNotifyEvent TDataSet::*Event;
  bool Opens;
  bool Scrolls;
};
constexpr TQueryEvent QueryEvents[] = {
    {"BeforeOpen", recBeforeOpen, &TDataSet::BeforeOpen, true, false},
    {"AfterOpen", recAfterOpen, &TDataSet::AfterOpen, true, false},
    {"BeforeScroll", recBeforeScroll, &TDataSet::BeforeScroll, false, true},
    {"AfterScroll", recAfterScroll, &TDataSet::AfterScroll, false, true},
    {"BeforeClose", recBeforeClose, &TDataSet::BeforeClose, false, false},
    {"AfterClose", recAfterClose, &TDataSet::AfterClose, false, false},
};

void QueryEventFired(TOpenScrollSkips& skips, int n, AnsiString procedure, const TQueryEvent event,
                     TDataSet* sender) {
  if (procedure.empty() || !ProgramCompiled()) {
    if (event.Opens) skips[n] = true;
    NotifyRunEvent(sender, event.Name, 0, event.Code);
    return;
  }
  NotifyRunEvent(sender, event.Name, 1, event.Code);
  if (event.Opens) skips[n] = true;
  if (event.Scrolls && skips[n]) {
    // The scroll that opening the query causes is not the user's.
    skips[n] = false;
    return;
  }
  RunBound(procedure);
  NotifyRunEvent(sender, event.Name, 2, event.Code);
}

// The procedure's name when the program has it, else empty.
AnsiString BoundProcedure(const AnsiString& name) { return HasProcedure(name) ? name : AnsiString(); }

void BindQueryEvent(TReportRun& run, TQuery& query, int n, const TQueryEvent& event) {
  const AnsiString procedure = BoundProcedure(query.Name() + "_" + event.Name);
  std::shared_ptr<TOpenScrollSkips> skips = run.OpenScrollSkip;
  query.*event.Event = [skips, n, procedure, event](TDataSet* sender) {
    QueryEventFired(*skips, n, procedure, event, sender);
  };
}

void LabelPrinting(TA_ReportForm* form, AnsiString procedure, TObject* sender, AnsiString& value) {
  if (procedure.empty() || !ProgramCompiled()) return NotifyRunEvent(sender, "OnPrint", 0, recLabelOnPrint);
  NotifyRunEvent(sender, "OnPrint", 1, recLabelOnPrint);
  if (ScriptSession().StopRequested) return DetachRunHandlers(*form, sender);
  RunBound(procedure);
  if (auto* label = dynamic_cast<TQRLabel*>(sender)) value = label->Caption();
  NotifyRunEvent(sender, "OnPrint", 2, recLabelOnPrint);
}

void BindLabel(TA_ReportForm& form, TQRLabel& label) {
  const AnsiString procedure = BoundProcedure(label.Name() + "_OnPrint");
  TA_ReportForm* f = &form;
  label.OnPrint = [f, procedure](TObject* sender, AnsiString& value) { LabelPrinting(f, procedure, sender, value); };
}

void BandBeforePrint(TA_ReportForm* form, AnsiString procedure, TObject* sender, bool& printBand) {
  auto* band = static_cast<TQRCustomBand*>(sender);
  if (procedure.empty() || !ProgramCompiled()) {
    ExpandBandTemplates(*form, band);
    return NotifyRunEvent(sender, "BeforePrint", 0, recBandBeforePrint);
  }
  if (ScriptSession().StopRequested) return DetachRunHandlers(*form, sender);
  NotifyRunEvent(sender, "BeforePrint", 1, recBandBeforePrint);
  ExpandBandTemplates(*form, band);
  RunBound(procedure);
  printBand = band->Enabled();
  NotifyRunEvent(sender, "BeforePrint", 2, recBandBeforePrint);
}

// AfterPrint of a band and of the report, and the report's page start.
void NotifyFired(TA_ReportForm* form, AnsiString procedure, const char* eventName, TRunEventCode code,
                 TObject* sender) {
  if (procedure.empty() || !ProgramCompiled()) return NotifyRunEvent(sender, eventName, 0, code);
  if (ScriptSession().StopRequested) return DetachRunHandlers(*form, sender);
  NotifyRunEvent(sender, eventName, 1, code);
  RunBound(procedure);
  NotifyRunEvent(sender, eventName, 2, code);
}

void BindBand(TA_ReportForm& form, TQRCustomBand& band) {
  const AnsiString before = BoundProcedure(band.Name() + "_BeforePrint");
  const AnsiString after = BoundProcedure(band.Name() + "_AfterPrint");
  TA_ReportForm* f = &form;
  band.BeforePrint = [f, before](TObject* sender, bool& printBand) { BandBeforePrint(f, before, sender, printBand); };
  band.AfterPrint = [f, after](TObject* sender, bool) {
    NotifyFired(f, after, "AfterPrint", recBandAfterPrint, sender);
  };
}

// The engine keeps its printer settings per report: there is no selected
// printer to take over before a preview.
void ReportBeforePrint(TA_ReportForm* form, AnsiString procedure, TObject* sender, bool& printReport) {
  const bool bound = !procedure.empty() && ProgramCompiled();
  if (ScriptSession().StopRequested) {
    printReport = false;
    DetachRunHandlers(*form, sender);
    if (bound) return;
  }
  if (!bound) return NotifyRunEvent(sender, "BeforePrint", 0, recReportBeforePrint);
  NotifyRunEvent(sender, "BeforePrint", 1, recReportBeforePrint);
  RunBound(procedure);
  NotifyRunEvent(sender, "BeforePrint", 2, recReportBeforePrint);
}

void BindReport(TA_ReportForm& form, TQuickRep& report) {
  const AnsiString before = BoundProcedure(report.Name() + "_BeforePrint");
  const AnsiString after = BoundProcedure(report.Name() + "_AfterPrint");
  const AnsiString newPage = BoundProcedure(report.Name() + "_OnNewPage");
  TA_ReportForm* f = &form;
  report.BeforePrint = [f, before](TObject* sender, bool& printReport) {
    ReportBeforePrint(f, before, sender, printReport);
  };
  report.AfterPrint = [f, after](TObject* sender) { NotifyFired(f, after, "AfterPrint", recReportAfterPrint, sender); };
  report.OnStartPage = [f, newPage](TObject* sender) { NotifyFired(f, newPage, "NewPage", recNewPage, sender); };
}

// Remembers a label's, barcode's or memo's text in its Hint; false for other controls.
bool RememberText(TControl& control) {
  if (auto* label = dynamic_cast<TQRLabel*>(&control)) control.SetHint(label->Caption());
  else if (auto* barcode = dynamic_cast<TQRBarcode*>(&control)) control.SetHint(barcode->BarText());
  else if (auto* memo = dynamic_cast<TQRMemo*>(&control)) control.SetHint(memo->Lines()->Text());
  else return false;
  return true;
}

bool IsLiveComponent(const TA_ReportForm& form, const TComponent* component) {
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (form.Components(i) == component) return true;
  return false;
}

}  // namespace

void BindReportEvents(TReportRun& run) {
  TA_ReportForm& form = run.Form();
  for (int n = 1; n <= TA_ReportForm::QueryCount; ++n)
    if (TQuery* query = form.Query(n))
      for (const TQueryEvent& event : QueryEvents) BindQueryEvent(run, *query, n, event);
  run.RunTextComponents.clear();
  for (int i = 0; i < form.ComponentCount(); ++i) {
    auto* control = dynamic_cast<TControl*>(form.Components(i));
    if (!control) continue;
    if (RememberText(*control)) run.RunTextComponents.push_back(control);
    const AnsiString className = control->ClassName();
    if (className == "TQRLabel") BindLabel(form, *static_cast<TQRLabel*>(control));
    else if (className == "TQuickRep") {
      if (TQuickRep* report = form.Report()) BindReport(form, *report);
    } else if (auto* band = dynamic_cast<TQRCustomBand*>(control)) {
      BindBand(form, *band);
    }
  }
}

void ExpandBandTemplates(TA_ReportForm& form, TQRCustomBand* band) {
  if (ScriptSession().StopRequested) return DetachRunHandlers(form, band);
  // The band prints outside any procedure: a faulty template is a blank, never a question.
  TQuietScriptErrors quiet;
  for (int i = 0; i < form.ComponentCount(); ++i) {
    auto* control = dynamic_cast<TControl*>(form.Components(i));
    if (!control || !control->Parent() || control->Parent()->Name() != band->Name()) continue;
    if (auto* label = dynamic_cast<TQRLabel*>(control)) label->SetCaption(ExpandTemplates(control->Hint()));
    else if (auto* memo = dynamic_cast<TQRMemo*>(control)) memo->Lines()->SetText(ExpandTemplates(control->Hint()));
  }
}

void RestoreRunTexts(TReportRun& run) {
  for (TComponent* component : run.RunTextComponents) {
    // A program may have freed a remembered control during the run.
    if (!IsLiveComponent(run.Form(), component)) continue;
    auto* control = static_cast<TControl*>(component);
    if (auto* label = dynamic_cast<TQRLabel*>(control)) label->SetCaption(control->Hint());
    else if (auto* barcode = dynamic_cast<TQRBarcode*>(control)) barcode->SetBarText(control->Hint());
    else if (auto* memo = dynamic_cast<TQRMemo*>(control)) memo->Lines()->SetText(control->Hint());
  }
  run.RunTextComponents.clear();
}

void DetachRunHandlers(TA_ReportForm& form, TObject* sender) {
  TQuickRep* report = form.Report();
  if (TDataSet* data = report ? report->DataSet() : nullptr) {
    data->AfterScroll.Clear();
    data->BeforeScroll.Clear();
    data->AfterClose.Clear();
    data->BeforeClose.Clear();
    // At its last record the engine finds the end of the data.
    if (data->Active()) data->Last();
  }
  if (auto* label = dynamic_cast<TQRLabel*>(sender)) {
    label->OnPrint.Clear();
  } else if (auto* band = dynamic_cast<TQRCustomBand*>(sender)) {
    band->BeforePrint.Clear();
    band->AfterPrint.Clear();
  } else if (auto* rep = dynamic_cast<TQuickRep*>(sender)) {
    rep->BeforePrint.Clear();
    rep->AfterPrint.Clear();
    rep->OnStartPage.Clear();
  }
}
