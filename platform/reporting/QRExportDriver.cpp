// Replays prepared pages as the calls of the export filter protocol.
#include "QRExportDriver.h"

#include <cmath>

#include "QRUnits.h"

namespace {
constexpr double RightAnchorGap = 20;  // 2 mm in tenths of a millimetre
}

// Example: a right-aligned text whose right edge converts to 500 tenths of a millimetre is passed
// at 520, so a filter that sets it 2 mm left of x ends it at 500.
double QRExportAnchor(const TQROp& op) {
  switch (op.Style) {
    case qaRight: return QRUnits::PixelsToTenthsMM(op.X + op.W) + RightAnchorGap;
    case qaCenter: return QRUnits::PixelsToTenthsMM(op.X + op.W / 2);
    default: return QRUnits::PixelsToTenthsMM(op.X);
  }
}

void QRExportPages(const TQRPageModel& pages, TQRExportFilter& filter, TFont* reportFont) {
  // The model keeps the paper in millimetres; times ten and rounded, a 210 mm width is sent as
  // 2100.
  filter.Start(std::round(pages.PaperWidthMM * 10), std::round(pages.PaperHeightMM * 10), reportFont);
  for (int p = 0; p < pages.PageCount(); ++p) {
    const TQRPrintedPage& page = pages.Page(p);
    filter.NewPage();
    for (const TQROp& op : page.Ops) {
      // Ops of any other kind are not exported.
      if (op.Kind != TQROpKind::Text) continue;
      // A text without a background (clNone) is sent on white.
      const TColor back = op.Back == clNone ? clWhite : TColor(op.Back);
      filter.TextOut(QRExportAnchor(op), QRUnits::PixelsToTenthsMM(op.Y), pages.Font(op.Font), back,
                     TExportAlignment(op.Style), AnsiString(page.TextOf(op)));
    }
    filter.EndPage();
  }
  filter.Finish();
}
