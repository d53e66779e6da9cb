// The windows around a report document and its runs: the main window, the
// report form, the object inspector, the progress form, the design surface
// and the packed-report module. The document and its runs tell them what
// happens and ask them what only a window can answer; every step defaults to
// nothing, so documents and runs work headless. The designer's shell
// implements it and installs it on the document with a TReportWindowsScope.
#pragma once

#include "Classes.h"
#include "Graphics.h"

class TA_ReportForm;

class TReportWindows {
public:
  virtual ~TReportWindows() = default;

  // --- progress form ---
  // Shows the progress form with its bar at position (KeepProgress: where it is).
  static constexpr int KeepProgress = -1;
  virtual void ShowProgress(int /*position*/) {}
  virtual void HideProgress() {}

  // --- the designer's windows ---
  // Hide and show the main window, the report form and the object inspector
  // around a run.
  virtual void HideDesigner() {}
  virtual void ShowDesigner() {}
  virtual void FocusMainWindow() {}
  // Inspector at the left under the main window, the report form beside it.
  virtual void PlaceWindows(TA_ReportForm& /*form*/) {}
  virtual void ShowReportForm(TA_ReportForm& /*form*/) {}
  virtual void ClearMacroName() {}
  // The File > Save caption changed.
  virtual void SaveCaptionChanged(const AnsiString& /*caption*/) {}

  // --- object inspector ---
  virtual void CloseInspector() {}
  // Creates the object inspector when it does not exist; false when that fails.
  virtual bool EnsureInspector() { return true; }
  // Lets the inspector show the form's components with root selected.
  virtual void ShowInspector(TComponent* /*root*/, bool /*show*/) {}

  // --- design surface ---
  virtual void RemoveDesignPopup() {}
  // The document is about to free the form's components (a new report or a
  // load): whatever refers to them lets go (selection, frames).
  virtual void DocumentReplacing() {}
  // The form holds the new report; loaded: it came from a file, and its
  // report becomes the selected component.
  virtual void DocumentReplaced(bool /*loaded*/) {}
  // A save or a run begins: any keyboard move or drag ends.
  virtual void EndDesignMoves() {}
  // The report pair is about to be written.
  virtual void BeforeSave() {}
  // A running program places a component at this screen point (CREATE).
  virtual void ProgramPlacesAt(TPoint /*screenPoint*/) {}

  // --- files ---
  // The name to save an unnamed report under: the save dialog, started at
  // fileName in dir. Empty when the user cancelled (and headless, where no
  // one can answer).
  virtual AnsiString AskReportFileName(const AnsiString& /*fileName*/, const AnsiString& /*dir*/) { return {}; }
  // A packed report (".rpd") is opened or saved by the packed-report module;
  // fromUnpacked: its unpacked files exist and are packed again.
  virtual void OpenPackedReport(const AnsiString& /*fileName*/) {}
  virtual void SavePackedReport(const AnsiString& /*fileName*/, bool /*fromUnpacked*/) {}
};
