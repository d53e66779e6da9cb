// Turns report fonts and code-page texts into what Qt draws, for the text
// measurement and the image writers.
#include "QtText.h"

#include "CodePage.h"
#include "TextMetrics.h"

namespace {

QString FamilyFor(const AnsiString& name) {
  AnsiString upper = UpperCase(name);
  if (upper.find("ARIAL") != AnsiString::npos) return "Liberation Sans";
  if (upper.find("TIMES") != AnsiString::npos) return "Liberation Serif";
  if (upper.find("COURIER") != AnsiString::npos) return "Liberation Mono";
  return QString::fromStdString(AnsiToUtf8(name));
}

}  // namespace

QFont ToQFont(const TFont& font) {
  EnsureGuiApplication();
  QFont q(FamilyFor(font.Name()));
  int height = font.Height();
  // A negative height is the character height without internal leading,
  // which is what a pixel size means to Qt.
  q.setPixelSize(height < 0 ? -height : (height > 0 ? height : 11));
  q.setBold(font.Style().Contains(fsBold));
  q.setItalic(font.Style().Contains(fsItalic));
  q.setUnderline(font.Style().Contains(fsUnderline));
  q.setStrikeOut(font.Style().Contains(fsStrikeOut));
  return q;
}

QString DisplayText(const AnsiString& text) {
  QString s = QString::fromStdString(AnsiToUtf8(text));
  if (!s.contains(u'\r') && !s.contains(u'\n')) return s;
  s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  s.replace(u'\r', u' ');
  s.replace(u'\n', u' ');
  return s;
}
