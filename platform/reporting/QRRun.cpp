// The report's run-time entries that reach beyond layout: exporting,
// previewing and printing its prepared pages.
#include "QRExportDriver.h"
#include "QRPrint.h"
#include "QuickRpt.h"

namespace {
TQRPreviewHook& PreviewHook() {
  static TQRPreviewHook hook;
  return hook;
}
}  // namespace

void SetQRPreviewHook(TQRPreviewHook hook) { PreviewHook() = std::move(hook); }

void TQuickRep::ExportToFilter(TQRExportFilter& filter) {
  Prepare();
  QRExportPages(*FPages, filter, Font());
}

void TQuickRep::Preview() {
  if (!PreviewHook()) throw EQRError("No preview window is available");
  PreviewHook()(this);
}

void TQuickRep::Print() {
  Prepare();
  QRPrintToPrinter(*FPages, FPrinterSettings->PrinterName, FPrinterSettings->Copies, FReportTitle);
}

void TQuickRep::PrintToPDF(const AnsiString& fileName) {
  Prepare();
  QRPrintToPDF(*FPages, fileName, FReportTitle);
}
