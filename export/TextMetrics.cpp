// Measures export texts through the user-interface layer's one font mapping and
// metrics cache, so that exports, the preview and printing agree on every width.
#include "TextMetrics.h"

#include "QtBridge.h"
#include "QtText.h"

void EnsureGuiApplication() { EnsureQtApplication(); }

TTextExtent MeasureText(const TFont& font, const AnsiString& text) {
  const TTextSize size = MeasureFontText(font, DisplayText(text));
  return {size.Width, size.Height};
}
