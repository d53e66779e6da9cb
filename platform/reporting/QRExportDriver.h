// Driving an export filter from prepared pages.
#pragma once

#include "QRExport.h"
#include "QRPageModel.h"

// Start with the paper in tenths of a millimetre and the report font, then
// per page NewPage, one TextOut per text in drawing order and EndPage, and
// Finish. A text's x is its left edge, its centre, or for right alignment
// 2 mm right of its right edge (the filters set right-aligned texts 2 mm
// left of the x they get).
void QRExportPages(const TQRPageModel& pages, TQRExportFilter& filter, TFont* reportFont);

// The x a text is passed to the filters with, in tenths of a millimetre.
double QRExportAnchor(const TQROp& text);
