// Printing prepared pages through Qt's printing: to a PDF file (full pages,
// for batch runs and tests) or to a printer, without a dialog.
#pragma once

#include "QRPageModel.h"

// Raises EPrinter when the file cannot be written.
void QRPrintToPDF(const TQRPageModel& pages, const AnsiString& fileName, const AnsiString& title);
// The named printer, or the default one for an empty name; raises EPrinter
// "There is no default printer" / "Printer not found: NAME" without one.
void QRPrintToPrinter(const TQRPageModel& pages, const AnsiString& printerName, int copies,
                      const AnsiString& title);
