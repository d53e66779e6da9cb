// Turns report fonts and code-page texts into what Qt draws, for the text
// measurement and the image writers.
#include "QtText.h"

#include "CodePage.h"
#include "QtBridge.h"

QFont ToQFont(const TFont& font) {
  EnsureQtApplication();
  return FontToQFont(font);
}

QString DisplayText(const AnsiString& text) {
  QString s = QString::fromStdString(AnsiToUtf8(text));
  if (!s.contains(u'\r') && !s.contains(u'\n')) return s;
  s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  s.replace(u'\r', u' ');
  s.replace(u'\n', u' ');
  return s;
}
