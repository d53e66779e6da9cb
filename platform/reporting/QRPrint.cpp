// Replays prepared pages on Qt's PDF writer and printers through the one
// canvas, scaled from 96 pixels per inch to the device's resolution.
#include "QRPrint.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include "Canvas.h"
#include "QRPaint.h"
#include "QtBridge.h"

namespace {

QPageSize PageSizeOf(const TQRPageModel& pages) {
  // ExactMatch keeps the model's paper size in millimetres instead of snapping to a nearby
  // standard size.
  return QPageSize(QSizeF(pages.PaperWidthMM, pages.PaperHeightMM), QPageSize::Millimeter, QString(),
                   QPageSize::ExactMatch);
}

// Paints every page; newPage moves the device to the next sheet.
template <class NewPage> void PaintAll(const TQRPageModel& pages, QPaintDevice& device, int resolution,
                                       NewPage newPage) {
  TCanvas canvas(&device);
  // A painter that did not start means nothing can be printed, so printing stops before any page.
  if (!canvas.Painter() || !canvas.Painter()->isActive()) throw EPrinter("Cannot start printing");
  // Page coordinates are at 96 per inch; at 600 dpi the scale is 6.25.
  const double scale = resolution / 96.0;
  canvas.Painter()->scale(scale, scale);
  for (int p = 0; p < pages.PageCount(); ++p) {
    // A new sheet goes before every page but the first, so no blank sheet is left at the end.
    if (p > 0) newPage();
    QRPaintPage(pages, p, canvas);
  }
}

}  // namespace

void QRPrintToPDF(const TQRPageModel& pages, const AnsiString& fileName, const AnsiString& title) {
  EnsureQtApplication();
  const QString path = ToQString(fileName);
  {
    // The writer lives in its own block, so the file is finished before its size is checked.
    QPdfWriter writer(path);
    writer.setTitle(ToQString(title));
    writer.setCreator("vorda");
    writer.setResolution(600);
    writer.setPageSize(PageSizeOf(pages));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    PaintAll(pages, writer, writer.resolution(), [&] { writer.newPage(); });
  }
  // A missing or empty file after writing counts as failure.
  if (!QFileInfo(path).exists() || QFileInfo(path).size() == 0) throw EPrinter("Cannot write file " + fileName);
}

void QRPrintToPrinter(const TQRPageModel& pages, const AnsiString& printerName, int copies,
                      const AnsiString& title) {
  EnsureQtApplication();
  QPrinterInfo info = printerName.empty() ? QPrinterInfo::defaultPrinter()
                                          : QPrinterInfo::printerInfo(ToQString(printerName));
  if (info.isNull()) {
    if (printerName.empty()) throw EPrinter("There is no default printer");
    throw EPrinter("Printer not found: " + printerName);
  }
  QPrinter printer(info, QPrinter::HighResolution);
  printer.setDocName(ToQString(title));
  // Full page and zero margins put the origin at the paper's corner, as the page coordinates
  // expect.
  printer.setFullPage(true);
  printer.setPageSize(PageSizeOf(pages));
  printer.setPageMargins(QMarginsF(0, 0, 0, 0));
  // A copy count below 1 prints one copy.
  printer.setCopyCount(std::max(1, copies));
  PaintAll(pages, printer, printer.resolution(), [&] { printer.newPage(); });
}
