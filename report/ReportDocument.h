// The current report of the program: its form, its program text, the file it
// came from and whether it changed since; new, load and save of the pair of
// files ".rp" (the report form as a form file) and ".pr" (the program). It
// tells its windows (ReportWindows.h) what happens and asks them what only a
// window can answer (the name of an unnamed report); it shows no window itself.
#pragma once

#include <memory>

#include "ProgEditor.h"
#include "ReportWindows.h"
#include "ScopeGuard.h"
#include "TStringList.h"
#include "uReport1.h"

class TReportRun;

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
  // False once an owner other than the document freed the form.
  bool HasForm() const { return FForm != nullptr; }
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
  // Saves to E_File (asking the windows for a name when there is none);
  // ".rpd" goes to the packed-report module. False when no name was given; a
  // failed write raises its error and leaves the old files as they were.
  bool SaveReport();

  // The windows around the document; never null (headless ones by default).
  TReportWindows& Windows() const { return *FWindows; }
  // Installs windows and gives back the previous ones; nullptr installs the
  // headless ones. A TReportWindowsScope puts the previous ones back.
  std::unique_ptr<TReportWindows> SetWindows(std::unique_ptr<TReportWindows> windows);

  // The run in progress on this document, nullptr between runs; a run sets
  // itself for its lifetime (RunDriver.h).
  TReportRun* ActiveRun() const { return FActiveRun; }
  TReportRun* SetActiveRun(TReportRun* run);

private:
  class TFormWatch;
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
  // Learns that an owner other than the document freed the form.
  std::unique_ptr<TFormWatch> FFormWatch;
  TReportRun* FActiveRun = nullptr;
  TPlainTextEditor FProgram;
  AnsiString FFile, FCurrentFileName, FCurrentFileDir;
  AnsiString FSaveCaption = "&Save";
};

// Installs windows on a document for the lifetime of the scope.
using TReportWindowsScope =
    TObjectHookScope<TReportDocument, std::unique_ptr<TReportWindows>, &TReportDocument::SetWindows>;
