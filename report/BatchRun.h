// Rendering a report pair without windows: vorda REPORT.rp --pdf OUT.pdf,
// --export OUT.EXT [--filter NAME] or --print [--printer NAME]. The program
// runs, its events and templates fire, and the prepared pages go to the output.
#pragma once

#include <functional>
#include <vector>

#include "Graphics.h"
#include "QRPageModel.h"
#include "ScriptCommands.h"

enum class TBatchOutput { Pdf, Export, Print };

struct TBatchOptions {
  AnsiString ReportFile;
  TBatchOutput Output = TBatchOutput::Pdf;
  AnsiString OutputFile;   // --pdf and --export
  AnsiString FilterName;   // --filter: the writer by name instead of by extension
  AnsiString PrinterName;  // --printer: empty for the default printer
  TScriptOptions Script;
};

// Reads the arguments after the program's name, the report file first. False
// with a message in error when they do not make one batch run.
bool ParseBatchOptions(const std::vector<AnsiString>& args, TBatchOptions& options, AnsiString& error);

// One export writer: the names it is chosen by, the extension it writes, and
// how it writes prepared pages to a file.
struct TExportWriter {
  AnsiString ClassName;
  AnsiString FilterName;
  AnsiString Description;
  AnsiString Extension;  // without the dot, upper case, such as "PDF"
  std::function<void(const TQRPageModel& pages, TFont* reportFont, const AnsiString& fileName)> Write;
};

// Every writer a batch run offers, in the order an extension is looked up:
// the engine's page file (qrp), its text, comma-separated and HTML filters,
// then the export library's writers.
std::vector<TExportWriter> ExportWriters();
// The writer for --filter name (its filter name, description or class name,
// any case) or, with an empty name, for the file's extension; nullptr when
// none fits.
const TExportWriter* FindExportWriter(const std::vector<TExportWriter>& writers, const AnsiString& fileName,
                                      const AnsiString& filterName);

// Runs the batch: 0 when the pages were written, 1 on any failure (message on
// standard error, no output file left behind).
int RunBatch(const TBatchOptions& options);
