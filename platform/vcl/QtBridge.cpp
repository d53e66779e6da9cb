// Qt application start-up and the conversions every Qt-facing part of the
// user-interface layer (and the export writers) share, so there is one of each.
#include "QtBridge.h"

#include <QApplication>
#include <QBuffer>
#include <QFontMetrics>
#include <QContextMenuEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <map>
#include <memory>
#include <tuple>

#include "AppEvnts.h"
#include "CodePage.h"
#include "FileSystem.h"
#include "Forms.h"
#include "Menus.h"
#include "QtPeer.h"

// Declared here for notify below; an answer of true means the event is consumed, so neither the
// menu shortcuts nor any widget sees it.
bool FilterApplicationMessage(QObject* receiver, QEvent* event);

namespace {

// A key press that is a menu shortcut of the receiver's form fires the item.
bool MenuShortCut(QObject* receiver, QEvent* event) {
  // Only called for QEvent::KeyPress, so the cast is to a real key event.
  auto* k = static_cast<QKeyEvent*>(event);
  // A vk of 0 means the Qt key has no virtual-key form, so it can never match a shortcut.
  int vk = VirtualKeyOf(k->key());
  // Auto-repeat is ignored, so holding a shortcut key fires its item once.
  if (!vk || k->isAutoRepeat()) return false;
  // The top-level window of the receiving widget is mapped back to its control through the
  // property the peers set; only a form's menus are searched.
  auto* form = dynamic_cast<TForm*>(TQtPeer::ControlOf(static_cast<QWidget*>(receiver)->window()));
  return form && DispatchShortCut(form, ShortCut(vk, ShiftStateOf(k->modifiers(), Qt::NoButton)));
}

// Every event passes here once: the application-wide input filter, menu
// shortcuts, the controls' key events and popup menus see it before any
// widget, and exceptions from event handlers are shown instead of crossing
// Qt's event loop.
class TVclApplication : public QApplication {
public:
  using QApplication::QApplication;
  // The order of the checks is the order of precedence: a key press bound to a menu item never
  // reaches DispatchControlKey or the focused widget, and a context menu event taken by
  // ShowControlPopup never reaches the widget's own handler.
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      if (FilterApplicationMessage(receiver, event)) return true;
      const QEvent::Type type = event->type();
      if (receiver->isWidgetType()) {
        if (type == QEvent::KeyPress && MenuShortCut(receiver, event)) return true;
        if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) &&
            DispatchControlKey(receiver, static_cast<QKeyEvent*>(event)))
          return true;
        if (type == QEvent::ContextMenu && ShowControlPopup(receiver, static_cast<QContextMenuEvent*>(event))) return true;
      }
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      // Answering true marks the failed event as handled, so Qt does not deliver it again to the
      // widget.
      Application()->ShowException(e);
      return true;
    }
  }
};

// Qt keeps references to argc and argv for the life of the application, so they live in this
// static object; Argv holds pointers into the strings of Args and is filled only once Args is
// final.
struct TQtStart {
  int Argc = 1;
  // The program name used when the caller passes no arguments.
  std::vector<std::string> Args{"vorda"};
  std::vector<char*> Argv;
  // Never destroyed: at exit the forms, screen and application objects
  // that own widgets are static too, and Qt must not outlive its own end.
  TVclApplication* App = nullptr;
};

// Made on first use and never destroyed, like the application it points to.
TQtStart& QtStart() {
  static TQtStart start;
  return start;
}

}  // namespace

void EnsureQtApplication(int argc, char** argv) {
  // Also returns when the caller made its own application, and keeps a second call from appending
  // to Argv again.
  if (QCoreApplication::instance()) return;
  TQtStart& s = QtStart();
  if (argc > 0 && argv) s.Args.assign(argv, argv + argc);
  for (std::string& a : s.Args) s.Argv.push_back(a.data());
  // argv ends with a null pointer by the C convention.
  s.Argv.push_back(nullptr);
  s.Argc = int(s.Args.size());
  // Offscreen is chosen only when no platform was named and neither an X11 nor a Wayland display
  // is set.
  bool noDisplay = qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && noDisplay) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Bounds and fonts are in pixels at 96 per inch on every machine. Without a
  // display the fonts are pinned there; on a display Qt scales every window by
  // the desktop's factor (2 at 192 dpi), so 96-per-inch units keep their size.
  QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  // "offscreen:..." with options counts as headless too.
  bool headless = platform.startsWith("offscreen") || platform.startsWith("minimal");
  // A QT_FONT_DPI set by the user wins.
  if (headless && qEnvironmentVariableIsEmpty("QT_FONT_DPI")) qputenv("QT_FONT_DPI", "96");
  // Must precede the construction of the application; PassThrough keeps fractional factors, such
  // as 1.5 at 144 dpi, instead of rounding them to 2.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  s.App = new TVclApplication(s.Argc, s.Argv.data());
  // Closing the last window does not end the event loop; the program decides when to quit.
  QApplication::setQuitOnLastWindowClosed(false);
  InstallFocusTracking();
}

bool QtApplicationExists() { return QCoreApplication::instance() != nullptr; }

THeadlessStart::THeadlessStart() {
  // Overrides any platform already named, unlike EnsureQtApplication.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // A session's own runtime folder is kept and nothing is created.
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
  FRuntimeDir = CreateTempDirectory(TempDirectory(), "vorda-runtime-");
  // When the folder could not be made the variable stays unset.
  if (!FRuntimeDir.empty()) qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(FRuntimeDir));
}

THeadlessStart::~THeadlessStart() {
  // Only the folder this object made is removed.
  if (!FRuntimeDir.empty()) RemoveDirectory(FRuntimeDir);
}

namespace {
bool& EndingFlag() {
  // Process-wide and never reset once MarkProcessEnding has set it.
  static bool ending = false;
  return ending;
}
}  // namespace

bool ProcessEnding() { return EndingFlag(); }
void MarkProcessEnding() { EndingFlag() = true; }

// Both directions go through UTF-8 between the code page and Qt.
QString ToQString(const AnsiString& text) { return QString::fromStdString(AnsiToUtf8(text)); }

AnsiString FromQString(const QString& text) { return Utf8ToAnsi(text.toStdString()); }

QColor ToQColor(TColor color) {
  if (color == clNone) return QColor(Qt::transparent);
  // After ColorToRGB the low byte is red, then green, then blue: 0x00FF8000 gives red 0x00, green
  // 0x80, blue 0xFF.
  auto rgb = uint32_t(ColorToRGB(color));
  return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

TColor FromQColor(const QColor& color) {
  // Only full transparency maps back to clNone; any other alpha is dropped.
  if (color.alpha() == 0) return clNone;
  return TColor(color.red() | (color.green() << 8) | (color.blue() << 16));
}

QString FontFamilyFor(const AnsiString& name) {
  AnsiString upper = UpperCase(name);
  // Upper-cased substring tests, so "Arial Narrow" also becomes Liberation Sans; ARIAL is tried
  // first.
  if (upper.find("ARIAL") != AnsiString::npos) return QStringLiteral("Liberation Sans");
  if (upper.find("TIMES") != AnsiString::npos) return QStringLiteral("Liberation Serif");
  if (upper.find("COURIER") != AnsiString::npos) return QStringLiteral("Liberation Mono");
  return ToQString(name);
}

QFont FontToQFont(const TFont& font) {
  QFont q(FontFamilyFor(font.Name()));
  int height = font.Height();
  // Height -13 gives 13 pixels, 13 also 13, and 0 falls back to 11.
  q.setPixelSize(height < 0 ? -height : (height > 0 ? height : 11));
  q.setBold(font.Style().Contains(fsBold));
  q.setItalic(font.Style().Contains(fsItalic));
  q.setUnderline(font.Style().Contains(fsUnderline));
  q.setStrikeOut(font.Style().Contains(fsStrikeOut));
  return q;
}

void QFontToFont(const QFont& q, TFont& font) {
  QString family = q.family();
  // The inverse of FontFamilyFor's three mappings; any other family keeps its Qt name.
  AnsiString name = family == QLatin1String("Liberation Sans")    ? AnsiString("Arial")
                    : family == QLatin1String("Liberation Serif") ? AnsiString("Times New Roman")
                    : family == QLatin1String("Liberation Mono")  ? AnsiString("Courier New")
                                                                  : FromQString(family);
  // The changes go into a copy of the target, so its other properties are kept, and reach the
  // target in one Assign at the end.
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

QString QtDateTimeFormat(const AnsiString& format) {
  QString out, literal;
  // Text shown as it is goes out as one quoted run.
  auto token = [&](const QString& t) {
    // Quotes inside the literal are doubled, as Qt's format strings expect.
    if (!literal.isEmpty()) out += "'" + literal.replace("'", "''") + "'";
    literal.clear();
    out += t;
  };
  bool afterHour = false;
  // run counts the same letter repeated regardless of case, so "dd" or "DD" is one token.
  for (size_t i = 0; i < format.size();) {
    const char c = format[i];
    const char lower = char(tolower(c));
    size_t run = 1;
    while (i + run < format.size() && tolower(format[i + run]) == lower) ++run;
    if (c == '"' || c == '\'') {
      size_t end = format.find(c, i + 1);
      // An unclosed quote takes the rest of the format as literal text.
      if (end == AnsiString::npos) end = format.size();
      literal += ToQString(format.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    // Checked before the switch so that its 'a' does not become literal and its 'm' not a month.
    if (SameText(format.substr(i, 5), "am/pm")) {
      token("AP");
      i += 5;
      continue;
    }
    // Runs longer than four are capped: "ddddd" becomes "dddd".
    const int n = int(std::min<size_t>(run, 4));
    switch (lower) {
      case 'd': token(QString(n, 'd')); break;
      // One or two y give "yy", three or more "yyyy".
      case 'y': token(run <= 2 ? "yy" : "yyyy"); break;
      case 'h': token(run == 1 ? "H" : "HH"); break;
      case 'n': token(run == 1 ? "m" : "mm"); break;
      case 's': token(run == 1 ? "s" : "ss"); break;
      case 'z': token("zzz"); break;
      // "dd/mm/yyyy" traces to dd'/'MM'/'yyyy with the settings' separator; "hh:nn:ss" to
      // HH':'mm':'ss.
      case 'm': token(afterHour ? (run == 1 ? "m" : "mm") : QString(n, 'M')); break;
      case '/': literal += QString(int(run), QChar(FormatSettings().DateSeparator)); break;
      case ':': literal += QString(int(run), QChar(FormatSettings().TimeSeparator)); break;
      default: literal += ToQString(format.substr(i, run)); break;
    }
    // An m right after an hour (separators between) means minutes.
    if (isalpha(uint8_t(c))) afterHour = lower == 'h';
    i += run;
  }
  // An empty token flushes a trailing literal.
  token(QString());
  return out;
}

// The block number counts the breaks before the position; each adds one: in "ab" then "cd", Qt's 4
// (the d) is 5 in "ab\r\ncd".
int32_t ToCrLf(const QTextDocument* d, int qtPos) { return qtPos + d->findBlock(qtPos).blockNumber(); }

int FromCrLf(const QTextDocument* d, int32_t pos) {
  int block = 0;
  for (QTextBlock b = d->begin(); b.isValid(); b = b.next(), ++block) {
    // end is the last position of the block before its break; for "ab" it is 2.
    int32_t start = b.position() + block, end = start + b.length() - 1;  // without the break
    // A position inside a CR LF falls to the start of the next block: 3 in "ab\r\ncd" gives Qt's
    // 3; past the last block it clamps to its end.
    if (pos <= end || !b.next().isValid()) return b.position() + std::clamp(pos - start, 0, b.length() - 1);
  }
  return 0;
}

TCrLfSelection SelectionOf(const QTextCursor& c) {
  const QTextDocument* d = c.document();
  int32_t start = ToCrLf(d, c.selectionStart());
  // The length is taken after conversion, so each break inside the selection counts two.
  return {start, ToCrLf(d, c.selectionEnd()) - start};
}

QTextCursor WithSelection(QTextCursor c, int32_t start, int32_t length) {
  const QTextDocument* d = c.document();
  // The anchor goes to the start and the position to the end, so the selection runs forwards.
  c.setPosition(FromCrLf(d, start));
  c.setPosition(FromCrLf(d, start + length), QTextCursor::KeepAnchor);
  return c;
}

TTextSize MeasureFontText(const TFont& font, const QString& text) {
  // Font metrics need the application to exist.
  EnsureQtApplication();
  // One metrics object per font look: building one costs far more than
  // measuring a short text.
  using TKey = std::tuple<AnsiString, int32_t, uint32_t>;
  // Static and never emptied; it keeps one entry per distinct name, height and style.
  static std::map<TKey, std::unique_ptr<QFontMetrics>> cache;
  TKey key{font.Name(), font.Height(), font.Style().Bits};
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, std::make_unique<QFontMetrics>(FontToQFont(font))).first;
  // The advance, not the ink bounds, so trailing spaces count.
  return {it->second->horizontalAdvance(text), it->second->height()};
}

TTextSize MeasureFontText(const TFont& font, const AnsiString& text) {
  return MeasureFontText(font, ToQString(text));
}

QImage GraphicToImage(const TGraphic& graphic) {
  if (graphic.Empty()) return QImage();
  EnsureQtApplication();
  // The bytes are copied into the array the reader reads from.
  QByteArray bytes(graphic.Data().data(), qsizetype(graphic.Data().size()));
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer);
  // The format comes from the bytes themselves, not from a name or a hint.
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
  // A reader that cannot count its images reports 0 or less, yet one image is still read.
  const int count = std::max(1, reader.imageCount());
  for (int i = 0; i < count; ++i) {
    // The first image needs no jump; a failed jump ends the loop.
    if (i > 0 && !reader.jumpToImage(i)) break;
    QImage image = reader.read();
    // Images that fail to decode are skipped, so the icon holds only the sizes that decoded.
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}
