// The calls an export filter receives from a prepared report: order, paper size,
// and text positions equal to the preview's for every alignment.
#include <cmath>

#include "QRExportDriver.h"
#include "QRMeasure.h"
#include "QRUnits.h"
#include "ReportFixture.h"
#include "TXtraFil.h"

namespace {

// For Start, X and Y hold the paper size and Text holds the font name, or "" without a font. For
// TextOut they hold the position, alignment and text. Other calls leave zeros.
struct TCall {
  std::string Kind;
  double X = 0, Y = 0;
  int Align = 0;
  std::string Text;
};

class TRecordingFilter : public TQRExportFilter {
public:
  TRecordingFilter() : TQRExportFilter("") {}
  AnsiString Description() const override { return "Recording"; }
  AnsiString Extension() const override { return "REC"; }
  AnsiString FilterName() const override { return "Recording"; }
  void Start(double w, double h, TFont* font) override {
    // The base Start runs first, so the filter is already active when the call is recorded. Finish
    // records before calling the base.
    TQRExportFilter::Start(w, h, font);
    Calls.push_back({"Start", w, h, 0, font ? font->Name() : ""});
  }
  void NewPage() override { Calls.push_back({"NewPage", 0, 0, 0, ""}); }
  void TextOut(double x, double y, TFont*, TColor, TExportAlignment a, const AnsiString& text) override {
    Calls.push_back({"TextOut", x, y, int(a), text});
  }
  void EndPage() override { Calls.push_back({"EndPage", 0, 0, 0, ""}); }
  void Finish() override {
    Calls.push_back({"Finish", 0, 0, 0, ""});
    TQRExportFilter::Finish();
  }
  std::vector<TCall> Calls;
};

// Keeps the framework's items so their left edges can be compared.
class TItemFilter : public TExtraFilter {
public:
  // Writes to a fixed file in the temp directory, which the alignment test removes at its end.
  TItemFilter() : TExtraFilter((std::filesystem::temp_directory_path() / "qr-items.tmp").string()) {}
  AnsiString Description() const override { return "Items"; }
  AnsiString Extension() const override { return "TMP"; }
  AnsiString FilterName() const override { return "Items"; }
  struct TItem {
    std::string Text;
    int64_t Left, Top;
  };
  std::vector<TItem> Items;

protected:
  // Keeps the framework's own Left and Top of every item in the band. The test compares them with
  // preview positions converted to microns.
  void WriteBand(TReportBand& band) override {
    for (TReportItem* i : band) Items.push_back({i->Text, i->Left, i->Top});
  }
};

class FilterCallsTest : public ReportTest {};

TEST_F(FilterCallsTest, SequenceAndPaperSizeAndDrawingOrder) {
  MakeRows(70);
  TQuery* q1 = Query("Q1", "select * from rows order by N");
  Report->SetDataSet(q1);
  Label(Band("PageHeader", rbPageHeader, 30), "lPH", "PH");
  auto* detail = Band("Detail", rbDetail, 20);
  DBText(detail, "tName", q1, "NAME");
  // The shape adds a non-text op to each detail band. The expected list holds only texts, so it
  // must not reach TextOut.
  auto* shape = new TQRShape(Form);
  shape->SetParent(detail);
  Label(Band("PageFooter", rbPageFooter, 30), "lPF", "PF");
  TRecordingFilter filter;
  Report->ExportToFilter(filter);
  const int pages = Report->Pages().PageCount();
  ASSERT_GT(pages, 1);
  ASSERT_FALSE(filter.Calls.empty());
  EXPECT_EQ(filter.Calls.front().Kind, "Start");
  EXPECT_EQ(filter.Calls.front().X, 2100);
  EXPECT_EQ(filter.Calls.front().Y, 2970);
  EXPECT_EQ(filter.Calls.front().Text, Report->Font()->Name());
  EXPECT_EQ(filter.Calls.back().Kind, "Finish");
  // NewPage, the page's texts in drawing order, EndPage.
  std::vector<std::string> texts;
  int newPages = 0, endPages = 0;
  double lastY = -1;
  for (const TCall& c : filter.Calls) {
    // lastY is reset on each NewPage, so Y only has to be non-decreasing within a page.
    if (c.Kind == "NewPage") ++newPages, lastY = -1;
    if (c.Kind == "EndPage") ++endPages;
    if (c.Kind == "TextOut") {
      EXPECT_GE(c.Y, lastY) << c.Text;
      lastY = c.Y;
      texts.push_back(c.Text);
    }
  }
  EXPECT_EQ(newPages, pages);
  EXPECT_EQ(endPages, pages);
  std::vector<std::string> want;
  int next = 1;
  const auto prepared = PageTexts(Report->Pages());
  // Builds the expected order from the prepared pages: PH, that page's names renumbered
  // consecutively, then PF. Across all pages this must give R1 to R70 in sequence.
  for (int p = 0; p < pages; ++p) {
    want.push_back("PH");
    for (const auto& t : prepared[size_t(p)])
      if (t.Text[0] == 'R') want.push_back("R" + std::to_string(next++));
    want.push_back("PF");
  }
  EXPECT_EQ(texts, want);
}

// The framework computes each text's left edge from the x it gets; it must
// be the edge the preview draws the text at, for every alignment.
TEST_F(FilterCallsTest, ExportedLeftEdgesEqualThePreviewsForEveryAlignment) {
  auto* band = Band("Title", rbTitle, 60);
  // Six labels: each of three alignments with AutoSize off (top 0) and on (top 25), at lefts 100,
  // 250 and 400, each 120 wide.
  const TAlignment aligns[] = {taLeftJustify, taRightJustify, taCenter};
  for (int autoSize = 0; autoSize < 2; ++autoSize)
    for (int a = 0; a < 3; ++a) {
      TQRLabel* l = Label(band, "l" + std::to_string(autoSize) + std::to_string(a),
                          "Text " + std::to_string(autoSize * 3 + a), 0);
      l->SetLeft(100 + 150 * a);
      l->SetTop(autoSize * 25);
      l->SetWidth(120);
      l->SetAutoSize(autoSize == 1);
      l->SetAlignment(aligns[a]);
    }
  Report->Prepare();
  TItemFilter filter;
  QRExportPages(Report->Pages(), filter, Report->Font());
  ASSERT_EQ(filter.Items.size(), 6u);
  const TQRPrintedPage& page = Report->Pages().Page(0);
  for (const TQROp& op : page.Ops) {
    if (op.Kind != TQROpKind::Text) continue;
    const std::string text(page.TextOf(op));
    // Where the preview starts the text inside the op's rectangle.
    const float width = float(QRTextWidth(*Report->Pages().Font(op.Font), text));
    float left = op.X;
    // Worked example: if W is 120 and the text is 40 wide, right alignment starts at X+80 and
    // centring at X+40.
    if (op.Style == qaRight) left = op.X + op.W - width;
    if (op.Style == qaCenter) left = op.X + (op.W - width) / 2;
    // Pixels are converted to millimetres and then microns. The tolerance of 500 is half a
    // millimetre.
    const double leftMicrons = QRUnits::PixelsToMM(left) * 1000;
    bool found = false;
    for (const auto& item : filter.Items)
      if (item.Text == text) {
        found = true;
        EXPECT_NEAR(double(item.Left), leftMicrons, 500) << text;
        EXPECT_NEAR(double(item.Top), QRUnits::PixelsToMM(op.Y) * 1000, 500) << text;
      }
    EXPECT_TRUE(found) << text;
  }
  // Removes the file that TItemFilter wrote.
  std::filesystem::remove(std::filesystem::temp_directory_path() / "qr-items.tmp");
}

}  // namespace
