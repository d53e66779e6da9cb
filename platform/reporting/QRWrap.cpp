// Line breaking of label and memo texts, on top of the one text measure.
#include "QRMeasure.h"

// CR, LF and CRLF each end a line, and at least one line is returned. For example, "a\r\n\nb"
// gives "a", "", "b"; a trailing break gives an empty last line.
std::vector<AnsiString> QRSplitLines(const AnsiString& text) {
  std::vector<AnsiString> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

std::vector<AnsiString> QRWrapText(const TFont& font, const AnsiString& text, int width) {
  std::vector<AnsiString> out;
  for (const AnsiString& para : QRSplitLines(text)) {
    // Empty paragraphs and paragraphs that fit stay whole. Others are filled greedily word by
    // word.
    if (para.empty() || QRTextWidth(font, para) <= width) {
      out.push_back(para);
      continue;
    }
    AnsiString line;
    size_t pos = 0;
    while (pos < para.size()) {
      size_t end = para.find(' ', pos);
      if (end == AnsiString::npos) end = para.size();
      AnsiString word = para.substr(pos, end - pos);
      AnsiString candidate = line.empty() ? word : line + " " + word;
      // A word wider than the width is placed alone on its line, unbroken. Repeated blanks make
      // empty words that are kept as extra blanks.
      if (!line.empty() && QRTextWidth(font, candidate) > width) {
        out.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      pos = end + 1;
    }
    out.push_back(line);
  }
  return out;
}
