// The report's run-time entries that reach beyond layout: exporting,
// previewing and printing its prepared pages.
#include "QRExportDriver.h"
#include "QRPreview.h"
#include "QRPrint.h"
#include "QuickRpt.h"

namespace {

// Without a window: the pages are prepared, and a close asked for meanwhile
// cancels them.
void PreparePagesOnly(TQuickRep* report) { QRPrepareForPreview(report); }

TQRPreviewHook& PreviewHook() {
  static TQRPreviewHook hook = PreparePagesOnly;
  return hook;
}

}  // namespace

TQRPreviewHook SetQRPreviewHook(TQRPreviewHook hook) {
  TQRPreviewHook previous = std::move(PreviewHook());
  PreviewHook() = hook ? std::move(hook) : PreparePagesOnly;
  return previous;
}

void TQuickRep::ExportToFilter(TQRExportFilter& filter) {
  Prepare();
  QRExportPages(*FPages, filter, Font());
}

void TQuickRep::Preview() { PreviewHook()(this); }

void TQuickRep::Print() {
  Prepare();
  QRPrintToPrinter(*FPages, FPrinterSettings->PrinterName, FPrinterSettings->Copies, FReportTitle);
}

void TQuickRep::PrintToPDF(const AnsiString& fileName) {
  Prepare();
  QRPrintToPDF(*FPages, fileName, FReportTitle);
}
