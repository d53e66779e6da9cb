// The script host of the report program: each call goes to the current
// report document, its report form or the run driver.
#include "ReportHost.h"

#include "Dialogs.h"
#include "ExprMembers.h"
#include "ReportDocument.h"
#include "ReportMembers.h"
#include "RunBinding.h"
#include "RunDriver.h"
#include "uReport1.h"
#include "SystemUtilities.h"

void TReportHost::LoadReport(const AnsiString& fileName) { FDocument.LoadReport(fileName); }

void TReportHost::OpenPackedReport(const AnsiString& fileName) { FDocument.Windows().OpenPackedReport(fileName); }

void TReportHost::SaveReport() { FDocument.SaveReport(); }

// Outside a run there is no saved state to keep.
void TReportHost::SkipRestoreAfterRun() {
  if (TReportRun* run = FDocument.ActiveRun()) run->SkipRestoreAfterRun = true;
}

void TReportHost::ShowDesigner() { FDocument.Windows().ShowDesigner(); }

AnsiString TReportHost::ExpandTemplates(const AnsiString& text) { return ::ExpandTemplates(text); }

// Outside a run the bindings are made as a run makes them; the texts they
// remember are restored by no run.
void TReportHost::BindReportEvents() {
  if (TReportRun* run = FDocument.ActiveRun()) return ::BindReportEvents(*run);
  TReportRun bindingOnly(FDocument);
  ::BindReportEvents(bindingOnly);
}

TForm* TReportHost::ReportForm() { return &FDocument.Form(); }

AnsiString TReportHost::CreateComponent(int designerKind, TControl* parent) {
  const TPoint at{1, 1};
  FDocument.Windows().ProgramPlacesAt(at);
  TComponent* created = FDocument.Form().CreateComponent(parent, designerKind, at);
  return created ? created->Name() : AnsiString();
}

void TReportHost::PostCloseRequest() {
  if (OnCloseRequest) OnCloseRequest();
}

void TReportHost::SetClipboardText(const AnsiString& text) {
  Clipboard()->Clear();
  Clipboard()->SetAsText(text);
}

bool TReportHost::RunProcess(const AnsiString& commandLine, bool wait, bool show) {
  return ::RunProcess(commandLine, wait, show);
}

TReportHostScope::TReportHostScope(TReportDocument& document) : FGroups(ScriptGroupExpressionEvaluator()) {
  auto host = std::make_unique<TReportHost>(document);
  FHost = host.get();
  FHostScope.emplace(std::move(host));
  for (auto& [className, handler] : ReportMemberHandlers())
    FMembers.push_back(std::make_unique<TMemberHandlerScope>(className, std::move(handler)));
}

TReportHostScope::~TReportHostScope() = default;
