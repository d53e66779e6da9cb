// The designer's side of a document's windows: what the document and its runs
// tell the design surface, and the save dialog that names an unnamed report.
// The main window, the object inspector and the progress form build on it.
#pragma once

#include "ReportDocument.h"

class TDesignSurface;

class TDesignerWindows : public TReportWindows {
public:
  explicit TDesignerWindows(TDesignSurface& surface) : FSurface(surface) {}

  void RemoveDesignPopup() override;
  void DocumentReplacing() override;
  void DocumentReplaced(bool loaded) override;
  void EndDesignMoves() override;
  void BeforeSave() override;
  void ProgramPlacesAt(TPoint screenPoint) override;
  // The save dialog (default extension ".rp", the report filter), started at
  // fileName in dir.
  AnsiString AskReportFileName(const AnsiString& fileName, const AnsiString& dir) override;

private:
  TDesignSurface& FSurface;
};

// File > "Save &as ...": asks the document's windows for a name, starting at
// the current file, and saves the report under it; false when none was given.
bool SaveReportAs(TReportDocument& document);
