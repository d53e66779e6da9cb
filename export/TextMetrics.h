// The one text measurement of the export writers: the screen's font metrics
// at 96 pixels per inch. Qt stays behind this header, so writers that only
// measure compile without it.
#pragma once

#include "Graphics.h"

struct TTextExtent {
  int Width = 0;
  int Height = 0;
};

// Width and height in pixels of the (code page) text set in the font; each
// line break counts as one space.
TTextExtent MeasureText(const TFont& font, const AnsiString& text);
// Creates an offscreen Qt application when none exists, so that fonts can be
// measured and drawn headless.
void EnsureGuiApplication();
