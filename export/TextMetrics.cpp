// Measures export texts with Qt's font metrics, headless, keeping one metrics
// object per font look.
#include "TextMetrics.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <map>
#include <memory>
#include <tuple>

#include "QtText.h"

void EnsureGuiApplication() {
  if (QGuiApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "vorda-export";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(argc, argv);
}

TTextExtent MeasureText(const TFont& font, const AnsiString& text) {
  // Metrics objects are kept per font look: building one costs far more than
  // measuring a short text.
  using TFontKey = std::tuple<AnsiString, int32_t, uint32_t>;
  static std::map<TFontKey, std::unique_ptr<QFontMetrics>> cache;
  TFontKey key{font.Name(), font.Height(), font.Style().Bits};
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, std::make_unique<QFontMetrics>(ToQFont(font))).first;
  const QFontMetrics& fm = *it->second;
  return {fm.horizontalAdvance(DisplayText(text)), fm.height()};
}
