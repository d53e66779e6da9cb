// The two HTML writers: golden pages, links between pages, cell looks,
// escaped markup, and what a browser makes of the pages.
#include "ExportTestSupport.h"

using namespace exporttest;

namespace {

class HtmlTest : public ::testing::Test {
protected:
  TTempDir Dir;
  std::unique_ptr<TFont> Arial = MakeFont();
};

const char* const HtmlHead =
    "<HTML>\r\n<TITLE></TITLE>\r\n<HEAD>\r\n<STYLE TYPE=\"text/css\">\r\n<!--\r\n"
    "  TD { font-size: 10pt; font-family: sans-serif }\r\n-->\r\n</STYLE>\r\n</HEAD>\r\n"
    "<BODY LEFTMARGIN=0 TOPMARGIN=0>\r\n";

// The page goes to RPT0001.HTM beside the named output, and the named file itself is never
// created. Width and height come from the same measuring helpers as the writer, so the golden text
// holds for whatever metrics the installed Arial has.
TEST_F(HtmlTest, GoldenPageOfOneText) {
  THTMLFilter f(Dir / "report.htm");
  // In the expected table, the first row is a spacer as tall as the top offset. The text row then
  // holds a 37-pixel left spacer, the text cell and a filler cell that brings the row to the page
  // width. For example, a 20-pixel text leaves a filler of 793 - 37 - 20 = 736.
  RunExport(f, {{{100, 100, Arial.get(), "a<b"}}});
  EXPECT_FALSE(fs::exists(Dir / "report.htm"));
  int64_t w = WidthPx(*Arial, "a<b"), h = HeightPx(*Arial, "a<b");
  // 10 mm are 37 pixels; A4 is 793 pixels wide. The only page links nowhere.
  std::string expected = std::string(HtmlHead) + "<TABLE BORDER=0 CELLPADDING=0 CELLSPACING=0 WIDTH=793>\r\n" +
                         "<TR><TD HEIGHT=37></TD>\r\n<TR VALIGN=TOP><TD WIDTH=37></TD><TD WIDTH=" + std::to_string(w) +
                         " HEIGHT=" + std::to_string(h) + ">a&lt;b</TD><TD WIDTH=" + std::to_string(793 - 37 - w) +
                         "></TD>\r\n</TABLE>\r\n<H1><B><P ALIGN=CENTER></B></H1></BODY>\r\n</HTML>\r\n";
  EXPECT_EQ(ReadFile(Dir / "RPT0001.HTM"), expected);
}

// The CSS2 writer puts every text in an absolutely placed DIV inside one cell as tall as the page:
// 1122 pixels for A4's 297 mm. Left and top are both the 37 pixels of 10 mm, and z-index starts at
// 1.
TEST_F(HtmlTest, GoldenPageOfOneTextInCss2) {
  TCSS2Filter f(Dir / "report.htm");
  RunExport(f, {{{100, 100, Arial.get(), "a<b"}}});
  int64_t w = WidthPx(*Arial, "a<b"), h = HeightPx(*Arial, "a<b");
  std::string expected =
      "<HTML>\r\n<TITLE></TITLE>\r\n<BODY LEFTMARGIN=0 TOPMARGIN=0>\r\n"
      "<TABLE BORDER=0 CELLPADDING=0 CELLSPACING=0 WIDTH=793>\r\n<TR><TD HEIGHT=1122>"
      "<DIV STYLE=\"position: absolute;left: 37px;top: 37px;width: " + std::to_string(w) + "px;height: " +
      std::to_string(h) + "px;z-index: 1;font-size: 10pt;font-family: Arial;color: #000000;\">a&lt;b</DIV>\r\n"
      "</TD></TABLE>\r\n<H1><B><P ALIGN=CENTER></B></H1></BODY>\r\n</HTML>\r\n";
  EXPECT_EQ(ReadFile(Dir / "RPT0001.HTM"), expected);
}

TEST_F(HtmlTest, PagesLinkForwardAndTheLastOnlyBack) {
  // Both writers get the same checks. SCOPED_TRACE names the writer in any failure, and each pass
  // has its own folder so files from the first pass cannot satisfy the second.
  for (bool css : {false, true}) {
    SCOPED_TRACE(css ? "CSS2" : "HTML");
    TTempDir dir;
    std::unique_ptr<TExtraFilter> f;
    if (css)
      f = std::make_unique<TCSS2Filter>(dir / "report.htm");
    else
      f = std::make_unique<THTMLFilter>(dir / "report.htm");
    // The empty second page makes no file and takes no number, so three pages with text come out
    // as RPT0001 to RPT0003, and RPT0004 must not exist.
    RunExport(*f, {{{100, 100, Arial.get(), "1"}}, {}, {{100, 100, Arial.get(), "2"}}, {{100, 100, Arial.get(), "3"}}});
    std::string p1 = ReadFile(dir / "RPT0001.HTM"), p2 = ReadFile(dir / "RPT0002.HTM"),
                p3 = ReadFile(dir / "RPT0003.HTM");
    EXPECT_FALSE(fs::exists(dir / "RPT0004.HTM"));
    EXPECT_FALSE(fs::exists(dir / "report.htm"));
    // The first page has only a forward link, the middle page has both, and ends_with makes sure
    // the last page closes with only the back link.
    EXPECT_NE(p1.find("<H1><B><P ALIGN=CENTER><A HREF=\"RPT0002.HTM\">&gt&gt</A></B></H1></BODY>\r\n</HTML>\r\n"),
              std::string::npos);
    EXPECT_NE(p2.find("<P ALIGN=CENTER><A HREF=\"RPT0001.HTM\">&lt&lt</A> <A HREF=\"RPT0003.HTM\">&gt&gt</A></B>"),
              std::string::npos);
    EXPECT_TRUE(p3.ends_with("<H1><B><P ALIGN=CENTER><A HREF=\"RPT0002.HTM\">&lt&lt</A></B></H1></BODY>\r\n</HTML>\r\n"))
        << p3;
  }
}

TEST_F(HtmlTest, PagesNamedAfterTheOutputFile) {
  // ExtraOptions is global, so the flag is cleared again before any check runs; a failing check
  // then cannot leave it set for later tests.
  ExtraOptions().HTML.UseFileName = true;
  THTMLFilter f(Dir / "sales.htm");
  RunExport(f, {{{100, 100, Arial.get(), "1"}}, {{100, 100, Arial.get(), "2"}}});
  ExtraOptions().HTML.UseFileName = false;
  // With UseFileName the pages take the output's stem and extension plus a four-digit number, and
  // the links between pages use those names too.
  EXPECT_TRUE(fs::exists(Dir / "sales0001.htm"));
  EXPECT_NE(ReadFile(Dir / "sales0001.htm").find("HREF=\"sales0002.htm\""), std::string::npos);
  EXPECT_FALSE(fs::exists(Dir / "sales.htm"));
}

TEST_F(HtmlTest, SpacerRowBetweenRowsAndCellLooks) {
  auto bold = MakeFont("Arial", 10, TFontStyles() << fsBold);
  auto italic = MakeFont("Courier New", 12, TFontStyles() << fsItalic << fsUnderline, clRed);
  THTMLFilter f(Dir / "r.htm");
  // Rows at 10 and 15 mm; texts at 20 and 100 mm in the second row.
  RunExport(f, {{{100, 100, Arial.get(), "plain", eaLeft, clWhite},
                 {200, 150, bold.get(), "bold", eaRight, clYellow},
                 {1000, 150, italic.get(), "it", eaCenter}}});
  std::string page = ReadFile(Dir / "RPT0001.HTM");
  int64_t h = HeightPx(*Arial, "plain");
  // The spacer row's height is 15 mm (56 pixels) less the end of the first row, which is 37 plus
  // the height of "plain". A 16-pixel text, for example, gives a spacer of 3.
  EXPECT_NE(page.find("<TR><TD HEIGHT=" + std::to_string(56 - (37 + h)) + "></TD>\r\n"), std::string::npos) << page;
  EXPECT_NE(page.find(">plain</TD>"), std::string::npos);
  // A white background writes no BGCOLOR at all.
  EXPECT_EQ(page.find("BGCOLOR= #FFFFFF"), std::string::npos);
  // The spacer runs from the end of the previous cell to the text's aligned
  // left edge: "bold" ends 2 mm left of 20 mm, "it" is centred on 100 mm.
  auto leftPx = [](const TFont& font, const char* text, int64_t x, TExportAlignment a) {
    int64_t w = PixelsToMicrons(MeasureText(font, text).Width);
    return MicronsToPixels(a == eaRight ? x - w - 2000 : x - w / 2);
  };
  int64_t boldLeft = leftPx(*bold, "bold", 20000, eaRight), itLeft = leftPx(*italic, "it", 100000, eaCenter);
  int64_t boldEnd = boldLeft + WidthPx(*bold, "bold");
  // The second row reads: left spacer, then the text cell with size, background, alignment and an
  // inline style, then the gap up to "it". Black is still written as a colour, and bold becomes
  // font-weight.
  EXPECT_NE(page.find("<TR VALIGN=TOP><TD WIDTH=" + std::to_string(boldLeft) + "></TD><TD WIDTH=" +
                      std::to_string(WidthPx(*bold, "bold")) +
                      " HEIGHT=" + std::to_string(HeightPx(*bold, "bold")) +
                      " BGCOLOR= #FFFF00 ALIGN=RIGHT STYLE=\"font-size: 10pt; font-family: Arial; color: #000000;"
                      " font-weight: bold;\">bold</TD><TD WIDTH=" + std::to_string(itLeft - boldEnd) + "></TD>"),
            std::string::npos)
      << page;
  // Italic and underline become font-style and text-decoration, and red is written as #FF0000.
  EXPECT_NE(page.find(" ALIGN=CENTER STYLE=\"font-size: 12pt; font-family: Courier New; color: #FF0000;"
                      " font-style: italic; text-decoration: underline;\">it</TD>"),
            std::string::npos);
}

TEST_F(HtmlTest, Css2DivsInArrivalOrderWithTheirLooks) {
  auto bold = MakeFont("Times New Roman", 14, TFontStyles() << fsBold, clBlue);
  TCSS2Filter f(Dir / "r.htm");
  // The texts are given with the right edge of "second" at 100 mm, ahead of "first" at 10 mm.
  RunExport(f, {{{1000, 100, bold.get(), "second", eaRight, clSilver}, {100, 100, Arial.get(), "first", eaCenter}}});
  std::string page = ReadFile(Dir / "RPT0001.HTM");
  size_t a = page.find("z-index: 1;background-color: #C0C0C0;text-align: right;font-size: 14pt;"
                       "font-family: Times New Roman;color: #0000FF;font-weight: bold;\">second</DIV>");
  size_t b = page.find("z-index: 2;text-align: center;font-size: 10pt;font-family: Arial;color: #000000;\">first</DIV>");
  ASSERT_NE(a, std::string::npos) << page;
  ASSERT_NE(b, std::string::npos) << page;
  // The DIVs keep arrival order, not position order, so "second" takes z-index 1 and comes first
  // in the page. Its silver background becomes background-color, and the alignments become
  // text-align.
  EXPECT_LT(a, b);
}

// Markup characters in texts, font names and file names are written as
// character references, so a browser shows the text and runs nothing.
TEST_F(HtmlTest, MarkupCharactersAreEscapedInBothWriters) {
  // This font name holds every markup character the text does, because the family is written into
  // a style attribute.
  auto quoted = MakeFont("My \"Font\" & <Co>");
  const AnsiString text = "Total <all regions> & \"more\" <script>alert(1)</script>";
  const std::string escaped = "Total &lt;all regions&gt; &amp; &quot;more&quot; &lt;script&gt;alert(1)&lt;/script&gt;";
  const std::string family = "font-family: My &quot;Font&quot; &amp; &lt;Co&gt;;";
  for (bool css : {false, true}) {
    SCOPED_TRACE(css ? "CSS2" : "HTML");
    TTempDir dir;
    std::unique_ptr<TExtraFilter> f;
    if (css)
      f = std::make_unique<TCSS2Filter>(dir / "report.htm");
    else
      f = std::make_unique<THTMLFilter>(dir / "report.htm");
    RunExport(*f, {{{100, 100, quoted.get(), text}}});
    std::string page = ReadFile(dir / "RPT0001.HTM");
    EXPECT_NE(page.find(">" + escaped + (css ? "</DIV>" : "</TD>")), std::string::npos) << page;
    EXPECT_NE(page.find(family), std::string::npos) << page;
    // No raw "<script>" may appear anywhere in the page, whichever writer wrote it.
    EXPECT_EQ(page.find("<script>"), std::string::npos) << page;
  }
}

TEST_F(HtmlTest, AnUnwritablePageFileEndsTheExport) {
  // With a folder at the page's path, the page file cannot be opened.
  fs::create_directories(Dir.Path / "RPT0001.HTM");  // a folder where the page should go
  THTMLFilter f(Dir / "r.htm");
  // The page size is in tenths of a millimetre, A4 here, as the 100-unit offsets of 10 mm
  // elsewhere suggest.
  f.Start(2100, 2970, nullptr);
  f.NewPage();
  f.TextOut(100, 100, Arial.get(), clWhite, eaLeft, "x");
  try {
    // The page file is written when the page ends, so EndPage is where the error comes out. Its
    // message is "File Error: " followed by the full path.
    f.EndPage();
    FAIL() << "no error";
  } catch (const EPrinter& e) {
    EXPECT_EQ(std::string(e.what()), "File Error: " + (Dir / "RPT0001.HTM"));
  }
}

TEST_F(HtmlTest, PagesLoadInHeadlessChromiumWhenInstalled) {
  std::string browser;
  // Each candidate is looked up on PATH with command -v, and when several are installed the last
  // one found wins.
  for (const char* candidate : {"chromium", "chromium-browser", "google-chrome"})
    if (std::system((std::string("command -v ") + candidate + " >/dev/null 2>&1").c_str()) == 0) browser = candidate;
  if (browser.empty()) GTEST_SKIP() << "no Chromium installed";
  // Each writer works in its own subfolder so the two RPT0001.HTM files do not clash. Each
  // subfolder is created before its export.
  THTMLFilter html(Dir / "table/r.htm");
  TCSS2Filter css2(Dir / "blocks/r.htm");
  for (TExtraFilter* f : {static_cast<TExtraFilter*>(&html), static_cast<TExtraFilter*>(&css2)}) {
    std::string folder = ExtractFileDir(f->FileName());
    fs::create_directories(folder);
    RunExport(*f, {{{100, 100, Arial.get(), "Chromium sees this"},
                    {100, 200, Arial.get(), "and this", eaRight},
                    {100, 300, Arial.get(), "Total <all regions> & more"}}});
    // --dump-dom prints the DOM after the browser has parsed the page, and each run gets its own
    // profile folder under the page's folder.
    std::string cmd = browser +
                      " --headless --no-sandbox --disable-gpu --disable-background-networking --no-first-run"
                      " --user-data-dir=" + folder + "/profile --dump-dom file://" + folder + "/RPT0001.HTM > " +
                      folder + "/dom.txt 2>/dev/null";
    // Any non-zero exit from the browser command fails the test, since dom.txt would then tell
    // nothing.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << folder;
    std::string dom = ReadFile(folder + "/dom.txt");
    EXPECT_NE(dom.find(">Chromium sees this<"), std::string::npos) << dom;
    EXPECT_NE(dom.find(">and this<"), std::string::npos) << dom;
    // The serialised page escapes again: the text node holds the text itself.
    EXPECT_NE(dom.find(">Total &lt;all regions&gt; &amp; more<"), std::string::npos) << dom;
  }
}

}  // namespace
