// The designer's windows as the document sees them: its news passed to the
// design surface, and the save dialog.
#include "DesignerWindows.h"

#include "DesignSurface.h"
#include "Dialogs.h"

namespace {
constexpr const char* SaveFilter = "*.rp   (report)  *.rpd  (report with data compress)|*.rp;*.rpd";
}  // namespace

void TDesignerWindows::RemoveDesignPopup() { FSurface.RemoveDesignPopup(); }

void TDesignerWindows::DocumentReplacing() { FSurface.DocumentReplacing(); }

void TDesignerWindows::DocumentReplaced(bool loaded) { FSurface.DocumentReplaced(loaded); }

void TDesignerWindows::EndDesignMoves() { FSurface.EndDragOperation(); }

// Frames never reach the file; they go as they did when they were the report's.
void TDesignerWindows::BeforeSave() { FSurface.RemoveFrames(); }

void TDesignerWindows::ProgramPlacesAt(TPoint screenPoint) { FSurface.DownPoint = screenPoint; }

AnsiString TDesignerWindows::AskReportFileName(const AnsiString& fileName, const AnsiString& dir) {
  TSaveDialog dialog(nullptr);
  dialog.SetDefaultExt(".rp");
  dialog.SetFilter(SaveFilter);
  dialog.SetFileName(fileName);
  if (!dir.empty()) dialog.SetInitialDir(dir);
  return dialog.Execute() ? dialog.FileName() : AnsiString();
}

bool SaveReportAs(TReportDocument& document) {
  const AnsiString chosen = document.Windows().AskReportFileName(document.CurrentFileName(), document.CurrentFileDir());
  if (chosen.empty()) return false;
  document.SetE_File(chosen);
  return document.SaveReport();
}
