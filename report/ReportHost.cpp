// The script host of the report program: each call goes to the current
// report document, its report form or the run driver.
#include "ReportHost.h"

#include "Dialogs.h"
#include "ReportDocument.h"
#include "ReportMembers.h"
#include "RunBinding.h"
#include "RunDriver.h"
#include "uReport1.h"
#include "SystemUtilities.h"

void TReportHost::LoadReport(const AnsiString& fileName) { FDocument.LoadReport(fileName); }

void TReportHost::OpenPackedReport(const AnsiString& fileName) { FDocument.Windows().OpenPackedReport(fileName); }

void TReportHost::SaveReport() { FDocument.SaveReport(); }

void TReportHost::SkipRestoreAfterRun() { FDocument.Form().SkipRestoreAfterRun = true; }

void TReportHost::ShowDesigner() { RunWindows().ShowDesigner(); }

AnsiString TReportHost::ExpandTemplates(const AnsiString& text) { return ::ExpandTemplates(text); }

void TReportHost::BindReportEvents() { FDocument.Form().BindReportEvents(); }

TForm* TReportHost::ReportForm() { return &FDocument.Form(); }

AnsiString TReportHost::CreateComponent(int designerKind, TControl* parent) {
  TComponent* created = FDocument.Form().CreateComponent(parent, designerKind);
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

TReportHost& InstallReportHost(TReportDocument& document) {
  auto host = std::make_unique<TReportHost>(document);
  TReportHost& installed = *host;
  SetScriptHost(std::move(host));
  RegisterReportMembers();
  InstallGroupExpressionEvaluator();
  return installed;
}
