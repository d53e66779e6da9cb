// Charts and series checked on the drawing operations they produce: geometry per
// series kind, marks, legends, axes, data binding and freeing.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QImage>
#include <cmath>
#include <filesystem>
#include <numeric>

#include "Chart.h"
#include "ChartDrawing.h"
#include "DBTables.h"

namespace {

// A report form stand-in owning a query over a small sales table.
class ChartTest : public ::testing::Test {
public:
  void SetUp() override {
    // The process id and the test's name give each test its own directory, and any leftover copy
    // is removed before use.
    FRoot = std::filesystem::temp_directory_path() /
            ("chart-test-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(FRoot);
    std::filesystem::create_directories(FRoot);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((FRoot / "sales.db").c_str(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db,
                                "create table sales (NAME VARCHAR(10), AMOUNT FLOAT, QTY INTEGER, DAY DATE);"
                                "insert into sales values ('North',10,8,'2024-01-01'),('South',40,2,'2024-01-02'),"
                                "('East',20,4,'2024-01-11'),('West',30,6,'2024-01-12');",
                                nullptr, nullptr, nullptr);
    // The handle is closed before the result is asserted, so a failed insert does not leave it
    // open.
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK);
    // Form owns the query, the chart and every series made with it as owner; deleting Form in
    // TearDown frees all of them.
    Form = new TComponent(nullptr);
    Form->SetName("Form1");
    Q = new TQuery(Form);
    Q->SetName("Q1");
    // The database name is the directory, with a trailing '/', in which the query looks for the
    // table file sales.db.
    Q->SetDatabaseName(FRoot.string() + "/");
    Q->SetUniDirectional(true);
    Q->SQL()->SetText("select * from sales");
    Chart = new TDBChart(Form);
    Chart->SetName("Chart1");
  }
  void TearDown() override {
    delete Form;
    Session().Close();
    std::filesystem::remove_all(FRoot);
  }

  // The series is owned by Form and bound to Chart and Q, with X labels and Y values taken from
  // the named columns; CheckDataSource loads its points at once, even while Q is closed.
  template <class S> S* Series(const char* name, const char* label = "NAME", const char* y = "AMOUNT") {
    auto* s = new S(Form);
    s->SetName(name);
    s->SetParentChart(Chart);
    s->SetDataSource(Q);
    s->SetXLabelsSource(label);
    s->YValues()->SetValueSource(y);
    s->CheckDataSource();
    return s;
  }
  TChartDrawing Drawn(int w = 400, int h = 250) {
    TChartDrawing d;
    // Draw records the drawing operations into d rather than painting them, at 400 by 250 unless
    // told otherwise.
    Chart->Draw(d, w, h);
    return d;
  }
  static std::vector<AnsiString> Texts(const TChartDrawing& d, TChartPart part) {
    std::vector<AnsiString> out;
    // Only text operations of the part are kept, in the order they were drawn.
    for (const TChartOp* op : d.Find(part))
      if (op->Shape == TChartShape::Text) out.push_back(op->Text);
    return out;
  }

  std::filesystem::path FRoot;
  TComponent* Form = nullptr;
  TQuery* Q = nullptr;
  TDBChart* Chart = nullptr;
};

TEST_F(ChartTest, BarSeriesDrawsOneLabelledBarPerRowAndFollowsItsYSource) {
  auto* bars = Series<TBarSeries>("Bars");
  TChartDrawing d = Drawn();
  auto rects = d.Find(TChartPart::Bar, 0);
  ASSERT_EQ(rects.size(), 4u);
  // Heights follow 10, 40, 20, 30 from one base line.
  std::vector<int> heights;
  // Amounts are 10, 40, 20 and 30, so South's bar should be four times North's and West's one and
  // a half times East's; the tolerances allow for rounding to whole pixels.
  for (const TChartOp* r : rects) heights.push_back(r->Bounds().Height());
  EXPECT_EQ(rects[0]->Bounds().Bottom, rects[1]->Bounds().Bottom);
  EXPECT_NEAR(double(heights[1]) / heights[0], 4.0, 0.15);
  EXPECT_NEAR(double(heights[3]) / heights[2], 1.5, 0.1);
  // Each bar starts to the right of where the previous one ends, so the bars are in row order and
  // do not overlap.
  for (size_t i = 1; i < rects.size(); ++i) EXPECT_GT(rects[i]->Bounds().Left, rects[i - 1]->Bounds().Right);
  const auto labels = Texts(d, TChartPart::AxisLabel);
  for (const char* name : {"North", "South", "East", "West"})
    EXPECT_NE(std::find(labels.begin(), labels.end(), name), labels.end()) << name;

  bars->YValues()->SetValueSource("QTY");  // 8, 2, 4, 6
  // Changing the value source takes effect only once the data is read again; with QTY at 8 and 2,
  // the first bar is four times the second.
  bars->CheckDataSource();
  d = Drawn();
  rects = d.Find(TChartPart::Bar, 0);
  ASSERT_EQ(rects.size(), 4u);
  EXPECT_NEAR(double(rects[0]->Bounds().Height()) / rects[1]->Bounds().Height(), 4.0, 0.15);
}

TEST_F(ChartTest, DateTimeXValuesArePlacedByDate) {
  // An empty label source gives points without labels, so the X positions alone come from DAY.
  auto* line = Series<TLineSeries>("Line", "");
  line->XValues()->SetValueSource("DAY");
  line->XValues()->SetDateTime(true);
  line->CheckDataSource();
  ASSERT_EQ(line->Count(), 4);
  // Date-time X values are stored as the encoded date itself.
  EXPECT_EQ(line->Point(0).X, EncodeDate(2024, 1, 1));
  const TChartDrawing d = Drawn();
  auto lines = d.Find(TChartPart::Line, 0);
  ASSERT_EQ(lines.size(), 1u);
  const auto& p = lines[0]->Points;
  ASSERT_EQ(p.size(), 4u);
  // 1, 2, 11 and 12 January: gaps of 1, 9 and 1 days.
  EXPECT_NEAR(double(p[2].X - p[1].X) / (p[1].X - p[0].X), 9.0, 0.5);
  EXPECT_NEAR(double(p[3].X - p[2].X), double(p[1].X - p[0].X), 1.0);
  const auto labels = Texts(d, TChartPart::AxisLabel);
  // A label for 4 January, a date with no row, shows that the axis is marked by date rather than
  // by point.
  EXPECT_NE(std::find(labels.begin(), labels.end(), DateToStr(EncodeDate(2024, 1, 4))), labels.end());
}

TEST_F(ChartTest, EachSeriesKindDrawsItsGeometry) {
  struct Case {
    const char* kind;
    std::function<TChartSeries*(ChartTest&)> make;
    std::function<void(const TChartDrawing&)> check;
  };
  const std::vector<Case> cases = {
      {"bar", [](ChartTest& t) { return t.Series<TBarSeries>("S"); },
       [](const TChartDrawing& d) { EXPECT_EQ(d.Count(TChartPart::Bar, 0), 4); }},
      {"horizontal bar", [](ChartTest& t) { return t.Series<THorizBarSeries>("S"); },
       [](const TChartDrawing& d) {
         auto r = d.Find(TChartPart::Bar, 0);
         ASSERT_EQ(r.size(), 4u);
         // A shared left edge means every bar grows from the same vertical base; 40 against 10
         // gives four times the width.
         EXPECT_EQ(r[0]->Bounds().Left, r[1]->Bounds().Left);  // bars grow to the right
         EXPECT_NEAR(double(r[1]->Bounds().Width()) / r[0]->Bounds().Width(), 4.0, 0.15);
         EXPECT_NE(r[0]->Bounds().Top, r[1]->Bounds().Top);
       }},
      {"point", [](ChartTest& t) { return t.Series<TPointSeries>("S"); },
       [](const TChartDrawing& d) {
         EXPECT_EQ(d.Count(TChartPart::Pointer, 0), 4);
         EXPECT_EQ(d.Count(TChartPart::Line, 0), 0);
       }},
      {"line", [](ChartTest& t) { return t.Series<TLineSeries>("S"); },
       [](const TChartDrawing& d) {
         auto l = d.Find(TChartPart::Line, 0);
         ASSERT_EQ(l.size(), 1u);
         EXPECT_EQ(l[0]->Points.size(), 4u);
         // Screen Y grows downward, so the larger value has the smaller Y.
         EXPECT_LT(l[0]->Points[1].Y, l[0]->Points[0].Y);  // 40 lies above 10
       }},
      {"fast line", [](ChartTest& t) { return t.Series<TFastLineSeries>("S"); },
       [](const TChartDrawing& d) {
         auto l = d.Find(TChartPart::Line, 0);
         ASSERT_EQ(l.size(), 1u);
         EXPECT_EQ(l[0]->Points.size(), 4u);
         EXPECT_EQ(d.Count(TChartPart::Depth, 0), 0);  // never in depth
       }},
      {"pie", [](ChartTest& t) { return t.Series<TPieSeries>("S"); },
       [](const TChartDrawing& d) {
         auto w = d.Find(TChartPart::Wedge, 0);
         ASSERT_EQ(w.size(), 4u);
         double sum = 0;
         for (const TChartOp* op : w) sum += op->SweepAngle;
         EXPECT_NEAR(sum, 360.0, 1e-9);
         // The total is 100, so the 40 of the second row sweeps 144 degrees, starting where the
         // first wedge ends.
         EXPECT_NEAR(w[1]->SweepAngle, 360.0 * 40 / 100, 1e-9);
         EXPECT_NEAR(w[1]->StartAngle, w[0]->StartAngle + w[0]->SweepAngle, 1e-9);
         EXPECT_NE(w[0]->BrushColor, w[1]->BrushColor);  // a colour per point
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TChartSeries* s = c.make(*this);
    c.check(Drawn());
    // Deleting the series must also take it off the chart, so the next case starts with no series.
    delete s;
    EXPECT_EQ(Chart->SeriesCount(), 0);
  }
}

TEST_F(ChartTest, MarkTextsForEachStyle) {
  auto* s = new TBarSeries(Form);
  // These points are added directly, not read from Q; the values total 100 and the third point has
  // no label.
  s->AddXY(EncodeDate(2024, 3, 1), 10, "Ten");
  s->AddXY(1, 30, "Thirty");
  s->AddXY(2, 60);
  const struct {
    TSeriesMarksStyle style;
    const char* first;
    const char* third;
  } cases[] = {
      {smsValue, "10", "60"},
      {smsPercent, "10 %", "60 %"},
      {smsLabel, "Ten", "60"},
      {smsLabelPercent, "Ten 10 %", "60 60 %"},
      {smsLabelValue, "Ten 10", "60 60"},
      {smsLegend, "10 Ten", "60"},
      {smsPercentTotal, "10 % of 100", "60 % of 100"},
      {smsLabelPercentTotal, "Ten 10 % of 100", "60 60 % of 100"},
      {smsXValue, "45352", "2"},
  };
  for (const auto& c : cases) {
    s->Marks()->SetStyle(c.style);
    EXPECT_EQ(s->MarkText(0), c.first) << int(c.style);
    EXPECT_EQ(s->MarkText(2), c.third) << int(c.style);
  }
  // The total is now 101, and 1 of 101 is 0.990… percent, printed with two decimals.
  s->AddXY(3, 1);  // 1 of 101
  s->Marks()->SetStyle(smsPercent);
  EXPECT_EQ(s->MarkText(3), "0.99 %");
  s->XValues()->SetDateTime(true);
  s->Marks()->SetStyle(smsXValue);
  EXPECT_EQ(s->MarkText(0), DateToStr(EncodeDate(2024, 3, 1)));
  // Marks are drawn only when visible, one text per point.
  s->SetParentChart(Chart);
  // Marks start hidden, so nothing is drawn for them until they are made visible.
  EXPECT_EQ(Drawn().Count(TChartPart::Mark), 0);
  s->Marks()->SetVisible(true);
  EXPECT_EQ(Drawn().Count(TChartPart::Mark), 4);
  EXPECT_EQ(Drawn().Count(TChartPart::MarkFrame), 4);
  // Marks are made transparent and their frames hidden, and no mark frame is drawn after that.
  s->Marks()->SetTransparent(true);
  s->Marks()->Frame()->SetVisible(false);
  EXPECT_EQ(Drawn().Count(TChartPart::MarkFrame), 0);
}

TEST_F(ChartTest, LegendStyles) {
  auto* a = new TBarSeries(Form);
  a->SetName("Alpha");
  a->SetParentChart(Chart);
  // Alpha has two labelled points, 5 and 7; Beta, made below, has the single value 9 and is
  // attached and detached on each pass.
  a->Add(5, "x");
  a->Add(7, "y");
  const struct {
    TLegendStyle style;
    std::vector<AnsiString> two, one;
  } cases[] = {
      {lsAuto, {"Alpha", "Beta"}, {"5 x", "7 y"}},
      {lsSeries, {"Alpha", "Beta"}, {"Alpha"}},
      {lsValues, {"5 x", "7 y"}, {"5 x", "7 y"}},
      {lsLastValues, {"7 Alpha", "9 Beta"}, {"7 Alpha"}},
  };
  auto* b = new TLineSeries(Form);
  b->SetName("Beta");
  b->Add(9);
  for (const auto& c : cases) {
    Chart->Legend()->SetLegendStyle(c.style);
    b->SetParentChart(Chart);
    EXPECT_EQ(Texts(Drawn(), TChartPart::Legend), c.two) << int(c.style);
    // Each legend text comes with exactly one symbol.
    EXPECT_EQ(Drawn().Count(TChartPart::LegendSymbol), int(c.two.size()));
    b->SetParentChart(nullptr);
    EXPECT_EQ(Texts(Drawn(), TChartPart::Legend), c.one) << int(c.style);
  }
  b->SetParentChart(Chart);
  // A series hidden from the legend is left out even in the series style.
  b->SetShowInLegend(false);
  Chart->Legend()->SetLegendStyle(lsSeries);
  EXPECT_EQ(Texts(Drawn(), TChartPart::Legend), std::vector<AnsiString>{"Alpha"});
  // A legend that resizes the chart moves the plot's right edge left.
  auto right = [&] {
    const TChartDrawing drawing = Drawn();
    // The right edge of the last bar marks the right edge of the plot.
    return drawing.Find(TChartPart::Bar, 0).back()->Bounds().Right;
  };
  const int narrow = right();
  Chart->Legend()->SetResizeChart(false);
  EXPECT_GT(right(), narrow);
  Chart->Legend()->SetVisible(false);
  EXPECT_EQ(Drawn().Count(TChartPart::Legend), 0);
}

TEST_F(ChartTest, AxisOptionsChangeTheDrawing) {
  Series<TBarSeries>("S");
  // A flat view, so no depth faces are drawn until View3D is turned back on below.
  Chart->SetView3D(false);
  auto count = [&](TChartPart part) { return Drawn().Count(part); };
  auto tickLength = [&](TChartPart part) {
    const TChartDrawing drawing = Drawn();
    const TChartOp* t = drawing.Find(part).front();
    // For a tick along an axis one of the two differences is zero, so their sum is the tick's
    // length.
    return t->Points[1].X - t->Points[0].X + t->Points[1].Y - t->Points[0].Y;
  };
  auto shortest = [&] {  // the 10
    const TChartDrawing drawing = Drawn();
    return drawing.Find(TChartPart::Bar, 0)[0]->Bounds();
  };
  TChartAxis& left = *Chart->LeftAxis();

  const TRect upright = shortest();
  left.SetInverted(true);
  const TRect inverted = shortest();
  // Inverting the axis keeps the bar's height but moves its base to the top.
  EXPECT_EQ(inverted.Height(), upright.Height());
  EXPECT_LT(inverted.Bottom, upright.Bottom);  // hangs from the top instead
  left.SetInverted(false);

  const auto linear = Texts(Drawn(), TChartPart::AxisLabel);
  left.SetLogarithmic(true);
  const auto logLabels = Texts(Drawn(), TChartPart::AxisLabel);
  // On a logarithmic scale a "100" label appears that the linear scale does not draw.
  EXPECT_NE(std::find(logLabels.begin(), logLabels.end(), "100"), logLabels.end());
  EXPECT_EQ(std::find(linear.begin(), linear.end(), "100"), linear.end());
  // 10 and 40 on a decade scale: 40 sits log10(4) of the decade up.
  {
    const TChartDrawing logDrawing = Drawn();
    auto bars = logDrawing.Find(TChartPart::Bar, 0);
    const TChartOp* axis = logDrawing.Find(TChartPart::Axis).front();
    const double decade = axis->Points[1].Y - axis->Points[0].Y;
    EXPECT_NEAR(bars[1]->Bounds().Height() / decade, std::log10(4.0), 0.02);
  }
  left.SetLogarithmic(false);

  // Ticks default to a length of 4 and minor ticks to 2; both axes are set each time, because only
  // the first tick found is measured and it may belong to either axis.
  EXPECT_EQ(tickLength(TChartPart::Tick), 4);
  left.SetTickLength(9);
  Chart->BottomAxis()->SetTickLength(9);
  EXPECT_EQ(tickLength(TChartPart::Tick), 9);
  EXPECT_EQ(tickLength(TChartPart::MinorTick), 2);
  left.SetMinorTickLength(5);
  Chart->BottomAxis()->SetMinorTickLength(5);
  EXPECT_EQ(tickLength(TChartPart::MinorTick), 5);
  const int minors = count(TChartPart::MinorTick);
  left.SetMinorTickCount(1);
  Chart->BottomAxis()->SetMinorTickCount(1);
  // Setting one minor tick per gap gives exactly a third as many minor ticks as the default.
  EXPECT_EQ(count(TChartPart::MinorTick) * 3, minors);

  EXPECT_EQ(count(TChartPart::Depth), 0);
  Chart->SetView3D(true);
  // In 3D each of the four bars gains a top and a side, and three walls appear.
  EXPECT_EQ(count(TChartPart::Depth), 8);  // a top and a side per bar
  EXPECT_EQ(count(TChartPart::Wall), 3);

  const int labels = count(TChartPart::AxisLabel);
  left.SetLabels(false);
  // With the left axis's labels off, the bottom axis still draws its own.
  EXPECT_LT(count(TChartPart::AxisLabel), labels);
  EXPECT_GT(count(TChartPart::AxisLabel), 0);
  EXPECT_EQ(count(TChartPart::Axis), 2);
  Chart->SetAxisVisible(false);
  EXPECT_EQ(count(TChartPart::Axis), 0);
  EXPECT_EQ(count(TChartPart::AxisLabel), 0);
  // Hiding the axes removes their lines and labels but keeps the four bars.
  EXPECT_EQ(count(TChartPart::Bar), 4);
}

TEST_F(ChartTest, ReadingSeriesDataFiresNoEventAndLeavesAClosedDatasetClosed) {
  int events = 0;
  // Every open, close and scroll event increments one counter, so any event fired during a read
  // shows up in it.
  for (TDataSetNotifyEvent* e : {&Q->BeforeOpen, &Q->AfterOpen, &Q->BeforeClose, &Q->AfterClose, &Q->BeforeScroll,
                                 &Q->AfterScroll})
    *e = [&](TDataSet*) { ++events; };
  auto* s = Series<TBarSeries>("S");
  EXPECT_EQ(s->Count(), 4);
  // Reading the points did not open the closed query.
  EXPECT_FALSE(Q->Active());
  EXPECT_EQ(events, 0);
  Q->Open();
  Q->Next();
  events = 0;
  // RefreshData reads the open query again without moving it off South and without firing any
  // event.
  Chart->RefreshData();
  EXPECT_EQ(events, 0);
  EXPECT_EQ(Q->FieldByName("NAME")->AsString(), "South");
  // An unknown field is reported, and the dataset is still where it was.
  s->YValues()->SetValueSource("NOPE");
  // An unknown field name throws EDatabaseError, and the cursor stays on the same row.
  EXPECT_THROW(s->CheckDataSource(), EDatabaseError);
  EXPECT_EQ(Q->FieldByName("NAME")->AsString(), "South");
}

TEST_F(ChartTest, OpeningTheDatasetReloadsItsSeries) {
  auto* s = new TBarSeries(Form);
  s->SetParentChart(Chart);
  s->SetXLabelsSource("NAME");
  s->YValues()->SetValueSource("AMOUNT");
  s->SetDataSource(Q);
  // The data source is set last and the query is closed, so the series starts empty.
  EXPECT_EQ(s->Count(), 0);
  Q->Open();
  // Opening the query reloads the series and leaves the cursor on the first row.
  EXPECT_EQ(s->Count(), 4);
  EXPECT_EQ(Q->FieldByName("NAME")->AsString(), "North");
}

TEST_F(ChartTest, FreeingAChartOrADatasetLeavesNoDanglingReference) {
  auto* s1 = Series<TBarSeries>("S1");
  auto* s2 = Series<TLineSeries>("S2");
  delete Q;
  // Q is cleared so TearDown does not refer to the freed query.
  Q = nullptr;
  EXPECT_EQ(s1->DataSource(), nullptr);
  s1->CheckDataSource();  // nothing to read: keeps its points
  EXPECT_EQ(s1->Count(), 4);
  delete s1;
  ASSERT_EQ(Chart->SeriesCount(), 1);
  EXPECT_EQ(Chart->Series(0), s2);
  delete Chart;
  Chart = nullptr;
  // Deleting the chart detaches its remaining series, but s2 stays alive under Form, its owner.
  EXPECT_EQ(s2->ParentChart(), nullptr);
  EXPECT_EQ(Form->FindComponent("S2"), s2);
}

TEST_F(ChartTest, PictureIsDrawnAtThreeTimesTheSize) {
  auto* s = Series<TBarSeries>("S");
  s->SetSeriesColor(clBlue);
  Chart->SetView3D(false);
  // The chart is laid out at 200 by 120 and rendered three times as large, giving a 600 by 360
  // image.
  const std::string png = ChartToPNG(*Chart, 200, 120, 3);
  QImage image;
  ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG"));
  EXPECT_EQ(image.width(), 600);
  EXPECT_EQ(image.height(), 360);
  TChartDrawing d;
  Chart->Draw(d, 200, 120);
  const TRect bar = d.Find(TChartPart::Bar, 0)[1]->Bounds();
  // The second bar is South's, the tallest; the centre of its bounds at layout size, scaled by
  // three, must be a pure blue pixel.
  const QColor mid = image.pixelColor((bar.Left + bar.Right) * 3 / 2, (bar.Top + bar.Bottom) * 3 / 2);
  EXPECT_EQ(mid, QColor(0, 0, 255));
}

}  // namespace

namespace {

TEST_F(ChartTest, AxisLabelsThatWouldOverlapAreLeftOut) {
  auto* s = new TBarSeries(Form);
  s->SetParentChart(Chart);
  // Twelve long labels cannot all fit side by side in a 300-pixel-wide chart.
  for (int i = 0; i < 12; ++i) s->Add(i + 1, "A rather long label " + IntToStr(i));
  TChartDrawing d;
  Chart->Draw(d, 300, 200);
  std::vector<std::pair<int, int>> spans;
  TCanvas measure;
  for (const TChartOp* op : d.Find(TChartPart::AxisLabel))
    if (op->Text.rfind("A rather", 0) == 0) {
      measure.SetFont(op->Font.get());
      // Each label's span runs from where it is drawn to that point plus its width measured in its
      // own font.
      spans.push_back({op->Points[0].X, op->Points[0].X + measure.TextWidth(op->Text)});
    }
  ASSERT_GE(spans.size(), 2u);
  EXPECT_LT(spans.size(), 12u);
  // The labels that are drawn must each begin after the previous one ends.
  for (size_t i = 1; i < spans.size(); ++i) EXPECT_GT(spans[i].first, spans[i - 1].second);
}

}  // namespace
