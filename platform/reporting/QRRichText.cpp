// The printed lines of rich text controls: the plain text of a rich text
// document (its paragraphs), or the lines of a plain text.
#include <cctype>

#include "DB.h"
#include "QRMeasure.h"
#include "QRRender.h"

namespace {

// Skips a group whose content is not text (font and colour tables, pictures).
bool IsDestination(const AnsiString& word) {
  static const char* const skipped[] = {"fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "*",
                                        "header", "footer", "generator"};
  for (const char* s : skipped)
    if (word == s) return true;
  return false;
}

std::vector<AnsiString> PlainOfRtf(const AnsiString& rtf) {
  std::vector<AnsiString> lines(1);
  std::vector<bool> skip{false};
  for (size_t i = 0; i < rtf.size(); ++i) {
    const char c = rtf[i];
    if (c == '{') {
      skip.push_back(skip.back());
    } else if (c == '}') {
      if (skip.size() > 1) skip.pop_back();
    } else if (c == '\\' && i + 1 < rtf.size()) {
      const char n = rtf[i + 1];
      if (n == '\\' || n == '{' || n == '}') {
        if (!skip.back()) lines.back() += n;
        ++i;
      } else if (n == '\'' && i + 3 < rtf.size()) {
        if (!skip.back()) lines.back() += char(std::stoi(rtf.substr(i + 2, 2), nullptr, 16));
        i += 3;
      } else if (n == '*') {
        skip.back() = true;
        ++i;
      } else {
        size_t j = i + 1;
        while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
        const AnsiString word = rtf.substr(i + 1, j - i - 1);
        if (j < rtf.size() && (rtf[j] == '-' || std::isdigit(static_cast<unsigned char>(rtf[j])))) {
          ++j;
          while (j < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[j]))) ++j;
        }
        if (j < rtf.size() && rtf[j] == ' ') ++j;
        if (IsDestination(word)) skip.back() = true;
        else if (!skip.back() && (word == "par" || word == "line")) lines.emplace_back();
        else if (!skip.back() && word == "tab") lines.back() += ' ';
        i = j - 1;
      }
    } else if (c != '\r' && c != '\n' && !skip.back()) {
      lines.back() += c;
    }
  }
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace

std::vector<AnsiString> QRRichTextLines(const AnsiString& text) {
  if (text.rfind("{\\rtf", 0) == 0) return PlainOfRtf(text);
  std::vector<AnsiString> lines = QRSplitLines(text);
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

std::vector<AnsiString> TQRRichText::PrintLines() const { return QRRichTextLines(Lines()->Text()); }

std::vector<AnsiString> TQRDBRichText::PrintLines() const {
  if (!DataSet() || !DataSet()->Active() || DataField().empty()) return {};
  TField* f = DataSet()->FindField(DataField());
  return f ? QRRichTextLines(f->AsString()) : std::vector<AnsiString>{};
}
