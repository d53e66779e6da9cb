// The report subsystem as the script's host: what a program asks of the
// report (LOAD, SAVE, TEXTEVAL, INIT, CREATE, TOCLIPBOARD …) reaches the
// current report document through it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ExprMembers.h"
#include "QuickRpt.h"
#include "ScriptHost.h"

class TReportDocument;

class TReportHost : public TScriptHost {
public:
  explicit TReportHost(TReportDocument& document) : FDocument(document) {}

  void LoadReport(const AnsiString& fileName) override;
  void OpenPackedReport(const AnsiString& fileName) override;
  void SaveReport() override;
  void SkipRestoreAfterRun() override;
  void ShowDesigner() override;
  AnsiString ExpandTemplates(const AnsiString& text) override;
  void BindReportEvents() override;
  TForm* ReportForm() override;
  AnsiString CreateComponent(int designerKind, TControl* parent) override;
  // The report creator, the restricted mode and the input form belong to the
  // designer's windows: until they exist these do nothing, an input counts as
  // finished and not confirmed, and no place was left.
  void CreateSimpleReport() override {}
  void CreateMasterDetailReport(const AnsiString&, const AnsiString&) override {}
  void SetModifyAllowed(bool) override {}
  void InputClear() override {}
  void InputBegin() override {}
  bool InputFinished() override { return true; }
  bool InputOk() override { return false; }
  bool InputLeft(int) override { return false; }
  // Calls OnCloseRequest, which the main window (or a batch run) sets.
  void PostCloseRequest() override;
  void SetClipboardText(const AnsiString& text) override;
  // Shows the start error of a command line that cannot be started.
  bool RunProcess(const AnsiString& commandLine, bool wait, bool show) override;

  std::function<void()> OnCloseRequest;
  TReportDocument& Document() const { return FDocument; }

private:
  TReportDocument& FDocument;
};

// Installs, for the lifetime of the scope, a host for the document together
// with the report members and the group-expression evaluator, and puts the
// previous ones back afterwards. The scope must end before the document.
class TReportHostScope {
public:
  explicit TReportHostScope(TReportDocument& document);
  ~TReportHostScope();
  TReportHostScope(const TReportHostScope&) = delete;
  TReportHostScope& operator=(const TReportHostScope&) = delete;
  TReportHost& Host() const { return *FHost; }

private:
  TReportHost* FHost = nullptr;
  std::optional<TScriptHostScope> FHostScope;
  std::vector<std::unique_ptr<TMemberHandlerScope>> FMembers;
  TQRExpressionEvaluatorScope FGroups;
};
