// Fonts and texts as Qt draws them, for the writers that draw: the Liberation
// fonts stand in for Arial, Times New Roman and Courier New.
#pragma once

#include <QFont>
#include <QString>

#include "Graphics.h"

// The Qt font that draws and measures a TFont.
QFont ToQFont(const TFont& font);
// A (code page) text as it is drawn on one line: each line break, CR LF or a
// lone CR or LF, reads as one space. Measuring and drawing both use it, so a
// drawn text fits the width it was measured at.
QString DisplayText(const AnsiString& text);
