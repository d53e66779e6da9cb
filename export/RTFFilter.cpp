// Writes a report as an RTF document: a paragraph per row with tab stops at
// the texts' positions, the font and colour tables written at the end.
#include "RTFFilter.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr const char* DefaultFont = "Times New Roman";
constexpr int DefaultSize = 12;
constexpr int64_t MarginMicrons = 2500;
// 8.5 by 11 inches at 1440 twips per inch; RTF readers assume Letter when no paper size is given.
constexpr int64_t LetterWidth = 12240, LetterHeight = 15840;

// Letter paper arrives a twip short after the truncating conversions, so a
// size within two twips of Letter counts as Letter.
bool IsLetterSize(int64_t twips, int64_t letter) { return std::llabs(twips - letter) <= 2; }

// Braces and backslashes are RTF syntax: unescaped, a "}" ends the document
// early in readers. Line breaks mean nothing in RTF and would glue words.
AnsiString RtfText(const AnsiString& text) {
  AnsiString out;
  for (char c : ReplaceAll(text, "\r\n", " ")) {
    if (c == '\\' || c == '{' || c == '}') out += '\\';
    out += (c == '\r' || c == '\n') ? ' ' : c;
  }
  return out;
}

bool IsBlackOrWhite(TColor c) {
  int32_t rgb = PlainRGB(c);
  return rgb == 0 || rgb == 0xFFFFFF;
}
}  // namespace

// The document's tables, margins and the vertical position reached.
struct TRTFFilter::TState {
  TUniqueList FontTable;
  TUniqueList ColorTable;
  int64_t MarginLeft = 0, MarginRight = 0, MarginTop = 0, MarginBottom = 0;
  int64_t Pos = 0;

  // TabStops only reads the state. ItemText adds entries to the font and colour tables, which is
  // why it is not const.
  AnsiString TabStops(const TReportBand& band, int& firstWithStop) const;
  AnsiString ItemText(const TReportItem& item, bool tab);
};

TRTFFilter::TRTFFilter(AnsiString fileName)
    : TExtraFilter(std::move(fileName)), FState(std::make_unique<TState>()) {}
TRTFFilter::~TRTFFilter() = default;

void TRTFFilter::BeginFile() {
  TExtraFilter::BeginFile();
  FState->FontTable.Clear();
  FState->ColorTable.Clear();
  // Seeding the default font at index 0 matches \deff0, so texts in it need no \f. Black takes
  // colour entry 0, written as \cf1.
  FState->FontTable.IndexOf(DefaultFont);
  FState->ColorTable.IndexOf(ColorToDigits(clBlack));
  FState->MarginLeft = FState->MarginRight = FState->MarginTop = FState->MarginBottom = 0;
  // Only the opening goes straight to the file. The tables are complete only after the last row,
  // so EndFile writes them ahead of the buffered body.
  WriteToFile("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720");
}

void TRTFFilter::BeginPageOutput() {
  TExtraFilter::BeginPageOutput();
  int64_t margin = MicronsToTwips(MarginMicrons);
  FState->MarginLeft = FState->MarginRight = FState->MarginTop = FState->MarginBottom = margin;
  FState->Pos = FState->MarginTop;
}

void TRTFFilter::EndPageOutput() { WriteToBody("\\pard "); }

AnsiString TRTFFilter::TState::TabStops(const TReportBand& band, int& firstWithStop) const {
  AnsiString stops;
  firstWithStop = -1;
  for (int i = 0; i < int(band.size()); ++i) {
    const TReportItem& item = *band[i];
    // Stops are measured from the left margin. A left-aligned text at or left of the margin starts
    // the paragraph and needs neither a stop nor a tab.
    int64_t x = MicronsToTwips(item.Left) - MarginLeft;
    int64_t w = MicronsToTwips(item.TextWidth);
    if (x <= 0 && item.Alignment == eaLeft) continue;
    if (firstWithStop < 0) firstWithStop = i;
    // Right and centred texts align on their right edge or middle. Left 1000 twips past the margin
    // with width 600 gives \tqr\tx1600 or \tqc\tx1300.
    if (item.Alignment == eaRight)
      stops += "\\tqr\\tx" + IntToStr(x + w);
    else if (item.Alignment == eaCenter)
      stops += "\\tqc\\tx" + IntToStr(x + w / 2);
    else
      stops += "\\tx" + IntToStr(x);
  }
  return stops;
}

AnsiString TRTFFilter::TState::ItemText(const TReportItem& item, bool tab) {
  AnsiString s = tab ? "\\tab " : "";
  AnsiString look;
  const TFont& font = *item.Font;
  int fontIndex = FontTable.IndexOf(font.Name());
  if (fontIndex != 0) look += "\\f" + IntToStr(fontIndex) + " ";
  // Colour references count from 1 because the written table opens with an empty entry (the ";" in
  // EndFile).
  if (PlainRGB(item.BackColor) != 0xFFFFFF)
    look += "\\cb" + IntToStr(ColorTable.IndexOf(ColorToDigits(item.BackColor)) + 1) + " ";
  // Black or white text writes no \cf and shows in the reader's default colour.
  if (!IsBlackOrWhite(font.Color()))
    look += "\\cf" + IntToStr(ColorTable.IndexOf(ColorToDigits(font.Color())) + 1) + " ";
  // RTF sizes are in half points, so 10 points gives \fs20. A 12-point text writes nothing and
  // keeps the reader's default.
  if (font.Size() != DefaultSize) look += "\\fs" + IntToStr(font.Size() * 2) + " ";
  if (font.Style().Contains(fsItalic)) look += "\\i ";
  if (font.Style().Contains(fsBold)) look += "\\b ";
  if (font.Style().Contains(fsUnderline)) look += "\\ul ";
  s += look + RtfText(item.Text);
  if (!look.empty()) s += "\\plain ";
  return s;
}

void TRTFFilter::WriteBand(TReportBand& band) {
  int64_t top = MicronsToTwips(band.front()->Top);
  int64_t height = 0;
  for (const TReportItem* item : band) height = std::max(height, MicronsToTwips(item->TextHeight));
  // A row below the position reached gets a spacer paragraph of exactly the gap (negative \sl):
  // Pos 142 and top 1000 give \sl-858. A row that overlaps the previous one adds no space and
  // leaves Pos unchanged.
  if (top >= FState->Pos) {
    if (top > FState->Pos) WriteToBody("\\pard\\sl-" + IntToStr(top - FState->Pos) + "\\par \r\n");
    FState->Pos = top + height;
  }
  int firstWithStop;
  AnsiString stops = FState->TabStops(band, firstWithStop);
  if (height > 0) WriteToBody("\\sl-" + IntToStr(height));
  WriteToBody(stops);
  for (int i = 0; i < int(band.size()); ++i)
    WriteToBody(FState->ItemText(*band[i], firstWithStop >= 0 && i >= firstWithStop));
  // A row whose texts all have zero height writes no \par, so its texts run into the next
  // paragraph.
  if (height > 0) WriteToBody("\\par \\pard \r\n");
}

void TRTFFilter::EndFile() {
  AnsiString head = "{\\fonttbl";
  const auto& fonts = FState->FontTable.Entries();
  for (size_t k = 0; k < fonts.size(); ++k) head += "{\\f" + IntToStr(int64_t(k)) + "\\fnil " + fonts[k] + ";}";
  head += "}{\\colortbl;";
  for (const AnsiString& c : FState->ColorTable.Entries())
    head += "\\red" + c.substr(0, 3) + "\\green" + c.substr(3, 3) + "\\blue" + c.substr(6, 3) + ";";
  head += "}";
  int64_t w = MicronsToTwips(FPaperWidth), h = MicronsToTwips(FPaperHeight);
  if (!IsLetterSize(w, LetterWidth)) head += "\\paperw" + IntToStr(w);
  if (!IsLetterSize(h, LetterHeight)) head += "\\paperh" + IntToStr(h);
  head += "\\margl" + IntToStr(FState->MarginLeft) + "\\margr" + IntToStr(FState->MarginRight) + "\\margt" +
          IntToStr(FState->MarginTop) + "\\margb" + IntToStr(FState->MarginBottom) + "\r\n";
  WriteToFile(head);
  WriteToFile(FBody);
  WriteToFile("}\r\n");
  TExtraFilter::EndFile();
}
