// Running the report: the program's MAIN, the bound events, the preview or the
// printer, and afterwards everything the run changed put back. The run
// operations themselves are methods of TA_ReportForm (uReport1.h).
#pragma once

#include <memory>

#include "SysUtils.h"

class TQuickRep;

// True when previews are shown in a window (real dialogs are installed); a
// batch run only prepares the pages, as if the preview were closed at once.
bool PreviewsShown();
// Prepares the report and shows it in the modal preview until it is closed; a
// stop asked for while preparing cancels it before any window opens.
void ShowReportPreview(TQuickRep& report);

// The windows a run hides and shows again. Each step does nothing until the
// designer's windows exist and install their own.
class TRunWindows {
public:
  virtual ~TRunWindows() = default;
  virtual void ShowProgress(int /*position*/) {}
  virtual void HideProgress() {}
  // The main window, the report form and the object inspector.
  virtual void HideDesigner() {}
  virtual void ShowDesigner() {}
};
// The installed windows (the silent ones until set); nullptr restores those.
TRunWindows& RunWindows();
std::unique_ptr<TRunWindows> SetRunWindows(std::unique_ptr<TRunWindows> windows);

// The lines that enclose program text appended for one run of "LetStart".
inline constexpr const char* LetStartBegin = "//++/Begin LetStart temp";
inline constexpr const char* LetStartEnd = "//--/End LetStart temp";
// The program text with the handed-over text appended between the two marker
// lines, and the reverse: the text without the marker line and all after it.
AnsiString AppendLetStartBlock(const AnsiString& programText, const AnsiString& handedOver);
AnsiString RemoveLetStartBlock(const AnsiString& programText);
