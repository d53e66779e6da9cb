// The member groups of the report engine's objects: the report itself (page
// number, prepare, preview, print, export, load and save of the report), the
// rich text (its lines and LOADANDEVAL) and the graph (REFRESH), plus the
// script evaluator of group expressions.
#include "ReportMembers.h"


#include "ExprMembersInternal.h"
#include "FileSystem.h"
#include "Forms.h"
#include "QRChart.h"
#include "QRPFile.h"
#include "QRTextFilters.h"
#include "QuickRpt.h"
#include "ReportDocument.h"
#include "ReportHost.h"
#include "RichText.h"
#include "RunBinding.h"
#include "RunDriver.h"
#include "ScriptHost.h"
#include "ScriptSession.h"

namespace {

constexpr int mcPageNumber = MemberCodeOf("PAGENUMBER");
constexpr int mcPrepare = MemberCodeOf("PREPARE");
constexpr int mcNewPage = MemberCodeOf("NEWPAGE");
constexpr int mcPrinting = MemberCodeOf("PRINTING");
constexpr int mcPreview = MemberCodeOf("PREVIEW");
constexpr int mcPrint = MemberCodeOf("PRINT");
constexpr int mcExport = MemberCodeOf("EXPORT");
constexpr int mcLoad = MemberCodeOf("LOAD");
constexpr int mcSave = MemberCodeOf("SAVE");
constexpr int mcLoadAndEval = MemberCodeOf("LOADANDEVAL");
constexpr int mcRefresh = MemberCodeOf("REFRESH");

// After a preview or a print from the program: the preview window goes and
// the cursor is the default one, also when the step failed.
struct TAfterOutput {
  ~TAfterOutput() {
    ClosePreviewWindow(false);
    Screen()->SetCursor(crDefault);
  }
};

// The archiver that packs and unpacks reports with data, beside the program.
constexpr const char* ArchiverProgram = "moxar";

bool PackedReportsAvailable() {
  const auto* host = dynamic_cast<TReportHost*>(ScriptHostOrNull());
  return host && FileExists(host->Document().ProgramDir + ArchiverProgram);
}

// LOAD: replaces the report by the file; the running program stops at its next
// check and its run leaves the new report as it is.
void LoadFromProgram(const AnsiString& fileText) {
  const AnsiString fileName = Trim(fileText);
  const AnsiString extension = LowerCase(ExtractFileExt(fileName));
  const bool packed = extension == ".rpd";
  if (!(packed ? PackedReportsAvailable() : extension == ".rp")) return;
  TScriptHost& host = ScriptHost();
  ScriptSession().StopRequested = true;
  host.SkipRestoreAfterRun();
  try {
    host.ShowDesigner();
    if (packed) host.OpenPackedReport(fileName);
    else host.LoadReport(fileName);
  } catch (const std::exception&) {
    // The member's result does not depend on the load.
  }
}

IValuePtr ReportMember(TObject* object, const TMemberCall& call) {
  auto& report = static_cast<TQuickRep&>(*object);
  switch (call.Code) {
    case mcPageNumber: return MemberInteger(report.PageNumber());
    case mcPrepare:
      try {
        report.Prepare();
      } catch (const std::exception&) {
        // The count of what was prepared is the answer.
      }
      return MemberInteger(report.Pages().PageCount());
    case mcNewPage: report.NewPage(); return MemberBoolean(false);
    case mcPrinting: return MemberBoolean(report.Printing());
    case mcPreview: {
      TAfterOutput after;
      report.Preview();
      return MemberBoolean(true);
    }
    case mcPrint: {
      TAfterOutput after;
      report.Print();
      return MemberBoolean(true);
    }
    case mcExport:
      if (!call.NeedsParameters()) return MemberBoolean(false);
      ExportReport(report, call.Text(0), call.ParameterCount() > 1 ? call.Text(1) : AnsiString());
      return MemberBoolean(true);
    case mcLoad:
      if (call.NeedsParameters()) LoadFromProgram(call.Text(0));
      return MemberBoolean(false);
    case mcSave: ScriptHost().SaveReport(); return MemberBoolean(false);
    default: return nullptr;
  }
}

// Writes the text to a file only this process can open and removes it again
// when the scope ends.
class TPrivateWorkFile {
public:
  explicit TPrivateWorkFile(const std::string& bytes) {
    TFileHandle file;
    FName = CreateTempFile(TempDirectory(), "vorda-rich-", file);
    file.Write(bytes.data(), bytes.size());
  }
  ~TPrivateWorkFile() { DeleteFile(FName); }
  TPrivateWorkFile(const TPrivateWorkFile&) = delete;
  TPrivateWorkFile& operator=(const TPrivateWorkFile&) = delete;
  const AnsiString& Name() const { return FName; }

private:
  AnsiString FName;
};

IValuePtr RichTextMember(TObject* object, const TMemberCall& call) {
  auto& rich = static_cast<TQRRichText&>(*object);
  if (call.Code == mcLoadAndEval) {
    if (!call.NeedsParameters()) return MemberBoolean(false);
    const TPrivateWorkFile work(LoadAndEvalRtf(call.Text(0)));
    rich.Lines()->LoadFromFile(work.Name());
    return MemberBoolean(true);
  }
  switch (call.Code) {
    case mcClear: case mcCount: case mcStrings: case mcDelete: case mcIndexOf: case mcLoadFromFile:
    case mcSaveToFile: return ListMember(*rich.Lines(), call);
    default: return nullptr;
  }
}

// REFRESH redraws the graph and lets the later groups answer.
IValuePtr GraphMember(TObject* object, const TMemberCall& call) {
  if (call.Code == mcRefresh) static_cast<TQRGraph*>(object)->Refresh();
  return nullptr;
}

// One character of a rich document with its look; a paragraph's end is the
// character '\n' carrying that paragraph's alignment.
struct TRichCell {
  char C;
  TRichRun Look;
  TAlignment Alignment;
};

std::vector<TRichCell> Cells(const TRichDocument& document) {
  std::vector<TRichCell> cells;
  for (size_t p = 0; p < document.Paragraphs.size(); ++p) {
    const TRichParagraph& paragraph = document.Paragraphs[p];
    TRichRun look;
    for (const TRichRun& run : paragraph.Runs) {
      look = run;
      look.Text.clear();
      for (char c : run.Text) cells.push_back({c, look, paragraph.Alignment});
    }
    if (p + 1 < document.Paragraphs.size()) cells.push_back({'\n', look, paragraph.Alignment});
  }
  return cells;
}

TRichDocument DocumentOf(const std::vector<TRichCell>& cells, TAlignment lastAlignment) {
  TRichDocument document;
  document.Paragraphs.emplace_back();
  for (const TRichCell& cell : cells) {
    TRichParagraph& paragraph = document.Paragraphs.back();
    if (cell.C == '\n') {
      paragraph.Alignment = cell.Alignment;
      document.Paragraphs.emplace_back();
      continue;
    }
    if (paragraph.Runs.empty() || !paragraph.Runs.back().SameLook(cell.Look)) paragraph.Runs.push_back(cell.Look);
    paragraph.Runs.back().Text += cell.C;
  }
  document.Paragraphs.back().Alignment = lastAlignment;
  return document;
}

AnsiString CellText(const std::vector<TRichCell>& cells) {
  AnsiString text;
  text.reserve(cells.size());
  for (const TRichCell& cell : cells) text += cell.C;
  return text;
}

AnsiString TemplateText(const AnsiString& inner) {
  try {
    if (const IValuePtr value = ParseScriptText(inner)) return value->ReadString();
  } catch (const std::exception&) {
    // A failing template is replaced by nothing.
  }
  return AnsiString();
}

TQRCSVFilter* FormCsvFilter(TQuickRep& report) {
  TComponent* owner = report.Owner();
  return owner ? dynamic_cast<TQRCSVFilter*>(owner->FindComponent("QRCSVFilter1")) : nullptr;
}

// The dataset whose records the group follows.
TDataSet* GroupDataSet(TQRGroup* group) {
  if (auto* sub = dynamic_cast<TQRSubDetail*>(group->Master())) return sub->DataSet();
  if (auto* report = dynamic_cast<TQuickRep*>(group->Master())) return report->DataSet();
  TQuickRep* report = group->ParentReport();
  return report ? report->DataSet() : nullptr;
}

}  // namespace

AnsiString ExportFileName(const AnsiString& fileName, const AnsiString& formatText) {
  const AnsiString format = LowerCase(Trim(formatText));
  if (format.empty()) return fileName.find(".txt") == AnsiString::npos ? fileName + ".txt" : fileName;
  const AnsiString extension = "." + format;
  AnsiString name = LowerCase(fileName).find(extension) == AnsiString::npos ? fileName + extension : fileName;
  return format == "csv" ? name + ".txt" : name;
}

void ExportReport(TQuickRep& report, const AnsiString& fileName, const AnsiString& formatText) {
  struct TDefaultCursor {
    ~TDefaultCursor() { Screen()->SetCursor(crDefault); }
  } cursor;
  const AnsiString format = LowerCase(Trim(formatText));
  const AnsiString name = ExportFileName(fileName, format);
  if (format == "qrp") {
    report.Prepare();
    QRSavePages(report.Pages(), name);
  } else if (format == "htm" || format == "html") {
    TQRHTMLExportFilter filter(name);
    report.ExportToFilter(filter);
  } else if (format == "txt" || format.empty()) {
    TQRTextExportFilter filter(name);
    report.ExportToFilter(filter);
  } else if (format == "csv") {
    const TQRCSVFilter* settings = FormCsvFilter(report);
    TQRCSVExportFilter filter(name, settings ? settings->Separator : AnsiString(","));
    report.ExportToFilter(filter);
  }
}

AnsiString LoadAndEvalRtf(const AnsiString& fileName) {
  const TRichDocument source = ReadRtf(ReadWholeFile(fileName));
  const TAlignment lastAlignment =
      source.Paragraphs.empty() ? taLeftJustify : source.Paragraphs.back().Alignment;
  std::vector<TRichCell> cells = Cells(source);
  const size_t openLength = AnsiString(TemplateOpen).size();
  const size_t closeLength = AnsiString(TemplateClose).size();
  for (int replacements = 0; replacements < MaxTemplateReplacements; ++replacements) {
    const AnsiString text = CellText(cells);
    const size_t open = text.find(TemplateOpen);
    const size_t close = open == AnsiString::npos ? open : text.find(TemplateClose, open + openLength);
    if (close == AnsiString::npos) break;
    const AnsiString value = TemplateText(text.substr(open + openLength, close - open - openLength));
    // The value takes the look of the template's first character.
    const TRichCell model = cells[open];
    std::vector<TRichCell> inserted;
    for (size_t i = 0; i < value.size(); ++i) {
      const char c = value[i];
      if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') continue;
      inserted.push_back({c == '\r' ? '\n' : c, model.Look, model.Alignment});
    }
    cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(open),
                cells.begin() + static_cast<std::ptrdiff_t>(close + closeLength));
    cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(open), inserted.begin(), inserted.end());
  }
  return WriteRtf(DocumentOf(cells, lastAlignment));
}

std::vector<std::pair<AnsiString, TMemberHandler>> ReportMemberHandlers() {
  return {{"TQuickRep", ReportMember}, {"TQRRichText", RichTextMember}, {"TQRGraph", GraphMember}};
}

TQRExpressionEvaluator ScriptGroupExpressionEvaluator() {
  return [](TQRGroup* group, const AnsiString& expression) -> AnsiString {
    const AnsiString text = Trim(expression);
    if (text.empty()) return AnsiString();
    {
      TQuietScriptErrors quiet;
      try {
        if (const IValuePtr value = ParseScriptText(text)) return value->ReadString();
      } catch (const std::exception&) {
        // Not an expression of the language: perhaps a field name, as plain groups have.
      }
    }
    TDataSet* dataSet = GroupDataSet(group);
    TField* field = dataSet ? dataSet->FindField(text) : nullptr;
    return field ? field->AsString() : AnsiString();
  };
}
