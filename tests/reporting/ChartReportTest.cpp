// Charts inside reports: the inner chart, saving and loading with series,
// printing as one picture, graphs by name and deleting.
#include <QImage>
#include <cstdio>

#include "ChartDrawing.h"
#include "QRChart.h"
#include "QRExport.h"
#include "ReportFixture.h"
#include "Streaming.h"

namespace {

// Keeps every text the engine hands to a filter.
class TTextsFilter : public TQRExportFilter {
public:
  // Has no file name. Only TextOut is overridden, so it sees nothing but the texts.
  TTextsFilter() : TQRExportFilter("") {}
  AnsiString Description() const override { return "texts"; }
  AnsiString Extension() const override { return "TXT"; }
  AnsiString FilterName() const override { return "texts"; }
  void TextOut(double, double, TFont*, TColor, TExportAlignment, const AnsiString& text) override {
    Texts.push_back(text);
  }
  std::vector<AnsiString> Texts;
};

class ChartReportTest : public ReportTest {
protected:
  void SetUp() override {
    ReportTest::SetUp();
    RegisterClasses({&TQuery::StaticClass()});
  }
  // A title band with a chart of two series over table "sales".
  TQRChart* BuildChart() {
    // Four regions with AMOUNT 10, 40, 20, 30 and QTY 8, 2, 4, 6.
    MakeTable("sales",
              "create table sales (NAME VARCHAR(10), AMOUNT FLOAT, QTY INTEGER);"
              "insert into sales values ('North',10,8),('South',40,2),('East',20,4),('West',30,6);");
    auto* q = Query("Q1", "select * from sales");
    q->SetUniDirectional(true);
    // The band's height of 220 fits the chart exactly: top 20 plus height 200.
    auto* title = Band("Title", rbTitle, 220);
    Label(title, "Caption", "Sales by region");
    auto* chart = new TQRChart(Form);
    chart->SetName("qrChart1");
    chart->SetParent(title);
    // The arguments are left, top, width and height. NewChartHoldsItsInnerChart expects the inner
    // chart at {20,20,390,220}, that is 20+370 and 20+200.
    chart->SetBounds(20, 20, 370, 200);
    // A chart has no inner chart until this call. Both series are owned by the form but parented
    // to the inner chart.
    TQRDBChart* inner = chart->CreateInnerChart();
    auto* bars = new TBarSeries(Form);
    bars->SetName("qrChart1_BarSeries1");
    bars->SetParentChart(inner);
    bars->SetDataSource(q);
    bars->SetXLabelsSource("NAME");
    bars->YValues()->SetValueSource("AMOUNT");
    bars->Marks()->SetVisible(true);
    bars->Marks()->SetStyle(smsValue);
    auto* line = new TLineSeries(Form);
    line->SetName("qrChart1_LineSeries1");
    line->SetParentChart(inner);
    line->SetDataSource(q);
    line->YValues()->SetValueSource("QTY");
    line->SetTitle("Quantity");
    return chart;
  }
};

TEST_F(ChartReportTest, NewChartHoldsItsInnerChart) {
  auto* placed = new TQRChart(Form);
  // A newly placed chart defaults to 370x200 with no inner chart.
  EXPECT_EQ(placed->Width(), 370);
  EXPECT_EQ(placed->Height(), 200);
  EXPECT_EQ(placed->Chart(), nullptr);
  TQRChart* chart = BuildChart();
  TQRDBChart* inner = chart->Chart();
  ASSERT_NE(inner, nullptr);
  // The inner chart is named after the outer one, owned by the form, parented to the outer chart,
  // and by default titled with its class name.
  EXPECT_EQ(inner->Name(), "qrChart1_QRDBChart");
  EXPECT_EQ(inner->Owner(), Form);
  EXPECT_EQ(inner->Parent(), chart);
  EXPECT_EQ(inner->BoundsRect(), (TRect{20, 20, 390, 220}));
  ASSERT_EQ(inner->Title()->Text()->Count(), 1);
  EXPECT_EQ(inner->Title()->Text()->Strings(0), "TQRDBChart");
  EXPECT_EQ(inner->SeriesCount(), 2);
}

TEST_F(ChartReportTest, SavesAndLoadsWithItsSeriesAttachedAgain) {
  BuildChart();
  const AnsiString text = ComponentToText(Form);
  for (const char* part : {"object qrChart1: TQRChart", "object qrChart1_QRDBChart: TQRDBChart",
                           "ParentChart = qrChart1_QRDBChart", "YValues.ValueSource = 'AMOUNT'",
                           "XLabelsSource = 'NAME'", "DataSource = Q1", "Marks.Style = smsValue"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  TComponent copy(nullptr);
  copy.SetName("Form1");
  // Read back into a bare component. Identical re-streamed text shows nothing was lost. The series
  // must be back on the inner chart in their original order, with DataSource resolved to the
  // copy's Q1.
  ReadComponentFromText(text, &copy);
  EXPECT_EQ(ComponentToText(&copy), text);
  auto* chart = dynamic_cast<TQRChart*>(copy.FindComponent("qrChart1"));
  ASSERT_NE(chart, nullptr);
  ASSERT_NE(chart->Chart(), nullptr);
  ASSERT_EQ(chart->Chart()->SeriesCount(), 2);
  EXPECT_EQ(chart->Chart()->Series(0)->Name(), "qrChart1_BarSeries1");
  EXPECT_EQ(chart->Chart()->Series(1)->Name(), "qrChart1_LineSeries1");
  EXPECT_EQ(chart->Chart()->Series(0)->DataSource(), copy.FindComponent("Q1"));
}

TEST_F(ChartReportTest, PrintsAsOnePictureAtItsBoundsAndGivesFiltersNoText) {
  BuildChart();
  Report->Prepare();
  const TQRPrintedPage& page = Report->Pages().Page(0);
  std::vector<const TQROp*> images;
  // Only image ops are collected. The chart must yield exactly one, whatever the page holds
  // besides.
  for (const TQROp& op : page.Ops)
    if (op.Kind == TQROpKind::Image) images.push_back(&op);
  ASSERT_EQ(images.size(), 1u);
  // Image positions include the page margins in pixels, so the chart's 20,20 is offset by them,
  // within one pixel.
  const float left = float(Report->Page()->LeftPx()), top = float(Report->Page()->TopPx());
  EXPECT_NEAR(images[0]->X, left + 20, 1.0);
  EXPECT_NEAR(images[0]->Y, top + 20, 1.0);
  EXPECT_EQ(images[0]->W, 370);
  EXPECT_EQ(images[0]->H, 200);
  // The picture has three times the page's resolution and holds the bars.
  QImage picture;
  // op.Data is the index of the picture's PNG in the pages' image store.
  const std::string& png = Report->Pages().Image(int(images[0]->Data));
  ASSERT_TRUE(picture.loadFromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG"));
  EXPECT_EQ(picture.width(), 370 * QRChartScale);
  TTextsFilter filter;
  // Only the title label's caption reaches the filter; no text from inside the chart does.
  Report->ExportToFilter(filter);
  EXPECT_EQ(filter.Texts, std::vector<AnsiString>{"Sales by region"});
}

TEST_F(ChartReportTest, GraphPrintsTheNamedChartAndNothingWithoutOne) {
  BuildChart();
  auto* band = Band("Summary", rbSummary, 120);
  auto* graph = new TQRGraph(Form);
  graph->SetName("qrGraph1");
  graph->SetParent(band);
  graph->SetBounds(0, 0, 200, 100);
  auto countImages = [&] {
    Report->Prepare();
    int n = 0;
    for (int p = 0; p < Report->Pages().PageCount(); ++p)
      for (const TQROp& op : Report->Pages().Page(p).Ops) n += op.Kind == TQROpKind::Image;
    return n;
  };
  // The single picture is the chart itself. A graph with no name, or an unknown name, adds
  // nothing. Naming the inner chart adds a second picture.
  EXPECT_EQ(countImages(), 1);
  graph->SetDBChartName("NoSuchChart");
  EXPECT_EQ(countImages(), 1);
  graph->SetDBChartName("qrChart1_QRDBChart");
  EXPECT_EQ(countImages(), 2);
  graph->Refresh();
  // After Refresh the graph's first series has one point per sales row, which is four.
  EXPECT_EQ(graph->Chart()->Series(0)->Count(), 4);
}

TEST_F(ChartReportTest, DeletingAChartFreesItsInnerChartAndDetachesItsSeries) {
  TQRChart* chart = BuildChart();
  auto* bars = dynamic_cast<TChartSeries*>(Form->FindComponent("qrChart1_BarSeries1"));
  ASSERT_NE(bars, nullptr);
  // Deleting the outer chart must take the inner chart off the form and clear the bar series'
  // ParentChart. Deleting Q1 must clear its DataSource.
  delete chart;
  EXPECT_EQ(Form->FindComponent("qrChart1_QRDBChart"), nullptr);
  EXPECT_EQ(bars->ParentChart(), nullptr);
  delete Form->FindComponent("Q1");
  EXPECT_EQ(bars->DataSource(), nullptr);
  Report->Prepare();  // nothing left to print, and nothing dangling
}

TEST_F(ChartReportTest, PrintsToPdfWithTheChartAsAPicture) {
  BuildChart();
  const std::string pdf = Dir() + "chart.pdf";
  Report->PrintToPDF(pdf);
  // Relies on the pdftotext and pdfimages tools being on the path. The caption must appear as
  // text, the inner chart's title must not, and an image 370*QRChartScale wide must be listed.
  const std::string text = CommandOutput("pdftotext '" + pdf + "' -");
  EXPECT_NE(text.find("Sales by region"), std::string::npos) << text;
  EXPECT_EQ(text.find("TQRDBChart"), std::string::npos) << text;
  const std::string images = CommandOutput("pdfimages -list '" + pdf + "'");
  EXPECT_NE(images.find(std::to_string(370 * QRChartScale)), std::string::npos) << images;
}

}  // namespace
