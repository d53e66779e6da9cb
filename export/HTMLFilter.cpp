// Writes report pages as HTML tables: a borderless table per row whose cell
// widths reproduce the texts' horizontal positions.
#include "HTMLFilter.h"

#include "ExtraOptions.h"

namespace {
constexpr const char* Quote = "\"";
}  // namespace

// The vertical position reached on the page and the width the row used.
struct THTMLFilter::TState {
  int64_t Pos = 0;
  int64_t UsedWidth = 0;
};

THTMLFilter::THTMLFilter(AnsiString fileName)
    : THTMLPageFilter(std::move(fileName)), FState(std::make_unique<TState>()) {}
THTMLFilter::~THTMLFilter() = default;

bool THTMLFilter::UseFileName() const { return ExtraOptions().HTML.UseFileName; }
AnsiString THTMLFilter::PrevLink() const { return ExtraOptions().HTML.PrevLink; }
AnsiString THTMLFilter::NextLink() const { return ExtraOptions().HTML.NextLink; }

void THTMLFilter::WritePageStart() {
  WriteToFile("<HTML>\r\n<TITLE>" + Title() + "</TITLE>\r\n");
  WriteToFile(AnsiString("<HEAD>\r\n<STYLE TYPE=") + Quote + "text/css" + Quote + ">\r\n<!--\r\n");
  WriteToFile("  TD { font-size: 10pt; font-family: sans-serif }\r\n-->\r\n</STYLE>\r\n</HEAD>\r\n");
  WriteToFile("<BODY LEFTMARGIN=0 TOPMARGIN=0>\r\n");
  FState->Pos = 0;
}

void THTMLFilter::BeginRow() {
  TExtraFilter::BeginRow();
  FState->UsedWidth = 0;
  WriteToFile("<TABLE BORDER=0 CELLPADDING=0 CELLSPACING=0 WIDTH=" + IntToStr(PageWidthPx()) + ">\r\n");
}

namespace {
bool NeedsStyle(const TFont& f) {
  return PlainRGB(f.Color()) != 0 || f.Name() != "Arial" || f.Size() != 10 || f.Style().Contains(fsItalic) ||
         f.Style().Contains(fsBold) || f.Style().Contains(fsUnderline);
}

}  // namespace

AnsiString THTMLFilter::CellText(const TReportItem& item, int64_t& previousEnd) {
  AnsiString s;
  int64_t t = MicronsToPixels(item.Top), h = MicronsToPixels(item.Height);
  // The cell starts at the text's aligned left edge, where the preview draws
  // it; the cell is as wide as the text, so its alignment changes nothing.
  int64_t x = MicronsToPixels(item.Left), w = MicronsToPixels(item.Width);
  if (t >= FState->Pos) {
    if (t > FState->Pos) WriteToFile("<TR><TD HEIGHT=" + IntToStr(t - FState->Pos) + "></TD>\r\n");
    s = "<TR VALIGN=TOP>";
    FState->Pos = t + h;
  } else if (t + h > FState->Pos) {
    FState->Pos = t + h;
  }
  s += "<TD WIDTH=" + IntToStr(x - previousEnd) + "></TD><TD WIDTH=" + IntToStr(w) + " HEIGHT=" + IntToStr(h);
  FState->UsedWidth += (x - previousEnd) + w;
  if (!IsWhite(item.BackColor)) s += " BGCOLOR= " + ColorToHtml(item.BackColor);
  if (item.Alignment == eaRight) s += " ALIGN=RIGHT";
  if (item.Alignment == eaCenter) s += " ALIGN=CENTER";
  const TFont& f = *item.Font;
  if (NeedsStyle(f))
    s += AnsiString(" STYLE=") + Quote + "font-size: " + IntToStr(f.Size()) + "pt; font-family: " + HtmlText(f.Name()) +
         "; color: " + ColorToHtml(f.Color()) + ";" + FontStyles(f, " ") + Quote;
  s += ">" + HtmlText(item.Text) + "</TD>";
  previousEnd = x + w;
  return s;
}

void THTMLFilter::WriteBand(TReportBand& band) {
  int64_t previousEnd = 0;
  for (const TReportItem* item : band) WriteToFile(CellText(*item, previousEnd));
}

void THTMLFilter::EndRow() {
  if (PageWidthPx() > FState->UsedWidth) WriteToFile("<TD WIDTH=" + IntToStr(PageWidthPx() - FState->UsedWidth) + "></TD>");
  WriteToFile("\r\n</TABLE>\r\n");
  TExtraFilter::EndRow();
}
