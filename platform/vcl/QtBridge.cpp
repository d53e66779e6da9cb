// Qt application start-up and the conversions every Qt-facing part of the
// user-interface layer (and the export writers) share, so there is one of each.
#include "QtBridge.h"

#include <QApplication>
#include <QBuffer>
#include <QFontMetrics>
#include <QImageReader>
#include <QKeyEvent>
#include <map>
#include <memory>
#include <tuple>

#include "AppEvnts.h"
#include "CodePage.h"
#include "FileSystem.h"
#include "Forms.h"
#include "Menus.h"
#include "QtPeer.h"

bool FilterApplicationMessage(QObject* receiver, QEvent* event);

namespace {

// A key press that is a menu shortcut of the receiver's form fires the item.
bool MenuShortCut(QObject* receiver, QEvent* event) {
  auto* k = static_cast<QKeyEvent*>(event);
  int vk = VirtualKeyOf(k->key());
  if (!vk || k->isAutoRepeat()) return false;
  auto* form = dynamic_cast<TForm*>(TQtPeer::ControlOf(static_cast<QWidget*>(receiver)->window()));
  return form && DispatchShortCut(form, ShortCut(vk, ShiftStateOf(k->modifiers(), Qt::NoButton)));
}

// Every event passes here once: the application-wide input filter and menu
// shortcuts see it before any widget, and exceptions from event handlers
// are shown instead of crossing Qt's event loop.
class TVclApplication : public QApplication {
public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      if (FilterApplicationMessage(receiver, event)) return true;
      if (event->type() == QEvent::KeyPress && receiver->isWidgetType() && MenuShortCut(receiver, event)) return true;
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      Application()->ShowException(e);
      return true;
    }
  }
};

struct TQtStart {
  int Argc = 1;
  std::vector<std::string> Args{"vorda"};
  std::vector<char*> Argv;
  // Never destroyed: at exit the forms, screen and application objects
  // that own widgets are static too, and Qt must not outlive its own end.
  TVclApplication* App = nullptr;
};

TQtStart& QtStart() {
  static TQtStart start;
  return start;
}

}  // namespace

void EnsureQtApplication(int argc, char** argv) {
  if (QCoreApplication::instance()) return;
  TQtStart& s = QtStart();
  if (argc > 0 && argv) s.Args.assign(argv, argv + argc);
  for (std::string& a : s.Args) s.Argv.push_back(a.data());
  s.Argv.push_back(nullptr);
  s.Argc = int(s.Args.size());
  bool noDisplay = qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && noDisplay) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Bounds and fonts are in pixels at 96 per inch on every machine.
  if (qEnvironmentVariableIsEmpty("QT_FONT_DPI")) qputenv("QT_FONT_DPI", "96");
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  s.App = new TVclApplication(s.Argc, s.Argv.data());
  QApplication::setQuitOnLastWindowClosed(false);
}

bool QtApplicationExists() { return QCoreApplication::instance() != nullptr; }

THeadlessStart::THeadlessStart() {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
  FRuntimeDir = CreateTempDirectory(TempDirectory(), "vorda-runtime-");
  if (!FRuntimeDir.empty()) qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(FRuntimeDir));
}

THeadlessStart::~THeadlessStart() {
  if (!FRuntimeDir.empty()) RemoveDirectory(FRuntimeDir);
}

QString ToQString(const AnsiString& text) { return QString::fromStdString(AnsiToUtf8(text)); }

AnsiString FromQString(const QString& text) { return Utf8ToAnsi(text.toStdString()); }

QColor ToQColor(TColor color) {
  if (color == clNone) return QColor(Qt::transparent);
  auto rgb = uint32_t(ColorToRGB(color));
  return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

TColor FromQColor(const QColor& color) {
  if (color.alpha() == 0) return clNone;
  return TColor(color.red() | (color.green() << 8) | (color.blue() << 16));
}

QString FontFamilyFor(const AnsiString& name) {
  AnsiString upper = UpperCase(name);
  if (upper.find("ARIAL") != AnsiString::npos) return QStringLiteral("Liberation Sans");
  if (upper.find("TIMES") != AnsiString::npos) return QStringLiteral("Liberation Serif");
  if (upper.find("COURIER") != AnsiString::npos) return QStringLiteral("Liberation Mono");
  return ToQString(name);
}

QFont FontToQFont(const TFont& font) {
  QFont q(FontFamilyFor(font.Name()));
  int height = font.Height();
  q.setPixelSize(height < 0 ? -height : (height > 0 ? height : 11));
  q.setBold(font.Style().Contains(fsBold));
  q.setItalic(font.Style().Contains(fsItalic));
  q.setUnderline(font.Style().Contains(fsUnderline));
  q.setStrikeOut(font.Style().Contains(fsStrikeOut));
  return q;
}

void QFontToFont(const QFont& q, TFont& font) {
  QString family = q.family();
  AnsiString name = family == QLatin1String("Liberation Sans")    ? AnsiString("Arial")
                    : family == QLatin1String("Liberation Serif") ? AnsiString("Times New Roman")
                    : family == QLatin1String("Liberation Mono")  ? AnsiString("Courier New")
                                                                  : FromQString(family);
  TFont f;
  f.Assign(font);
  f.SetName(name);
  if (q.pixelSize() > 0) f.SetHeight(-q.pixelSize());
  else f.SetHeight(-int32_t(q.pointSizeF() * ScreenPixelsPerInch / 72 + 0.5));
  TFontStyles st;
  if (q.bold()) st << fsBold;
  if (q.italic()) st << fsItalic;
  if (q.underline()) st << fsUnderline;
  if (q.strikeOut()) st << fsStrikeOut;
  f.SetStyle(st);
  font.Assign(f);
}

TTextSize MeasureFontText(const TFont& font, const QString& text) {
  EnsureQtApplication();
  // One metrics object per font look: building one costs far more than
  // measuring a short text.
  using TKey = std::tuple<AnsiString, int32_t, uint32_t>;
  static std::map<TKey, std::unique_ptr<QFontMetrics>> cache;
  TKey key{font.Name(), font.Height(), font.Style().Bits};
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, std::make_unique<QFontMetrics>(FontToQFont(font))).first;
  return {it->second->horizontalAdvance(text), it->second->height()};
}

TTextSize MeasureFontText(const TFont& font, const AnsiString& text) {
  return MeasureFontText(font, ToQString(text));
}

QImage GraphicToImage(const TGraphic& graphic) {
  if (graphic.Empty()) return QImage();
  EnsureQtApplication();
  QByteArray bytes(graphic.Data().data(), qsizetype(graphic.Data().size()));
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  QImage image = reader.read();
  return image;
}

QIcon GraphicToIcon(const TGraphic& graphic) {
  QIcon icon;
  if (graphic.Empty()) return icon;
  EnsureQtApplication();
  QByteArray bytes(graphic.Data().data(), qsizetype(graphic.Data().size()));
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  const int count = std::max(1, reader.imageCount());
  for (int i = 0; i < count; ++i) {
    if (i > 0 && !reader.jumpToImage(i)) break;
    QImage image = reader.read();
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}
