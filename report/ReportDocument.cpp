// New, load and save of a report's pair of files. A load reads the report
// file into a scratch form first, so a damaged file leaves the open report as
// it was; a save writes both files beside their targets and renames them into
// place, so a failed save leaves the old pair as it was.
#include "ReportDocument.h"

#include "Dialogs.h"
#include "FileSystem.h"
#include "ScopeGuard.h"
#include "Streaming.h"

namespace {

constexpr const char* FileNotExists = " file not exists";
constexpr const char* InvalidFile = "Invalid file: ";
constexpr const char* ExtensionMessage = " extension must bee \".rp\" or \".rpd\"";
constexpr const char* InspectorError =
    "Unknow error. Can not create object inspector.\rPlease, save report and restart Vorda.";

// Runs a step whose errors do not stop the operation.
template <class F> void IgnoringErrors(F step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

bool IsControl(const TComponent* c) { return dynamic_cast<const TControl*>(c) != nullptr; }

}  // namespace

// Asks to be told when the form is freed, so that a form owned elsewhere
// (by the application, where programs find it by name) may go first.
class TReportDocument::TFormWatch : public TComponent {
public:
  TFormWatch(TReportDocument& document, TA_ReportForm& form) : TComponent(nullptr), FDocument(document) {
    FreeNotification(&form);
  }

protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == FDocument.FForm) FDocument.FForm = nullptr;
  }

private:
  TReportDocument& FDocument;
};

TReportDocument::TReportDocument(TComponent* owner) : FWindows(std::make_unique<TReportWindows>()) {
  if (owner) {
    FForm = new TA_ReportForm(owner);  // freed by its owner
  } else {
    FOwnedForm = std::make_unique<TA_ReportForm>(nullptr);
    FForm = FOwnedForm.get();
  }
  FFormWatch = std::make_unique<TFormWatch>(*this, *FForm);
}

TReportDocument::~TReportDocument() {
  // The watch goes before the form it watches.
  FFormWatch.reset();
}

std::unique_ptr<TReportWindows> TReportDocument::SetWindows(std::unique_ptr<TReportWindows> windows) {
  std::unique_ptr<TReportWindows> previous = std::move(FWindows);
  FWindows = windows ? std::move(windows) : std::make_unique<TReportWindows>();
  return previous;
}

TReportRun* TReportDocument::SetActiveRun(TReportRun* run) {
  TReportRun* previous = FActiveRun;
  FActiveRun = run;
  return previous;
}

void TReportDocument::SetE_File(const AnsiString& fileName) {
  FFile = fileName;
  if (Trim(fileName).empty()) {
    FCurrentFileName.clear();
    FCurrentFileDir.clear();
  } else {
    FCurrentFileName = ExtractFileName(fileName);
    FCurrentFileDir = ExtractFilePath(fileName);
  }
}

void TReportDocument::SetSaveCaption() {
  FSaveCaption = "&Save " + FFile;
  FWindows->SaveCaptionChanged(FSaveCaption);
}

// ---------------------------------------------------------------------------
// New report

void TReportDocument::NewReport(bool clearQueries) {
  FWindows->RemoveDesignPopup();
  if (clearQueries) {
    for (int n = 1; n <= TA_ReportForm::QueryCount; ++n) {
      if (TQuery* q = FForm->Query(n)) {
        q->SQL()->Clear();  // closes the query
        q->SetDatabaseName("");
      }
    }
  }
  SetProgramText(DefaultProgram);
  FreeFormControls();
  CreateDefaultReport();
  FWindows->DocumentReplaced(false);
}

// Frees the controls of the form, the last first; queries, databases,
// filters and application events stay. A band takes its children along.
void TReportDocument::FreeFormControls() {
  TA_ReportForm& form = *FForm;
  FWindows->DocumentReplacing();
  for (int i = form.ComponentCount() - 1; i >= 0; --i) {
    if (i >= form.ComponentCount()) continue;
    TComponent* c = form.Components(i);
    if (IsControl(c)) IgnoringErrors([c] { delete c; });
  }
}

void TReportDocument::CreateDefaultReport() {
  TA_ReportForm& form = *FForm;
  auto* report = new TQuickRep(&form);  // freed by the form
  report->SetName("QuickRep1");
  report->SetParent(&form);
  report->SetBounds(0, 0, report->Width(), report->Height());
  report->Font()->SetName("Arial");
  report->Font()->SetHeight(-13);
  report->SetDataSet(form.Query(1));
  form.SetReport(report);
  FWindows->CloseInspector();
  FWindows->ShowInspector(report, true);

  TQuickRepOptions options = report->Options();
  report->SetOptions(options << qoCompression);
  auto band = [&](TQRBandType type, int height) {
    auto* b = new TQRBand(&form);  // freed by the form
    b->SetName(form.FirstFreeName("QRBand"));
    b->SetParent(report);
    b->SetBandType(type);
    if (height > 0) b->SetHeight(height);
  };
  band(rbPageHeader, 20);
  band(rbTitle, 0);
  band(rbColumnHeader, 0);
  band(rbDetail, 0);
  auto* sub = new TQRSubDetail(&form);  // freed by the form
  sub->SetName(form.FirstFreeName("QRSubDetail"));
  sub->SetParent(report);
  sub->SetDataSet(form.Query(2));
  band(rbPageFooter, 20);
}

// ---------------------------------------------------------------------------
// Load

void TReportDocument::LoadReport(const AnsiString& fileName) {
  if (!FileExists(fileName)) {
    MessageDlg(fileName + FileNotExists, mtError, TMsgDlgButtons{mbOK});
    return;
  }
  LoadReportFiles(fileName, false);
}

void TReportDocument::LoadReportQuiet(const AnsiString& fileName) { LoadReportFiles(fileName, true); }

void TReportDocument::OpenReportFile(const AnsiString& fileName) {
  if (AnsiLowerCase(ExtractFileExt(fileName)) == ".rpd") FWindows->OpenPackedReport(fileName);
  else LoadReport(fileName);
}

void TReportDocument::LoadReportFiles(const AnsiString& fileName, bool quiet) {
  FWindows->ShowProgress(TReportWindows::KeepProgress);
  Application()->ProcessMessages();

  // The report file is read and checked whole before anything changes.
  AnsiString reportText;
  try {
    reportText = ReadWholeFile(fileName);
    TA_ReportForm scratch(nullptr);
    scratch.DestroyComponents();
    ReadComponentFromText(reportText, &scratch);
    // A form file without the report would leave nothing to run or design.
    if (!dynamic_cast<TQuickRep*>(scratch.FindComponent("QuickRep1")))
      throw EReadError(Format(StreamMsg::ComponentNotFound, {AnsiString("QuickRep1")}));
  } catch (const std::exception& e) {
    Application()->ShowException(e);
    return;
  }

  SetE_File(fileName);
  AnsiString programDir = FCurrentFileDir;
  if (!programDir.empty()) programDir = IncludeTrailingPathDelimiter(programDir);
  const AnsiString programFile = programDir + ChangeFileExt(FCurrentFileName, ".pr");
  TStringList program;
  try {
    program.LoadFromFile(programFile);
  } catch (const std::exception&) {
    MessageDlg(InvalidFile + programFile, mtError, TMsgDlgButtons{mbOK});
    program.Clear();
  }
  SetProgramText(program.Text());
  ReportModified = false;
  SetSaveCaption();

  IgnoringErrors([this] { FWindows->CloseInspector(); });
  IgnoringErrors([this] { FWindows->DocumentReplacing(); });
  FreeFormComponents();
  if (!quiet) FWindows->FocusMainWindow();
  FWindows->ShowProgress(TReportWindows::KeepProgress);
  Application()->ProcessMessages();

  ReadReportFile(reportText);
  Application()->ProcessMessages();
  FForm->SetName("A_ReportForm");

  if (!FWindows->EnsureInspector()) MessageDlg(InspectorError, mtError, TMsgDlgButtons{mbOK});
  FWindows->PlaceWindows(*FForm);
  FForm->SetReport(dynamic_cast<TQuickRep*>(FForm->FindComponent("QuickRep1")));
  FWindows->DocumentReplaced(true);
  if (quiet) {
    FWindows->ShowProgress(TReportWindows::KeepProgress);
    FWindows->ShowInspector(FForm->Report(), false);
    return;
  }
  FWindows->ShowReportForm(*FForm);
  FWindows->ShowInspector(FForm->Report(), true);
  FWindows->FocusMainWindow();
  FWindows->ClearMacroName();
}

// Frees every component of the form, the last first. An unnamed one is
// named first (with the first free "X" name) so that its notifications can
// name it; barcodes go with the control that contains them.
void TReportDocument::FreeFormComponents() {
  TA_ReportForm& form = *FForm;
  for (int i = form.ComponentCount() - 1; i >= 0; --i) {
    if (i >= form.ComponentCount()) continue;
    TComponent* c = form.Components(i);
    IgnoringErrors([&] {
      if (c->Name().empty()) c->SetName(form.FirstFreeName("X"));
      auto* control = dynamic_cast<TControl*>(c);
      if (dynamic_cast<TQRBarcode*>(c) && control->Parent()) return;
      delete c;
    });
  }
}

bool TReportDocument::ReadReportFile(const AnsiString& text) {
  // The text was read into a scratch form already; reading it again into
  // the emptied form gives the same components.
  try {
    ReadComponentFromText(text, FForm);
    return true;
  } catch (const std::exception& e) {
    Application()->ShowException(e);
    return false;
  }
}

// ---------------------------------------------------------------------------
// Save

bool TReportDocument::SaveReport() {
  IgnoringErrors([this] { FWindows->EndDesignMoves(); });
  IgnoringErrors([this] { FWindows->RemoveDesignPopup(); });
  if (Trim(FCurrentFileName).empty()) {
    const AnsiString chosen = FWindows->AskReportFileName(FCurrentFileName, FCurrentFileDir);
    if (chosen.empty()) return false;
    SetE_File(chosen);
  }
  const AnsiString ext = AnsiLowerCase(ExtractFileExt(FFile));
  if (ext != ".rp" && ext != ".rpd") MessageDlg(FFile + ExtensionMessage, mtError, TMsgDlgButtons{mbOK});
  if (ext == ".rpd") {
    const AnsiString unpacked =
        ProgramDir + "temp_open" + PathDelim + ChangeFileExt(ExtractFileName(FFile), ".pr");
    FWindows->SavePackedReport(FFile, FileExists(unpacked));
    return true;
  }
  SetE_File(ChangeFileExt(FFile, ".rp"));
  FWindows->BeforeSave();
  SetSaveCaption();
  WriteReportPair();
  ReportModified = false;
  return true;
}

// Both files are written beside their targets first; only when both are
// complete do they replace the old pair. Errors travel on to the caller.
void TReportDocument::WriteReportPair() {
  ReplaceFilePair(FFile, ChangeFileExt(FFile, ".pr"), [this](const AnsiString& reportTemp, const AnsiString& programTemp) {
    TStringList program;
    program.SetText(ProgramText());
    program.SaveToFile(programTemp);
    WriteComponentFile(reportTemp, FForm);
  });
}
