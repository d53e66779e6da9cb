// The report form: at once the report (QuickRep1 with its bands and controls,
// the queries and databases it reads) and the design surface that edits it.
// It is a plain component tree, so it works the same with and without windows.
#pragma once

#include <vector>

#include "AppEvnts.h"
#include "DBTables.h"
#include "Forms.h"
#include "QuickRpt.h"

class TReportDocument;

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

  // The document this form belongs to (nullptr for a form on its own).
  TReportDocument* Document() const { return FDocument; }
  void SetDocument(TReportDocument* document) { FDocument = document; }

  // Published handlers, bound by name in stored files.
  void FormActivate(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void FormCreate(TObject* sender);
  void FormDeactivate(TObject* sender);
  void ApplicationEvents1Message(TMsg& msg, bool& handled);

  // --- design surface (model half) ---

  // name prefix followed by the smallest number from 1 on that no component
  // of the form bears.
  AnsiString FirstFreeName(const AnsiString& prefix) const;
  // Creates a component of a designer kind for the control under a screen
  // point: the control's first band-like ancestor (itself included) becomes
  // the parent of kinds 2..10, placed at the point in the band's client
  // coordinates; kinds 11..15 go on QuickRep1. nullptr when nothing is made.
  TComponent* CreateComponent(TControl* control, int kind, TPoint screenPoint);
  // The same at the screen point (1, 1), which becomes DownPoint (the
  // script's CREATE places components so).
  TComponent* CreateComponent(TControl* control, int kind);
  // Frees a component with its child controls; a chart takes its inner
  // chart along, the report itself is never deleted.
  void DeleteComponent(TComponent* component);
  // The form-file text of one component (and the controls it contains).
  AnsiString ComponentAsText(TComponent* component) const;
  // Frees every selection frame and empties the multi-selection.
  void RemoveFrames();
  // Ends a keyboard move or a drag: the frame fits its control again.
  void RefitFrame();
  void EndDragOperation();

  TControl* CurrentComponent = nullptr;
  // The frame (a bevel) around CurrentComponent.
  TControl* SelectionFrame = nullptr;
  // Names of the multi-selection, without duplicates, in the order added.
  std::vector<AnsiString> MultiSelection;
  int DragState = -1;
  bool ButtonDown = false;
  TPoint DownPoint{0, 0};
  // A control that reported a press itself (placed barcodes), used once
  // instead of the hit test.
  TControl* PreferredHit = nullptr;
  bool Busy = false;

  // --- run state and operations ---
  // Bodies live with the run driver (RunBinding.cpp, RunDriver.cpp).
  AnsiString SavedQuerySql[QueryCount];
  bool SavedQueryActive[QueryCount] = {};
  // Labels, barcodes and memos whose template text is kept in their Hint.
  std::vector<TComponent*> RunTextComponents;
  bool SkipRestoreAfterRun = false;
  // Indexed by the query's digit 1..6 (0 unused).
  bool OpenScrollSkip[QueryCount + 1] = {};

  void BindReportEvents();
  void ExpandBandTemplates(TQRCustomBand* band);
  void RestoreRunTexts();
  void DetachRunHandlers(TObject* sender);
  void PrepareRun();
  void RestoreAfterRun();
  void RunPreview();
  void RunPreviewHidden();
  void RunPrint();
  void RunProgramProcedure(const AnsiString& name);
  // --- end of run state and operations ---

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  TQuickRep* FReport = nullptr;
  TReportDocument* FDocument = nullptr;
};

// Registers the classes report files name (the form, the printable controls,
// the designer's own classes and the chart classes), once.
void RegisterReportFormClasses();
