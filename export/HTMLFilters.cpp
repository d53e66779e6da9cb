/*
 * Writes HTML reports as one file per page, with navigation links between the page files.
 * THTMLPageFilter sends every WriteToFile to the current page file instead of the output file:
 * BeginPageOutput opens the page file and calls WritePageStart, the row hooks write the texts, and
 * EndPageOutput writes a heading with links and closes the file after noting where that heading
 * starts. EndFile deletes the empty output file and reopens the last page to replace its heading
 * with one that only links back. THTMLFilter lays each row out as a table of spacer and text
 * cells, tracking the vertical position reached; TCSS2Filter places each text in its own
 * absolutely positioned DIV.
 */
#include <algorithm>

#include "FileSystem.h"
#include "TXtraFil.h"

namespace {
constexpr const char* Quote = "\"";

// System colours are resolved first; only exact 0xFFFFFF counts.
bool IsWhite(TColor c) { return PlainRGB(c) == 0xFFFFFF; }

// At least four digits: 12 gives "0012", 12345 stays "12345".
AnsiString FourDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", n);
  return buf;
}
}  // namespace

// --- shared page handling --------------------------------------------------

THTMLPageFilter::~THTMLPageFilter() { DiscardPage(); }

// A page file that could not be written whole is removed.
void THTMLPageFilter::DiscardPage() noexcept {
  // The close result is ignored before the page is deleted.
  if (!FPage) return;
  std::fclose(FPage);
  FPage = nullptr;
  DeleteFile(FLastPageName);
}

void THTMLPageFilter::ClosePage() {
  // FPage must be open; it is cleared first, so the destructor's DiscardPage will not close it
  // again after a throw.
  std::FILE* page = FPage;
  FPage = nullptr;
  if (std::fclose(page) != 0) {
    DeleteFile(FLastPageName);
    RaiseFileError(FLastPageName);
  }
}

// With UseFileName the name follows the output file, e.g. "out.htm" page 2 gives "out0002.htm";
// otherwise "RPT0002.HTM". Links call this without the folder, so they are relative.
AnsiString THTMLPageFilter::PageName(int n, bool withFolder) const {
  AnsiString folder = withFolder ? ExtractFilePath(FFileName) : AnsiString();
  if (UseFileName()) return folder + ExtractFileName(PageFileName(FFileName, n, false));
  return folder + "RPT" + FourDigits(n) + ".HTM";
}

// Both writers take the title from the HTML options.
AnsiString THTMLPageFilter::Title() const { return HtmlText(ExtraOptions().HTML.Title); }

AnsiString THTMLPageFilter::Heading(bool lastPage) const {
  AnsiString links;
  // PrevLink and NextLink are inserted unescaped, so markup in them, such as the default "&lt&lt",
  // reaches the page as written.
  AnsiString prev = AnsiString("<A HREF=") + Quote + HtmlText(PageName(FPageCount - 1, false)) + Quote + ">" + PrevLink() + "</A>";
  AnsiString next = AnsiString("<A HREF=") + Quote + HtmlText(PageName(FPageCount + 1, false)) + Quote + ">" + NextLink() + "</A>";
  // Page 1 gets only a next link, or none if it is also the last; page 3 links to pages 2 and 4.
  if (FPageCount <= 1)
    links = lastPage ? AnsiString() : next;
  else
    links = lastPage ? prev : prev + " " + next;
  // The heading is written after the page content.
  return "<H1><B><P ALIGN=CENTER>" + links + "</B></H1>";
}

void THTMLPageFilter::BeginFile() {
  TExtraFilter::BeginFile();
  // An empty name tells EndFile that no page file was written.
  FLastPageName.clear();
}

void THTMLPageFilter::WriteToFile(const AnsiString& s) {
  // Nothing reaches the page when none is open; the base class's byte count is never advanced
  // here.
  if (!FPage) return;
  if (std::fwrite(s.data(), 1, s.size(), FPage) != s.size()) RaiseFileError(FLastPageName);
}

void THTMLPageFilter::BeginPageOutput() {
  TExtraFilter::BeginPageOutput();
  // The base call has already advanced FPageCount, so the name carries the new page number.
  FLastPageName = PageName(FPageCount, true);
  FPage = OpenFileStream(FLastPageName, "wb");
  if (!FPage) RaiseFileError(FLastPageName);
  WritePageStart();
}

void THTMLPageFilter::EndPageOutput() {
  WritePageClose();
  // The flush comes before ftell, which records where the heading starts so EndFile can seek back
  // to it.
  std::fflush(FPage);
  FHeadingOffset = std::ftell(FPage);
  // Every page is first written as if another follows.
  WriteToFile(Heading(false));
  WriteToFile("</BODY>\r\n</HTML>\r\n");
  ClosePage();
}

// Only now is the last page known: its heading is rewritten to link back only.
void THTMLPageFilter::EndFile() {
  // The output file never received anything, because all writes went to page files.
  DeleteOutputFile();
  if (FLastPageName.empty()) return;
  FPage = OpenFileStream(FLastPageName, "r+b");
  // "r+b" keeps the page's content and allows overwriting in place.
  if (!FPage || std::fseek(FPage, FHeadingOffset, SEEK_SET) != 0) RaiseFileError(FLastPageName);
  WriteToFile(Heading(true));
  WriteToFile("</BODY>\r\n</HTML>\r\n");
  // The new heading is shorter: whatever followed the old one is cut off.
  if (!TruncateStreamHere(FPage)) {
    DiscardPage();
    RaiseFileError(FLastPageName);
  }
  ClosePage();
}

// --- table layout ----------------------------------------------------------

bool THTMLFilter::UseFileName() const { return ExtraOptions().HTML.UseFileName; }
AnsiString THTMLFilter::PrevLink() const { return ExtraOptions().HTML.PrevLink; }
AnsiString THTMLFilter::NextLink() const { return ExtraOptions().HTML.NextLink; }

void THTMLFilter::WritePageStart() {
  WriteToFile("<HTML>\r\n<TITLE>" + Title() + "</TITLE>\r\n");
  WriteToFile(AnsiString("<HEAD>\r\n<STYLE TYPE=") + Quote + "text/css" + Quote + ">\r\n<!--\r\n");
  WriteToFile("  TD { font-size: 10pt; font-family: sans-serif }\r\n-->\r\n</STYLE>\r\n</HEAD>\r\n");
  WriteToFile("<BODY LEFTMARGIN=0 TOPMARGIN=0>\r\n");
  // FPos is the pixel height filled so far on this page, starting at its top.
  FPos = 0;
}

void THTMLFilter::BeginRow() {
  TExtraFilter::BeginRow();
  // Every row is its own table as wide as the page, and FUsedWidth counts the pixels its cells
  // take.
  FUsedWidth = 0;
  WriteToFile("<TABLE BORDER=0 CELLPADDING=0 CELLSPACING=0 WIDTH=" + IntToStr(PageWidthPx()) + ">\r\n");
}

namespace {
// False only for black Arial 10 with none of italic, bold or underline; other style flags are not
// checked.
bool NeedsStyle(const TFont& f) {
  return PlainRGB(f.Color()) != 0 || f.Name() != "Arial" || f.Size() != 10 || f.Style().Contains(fsItalic) ||
         f.Style().Contains(fsBold) || f.Style().Contains(fsUnderline);
}

AnsiString FontStyles(const TFont& f, const char* separator) {
  AnsiString s;
  // The separator comes before each declaration: a space in table cells, nothing in CSS2 DIVs.
  if (f.Style().Contains(fsItalic)) s += separator + AnsiString("font-style: italic;");
  if (f.Style().Contains(fsBold)) s += separator + AnsiString("font-weight: bold;");
  if (f.Style().Contains(fsUnderline)) s += separator + AnsiString("text-decoration: underline;");
  return s;
}
}  // namespace

AnsiString THTMLFilter::CellText(const TReportItem& item, int64_t& previousEnd) {
  AnsiString s;
  int64_t t = MicronsToPixels(item.Top), h = MicronsToPixels(item.Height);
  int64_t x = MicronsToPixels(item.X), w = MicronsToPixels(item.Width);
  // A text starting at or below FPos opens a new table row, preceded by a spacer row for any gap.
  // FPos 100 with t 120 and h 15 gives a 20-pixel spacer and FPos 135.
  if (t >= FPos) {
    // Written at once, while the cell's own text is returned, so the spacer row comes before the
    // new row.
    if (t > FPos) WriteToFile("<TR><TD HEIGHT=" + IntToStr(t - FPos) + "></TD>\r\n");
    s = "<TR VALIGN=TOP>";
    FPos = t + h;
  } else if (t + h > FPos) {
    FPos = t + h;
  }
  // A spacer cell fills the gap from the previous text's end: previousEnd 0, x 50 and w 80 give a
  // 50-pixel spacer, an 80-pixel cell, and previousEnd 130.
  s += "<TD WIDTH=" + IntToStr(x - previousEnd) + "></TD><TD WIDTH=" + IntToStr(w) + " HEIGHT=" + IntToStr(h);
  FUsedWidth += (x - previousEnd) + w;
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
  // Restarts at the left edge for each band; GroupRows has sorted the band by X.
  int64_t previousEnd = 0;
  for (const TReportItem* item : band) WriteToFile(CellText(*item, previousEnd));
}

void THTMLFilter::EndRow() {
  // A filler cell takes the rest of the page width: page 794 with 600 used gives 194.
  if (PageWidthPx() > FUsedWidth) WriteToFile("<TD WIDTH=" + IntToStr(PageWidthPx() - FUsedWidth) + "></TD>");
  WriteToFile("\r\n</TABLE>\r\n");
  TExtraFilter::EndRow();
}

// --- absolute positions ----------------------------------------------------

bool TCSS2Filter::UseFileName() const { return ExtraOptions().CSS2.UseFileName; }
AnsiString TCSS2Filter::PrevLink() const { return ExtraOptions().CSS2.PrevLink; }
AnsiString TCSS2Filter::NextLink() const { return ExtraOptions().CSS2.NextLink; }

void TCSS2Filter::WritePageStart() {
  WriteToFile("<HTML>\r\n<TITLE>" + Title() + "</TITLE>\r\n<BODY LEFTMARGIN=0 TOPMARGIN=0>\r\n");
  WriteToFile("<TABLE BORDER=0 CELLPADDING=0 CELLSPACING=0 WIDTH=" + IntToStr(PageWidthPx()) + ">\r\n");
  WriteToFile("<TR><TD HEIGHT=" + IntToStr(PageHeightPx()) + ">");
}

void TCSS2Filter::WritePageClose() { WriteToFile("</TD></TABLE>\r\n"); }

void TCSS2Filter::WriteBand(TReportBand& band) {
  TReportBand items = band;
  // Output order and z-index follow SeqNo, so a later text lies on top; the copy leaves the
  // caller's band in row order.
  std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->SeqNo < b->SeqNo; });
  for (const TReportItem* item : items) {
    const TFont& f = *item->Font;
    AnsiString s = AnsiString("<DIV STYLE=") + Quote + "position: absolute;left: " +
                   IntToStr(MicronsToPixels(item->X)) + "px;top: " + IntToStr(MicronsToPixels(item->Top)) +
                   "px;width: " + IntToStr(MicronsToPixels(item->Width)) + "px;height: " +
                   IntToStr(MicronsToPixels(item->Height)) + "px;z-index: " + IntToStr(item->SeqNo) + ";";
    if (!IsWhite(item->BackColor)) s += "background-color: " + ColorToHtml(item->BackColor) + ";";
    if (item->Alignment == eaRight) s += "text-align: right;";
    if (item->Alignment == eaCenter) s += "text-align: center;";
    s += "font-size: " + IntToStr(f.Size()) + "pt;font-family: " + HtmlText(f.Name()) + ";color: " + ColorToHtml(f.Color()) +
         ";" + FontStyles(f, "") + Quote + ">" + HtmlText(item->Text) + "</DIV>\r\n";
    WriteToFile(s);
  }
}
