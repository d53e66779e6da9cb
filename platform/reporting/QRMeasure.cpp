// Measures texts for the layout through Qt's font metrics and breaks long
// texts into lines.
#include "QRMeasure.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <map>
#include <memory>
#include <tuple>

#include "CodePage.h"

namespace {

void EnsureFontApplication() {
  if (QGuiApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "vorda";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(argc, argv);
}

const QFontMetrics& MetricsOf(const TFont& font) {
  using TKey = std::tuple<AnsiString, int32_t, uint32_t>;
  static std::map<TKey, std::unique_ptr<QFontMetrics>> cache;
  TKey key{font.Name(), font.Height(), font.Style().Bits};
  auto it = cache.find(key);
  if (it == cache.end()) {
    EnsureFontApplication();
    AnsiString upper = UpperCase(font.Name());
    QString family = QString::fromStdString(AnsiToUtf8(font.Name()));
    if (upper.find("ARIAL") != AnsiString::npos) family = "Liberation Sans";
    else if (upper.find("TIMES") != AnsiString::npos) family = "Liberation Serif";
    else if (upper.find("COURIER") != AnsiString::npos) family = "Liberation Mono";
    QFont q(family);
    int h = font.Height() < 0 ? -font.Height() : (font.Height() > 0 ? font.Height() : 11);
    q.setPixelSize(h);
    q.setBold(font.Style().Contains(fsBold));
    q.setItalic(font.Style().Contains(fsItalic));
    it = cache.emplace(key, std::make_unique<QFontMetrics>(q)).first;
  }
  return *it->second;
}

}  // namespace

int QRTextWidth(const TFont& font, const AnsiString& text) {
  return MetricsOf(font).horizontalAdvance(QString::fromStdString(AnsiToUtf8(text)));
}

int QRLineHeight(const TFont& font) { return MetricsOf(font).height(); }
