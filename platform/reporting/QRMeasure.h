// Text measuring and line breaking of the engine: one place, so that the
// layout, the design view and the preview agree on every text's extent.
#pragma once

#include <vector>

#include "Graphics.h"

// Width in pixels of a one-line text in the font.
int QRTextWidth(const TFont& font, const AnsiString& text);
// Height in pixels of one line of the font.
int QRLineHeight(const TFont& font);
// The text broken into lines no wider than width (a word wider than the
// width stands on its own line). Line breaks in the text always break.
std::vector<AnsiString> QRWrapText(const TFont& font, const AnsiString& text, int width);
// The text split at its line breaks (CR LF, CR or LF).
std::vector<AnsiString> QRSplitLines(const AnsiString& text);
