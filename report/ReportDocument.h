// The current report of the program: its form, its program text, the file it
// came from and whether it changed since; new, load and save of the pair of
// files ".rp" (the report form as a form file) and ".pr" (the program).
#pragma once

#include <memory>

#include "ProgEditor.h"
#include "TStringList.h"
#include "uReport1.h"

// The windows around the document (main window, object inspector, progress
// form, design popup menu, packed reports). Every step defaults to nothing,
// so the document runs headless; the designer overrides what it shows.
class TReportWindows {
public:
  virtual ~TReportWindows() = default;
  virtual void RemoveDesignPopup() {}
  virtual void ShowProgress() {}
  virtual void CloseInspector() {}
  // Creates the object inspector when it does not exist; false when that fails.
  virtual bool EnsureInspector() { return true; }
  // Lets the inspector show the form's components with root selected.
  virtual void ShowInspector(TComponent* /*root*/, bool /*show*/) {}
  virtual void FocusMainWindow() {}
  // Inspector at the left under the main window, the report form beside it.
  virtual void PlaceWindows(TA_ReportForm& /*form*/) {}
  virtual void ShowReportForm(TA_ReportForm& /*form*/) {}
  virtual void ClearMacroName() {}
  // The File > Save caption changed.
  virtual void SaveCaptionChanged(const AnsiString& /*caption*/) {}
  // A packed report (".rpd") is opened or saved by the packed-report module;
  // fromUnpacked: its unpacked files exist and are packed again.
  virtual void OpenPackedReport(const AnsiString& /*fileName*/) {}
  virtual void SavePackedReport(const AnsiString& /*fileName*/, bool /*fromUnpacked*/) {}
};

class TReportDocument {
public:
  static constexpr const char* DefaultProgram = "Procedure Main;\r\nbegin\r\nend;";

  // Makes the report form, owned by owner (nullptr: by the document). A form
  // owned elsewhere must outlive every use of the document but its destructor.
  explicit TReportDocument(TComponent* owner = nullptr);
  ~TReportDocument();
  TReportDocument(const TReportDocument&) = delete;
  TReportDocument& operator=(const TReportDocument&) = delete;

  TA_ReportForm& Form() const { return *FForm; }
  // The program editor's text (lines ended by CR LF).
  TPlainTextEditor& ProgramEditor() { return FProgram; }
  AnsiString ProgramText() const { return FProgram.Text(); }
  void SetProgramText(const AnsiString& text) { FProgram.SetText(text); }

  // The full name of the current report file; empty before the first save.
  const AnsiString& E_File() const { return FFile; }
  // Updates CurrentFileName and CurrentFileDir (empty for a blank name).
  void SetE_File(const AnsiString& fileName);
  const AnsiString& CurrentFileName() const { return FCurrentFileName; }
  // Ends with the path separator when known.
  const AnsiString& CurrentFileDir() const { return FCurrentFileDir; }
  // "&Save" before the first new, load or save, then "&Save " + E_File.
  const AnsiString& SaveCaption() const { return FSaveCaption; }
  bool ReportModified = false;
  // The program's folder, ending with the path separator.
  AnsiString ProgramDir;

  // The default report (six bands); clearQueries empties Q1..Q6 as well.
  void NewReport(bool clearQueries);
  // Loads a report file and its program; a missing file only shows a message.
  void LoadReport(const AnsiString& fileName);
  // The same without the existence check and without focusing windows.
  void LoadReportQuiet(const AnsiString& fileName);
  // File > Open's choice: a packed report (".rpd") goes to the packed-report
  // module, any other name to LoadReport.
  void OpenReportFile(const AnsiString& fileName);
  // Saves to E_File (asking for a name when there is none); ".rpd" goes to
  // the packed-report module. False when the name dialog was cancelled; a
  // failed write raises its error and leaves the old files as they were.
  bool SaveReport();

  // The windows around the document; never null (headless ones by default).
  TReportWindows& Windows() const { return *FWindows; }
  void SetWindows(std::unique_ptr<TReportWindows> windows);

private:
  friend class TA_ReportForm;
  // The form was freed by its owner before the document.
  void FormFreed() { FForm = nullptr; }
  void SetSaveCaption();
  void LoadReportFiles(const AnsiString& fileName, bool quiet);
  bool ReadReportFile(const AnsiString& text);
  void FreeFormControls();
  void FreeFormComponents();
  void CreateDefaultReport();
  void WriteReportPair();

  std::unique_ptr<TReportWindows> FWindows;
  std::unique_ptr<TA_ReportForm> FOwnedForm;
  TA_ReportForm* FForm = nullptr;
  TPlainTextEditor FProgram;
  AnsiString FFile, FCurrentFileName, FCurrentFileDir;
  AnsiString FSaveCaption = "&Save";
};
