// The batch rendering of report pairs: the report is loaded into a fresh
// document, run as the hidden preview runs it (the preview only prepares the
// pages), and the pages are written to a PDF file, an export writer or a printer.
#include "BatchRun.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "CodePage.h"
#include "ExtraOptions.h"
#include "FileSystem.h"
#include "Forms.h"
#include "Prog.h"
#include "QRExportDriver.h"
#include "QRPFile.h"
#include "QRPrint.h"
#include "QRTextFilters.h"
#include "QtBridge.h"
#include "QuickRpt.h"
#include "ReportDocument.h"
#include "ReportHost.h"
#include "RunDriver.h"
#include "ScriptHost.h"
#include "prExpr.h"

namespace {

void Fail(const AnsiString& message) {
  std::fflush(stdout);
  PrintConsoleText(stderr, "vorda: " + message);
}

AnsiString WriterNames(const std::vector<TExportWriter>& writers, bool extensions) {
  AnsiString names;
  for (const TExportWriter& writer : writers) {
    const AnsiString name = extensions ? LowerCase(writer.Extension) : writer.FilterName;
    if (("," + names + ",").find("," + name + ",") != AnsiString::npos) continue;
    names += (names.empty() ? "" : ",") + name;
  }
  AnsiString spaced;
  for (char c : names) spaced += c == ',' ? AnsiString(", ") : AnsiString(1, c);
  return spaced;
}

// A file the run is about to write, removed again unless Keep is called.
class TOutputFile {
public:
  explicit TOutputFile(AnsiString name) : FName(std::move(name)), FExisted(FileExists(FName)) {}
  ~TOutputFile() {
    if (!FKept && !FExisted) DeleteFile(FName);
  }
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;
  void Keep() { FKept = true; }

private:
  AnsiString FName;
  bool FExisted;
  bool FKept = false;
};

}  // namespace

bool ParseBatchOptions(const std::vector<AnsiString>& args, TBatchOptions& options, AnsiString& error) {
  if (args.empty()) {
    error = "a report file is needed";
    return false;
  }
  options.ReportFile = args[0];
  bool haveOutput = false;
  auto setOutput = [&](TBatchOutput output) {
    if (haveOutput) error = "give one of --pdf, --export and --print";
    haveOutput = true;
    options.Output = output;
  };
  for (size_t i = 1; i < args.size() && error.empty();) {
    const AnsiString& arg = args[i];
    if (TakeScriptOption(args, i, options.Script, error)) continue;
    const bool hasValue = i + 1 < args.size();
    if (arg == "--print") {
      setOutput(TBatchOutput::Print);
      ++i;
      continue;
    }
    if (arg != "--pdf" && arg != "--export" && arg != "--filter" && arg != "--printer") {
      error = "unknown option " + arg;
      break;
    }
    if (!hasValue) {
      error = arg + " needs a value";
      break;
    }
    const AnsiString& value = args[i + 1];
    if (arg == "--pdf" || arg == "--export") {
      setOutput(arg == "--pdf" ? TBatchOutput::Pdf : TBatchOutput::Export);
      options.OutputFile = value;
    } else if (arg == "--filter") {
      options.FilterName = value;
    } else {
      options.PrinterName = value;
    }
    i += 2;
  }
  if (!error.empty()) return false;
  if (!haveOutput) error = "give one of --pdf OUT.pdf, --export OUT.EXT and --print";
  else if (!options.FilterName.empty() && options.Output != TBatchOutput::Export) error = "--filter goes with --export";
  else if (!options.PrinterName.empty() && options.Output != TBatchOutput::Print) error = "--printer goes with --print";
  return error.empty();
}

std::vector<TExportWriter> ExportWriters() {
  std::vector<TExportWriter> writers;
  writers.push_back({"TQRPFile", "QRP", "Saved report pages", "QRP",
                     [](const TQRPageModel& pages, TFont*, const AnsiString& file) { QRSavePages(pages, file); }});
  std::vector<TQRExportFilterEntry> filters = QRBuiltInFilters();
  for (const TQRExportFilterEntry& entry : QRExportFilterLibrary().Filters()) filters.push_back(entry);
  for (const TQRExportFilterEntry& entry : filters)
    writers.push_back({entry.ClassName, entry.FilterName, entry.Description, UpperCase(entry.Extension),
                       [make = entry.Create](const TQRPageModel& pages, TFont* font, const AnsiString& file) {
                         const std::unique_ptr<TQRExportFilter> filter = make(file);
                         QRExportPages(pages, *filter, font);
                       }});
  return writers;
}

const TExportWriter* FindExportWriter(const std::vector<TExportWriter>& writers, const AnsiString& fileName,
                                      const AnsiString& filterName) {
  const AnsiString name = Trim(filterName);
  const AnsiString extension = UpperCase(ExtractFileExt(fileName));
  for (const TExportWriter& writer : writers) {
    if (name.empty() ? "." + writer.Extension == extension
                     : SameText(name, writer.FilterName) || SameText(name, writer.Description) ||
                           SameText(name, writer.ClassName))
      return &writer;
  }
  return nullptr;
}

namespace {

// Writers of one file per page name their files after the output file
// (OUT0001.EXT, OUT0002.EXT …) rather than fixed names.
void NamePageFilesAfterOutput() {
  for (TPageFileOptions* pageFiles : {static_cast<TPageFileOptions*>(&ExtraOptions().HTML),
                                    static_cast<TPageFileOptions*>(&ExtraOptions().CSS2),
                                    static_cast<TPageFileOptions*>(&ExtraOptions().BMP),
                                    static_cast<TPageFileOptions*>(&ExtraOptions().JPEG)})
    pageFiles->UseFileName = true;
}

// The writer of an --export run; nullptr after the message when none fits.
const TExportWriter* ChooseWriter(const TBatchOptions& options, const std::vector<TExportWriter>& writers) {
  const TExportWriter* writer = FindExportWriter(writers, options.OutputFile, options.FilterName);
  if (!writer) {
    Fail(options.FilterName.empty()
             ? "no export writer for \"" + ExtractFileExt(options.OutputFile) + "\" files; known extensions: " +
                   WriterNames(writers, true)
             : "no export filter named \"" + options.FilterName + "\"; known filters: " + WriterNames(writers, false));
  }
  return writer;
}

// Loads the report into the document and runs it as the hidden preview runs
// it (the preview only prepares the pages); false after the message.
bool RunReport(TReportDocument& document, const AnsiString& reportFile) {
  try {
    // A report that cannot be read leaves the fresh document without a file;
    // the reason was shown already.
    document.LoadReportQuiet(reportFile);
    if (document.E_File().empty()) {
      Fail("cannot load the report " + reportFile);
      return false;
    }
    TReportRun(document).PreviewHidden();
    return true;
  } catch (const Exception& error) {
    Fail(error.Message);
    return false;
  }
}

// The pages of a run that ended normally; nullptr after the message.
const TQRPageModel* PreparedPages(TQuickRep* report, const TConsoleDialogHandler& dialogs) {
  if (dialogs.StopAnswered() || !report || report->Cancelled()) {
    Fail("the report's program was stopped; nothing was written");
    return nullptr;
  }
  if (report->Pages().PageCount() == 0) {
    Fail("the report made no pages; nothing was written");
    return nullptr;
  }
  return &report->Pages();
}

// Writes the pages to the chosen output; false after the message, with no
// output file left behind.
bool WritePages(const TBatchOptions& options, const TExportWriter* writer, TQuickRep& report,
                const TQRPageModel& pages) {
  try {
    switch (options.Output) {
      case TBatchOutput::Print:
        QRPrintToPrinter(pages, options.PrinterName.empty() ? report.PrinterSettings()->PrinterName : options.PrinterName,
                         report.PrinterSettings()->Copies, report.ReportTitle());
        break;
      case TBatchOutput::Pdf: {
        TOutputFile output(options.OutputFile);
        QRPrintToPDF(pages, options.OutputFile, report.ReportTitle());
        output.Keep();
        break;
      }
      case TBatchOutput::Export: {
        TOutputFile output(options.OutputFile);
        writer->Write(pages, report.Font(), options.OutputFile);
        output.Keep();
        break;
      }
    }
    return true;
  } catch (const Exception& error) {
    Fail(error.Message);
    return false;
  }
}

}  // namespace

int RunBatch(const TBatchOptions& options) {
  // No window ever shows; the platform draws offscreen.
  const THeadlessStart headless;
  RegisterExtraFilters();
  NamePageFilesAfterOutput();
  const std::vector<TExportWriter> writers = ExportWriters();
  const bool exporting = options.Output == TBatchOutput::Export;
  const TExportWriter* writer = exporting ? ChooseWriter(options, writers) : nullptr;
  if (exporting && !writer) return 1;
  if (!FileExists(options.ReportFile)) {
    Fail(options.ReportFile + " file not exists");
    return 1;
  }

  auto handler = std::make_unique<TConsoleDialogHandler>();
  TConsoleDialogHandler& dialogs = *handler;
  TDialogHandlerScope dialogScope(std::move(handler));
  if (!ApplyScriptOptions(options.Script)) return 1;

  // The application owns the report form, so that the program finds it by name.
  TReportDocument document(Application());
  // The form goes with the run, not with the application at exit, when the
  // statics its components leave may be gone already.
  struct TFormScope {
    TA_ReportForm* Form;
    ~TFormScope() { delete Form; }
  } formScope{&document.Form()};
  // The host names the document: it goes first.
  const TReportHostScope host(document);
  if (!RunReport(document, options.ReportFile)) return 1;
  TQuickRep* report = document.Form().Report();
  const TQRPageModel* pages = PreparedPages(report, dialogs);
  return pages && WritePages(options, writer, *report, *pages) ? 0 : 1;
}
