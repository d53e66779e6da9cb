// Painting prepared pages and the design view through the canvas: the one
// painting code that preview, printing and the designer share.
#pragma once

#include "Canvas.h"
#include "QRPageModel.h"
#include "QuickRpt.h"

// Paints one page's operations in their order; coordinates are pixels at
// 96 per inch from the paper's corner (scale the canvas's painter for
// other resolutions). The page's background is not painted.
void QRPaintPage(const TQRPageModel& model, int page, TCanvas& canvas);

// The report as the designer shows it at 100 %: the white page with its
// margins, the bands stacked in print order with their names, and every
// control painted as it prints (texts as stored, no events).
void QRPaintDesign(TQuickRep* report, TCanvas& canvas);
