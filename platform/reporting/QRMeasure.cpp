// Measures texts for the layout with the user-interface layer's one font
// mapping and text metrics, so layout, preview and exports agree.
#include "QRMeasure.h"

#include "QtBridge.h"

int QRTextWidth(const TFont& font, const AnsiString& text) { return MeasureFontText(font, text).Width; }

int QRLineHeight(const TFont& font) { return MeasureFontText(font, AnsiString()).Height; }
