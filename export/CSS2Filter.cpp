// Writes report pages as HTML with every text an absolutely positioned block.
#include "CSS2Filter.h"

#include <algorithm>

#include "ExtraOptions.h"

namespace {
constexpr const char* Quote = "\"";
}  // namespace

// Each call reads the program-wide CSS2 options afresh, so these three values come from the CSS2
// writer's options object, not the HTML one.
bool TCSS2Filter::UseFileName() const { return ExtraOptions().CSS2.UseFileName; }
AnsiString TCSS2Filter::PrevLink() const { return ExtraOptions().CSS2.PrevLink; }
AnsiString TCSS2Filter::NextLink() const { return ExtraOptions().CSS2.NextLink; }

// The whole page sits in one borderless cell as tall as the page in pixels; the absolutely
// positioned DIVs from WriteBand take no room in the flow.
void TCSS2Filter::WritePageStart() {
  WriteToFile("<HTML>\r\n<TITLE>" + Title() + "</TITLE>\r\n<BODY LEFTMARGIN=0 TOPMARGIN=0>\r\n");
  WriteToFile("<TABLE BORDER=0 CELLPADDING=0 CELLSPACING=0 WIDTH=" + IntToStr(PageWidthPx()) + ">\r\n");
  WriteToFile("<TR><TD HEIGHT=" + IntToStr(PageHeightPx()) + ">");
}

// Closes the cell and table that WritePageStart opened.
void TCSS2Filter::WritePageClose() { WriteToFile("</TD></TABLE>\r\n"); }

void TCSS2Filter::WriteBand(TReportBand& band) {
  // Sorted as a copy, so the band the framework passed keeps its row order.
  TReportBand items = band;
  // Output order and z-index both follow SeqNo, the TextOut order, so a later text lies over an
  // earlier one where they overlap.
  std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->SeqNo < b->SeqNo; });
  for (const TReportItem* item : items) {
    const TFont& f = *item->Font;
    AnsiString s = AnsiString("<DIV STYLE=") + Quote + "position: absolute;left: " +
                   IntToStr(MicronsToPixels(item->Left)) + "px;top: " + IntToStr(MicronsToPixels(item->Top)) +
                   "px;width: " + IntToStr(MicronsToPixels(item->Width)) + "px;height: " +
                   IntToStr(MicronsToPixels(item->Height)) + "px;z-index: " + IntToStr(item->SeqNo) + ";";
    // Pure white is left out, so the page shows through.
    if (!IsWhite(item->BackColor)) s += "background-color: " + ColorToHtml(item->BackColor) + ";";
    if (item->Alignment == eaRight) s += "text-align: right;";
    if (item->Alignment == eaCenter) s += "text-align: center;";
    // Font name and text go through HtmlText because they sit inside the quoted STYLE attribute
    // and the element.
    s += "font-size: " + IntToStr(f.Size()) + "pt;font-family: " + HtmlText(f.Name()) + ";color: " + ColorToHtml(f.Color()) +
         ";" + FontStyles(f, "") + Quote + ">" + HtmlText(item->Text) + "</DIV>\r\n";
    WriteToFile(s);
  }
}
