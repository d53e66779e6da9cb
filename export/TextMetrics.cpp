// Measures export texts through the user-interface layer's one font mapping and
// metrics cache, so that exports, the preview and printing agree on every width.
#include "TextMetrics.h"

#include <unordered_map>

#include "QtBridge.h"
#include "QtText.h"

void EnsureGuiApplication() { EnsureQtApplication(); }

namespace {

// Reports repeat the same texts in the same fonts row after row, and shaping a
// text costs far more than looking it up. The key holds everything the width
// depends on: the font's name, height and style, and the text.
AnsiString MeasureKey(const TFont& font, const AnsiString& text) {
  AnsiString key;
  key.reserve(font.Name().size() + text.size() + 24);
  key += font.Name();
  key += '\0';
  key += std::to_string(font.Height());
  key += '\0';
  key += std::to_string(font.Style().Bits);
  key += '\0';
  key += text;
  return key;
}

// Bounds the memory of a run with mostly distinct texts.
constexpr size_t MaxCachedExtents = 1 << 16;

}  // namespace

TTextExtent MeasureText(const TFont& font, const AnsiString& text) {
  static std::unordered_map<AnsiString, TTextExtent> cache;
  AnsiString key = MeasureKey(font, text);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  const TTextSize size = MeasureFontText(font, DisplayText(text));
  if (cache.size() >= MaxCachedExtents) cache.clear();
  const TTextExtent extent{size.Width, size.Height};
  cache.emplace(std::move(key), extent);
  return extent;
}
