// The one place where the model's values meet Qt's: the process's Qt
// application, text in the code page against QString, colours, the font
// mapping and the text metrics that canvas, controls and export all share.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QString>

#include "Graphics.h"

// Creates the one QApplication (widgets) when none exists. Without a display
// it runs on the offscreen platform; fonts are pinned to 96 pixels per inch
// so metrics do not depend on the machine. argc/argv are kept for ParamStr.
void EnsureQtApplication(int argc = 0, char** argv = nullptr);
// True once a Qt application object exists (made here or by the caller).
bool QtApplicationExists();
// True once the process has begun to end (the application object is being
// freed at exit). Qt's own static objects may be gone by then, so widgets,
// menus and timers are left to the system instead of being torn down.
bool ProcessEnding();
void MarkProcessEnding();

// For the life of the scope, the Qt application made afterwards runs without a
// screen: on the offscreen platform even where a display exists, and with a
// private runtime folder (removed at the end) where the session has none, as
// under cron or in a container, so that the platform neither complains nor
// shares one. Batch runs that never show a window start this way.
class THeadlessStart {
public:
  THeadlessStart();
  ~THeadlessStart();
  THeadlessStart(const THeadlessStart&) = delete;
  THeadlessStart& operator=(const THeadlessStart&) = delete;

private:
  AnsiString FRuntimeDir;
};

QString ToQString(const AnsiString& text);
// Characters outside the code page become '?'.
AnsiString FromQString(const QString& text);

// System colours take their default-scheme RGB; clNone is transparent.
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);

// Arial, Times New Roman and Courier New are drawn with the Liberation fonts
// of the same metrics; other names pass through.
QString FontFamilyFor(const AnsiString& name);
// A negative Height is the pixel size; a positive one includes the internal
// leading and is taken as the pixel size as well (what Qt can express).
QFont FontToQFont(const TFont& font);
// The model font of a Qt font (family, pixel height, styles).
void QFontToFont(const QFont& qfont, TFont& font);

// The display format of Qt's date and time editors for a date or time
// format of the settings ("dd/mm/yyyy", "hh:nn:ss"): '/' and ':' become the
// settings' separators, m after h and n are minutes, quoted text stays.
QString QtDateTimeFormat(const AnsiString& format);

class QTextDocument;
// Text positions: Qt counts one per paragraph break, the model (like the
// texts it hands out) counts CR LF as two.
int32_t ToCrLf(const QTextDocument* document, int qtPosition);
int FromCrLf(const QTextDocument* document, int32_t position);
class QTextCursor;
// A text cursor's selection in CR LF positions; the cursor selecting so.
struct TCrLfSelection {
  int32_t Start = 0, Length = 0;
};
TCrLfSelection SelectionOf(const QTextCursor& cursor);
QTextCursor WithSelection(QTextCursor cursor, int32_t start, int32_t length);

struct TTextSize {
  int Width = 0;
  int Height = 0;
};
// Width (advance) and line height in pixels of a one-line text set in the font.
TTextSize MeasureFontText(const TFont& font, const QString& text);
TTextSize MeasureFontText(const TFont& font, const AnsiString& text);

// Decodes the graphic's bytes (BMP, ICO, GIF, JPEG, PNG); a null image when
// the bytes are empty or no reader knows them.
QImage GraphicToImage(const TGraphic& graphic);
// Every image of the graphic's bytes (the sizes of an icon file, or one
// picture of another format); a null icon when none decodes.
QIcon GraphicToIcon(const TGraphic& graphic);
