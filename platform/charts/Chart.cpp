// Charts and series as report files keep them: published properties, the
// attachment of series to charts, and the reading of points from a dataset
// that leaves the dataset as the report's program left it.
#include "Chart.h"

#include <cmath>

#include "Canvas.h"
#include "ChartDrawing.h"

// The names are listed in the same order as the enumerators declared in Chart.h, so a style added
// there should be added here at the same place.
DEFINE_ENUM_TYPE(TLegendStyle, "lsAuto,lsSeries,lsValues,lsLastValues")
DEFINE_ENUM_TYPE(TSeriesMarksStyle,
                 "smsValue,smsPercent,smsLabel,smsLabelPercent,smsLabelValue,smsLegend,smsPercentTotal,"
                 "smsLabelPercentTotal,smsXValue")

namespace {

// Gives each part its own default font: blue for the title, black for the legend, the axis labels
// and the marks.
std::unique_ptr<TFont> MakeFont(TColor color, bool bold = false) {
  auto f = std::make_unique<TFont>();
  f->SetColor(color);
  if (bold) f->SetStyle(TFontStyles{fsBold});
  return f;
}

}  // namespace

// ---------------------------------------------------------------------------

BEGIN_CLASS(TChartTitle) {
  // The Font and Text setters copy into the title's own objects, so a streamed or assigned object
  // stays its caller's.
  b.Property("Font", &TChartTitle::Font, &TChartTitle::SetFont);
  b.Property("Text", &TChartTitle::Text, &TChartTitle::SetText);
  b.Property("Visible", &TChartTitle::Visible, &TChartTitle::SetVisible).Default(true);
}
// The title owns its text list and font and its setters only Assign into them, so the pointers
// Text() and Font() return stay valid as long as the title lives.
TChartTitle::TChartTitle() : FText(std::make_unique<TStringList>()), FFont(MakeFont(clBlue)) {}

BEGIN_CLASS(TChartLegend) {
  b.Property("Font", &TChartLegend::Font, &TChartLegend::SetFont);
  b.Property("LegendStyle", &TChartLegend::LegendStyle, &TChartLegend::SetLegendStyle).Default(lsAuto);
  b.Property("ResizeChart", &TChartLegend::ResizeChart, &TChartLegend::SetResizeChart).Default(true);
  b.Property("Visible", &TChartLegend::Visible, &TChartLegend::SetVisible).Default(true);
}
TChartLegend::TChartLegend() : FFont(MakeFont(clBlack)) {}

// These defaults (4, 2 and 3 for the tick values) match the member initialisers in Chart.h, so a
// change to one belongs in both places.
BEGIN_CLASS(TChartAxis) {
  b.Property("Inverted", &TChartAxis::Inverted, &TChartAxis::SetInverted).Default(false);
  b.Property("Labels", &TChartAxis::Labels, &TChartAxis::SetLabels).Default(true);
  b.Property("LabelsFont", &TChartAxis::LabelsFont, &TChartAxis::SetLabelsFont);
  b.Property("Logarithmic", &TChartAxis::Logarithmic, &TChartAxis::SetLogarithmic).Default(false);
  // The count and length setters clamp negatives to 0, so a stored -5 reads back as 0.
  b.Property("MinorTickCount", &TChartAxis::MinorTickCount, &TChartAxis::SetMinorTickCount).Default(3);
  b.Property("MinorTickLength", &TChartAxis::MinorTickLength, &TChartAxis::SetMinorTickLength).Default(2);
  b.Property("TickLength", &TChartAxis::TickLength, &TChartAxis::SetTickLength).Default(4);
  b.Property("Visible", &TChartAxis::Visible, &TChartAxis::SetVisible).Default(true);
}
TChartAxis::TChartAxis() : FLabelsFont(MakeFont(clBlack)) {}

BEGIN_CLASS(TChartValueList) {
  b.Property("DateTime", &TChartValueList::DateTime, &TChartValueList::SetDateTime).Default(false);
  b.Property("ValueSource", &TChartValueList::ValueSource, &TChartValueList::SetValueSource).Default("");
}

BEGIN_CLASS(TChartPen) {
  b.Property("Color", &TChartPen::Color, &TChartPen::SetColor).Default(clBlack);
  b.Property("Visible", &TChartPen::Visible, &TChartPen::SetVisible).Default(true);
}

BEGIN_CLASS(TSeriesMarks) {
  // The default refers to the class constant that also initialises the field, so the two cannot
  // differ.
  b.Property("BackColor", &TSeriesMarks::BackColor, &TSeriesMarks::SetBackColor).Default(TSeriesMarks::DefaultBackColor);
  b.Property("Font", &TSeriesMarks::Font, &TSeriesMarks::SetFont);
  b.Property("Frame", &TSeriesMarks::Frame, &TSeriesMarks::SetFrame);
  b.Property("Style", &TSeriesMarks::Style, &TSeriesMarks::SetStyle).Default(smsLabel);
  b.Property("Transparent", &TSeriesMarks::Transparent, &TSeriesMarks::SetTransparent).Default(false);
  b.Property("Visible", &TSeriesMarks::Visible, &TSeriesMarks::SetVisible).Default(false);
}
TSeriesMarks::TSeriesMarks() : FFrame(std::make_unique<TChartPen>()), FFont(MakeFont(clBlack)) {}
// Only the visibility and colour are copied into the marks' own pen; a null pen changes nothing
// and the pointer is never kept.
void TSeriesMarks::SetFrame(TChartPen* f) {
  if (!f) return;
  FFrame->SetVisible(f->Visible());
  FFrame->SetColor(f->Color());
}

// ---------------------------------------------------------------------------
// Series

BEGIN_CLASS(TChartSeries) {
  b.Property("ColorEachPoint", &TChartSeries::ColorEachPoint, &TChartSeries::SetColorEachPoint).Default(false);
  b.Property("DataSource", &TChartSeries::DataSource, &TChartSeries::SetDataSource);
  b.Property("Marks", &TChartSeries::Marks, &TChartSeries::SetMarks);
  // Setting ParentChart goes through SetParentChart, which also adds the series to the chart's
  // list.
  b.Property("ParentChart", &TChartSeries::ParentChart, &TChartSeries::SetParentChart);
  b.Property("SeriesColor", &TChartSeries::SeriesColor, &TChartSeries::SetSeriesColor).Default(clDefault);
  b.Property("ShowInLegend", &TChartSeries::ShowInLegend, &TChartSeries::SetShowInLegend).Default(true);
  b.Property("Title", &TChartSeries::Title, &TChartSeries::SetTitle).Default("");
  b.Property("XLabelsSource", &TChartSeries::XLabelsSource, &TChartSeries::SetXLabelsSource).Default("");
  b.Property("XValues", &TChartSeries::XValues, &TChartSeries::SetXValues);
  b.Property("YValues", &TChartSeries::YValues, &TChartSeries::SetYValues);
}

TChartSeries::TChartSeries(TComponent* owner)
    : TComponent(owner),
      FXValues(std::make_unique<TChartValueList>()),
      FYValues(std::make_unique<TChartValueList>()),
      FMarks(std::make_unique<TSeriesMarks>()) {}

// Detaching first keeps the chart's list free of a pointer to this freed series, and dropping the
// observer stops the dataset from calling it later.
TChartSeries::~TChartSeries() {
  SetParentChart(nullptr);
  if (FDataSource) FDataSource->RemoveObserver(this);
}

void TChartSeries::SetParentChart(TCustomChart* chart) {
  // Returning on the same chart keeps a series from being appended to the list twice.
  if (chart == FParentChart) return;
  if (FParentChart) {
    auto& list = FParentChart->FSeries;
    // The series leaves the old list and goes to the end of the new one, so its place, and with it
    // the palette colour, follows the attach order: with A, B and C attached, moving A away and
    // back gives B, C, A.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  FParentChart = chart;
  if (chart) chart->FSeries.push_back(this);
}

void TChartSeries::SetDataSource(TDataSet* dataSet) {
  // Without this check, setting the same dataset again would add this series as its observer a
  // second time.
  if (dataSet == FDataSource) return;
  if (FDataSource) FDataSource->RemoveObserver(this);
  FDataSource = dataSet;
  if (dataSet) {
    // Asking for a free notification is what lets Notification clear FDataSource when the dataset
    // is freed.
    FreeNotification(dataSet);
    dataSet->AddObserver(this);
  }
}

// A freed dataset leaves the series without a source; the chart tells its
// series itself when it goes.
void TChartSeries::Notification(TComponent* component, TOperation operation) {
  // The cast puts both sides in TComponent* terms before comparing them with the notified
  // component.
  if (operation == opRemove && component && component == static_cast<TComponent*>(FDataSource))
    FDataSource = nullptr;  // its observer list goes with it
  TComponent::Notification(component, operation);
}

// The data follows a dataset that opens; a field that is missing leaves the
// series empty here and raises where the reading is asked for.
void TChartSeries::DataSetOpened(TDataSet*) {
  // A read that throws, for example on a field name the dataset lacks, leaves the series with no
  // points instead of passing the error to the dataset that is opening.
  try {
    CheckDataSource();
  } catch (const Exception&) {
    FPoints.clear();
  }
}

// Each setting is copied into the series' own marks; the given object is neither kept nor owned.
void TChartSeries::SetMarks(TSeriesMarks* m) {
  if (!m) return;
  FMarks->SetVisible(m->Visible());
  FMarks->SetTransparent(m->Transparent());
  FMarks->SetFrame(m->Frame());
  FMarks->SetStyle(m->Style());
  FMarks->SetBackColor(m->BackColor());
  FMarks->SetFont(m->Font());
}

void TChartSeries::AddXY(double x, double y, const AnsiString& label, TColor color) {
  FPoints.push_back(TChartPoint{x, y, label, color});
}

// X is the count before the point is added: the first point gets 0, the next 1, and so on.
void TChartSeries::Add(double y, const AnsiString& label, TColor color) { AddXY(double(Count()), y, label, color); }

void TChartSeries::CheckDataSource() {
  if (!FDataSource) return;
  // Points build in a local vector and replace FPoints only after every row is read, so a throwing
  // read leaves the earlier points in place.
  std::vector<TChartPoint> points;
  TDataSet* ds = FDataSource;
  ds->ReadRowsQuietly([&] {
    // Fields exist only while the dataset is open, so they are found per read.
    TField* label = FXLabelsSource.empty() ? nullptr : ds->FieldByName(FXLabelsSource);
    TField* x = FXValues->ValueSource().empty() ? nullptr : ds->FieldByName(FXValues->ValueSource());
    TField* y = FYValues->ValueSource().empty() ? nullptr : ds->FieldByName(FYValues->ValueSource());
    TChartPoint p;
    // A missing or null X field gives the row's number (the third row gives 2); a missing or null
    // Y gives 0. DateTime picks AsDateTime over AsFloat.
    p.X = !x || x->IsNull() ? double(points.size()) : FXValues->DateTime() ? x->AsDateTime() : x->AsFloat();
    p.Y = !y || y->IsNull() ? 0.0 : FYValues->DateTime() ? y->AsDateTime() : y->AsFloat();
    if (label) p.Label = label->AsString();
    points.push_back(std::move(p));
  });
  FPoints = std::move(points);
}

TColor TChartSeries::DrawColor() const {
  if (FSeriesColor != clDefault) return FSeriesColor;
  // A detached series uses palette place 0; an attached one is in its chart's list, so SeriesIndex
  // never gives -1 here.
  return ChartPaletteColor(FParentChart ? FParentChart->SeriesIndex(this) : 0);
}

TColor TChartSeries::PointColor(int index) const {
  // Point uses at(), so an index out of range throws std::out_of_range instead of reading past the
  // points.
  const TChartPoint& p = Point(index);
  if (p.Color != clDefault) return p.Color;
  // The order is the point's own colour, then the palette by point index when each point is
  // coloured, then the series colour.
  return FColorEachPoint ? ChartPaletteColor(index) : DrawColor();
}

double TChartSeries::TotalAbs() const {
  double total = 0;
  // Absolute values make negative points count toward the shares: Y values 1 and -3 give a total
  // of 4.
  for (const TChartPoint& p : FPoints) total += std::fabs(p.Y);
  return total;
}

AnsiString TChartSeries::ValueText(double value) const {
  return FYValues->DateTime() ? DateToStr(value) : FloatToStr(value);
}

AnsiString TChartSeries::XValueText(double value) const {
  return FXValues->DateTime() ? DateToStr(value) : FloatToStr(value);
}

AnsiString TChartSeries::PointLegendText(int index) const {
  const TChartPoint& p = Point(index);
  return p.Label.empty() ? ValueText(p.Y) : ValueText(p.Y) + " " + p.Label;
}

// Percentages carry at most two decimals; a label missing falls back to the value.
AnsiString TChartSeries::MarkText(int index) const {
  const TChartPoint& p = Point(index);
  const double total = TotalAbs();
  // For Y values 1 and -3 the second point's share is 3 * 100 / 4 = 75, shown as "75 %", and with
  // the total as "75 % of 4". A total of 0 gives "0 %".
  const double share = total > 0 ? std::fabs(p.Y) * 100 / total : 0;
  const AnsiString percent = FormatFloat("0.##", share) + " %";
  const AnsiString percentTotal = percent + " of " + FloatToStr(total);
  const AnsiString label = p.Label.empty() ? ValueText(p.Y) : p.Label;
  switch (FMarks->Style()) {
    case smsValue: return ValueText(p.Y);
    case smsPercent: return percent;
    case smsLabel: return label;
    case smsLabelPercent: return label + " " + percent;
    case smsLabelValue: return label + " " + ValueText(p.Y);
    case smsLegend: return PointLegendText(index);
    case smsPercentTotal: return percentTotal;
    case smsLabelPercentTotal: return label + " " + percentTotal;
    case smsXValue: return XValueText(p.X);
  }
  // This line is reached only for a style value outside the enumerators listed above.
  return label;
}

BEGIN_CLASS(TLineSeries) {}
BEGIN_CLASS(TBarSeries) {}
BEGIN_CLASS(THorizBarSeries) {}
BEGIN_CLASS(TPointSeries) {}
BEGIN_CLASS(TFastLineSeries) {}
BEGIN_CLASS(TPieSeries) {}
// A pie shows every point in its own colour unless told otherwise.
TPieSeries::TPieSeries(TComponent* owner) : TChartSeries(owner) { SetColorEachPoint(true); }

// ---------------------------------------------------------------------------
// Charts

BEGIN_CLASS(TCustomChart) {
  b.Property("AxisVisible", &TCustomChart::AxisVisible, &TCustomChart::SetAxisVisible).Default(true);
  b.Property("BottomAxis", &TCustomChart::BottomAxis, &TCustomChart::SetBottomAxis);
  b.Property("LeftAxis", &TCustomChart::LeftAxis, &TCustomChart::SetLeftAxis);
  b.Property("Legend", &TCustomChart::Legend, &TCustomChart::SetLegend);
  b.Property("Title", &TCustomChart::Title, &TCustomChart::SetTitle);
  b.Property("View3D", &TCustomChart::View3D, &TCustomChart::SetView3D).Default(true);
}

// A new chart has a white background and is 400 by 250 pixels at the origin.
TCustomChart::TCustomChart(TComponent* owner)
    : TWinControl(owner),
      FTitle(std::make_unique<TChartTitle>()),
      FLegend(std::make_unique<TChartLegend>()),
      FLeftAxis(std::make_unique<TChartAxis>()),
      FBottomAxis(std::make_unique<TChartAxis>()) {
  FColor = clWhite;
  SetBounds(0, 0, 400, 250);
}

TCustomChart::~TCustomChart() {
  // Only the back-pointer is cleared; calling SetParentChart would erase from FSeries while this
  // loop walks it. The series themselves are not freed.
  for (TChartSeries* s : FSeries) s->FParentChart = nullptr;
}

namespace {
// Goes through the setters, so lengths and counts are clamped on copy as well.
void CopyAxis(TChartAxis& to, const TChartAxis& from) {
  to.SetVisible(from.Visible());
  to.SetLogarithmic(from.Logarithmic());
  to.SetInverted(from.Inverted());
  to.SetLabels(from.Labels());
  to.SetTickLength(from.TickLength());
  to.SetMinorTickLength(from.MinorTickLength());
  to.SetMinorTickCount(from.MinorTickCount());
  to.SetLabelsFont(from.LabelsFont());
}
}  // namespace

void TCustomChart::SetTitle(TChartTitle* t) {
  if (!t) return;
  FTitle->SetText(t->Text());
  FTitle->SetVisible(t->Visible());
  FTitle->SetFont(t->Font());
}

void TCustomChart::SetLegend(TChartLegend* l) {
  if (!l) return;
  FLegend->SetVisible(l->Visible());
  FLegend->SetResizeChart(l->ResizeChart());
  FLegend->SetLegendStyle(l->LegendStyle());
  FLegend->SetFont(l->Font());
}

void TCustomChart::SetLeftAxis(TChartAxis* a) { if (a) CopyAxis(*FLeftAxis, *a); }
void TCustomChart::SetBottomAxis(TChartAxis* a) { if (a) CopyAxis(*FBottomAxis, *a); }

// A linear search that gives -1 for a series not in this chart.
int TCustomChart::SeriesIndex(const TChartSeries* series) const {
  for (size_t i = 0; i < FSeries.size(); ++i)
    if (FSeries[i] == series) return int(i);
  return -1;
}

void TCustomChart::RefreshData() {
  // The loop walks a copy of the list, so a series that attaches or detaches during a read does
  // not disturb it. An EDatabaseError from one series stops the series after it.
  for (TChartSeries* s : std::vector<TChartSeries*>(FSeries)) s->CheckDataSource();
}

void TCustomChart::PaintTo(TCanvas& canvas, const TRect& rect) const {
  // The chart is drawn at the rectangle's size from (0, 0) and only then shifted to the
  // rectangle's top-left corner on the canvas.
  TChartDrawing drawing;
  Draw(drawing, rect.Width(), rect.Height());
  drawing.PaintTo(canvas, rect.Left, rect.Top);
}

BEGIN_CLASS(TChart) {}
BEGIN_CLASS(TDBChart) {}

TColor ChartPaletteColor(int index) {
  static const TColor palette[] = {clRed,  clGreen, clYellow, clBlue,  clGray,   clFuchsia, clTeal, clNavy,
                                   clMaroon, clLime, clOlive, clPurple, clSilver, clAqua,  clBlack};
  const int n = int(std::size(palette));
  // The double modulo wraps any index into the 15 colours: 16 gives place 1 (clGreen) and -1 gives
  // place 14 (clBlack).
  return palette[((index % n) + n) % n];
}

void RegisterChartClasses() {
  // Only these nine classes are registered; the parts, such as titles, axes and marks, are not in
  // the list.
  RegisterClasses({&TChartSeries::StaticClass(), &TLineSeries::StaticClass(), &TBarSeries::StaticClass(),
                   &THorizBarSeries::StaticClass(), &TPointSeries::StaticClass(), &TPieSeries::StaticClass(),
                   &TFastLineSeries::StaticClass(), &TChart::StaticClass(), &TDBChart::StaticClass()});
}
