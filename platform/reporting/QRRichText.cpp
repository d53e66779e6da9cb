// The printed lines of rich text controls: the plain text of a rich text
// document (its paragraphs), or the lines of a plain text.
#include "DB.h"
#include "QRMeasure.h"
#include "QRRender.h"
#include "RichText.h"

namespace {

// A paragraph as one printed line; a tab prints as a blank.
AnsiString LineOf(const TRichParagraph& paragraph) {
  AnsiString line;
  for (const TRichRun& run : paragraph.Runs) line += run.Text;
  for (char& c : line)
    if (c == '\t') c = ' ';
  return line;
}

}  // namespace

std::vector<AnsiString> QRRichTextLines(const AnsiString& text) {
  std::vector<AnsiString> lines;
  if (text.rfind("{\\rtf", 0) == 0) {
    for (const TRichParagraph& paragraph : ReadRtf(text).Paragraphs) lines.push_back(LineOf(paragraph));
  } else {
    lines = QRSplitLines(text);
  }
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

std::vector<AnsiString> TQRRichText::PrintLines() const { return QRRichTextLines(Lines()->Text()); }

std::vector<AnsiString> TQRDBRichText::PrintLines() const {
  if (!DataSet() || !DataSet()->Active() || DataField().empty()) return {};
  TField* f = DataSet()->FindField(DataField());
  return f ? QRRichTextLines(f->AsString()) : std::vector<AnsiString>{};
}
