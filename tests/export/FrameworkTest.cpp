// The export framework: units, text routines, row grouping, alignment,
// empty pages, file names and the registration of the writers.
#include <algorithm>
#include <functional>

#include "ExportTestSupport.h"

using namespace exporttest;

namespace {

// Logs the hooks the framework calls and the items it hands over.
class TRecordingFilter : public TExtraFilter {
public:
  using TExtraFilter::TExtraFilter;
  AnsiString Description() const override { return "Recording"; }
  AnsiString Extension() const override { return "REC"; }
  AnsiString FilterName() const override { return "Recording"; }
  // Takes effect only at the next BeginFile, which copies it into FRowGrouping, so it must be
  // called before Start.
  void SetGrouping(bool on) { FGrouping = on; }
  // One entry per hook: "page N" at each page start, "row R: texts" for each band, and "end page".
  std::vector<std::string> Log;
  // Copies of every item handed to WriteBand, in band order and left to right within a band.
  std::vector<TReportItem> Items;

protected:
  // Calls the base first and then sets FRowGrouping, so the value chosen here replaces whatever
  // the base set.
  void BeginFile() override {
    TExtraFilter::BeginFile();
    FRowGrouping = FGrouping;
  }
  void BeginPageOutput() override {
    TExtraFilter::BeginPageOutput();
    // Logged after the base call, which has already counted this page, so the first page logs
    // "page 1".
    Log.push_back("page " + std::to_string(FPageCount));
  }
  void EndPageOutput() override { Log.push_back("end page"); }
  void WriteBand(TReportBand& band) override {
    // FRowCount is not reset per page: rows keep numbering across pages, as the empty-page test
    // shows.
    std::string s = "row " + std::to_string(FRowCount) + ":";
    for (TReportItem* item : band) {
      s += " " + item->Text;
      Items.push_back(*item);
    }
    Log.push_back(s);
  }

private:
  bool FGrouping = true;
};

class FrameworkTest : public ::testing::Test {
protected:
  TTempDir Dir;
  std::unique_ptr<TFont> Font = MakeFont();
};

TEST_F(FrameworkTest, UnitConversionsTruncate) {
  // Engine units are tenths of a millimetre, so 100 units are 10 mm, or 10000 µm.
  EXPECT_EQ(EngineToMicrons(100), 10000);
  EXPECT_EQ(EngineToMicrons(2100), 210000);
  EXPECT_EQ(EngineToMicrons(-100), -10000);
  // 10000 µm is 10 mm: 566.9 twips truncates to 566, 28.3 points to 28, and 37.8 pixels at 96 per
  // inch to 37.
  EXPECT_EQ(MicronsToTwips(10000), 566);
  EXPECT_EQ(MicronsToPoints(10000), 28);
  EXPECT_EQ(MicronsToPixels(10000), 37);
  EXPECT_EQ(PixelsToMicrons(96), 25400);
  // 96 px is exactly 25400 µm, but converting back truncates and yields 95.
  EXPECT_EQ(MicronsToPixels(PixelsToMicrons(96)), 95);  // the round trip loses a pixel
}

TEST_F(FrameworkTest, TextRoutines) {
  EXPECT_EQ(ReplaceAll("a\r\nb\r\n", "\r\n", " "), "a b ");
  // Inserted text is not rescanned, so each of the three a's becomes aa, giving six.
  EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(Word16(0x1234), "\x34\x12");
  // TColor keeps red in the low byte: 0x0080FF has red FF, green 80 and blue 00, which gives
  // #FF8000.
  EXPECT_EQ(ColorToHtml(TColor(0x0080FF)), "#FF8000");
  EXPECT_EQ(ColorToHtml(clWindowText), "#000000");
  // Red, green and blue each take three zero-padded decimal digits: 255, 011, 010.
  EXPECT_EQ(ColorToDigits(TColor(0x0A0BFF)), "255011010");
  EXPECT_EQ(ColorToFractions(clRed), "1.000 0.000 0.000");
  // Each channel is divided by 255: blue 0x80 is 128/255, or 0.502, and red 0x20 is 32/255, or
  // 0.125.
  EXPECT_EQ(ColorToFractions(TColor(0x804020)), "0.125 0.251 0.502");
  // The page number is padded to four digits before the extension, and the last argument decides
  // whether the folder is kept.
  EXPECT_EQ(PageFileName("/out/report.htm", 1, false), "report0001.htm");
  EXPECT_EQ(PageFileName("/out/report.htm", 12, true), "/out/report0012.htm");
  EXPECT_EQ(HtmlText("plain"), "plain");
  // Text that is already escaped is escaped again, so &amp; becomes &amp;amp;.
  EXPECT_EQ(HtmlText("a<b> & \"c\" &amp;"), "a&lt;b&gt; &amp; &quot;c&quot; &amp;amp;");
}

TEST_F(FrameworkTest, RowsGatherTextsWithin20MicronsOfTheRowsFirstText) {
  // 1000 units are 100000 um; 1000.19 and 1000.2 add 19 and 20 um.
  ASSERT_EQ(EngineToMicrons(1000.19) - EngineToMicrons(1000), 19);
  ASSERT_EQ(EngineToMicrons(1000.2) - EngineToMicrons(1000), 20);
  ASSERT_EQ(EngineToMicrons(1000.3) - EngineToMicrons(1000), 30);
  TRecordingFilter f(Dir / "out.rec");
  RunExport(f, {{{100, 1000, Font.get(), "a"},
                 {200, 1000.19, Font.get(), "b"},  // joins a's row
                 {300, 1000.2, Font.get(), "c"},   // 20 um: new row
                 {400, 1000.3, Font.get(), "d"}}});  // near c, so c's row
  // A row is measured from its first text, not the previous one, and the bound is strict: exactly
  // 20 µm opens a new row. d, 30 µm below a, still joins c.
  EXPECT_EQ(f.Log, (std::vector<std::string>{"page 1", "row 0: a b", "row 1: c d", "end page"}));
}

TEST_F(FrameworkTest, RowsRunLeftToRightWhateverTheArrivalOrder) {
  TRecordingFilter f(Dir / "out.rec");
  RunExport(f, {{{1200, 500, Font.get(), "right"}, {100, 500, Font.get(), "left"}, {500, 500, Font.get(), "mid"},
                 {300, 100, Font.get(), "top"}}});
  // Rows run top to bottom and texts run by x within a row, whatever order they arrived in.
  EXPECT_EQ(f.Log, (std::vector<std::string>{"page 1", "row 0: top", "row 1: left mid right", "end page"}));
  ASSERT_EQ(f.Items.size(), 4u);
  // Sequence numbers keep the arrival order.
  EXPECT_EQ(f.Items[1].SeqNo, 2);
  EXPECT_EQ(f.Items[3].SeqNo, 1);
}

TEST_F(FrameworkTest, EqualPositionsKeepBothTexts) {
  TRecordingFilter f(Dir / "out.rec");
  RunExport(f, {{{100, 100, Font.get(), "one"}, {100, 100, Font.get(), "two"}}});
  // Texts at the same position are both kept, in arrival order.
  EXPECT_EQ(f.Log, (std::vector<std::string>{"page 1", "row 0: one two", "end page"}));
}

TEST_F(FrameworkTest, AlignmentGivesTheLeftEdge) {
  TRecordingFilter f(Dir / "out.rec");
  RunExport(f, {{{1000, 100, Font.get(), "Left", eaLeft},
                 {1000, 200, Font.get(), "Right", eaRight},
                 {1000, 300, Font.get(), "Centre", eaCenter}}});
  ASSERT_EQ(f.Items.size(), 3u);
  for (const TReportItem& item : f.Items) {
    TTextExtent e = MeasureText(*Font, item.Text);
    SCOPED_TRACE(item.Text);
    // X stays at the given 1000 units, or 100000 µm, for every alignment; only Left moves.
    EXPECT_EQ(item.X, 100000);
    EXPECT_EQ(item.TextWidth, PixelsToMicrons(e.Width));
    EXPECT_EQ(item.Width, item.TextWidth);
    EXPECT_EQ(item.Height, PixelsToMicrons(e.Height));
    EXPECT_GT(item.TextWidth, 0);
    EXPECT_EQ(item.Kind, 1);
    EXPECT_FALSE(item.Sized);
  }
  EXPECT_EQ(f.Items[0].Left, 100000);
  // A right-aligned text ends 2 mm left of x.
  EXPECT_EQ(f.Items[1].Left + f.Items[1].TextWidth, 100000 - 2000);
  // A centred text starts half its width, in integer microns, left of x.
  EXPECT_EQ(f.Items[2].Left, 100000 - f.Items[2].TextWidth / 2);
}

// Widths are remembered per font and text: a font that differs only in name,
// size or style is measured on its own, in whatever order the texts come.
TEST_F(FrameworkTest, MeasuringTheSameTextInOtherFontsGivesTheirOwnExtents) {
  const AnsiString text = "Wide text WWW 0123";
  std::vector<std::unique_ptr<TFont>> fonts;
  fonts.push_back(MakeFont("Arial", 10));
  fonts.push_back(MakeFont("Arial", 20));
  fonts.push_back(MakeFont("Arial", 10, TFontStyles() << fsBold));
  fonts.push_back(MakeFont("Courier New", 10));
  std::vector<TTextExtent> first;
  for (const auto& font : fonts) first.push_back(MeasureText(*font, text));
  // Measures again in reverse order, so remembered extents must match whatever order the fonts
  // come in.
  for (size_t i = fonts.size(); i-- > 0;) {
    SCOPED_TRACE(i);
    const TTextExtent again = MeasureText(*fonts[i], text);
    EXPECT_EQ(again.Width, first[i].Width);
    EXPECT_EQ(again.Height, first[i].Height);
  }
  EXPECT_GT(first[1].Width, first[0].Width);
  EXPECT_GT(first[1].Height, first[0].Height);
  EXPECT_GT(first[2].Width, first[0].Width);
  EXPECT_NE(first[3].Width, first[0].Width);
  // Another text in a remembered font is measured, not looked up.
  EXPECT_GT(MeasureText(*fonts[0], text + text).Width, first[0].Width);
}

TEST_F(FrameworkTest, EmptyPagesProduceNothingAndRowsContinueAcrossPages) {
  TRecordingFilter f(Dir / "out.rec");
  RunExport(f, {{{100, 100, Font.get(), "p1a"}, {100, 200, Font.get(), "p1b"}}, {}, {{100, 100, Font.get(), "p3"}}});
  // The empty second page calls no hooks at all, so the third page given logs as page 2 and row
  // numbering continues at 2.
  EXPECT_EQ(f.Log, (std::vector<std::string>{"page 1", "row 0: p1a", "row 1: p1b", "end page", "page 2",
                                             "row 2: p3", "end page"}));
  EXPECT_EQ(f.PageCount(), 2);
  EXPECT_EQ(f.RowCount(), 3);
  // RunExport's default 2100 by 2970 units converts to 210000 by 297000 µm.
  EXPECT_EQ(f.PaperWidth(), 210000);
  EXPECT_EQ(f.PaperHeight(), 297000);
}

TEST_F(FrameworkTest, WithoutGroupingAWholePageIsOneBand) {
  TRecordingFilter f(Dir / "out.rec");
  f.SetGrouping(false);
  RunExport(f, {{{500, 300, Font.get(), "b"}, {100, 100, Font.get(), "a"}}});
  // With grouping off the page is a single band, yet a still comes before b, which arrived first.
  EXPECT_EQ(f.Log, (std::vector<std::string>{"page 1", "row 0: a b", "end page"}));
}

TEST_F(FrameworkTest, AnUnwritableOutputFileFailsTheStart) {
  TRecordingFilter f(Dir / "missing/folder/out.rec");
  // The folder does not exist, so Start throws EFCreateError before any page is written.
  EXPECT_THROW(f.Start(2100, 2970, nullptr), EFCreateError);
}

// Names are in the code page; on disk they are UTF-8, and the named file that
// only marks the export is removed again under the same name.
TEST_F(FrameworkTest, FileNamesInTheCodePageReachTheDiskAsUtf8) {
  struct {
    std::function<std::unique_ptr<TExtraFilter>(const AnsiString&)> Make;
    const char* Output;
    std::vector<const char*> Files;
  } cases[] = {
      {[](const AnsiString& n) { return std::make_unique<TXLSFilter>(n); }, "r\xe9sum\xe9.xls", {"r\xc3\xa9sum\xc3\xa9.xls"}},
      {[](const AnsiString& n) { return std::make_unique<TPDFFilter>(n); }, "r\xe9sum\xe9.pdf", {"r\xc3\xa9sum\xc3\xa9.pdf"}},
      {[](const AnsiString& n) { return std::make_unique<THTMLFilter>(n); }, "r\xe9sum\xe9.htm", {"RPT0001.HTM", "RPT0002.HTM"}},
      {[](const AnsiString& n) { return std::make_unique<TBMPFilter>(n); }, "r\xe9sum\xe9.bmp", {"IMG0001.bmp", "IMG0002.bmp"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Files[0]);
    TTempDir dir;
    fs::create_directories(dir.Path / "B\xc3\xbcro");
    // The path is given in the single-byte code page and must reach the UTF-8 folder created
    // above.
    auto f = c.Make(dir / ("B\xfcro/" + std::string(c.Output)));
    RunExport(*f, {{{100, 100, Font.get(), "one"}}, {{100, 100, Font.get(), "two"}}});
    std::vector<std::string> onDisk;
    for (const auto& entry : fs::directory_iterator(dir.Path / "B\xc3\xbcro")) onDisk.push_back(entry.path().filename());
    std::sort(onDisk.begin(), onDisk.end());
    // The HTML and bitmap writers produce one file per page under RPT and IMG names with
    // four-digit numbers, and the given name is not left on disk.
    EXPECT_EQ(onDisk, std::vector<std::string>(c.Files.begin(), c.Files.end()));
    // Only the folder exists in the temporary root, so nothing was written beside it under a
    // differently encoded name.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path), fs::directory_iterator()), 1) << "nothing beside the folder";
  }
}

TEST_F(FrameworkTest, OptionsRegisterTheirWritersInStartOrder) {
  // Unregistering first lets before count only the entries that are not these writers.
  UnregisterExtraFilters();
  TQRExportFilterLibrary& lib = QRExportFilterLibrary();
  size_t before = lib.Filters().size();
  RegisterExtraFilters();
  struct {
    const char* ClassName;
    const char* Description;
    const char* Extension;
  } expected[] = {
      {"TWK1Filter", "Lotus 123 File", "WK1"}, {"TWQ1Filter", "Quattro File", "WQ1"},
      {"TXLSFilter", "Excel File", "XLS"},     {"TBMPFilter", "Bitmap File", "BMP"},
      {"TJPEGFilter", "JPEG File", "JPG"},     {"TRTFFilter", "RTF File", "RTF"},
      {"THTMLFilter", "HTML File", "HTM"},     {"TCSS2Filter", "CSS2 File", "HTM"},
      {"TPDFFilter", "Adobe PDF File", "PDF"},
  };
  // Nine writers are appended at the end of the library list, in the order of the table below.
  ASSERT_EQ(lib.Filters().size(), before + 9);
  for (size_t i = 0; i < 9; ++i) {
    const TQRExportFilterEntry& e = lib.Filters()[before + i];
    SCOPED_TRACE(expected[i].ClassName);
    EXPECT_EQ(e.ClassName, expected[i].ClassName);
    EXPECT_EQ(e.Description, expected[i].Description);
    // Each writer's filter name equals its description.
    EXPECT_EQ(e.FilterName, expected[i].Description);
    EXPECT_EQ(e.Extension, expected[i].Extension);
  }
  // Deactivating an option removes its writer from the library at once, leaving eight.
  ExtraOptions().RTF.SetActive(false);
  EXPECT_FALSE(lib.Contains("TRTFFilter"));
  EXPECT_EQ(lib.Filters().size(), before + 8);
  // Removes the remaining writers, so the library is left with the count it had before the test.
  UnregisterExtraFilters();
  EXPECT_EQ(lib.Filters().size(), before);
}

TEST_F(FrameworkTest, OptionsArePublishedWithTheirInitialValues) {
  const TClassInfo& html = THTMLFilterOptions::StaticClass();
  for (const char* name : {"Active", "UseFileName", "PrevLink", "NextLink", "Title"})
    EXPECT_NE(html.FindProp(name), nullptr) << name;
  for (const char* name : {"Creator", "Title", "Author", "Keywords", "Subject"})
    EXPECT_NE(TPDFFilterOptions::StaticClass().FindProp(name), nullptr) << name;
  EXPECT_NE(TBMPFilterOptions::StaticClass().FindProp("PixelFormat"), nullptr);
  TExtraOptions fresh;
  // The defaults are stored without the entity semicolons.
  EXPECT_EQ(fresh.HTML.PrevLink, "&lt&lt");
  EXPECT_EQ(fresh.CSS2.NextLink, "&gt&gt");
  EXPECT_EQ(fresh.PDF.Creator, "ROdudeDerovav");
  EXPECT_EQ(fresh.PDF.Author, "ROdudeDerovav");
  EXPECT_EQ(fresh.BMP.PixelFormat, ipf8Bit);
  EXPECT_FALSE(fresh.JPEG.UseFileName);
}

}  // namespace
