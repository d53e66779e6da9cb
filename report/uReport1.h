// The report form: the component tree of a report (QuickRep1 with its bands
// and controls, the queries and databases it reads, the export filters), as
// stored whole in a ".rp" file. It knows no run and no design state: a run is
// a TReportRun (RunDriver.h), and the design surface that edits the tree
// watches the form through its view (TReportFormView below). It is a plain
// component tree, so it works the same with and without windows.
#pragma once

#include "AppEvnts.h"
#include "DBTables.h"
#include "Forms.h"
#include "QuickRpt.h"
#include "ScopeGuard.h"

// What the form's own handlers tell the window that shows it (the design
// surface): activation, closing, the application's messages while it is
// active, and presses that controls report themselves. Stored report files
// bind the form's events to these handlers by name, so the form keeps them
// and passes each on. Every step defaults to nothing.
class TReportFormView {
public:
  virtual ~TReportFormView() = default;
  virtual void FormCreated() {}
  virtual void FormActivated() {}
  virtual void FormDeactivated() {}
  virtual void FormClosed() {}
  virtual void ApplicationMessage(TMsg& /*msg*/, bool& /*handled*/) {}
  // A control that reports its own presses (a placed barcode) was pressed.
  virtual void ControlPressed(TControl* /*control*/) {}
};

class TA_ReportForm : public TForm {
  DECLARE_CLASS(TA_ReportForm, TForm)
public:
  static constexpr int QueryCount = 6;
  static constexpr int DatabaseCount = 2;

  // Builds the fixed components (Q1..Q6, Database1/2, ApplicationEvents1,
  // the three filters, QRCompositeReport1) and an empty QuickRep1.
  explicit TA_ReportForm(TComponent* owner);
  ~TA_ReportForm() override;

  // Q1 .. Q6 by number; nullptr for another number or after a load without it.
  TQuery* Query(int n) const;
  // Database1, Database2 by number.
  TDatabase* Database(int n) const;
  // The report of the form: the component named "QuickRep1" after a load.
  TQuickRep* Report() const { return FReport; }
  void SetReport(TQuickRep* report);

  // The window that shows the form (nullptr: none). SetView gives back the
  // previous one; a TReportFormViewScope puts it back.
  TReportFormView* View() const { return FView; }
  TReportFormView* SetView(TReportFormView* view);

  // Published handlers, bound by name in stored files.
  void FormActivate(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void FormCreate(TObject* sender);
  void FormDeactivate(TObject* sender);
  void ApplicationEvents1Message(TMsg& msg, bool& handled);

  // The prefix followed by the smallest number from 1 on that no component
  // of the form bears.
  AnsiString FirstFreeName(const AnsiString& prefix) const;
  // Creates a component of a designer kind for the control under a screen
  // point: the control's first band-like ancestor (itself included) becomes
  // the parent of kinds 2..10, placed at the point in the band's client
  // coordinates; kinds 11..15 go on QuickRep1. nullptr when nothing is made.
  TComponent* CreateComponent(TControl* control, int kind, TPoint screenPoint);
  // The same at the screen point (1, 1), where a program's CREATE places.
  TComponent* CreateComponent(TControl* control, int kind);
  // Frees a component with its child controls; a chart takes its inner
  // chart along, the report itself is never deleted.
  void DeleteComponent(TComponent* component);
  // The form-file text of one component (and the controls it contains).
  AnsiString ComponentAsText(TComponent* component) const;

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  TQuickRep* FReport = nullptr;
  TReportFormView* FView = nullptr;
};

// Installs a view on the form for the lifetime of the scope.
using TReportFormViewScope = TObjectHookScope<TA_ReportForm, TReportFormView*, &TA_ReportForm::SetView>;

// Registers the classes report files name (the form, the printable controls,
// the designer's own classes and the chart classes), once.
void RegisterReportFormClasses();
