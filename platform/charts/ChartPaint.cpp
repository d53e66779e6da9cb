// The layout of a chart: title, legend, walls, axes with their ticks and
// labels, the series' bars, wedges, lines and points and their marks, all
// decided here once as drawing operations in pixels.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Canvas.h"
#include "Chart.h"
#include "ChartDrawing.h"
#include "QtBridge.h"

namespace {

// Rounds to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t R(double v) { return int32_t(std::lround(v)); }

// Each channel drops to 70 percent, truncated: a channel of 200 becomes 140.
TColor Darker(TColor c) {
  const int32_t rgb = ColorToRGB(c);
  const int r = (rgb & 0xFF) * 7 / 10, g = ((rgb >> 8) & 0xFF) * 7 / 10, b = ((rgb >> 16) & 0xFF) * 7 / 10;
  return TColor(r | (g << 8) | (b << 16));
}

// Each text op holds its own copy of the font, so later changes to the chart's fonts leave a
// recorded drawing as it was.
std::shared_ptr<TFont> CopyFont(const TFont& f) {
  auto copy = std::make_shared<TFont>();
  copy->Assign(f);
  return copy;
}

// A value axis: values to pixels, linear or logarithmic, either way round.
struct TScale {
  double Min = 0, Max = 1, Step = 1;
  bool Log = false, Inverted = false;
  // Pos maps linearly between these two pixels; vertical scales get From at the bottom and To at
  // the top, so larger values go up.
  double From = 0, To = 1;  // pixels of Min and of Max

  // 0 at Min and 1 at Max, unclamped on a linear scale; on a log scale values below Min count as
  // Min, so the logarithm never sees a non-positive value. With Min 1 and Max 100, 10 gives 0.5.
  double Fraction(double v) const {
    if (Log) {
      const double lv = std::log10(std::max(v, Min));
      return (lv - std::log10(Min)) / (std::log10(Max) - std::log10(Min));
    }
    return Max == Min ? 0 : (v - Min) / (Max - Min);
  }
  // Inverted flips the fraction before the mapping: with From 300 and To 100, a fraction of 0.25
  // gives 250, inverted 150.
  int32_t Pos(double v) const {
    double t = Fraction(v);
    if (Inverted) t = 1 - t;
    return R(From + (To - From) * t);
  }
  std::vector<double> Majors() const {
    std::vector<double> out;
    if (Log) {
      // One major per power of ten from Min; the small tolerance keeps Max despite rounding drift
      // in the products.
      for (double v = Min; v <= Max * 1.000001; v *= 10) out.push_back(v);
    } else {
      for (int i = 0;; ++i) {
        const double v = Min + Step * i;
        // Stops just past Max, or after 1001 values as a bound on the loop.
        if (v > Max + Step * 1e-9 || i > 1000) break;
        // Values within a billionth of a step of zero become exactly 0, so the label reads 0
        // rather than a tiny remainder.
        out.push_back(std::fabs(v) < Step * 1e-9 ? 0.0 : v);
      }
    }
    return out;
  }
};

// Smallest step of 1, 2, 5 or 10 times a power of ten that is at least range / wanted: range 37
// and wanted 5 give raw 7.4, magnitude 1, step 10. A range that is zero, negative or NaN gives 1.
double NiceStep(double range, int wanted) {
  if (!(range > 0)) return 1;
  const double raw = range / wanted;
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  const double r = raw / mag;
  return (r <= 1 ? 1 : r <= 2 ? 2 : r <= 5 ? 5 : 10) * mag;
}

// Rounded outwards to whole steps; a logarithmic scale runs from power to power of ten.
TScale MakeValueScale(double lo, double hi, bool includeZero, const TChartAxis& axis, bool round) {
  // A log scale only when the largest value is positive; otherwise the axis falls back to a linear
  // one.
  TScale s;
  s.Inverted = axis.Inverted();
  if (axis.Logarithmic() && hi > 0) {
    s.Log = true;
    // With no positive low value the scale starts at hi's power: lo 3 and hi 450 give Min 1 and
    // Max 1000, and lo = hi = 100 gives 100 to 1000 through the check below.
    if (!(lo > 0)) lo = hi;
    s.Min = std::pow(10.0, std::floor(std::log10(lo)));
    s.Max = std::pow(10.0, std::ceil(std::log10(hi)));
    if (s.Max <= s.Min) s.Max = s.Min * 10;
    return s;
  }
  // Bar charts keep zero in range so bars grow from it.
  if (includeZero) lo = std::min(lo, 0.0), hi = std::max(hi, 0.0);
  // A flat range is widened by one, so the step and fractions never divide by zero.
  if (hi <= lo) hi = lo + 1;
  s.Step = NiceStep(hi - lo, 5);
  // Rounding outwards: lo 3 and hi 37 give step 10, Min 0, Max 40. Without rounding the bounds
  // stay exact, but Step is still set for Majors.
  if (round) {
    s.Min = std::floor(lo / s.Step) * s.Step;
    s.Max = std::ceil(hi / s.Step) * s.Step;
    if (s.Max <= s.Min) s.Max = s.Min + s.Step;
  } else {
    s.Min = lo, s.Max = hi;
  }
  return s;
}

struct TTick {
  double Value;
  AnsiString Text;
};

// The series drawn on axes and what places them: the value and category
// scales, the smallest category spacing and the bars' widths.
struct TAxesLayout {
  std::vector<const TChartSeries*> Series;
  std::vector<int> Index;  // of each in the chart
  bool Horizontal = false;
  const TChartSeries* Labelled = nullptr;  // the first whose points have labels
  // Count of bar series, which share one category slot.
  int Bars = 0;
  // Smallest gap between distinct X values, in value units; 1 when there is no gap.
  double Spacing = 1;
  TScale Values, Categories;
  // Filled in by DrawAxesAndSeries after the scales have pixels: Slot is Spacing in pixels,
  // BarWidth one bar's width, Base the value bars grow from.
  double Slot = 0, BarWidth = 1, Base = 0;
};

struct TLegendItem {
  AnsiString Text;
  TColor Color;
  // Point is -1 for a line that stands for a whole series.
  int Series, Point;
};

// Writes ops in painting order, so each later op covers the earlier ones: background, title,
// walls, axes, series, then the legend on top.
class TChartPainter {
public:
  TChartPainter(const TCustomChart& chart, TChartDrawing& drawing, int32_t w, int32_t h)
      : C(chart), D(drawing), W(w), H(h) {}
  void Run();

private:
  // Returns a reference into D.Ops that the next Add may move, so each caller sets its colours
  // before adding again. New ops have a black pen of width 1 and no fill.
  TChartOp& Add(TChartShape shape, TChartPart part, std::vector<TPoint> points, int series = -1, int point = -1);
  void AddText(TChartPart part, int32_t x, int32_t y, const AnsiString& text, const TFont& font, int series = -1,
               int point = -1);
  // The font is set on the measuring canvas at each call, so widths always come from the font
  // passed in.
  int32_t TextWidth(const TFont& f, const AnsiString& t) { M.SetFont(const_cast<TFont*>(&f)); return M.TextWidth(t); }
  // Measured on "Ag" to include ascent and descent.
  int32_t TextHeight(const TFont& f) { M.SetFont(const_cast<TFont*>(&f)); return M.TextHeight("Ag"); }

  void DrawTitle(TRect& area);
  std::vector<TLegendItem> LegendItems() const;
  void PlaceLegend(TRect& area);
  void DrawLegend();
  void DrawAxesAndSeries(const TRect& area);
  TAxesLayout MeasureSeries() const;
  void MakeTicks(const TAxesLayout& l, std::vector<TTick>& valueTicks, std::vector<TTick>& categoryTicks) const;
  bool LeftAxisShown() const { return C.AxisVisible() && C.LeftAxis()->Visible(); }
  bool BottomAxisShown() const { return C.AxisVisible() && C.BottomAxis()->Visible(); }
  TRect PlacePlot(const TRect& area, TAxesLayout& l, const std::vector<TTick>& leftTicks);
  void DrawWalls(const TRect& plot);
  void DrawBarSeries(const TChartSeries& s, int si, const TAxesLayout& l, int bar);
  void DrawLineSeries(const TChartSeries& s, int si, const TAxesLayout& l);
  void DrawAxis(const TChartAxis& axis, const TScale& scale, const std::vector<TTick>& ticks, bool vertical,
                const TRect& plot);
  void DrawPies(const TRect& area);
  void DrawMark(const TChartSeries& s, int series, int point, int32_t x, int32_t y);

  const TCustomChart& C;
  TChartDrawing& D;
  int32_t W, H;
  TCanvas M;  // measures only
  int32_t Depth = 0;
  std::vector<TLegendItem> FLegendItems;
  TRect FLegendBox;
};

TChartOp& TChartPainter::Add(TChartShape shape, TChartPart part, std::vector<TPoint> points, int series, int point) {
  TChartOp& op = D.Ops.emplace_back();
  op.Shape = shape;
  op.Part = part;
  op.Points = std::move(points);
  op.Series = series;
  op.Point = point;
  return op;
}

void TChartPainter::AddText(TChartPart part, int32_t x, int32_t y, const AnsiString& text, const TFont& font,
                            int series, int point) {
  TChartOp& op = Add(TChartShape::Text, part, {{x, y}}, series, point);
  op.Text = text;
  op.Font = CopyFont(font);
  // Text ops carry no outline pen.
  op.PenColor = clNone;
}

void TChartPainter::Run() {
  TChartOp& back = Add(TChartShape::Rect, TChartPart::Back, {{0, 0}, {W, H}});
  back.BrushColor = C.Color();
  back.PenColor = clGray;
  // 3D depth is a twentieth of the shorter side, at least 4: 400 x 300 gives 15.
  Depth = C.View3D() ? std::max(4, std::min(W, H) / 20) : 0;
  // A 5-pixel margin; the title and the legend then take room off this area.
  TRect area{5, 5, W - 5, H - 5};
  DrawTitle(area);
  PlaceLegend(area);
  bool axes = false, pies = false;
  // Pies are drawn only when no series uses axes.
  for (int i = 0; i < C.SeriesCount(); ++i) (C.Series(i)->UsesAxes() ? axes : pies) = true;
  if (axes) DrawAxesAndSeries(area);
  else if (pies) DrawPies(area);
  // The legend is placed before the plot, so ResizeChart can narrow the area, but drawn last so it
  // lies over the series.
  DrawLegend();
}

void TChartPainter::DrawTitle(TRect& area) {
  const TChartTitle& t = *C.Title();
  if (!t.Visible() || t.Text()->Count() == 0) return;
  const int32_t lh = TextHeight(*t.Font());
  for (int i = 0; i < t.Text()->Count(); ++i) {
    const AnsiString line = t.Text()->Strings(i);
    // Lines are centred on the whole chart width, not on the area.
    AddText(TChartPart::Title, (W - TextWidth(*t.Font(), line)) / 2, area.Top, line, *t.Font());
    area.Top += lh;
  }
  // Four pixels of gap between the title and what follows.
  area.Top += 4;
}

// Automatic: the values of a lone series, else one line per series.
std::vector<TLegendItem> TChartPainter::LegendItems() const {
  std::vector<int> shown;
  for (int i = 0; i < C.SeriesCount(); ++i)
    if (C.Series(i)->ShowInLegend()) shown.push_back(i);
  TLegendStyle style = C.Legend()->LegendStyle();
  // With lsAuto one shown series lists its points, and none or several list the series; any style
  // other than lsValues gives one line per series.
  if (style == lsAuto) style = shown.size() == 1 ? lsValues : lsSeries;
  std::vector<TLegendItem> items;
  if (style == lsValues) {
    if (shown.empty()) return items;
    const TChartSeries& s = *C.Series(shown.front());
    for (int p = 0; p < s.Count(); ++p) items.push_back({s.PointLegendText(p), s.PointColor(p), shown.front(), p});
    return items;
  }
  for (int i : shown) {
    const TChartSeries& s = *C.Series(i);
    AnsiString text = s.LegendTitle();
    // lsLastValues puts the last point's value before the series title.
    if (style == lsLastValues && s.Count() > 0) text = s.ValueText(s.Point(s.Count() - 1).Y) + " " + text;
    items.push_back({text, s.DrawColor(), i, -1});
  }
  return items;
}

void TChartPainter::PlaceLegend(TRect& area) {
  if (!C.Legend()->Visible()) return;
  FLegendItems = LegendItems();
  if (FLegendItems.empty()) return;
  const TFont& f = *C.Legend()->Font();
  const int32_t lh = TextHeight(f) + 2;
  int32_t textW = 0;
  for (const TLegendItem& item : FLegendItems) textW = std::max(textW, TextWidth(f, item.Text));
  // Text width plus 24 pixels for the symbol and the margins, and one line height per item plus 6:
  // 60 pixels of text give a box 84 wide.
  const int32_t boxW = textW + 12 + 12, boxH = int32_t(FLegendItems.size()) * lh + 6;
  // The box sits at the area's top right, clamped to its left edge when wider than the area.
  const int32_t left = std::max(area.Left, area.Right - boxW);
  FLegendBox = {left, area.Top, area.Right, area.Top + boxH};
  // With ResizeChart the plot ends 6 pixels left of the legend; otherwise the legend overlaps the
  // plot.
  if (C.Legend()->ResizeChart()) area.Right = left - 6;
}

void TChartPainter::DrawLegend() {
  if (FLegendItems.empty()) return;
  const TFont& f = *C.Legend()->Font();
  const int32_t lh = TextHeight(f) + 2;
  TChartOp& box = Add(TChartShape::Rect, TChartPart::Legend, {{FLegendBox.Left, FLegendBox.Top}, {FLegendBox.Right, FLegendBox.Bottom}});
  box.BrushColor = clWhite;
  int32_t y = FLegendBox.Top + 3;
  for (const TLegendItem& item : FLegendItems) {
    // A 10 x 8 symbol centred on the line's middle.
    const int32_t sy = y + lh / 2 - 4;
    TChartOp& sym = Add(TChartShape::Rect, TChartPart::LegendSymbol, {{FLegendBox.Left + 4, sy}, {FLegendBox.Left + 14, sy + 8}},
                        item.Series, item.Point);
    sym.BrushColor = item.Color;
    AddText(TChartPart::Legend, FLegendBox.Left + 18, y + 1, item.Text, f, item.Series, item.Point);
    y += lh;
  }
}

void TChartPainter::DrawMark(const TChartSeries& s, int series, int point, int32_t x, int32_t y) {
  const TSeriesMarks& m = *s.Marks();
  if (!m.Visible()) return;
  const AnsiString text = s.MarkText(point);
  const int32_t tw = TextWidth(*m.Font(), text), th = TextHeight(*m.Font());
  // A box centred on x with its bottom edge at y: text 40 wide and 14 high at (100, 50) gives {78,
  // 33, 123, 50}.
  const TRect box{x - tw / 2 - 2, y - th - 3, x + tw / 2 + 3, y};
  // A frame op is added only for an opaque background or a visible frame.
  if (!m.Transparent() || m.Frame()->Visible()) {
    TChartOp& frame = Add(TChartShape::Rect, TChartPart::MarkFrame, {{box.Left, box.Top}, {box.Right, box.Bottom}}, series, point);
    frame.BrushColor = m.Transparent() ? clNone : m.BackColor();
    frame.PenColor = m.Frame()->Visible() ? m.Frame()->Color() : clNone;
  }
  AddText(TChartPart::Mark, box.Left + 2, box.Top + 1, text, *m.Font(), series, point);
}

// ---------------------------------------------------------------------------
// Series on axes

TAxesLayout TChartPainter::MeasureSeries() const {
  TAxesLayout l;
  for (int i = 0; i < C.SeriesCount(); ++i)
    if (C.Series(i)->UsesAxes()) l.Series.push_back(C.Series(i)), l.Index.push_back(i);
  // Needs at least one series on axes, which Run checks; the first one decides the orientation for
  // all.
  l.Horizontal = l.Series.front()->HorizontalValues();
  const TChartAxis& valueAxis = l.Horizontal ? *C.BottomAxis() : *C.LeftAxis();
  const TChartAxis& catAxis = l.Horizontal ? *C.LeftAxis() : *C.BottomAxis();

  // Ranges of the values and of the categories (X).
  double vlo = 0, vhi = 0, xlo = 0, xhi = 0, posLo = 0;
  bool any = false, anyBar = false;
  std::vector<double> xs;
  for (const TChartSeries* s : l.Series) {
    if (s->IsBar()) anyBar = true, ++l.Bars;
    for (int p = 0; p < s->Count(); ++p) {
      const TChartPoint& pt = s->Point(p);
      // The first point seeds all four bounds.
      if (!any) vlo = vhi = pt.Y, xlo = xhi = pt.X;
      vlo = std::min(vlo, pt.Y), vhi = std::max(vhi, pt.Y);
      xlo = std::min(xlo, pt.X), xhi = std::max(xhi, pt.X);
      // Smallest positive value, used as the low end of a log axis; stays 0 when there is none.
      if (pt.Y > 0 && (posLo <= 0 || pt.Y < posLo)) posLo = pt.Y;
      xs.push_back(pt.X);
      if (!pt.Label.empty() && !l.Labelled) l.Labelled = s;
      any = true;
    }
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  // Smallest gap between consecutive distinct X values: X of 1, 2 and 4 give 1.
  for (size_t i = 1; i < xs.size(); ++i) l.Spacing = i == 1 ? xs[i] - xs[i - 1] : std::min(l.Spacing, xs[i] - xs[i - 1]);
  if (!(l.Spacing > 0)) l.Spacing = 1;
  // Half a spacing more on each side, so end bars and a lone X value fit: X from 1 to 4 becomes
  // 0.5 to 4.5.
  if (anyBar || xlo == xhi) xlo -= l.Spacing / 2, xhi += l.Spacing / 2;
  if (!any) vlo = 0, vhi = 1, xlo = 0, xhi = 1;
  // Values are rounded outwards and include zero when any bar is shown; categories keep their
  // exact range.
  l.Values = MakeValueScale(valueAxis.Logarithmic() ? posLo : vlo, vhi, anyBar, valueAxis, true);
  l.Categories = MakeValueScale(xlo, xhi, false, catAxis, false);
  return l;
}

// Ticks: the points' labels, else values (dates for date-time X).
void TChartPainter::MakeTicks(const TAxesLayout& l, std::vector<TTick>& valueTicks, std::vector<TTick>& categoryTicks) const {
  const TChartSeries& first = *l.Series.front();
  // Value labels come from the first series' formatting.
  for (double v : l.Values.Majors()) valueTicks.push_back({v, first.ValueText(v)});
  const TScale& xs = l.Categories;
  if (l.Labelled) {
    // One tick per point of the first labelled series, at its X, including points whose label is
    // empty.
    for (int p = 0; p < l.Labelled->Count(); ++p) categoryTicks.push_back({l.Labelled->Point(p).X, l.Labelled->Point(p).Label});
  } else if (xs.Log) {
    for (double v : xs.Majors()) categoryTicks.push_back({v, first.XValueText(v)});
  } else {
    const double step = NiceStep(xs.Max - xs.Min, 5);
    // Multiples of a nice step from the first one at or above Min: 0.5 to 4.5 gives step 1 and
    // ticks 1 to 4.
    for (double v = std::ceil(xs.Min / step) * step; v <= xs.Max + step * 1e-9; v += step)
      categoryTicks.push_back({v, first.XValueText(v)});
  }
}

// The plot within area after the room for the shown axes and their labels;
// the scales learn their pixels.
TRect TChartPainter::PlacePlot(const TRect& area, TAxesLayout& l, const std::vector<TTick>& leftTicks) {
  // Left room is tick length, the widest label plus 3, and 1; bottom room is tick length, one text
  // height plus 2, and 1. Depth comes off the top and the right for the back wall's offset.
  int32_t leftRoom = 0, bottomRoom = 0;
  if (LeftAxisShown()) {
    int32_t lw = 0;
    if (C.LeftAxis()->Labels())
      for (const TTick& t : leftTicks) lw = std::max(lw, TextWidth(*C.LeftAxis()->LabelsFont(), t.Text));
    leftRoom = C.LeftAxis()->TickLength() + (lw ? lw + 3 : 0) + 1;
  }
  if (BottomAxisShown())
    bottomRoom = C.BottomAxis()->TickLength() + (C.BottomAxis()->Labels() ? TextHeight(*C.BottomAxis()->LabelsFont()) + 2 : 0) + 1;
  const TRect plot{area.Left + leftRoom, area.Top + Depth, area.Right - Depth, area.Bottom - bottomRoom};
  TScale& left = l.Horizontal ? l.Categories : l.Values;
  TScale& bottom = l.Horizontal ? l.Values : l.Categories;
  // Vertical pixels run from bottom to top, so Pos gives smaller Y for larger values.
  left.From = plot.Bottom, left.To = plot.Top;
  bottom.From = plot.Left, bottom.To = plot.Right;
  return plot;
}

// Walls: in 3D the back wall lies Depth behind, joined by the side walls.
void TChartPainter::DrawWalls(const TRect& plot) {
  // In 3D a side wall and a floor join the front corners to the back wall, which is shifted up and
  // right by Depth.
  const int32_t d = Depth;
  if (d > 0) {
    TChartOp& lw = Add(TChartShape::Polygon, TChartPart::Wall,
                       {{plot.Left, plot.Top}, {plot.Left + d, plot.Top - d}, {plot.Left + d, plot.Bottom - d}, {plot.Left, plot.Bottom}});
    lw.BrushColor = TColor(0xE0E0E0);
    lw.PenColor = clGray;
    TChartOp& bw = Add(TChartShape::Polygon, TChartPart::Wall,
                       {{plot.Left, plot.Bottom}, {plot.Left + d, plot.Bottom - d}, {plot.Right + d, plot.Bottom - d}, {plot.Right, plot.Bottom}});
    bw.BrushColor = TColor(0xD0D0D0);
    bw.PenColor = clGray;
  }
  // Plus one because right and bottom are exclusive, so the wall covers its last column and row.
  TChartOp& wall = Add(TChartShape::Rect, TChartPart::Wall, {{plot.Left + d, plot.Top - d}, {plot.Right + d + 1, plot.Bottom - d + 1}});
  wall.BrushColor = TColor(0xF4F4F4);
  wall.PenColor = clGray;
}

void TChartPainter::DrawAxesAndSeries(const TRect& area) {
  TAxesLayout l = MeasureSeries();
  std::vector<TTick> vticks, xticks;
  MakeTicks(l, vticks, xticks);
  const std::vector<TTick>& leftTicks = l.Horizontal ? xticks : vticks;
  const std::vector<TTick>& bottomTicks = l.Horizontal ? vticks : xticks;
  const TRect plot = PlacePlot(area, l, leftTicks);
  DrawWalls(plot);
  if (LeftAxisShown()) DrawAxis(*C.LeftAxis(), l.Horizontal ? l.Categories : l.Values, leftTicks, true, plot);
  if (BottomAxisShown()) DrawAxis(*C.BottomAxis(), l.Horizontal ? l.Values : l.Categories, bottomTicks, false, plot);

  // Series in chart order; bars of several series stand side by side.
  const TScale& xs = l.Categories;
  // Slot is one spacing in pixels: spacing 1 on a 0.5 to 4.5 range over 400 pixels gives 100.
  l.Slot = std::fabs(double(xs.Pos(xs.Min + l.Spacing)) - double(xs.Pos(xs.Min)));
  // Bars share 70 percent of the slot, at least one pixel each: two bar series in a 100-pixel slot
  // get 35 each.
  l.BarWidth = std::max(1.0, l.Slot * 0.7 / std::max(1, l.Bars));
  // Bars grow from zero held inside the value range, or from the bottom of a log scale.
  l.Base = l.Values.Log ? l.Values.Min : std::clamp(0.0, l.Values.Min, l.Values.Max);
  int bar = 0;
  for (size_t k = 0; k < l.Series.size(); ++k) {
    // The bar index counts only bar series, so their offsets stay consecutive.
    if (l.Series[k]->IsBar()) DrawBarSeries(*l.Series[k], l.Index[k], l, bar++);
    else DrawLineSeries(*l.Series[k], l.Index[k], l);
  }
}

void TChartPainter::DrawBarSeries(const TChartSeries& s, int si, const TAxesLayout& l, int bar) {
  const TScale& vs = l.Values;
  const TScale& xs = l.Categories;
  // The group of bars starts 35 percent of a slot left of the category: slot 100, width 35, bar 0
  // spans -35 to 0 and bar 1 spans 0 to 35.
  const double off = -l.Slot * 0.35 + l.BarWidth * bar;
  // Bars show half the chart's depth.
  const int32_t dd = Depth / 2;
  for (int p = 0; p < s.Count(); ++p) {
    const TChartPoint& pt = s.Point(p);
    const int32_t c0 = R(xs.Pos(pt.X) + off), c1 = R(xs.Pos(pt.X) + off + l.BarWidth);
    const int32_t v0 = vs.Pos(l.Base), v1 = vs.Pos(pt.Y);
    // Min and max order the corners, since value pixels fall as values rise on a vertical or
    // inverted axis.
    TRect r = l.Horizontal ? TRect{std::min(v0, v1), std::min(c0, c1), std::max(v0, v1), std::max(c0, c1)}
                           : TRect{std::min(c0, c1), std::min(v0, v1), std::max(c0, c1), std::max(v0, v1)};
    const TColor color = s.PointColor(p);
    TChartOp& op = Add(TChartShape::Rect, TChartPart::Bar, {{r.Left, r.Top}, {r.Right, r.Bottom}}, si, p);
    op.BrushColor = color;
    if (dd > 0) {
      TChartOp& top = Add(TChartShape::Polygon, TChartPart::Depth,
                          {{r.Left, r.Top}, {r.Left + dd, r.Top - dd}, {r.Right + dd, r.Top - dd}, {r.Right, r.Top}}, si, p);
      top.BrushColor = color;
      TChartOp& side = Add(TChartShape::Polygon, TChartPart::Depth,
                           {{r.Right, r.Top}, {r.Right + dd, r.Top - dd}, {r.Right + dd, r.Bottom - dd}, {r.Right, r.Bottom}}, si, p);
      // The right face is darker than the top face.
      side.BrushColor = Darker(color);
    }
    // Horizontally the mark starts about 4 pixels past the bar's end; vertically it sits above the
    // top face, or 18 pixels below the bar when the bar extends downward on screen.
    if (l.Horizontal) DrawMark(s, si, p, r.Right + 4 + TextWidth(*s.Marks()->Font(), s.MarkText(p)) / 2, (r.Top + r.Bottom) / 2 + 6);
    else DrawMark(s, si, p, (r.Left + r.Right) / 2, (pt.Y < l.Base) != vs.Inverted ? r.Bottom + 18 : r.Top - 3 - dd);
  }
}

// Lines (a 3D ribbon behind all but fast lines) and point series.
void TChartPainter::DrawLineSeries(const TChartSeries& s, int si, const TAxesLayout& l) {
  std::vector<TPoint> line;
  for (int p = 0; p < s.Count(); ++p) {
    const TChartPoint& pt = s.Point(p);
    line.push_back(l.Horizontal ? TPoint{l.Values.Pos(pt.Y), l.Categories.Pos(pt.X)}
                                : TPoint{l.Categories.Pos(pt.X), l.Values.Pos(pt.Y)});
  }
  const bool fast = dynamic_cast<const TFastLineSeries*>(&s) != nullptr;
  // Point series draw a circle 9 pixels across around each point and no line.
  if (dynamic_cast<const TPointSeries*>(&s)) {
    for (int p = 0; p < s.Count(); ++p) {
      TChartOp& op = Add(TChartShape::Ellipse, TChartPart::Pointer,
                         {{line[size_t(p)].X - 4, line[size_t(p)].Y - 4}, {line[size_t(p)].X + 5, line[size_t(p)].Y + 5}}, si, p);
      op.BrushColor = s.PointColor(p);
    }
  } else if (!line.empty()) {
    // Fast lines get no ribbon; each other segment gets a darker quad reaching Depth/2 back,
    // tagged with the segment's first point and added before the line so the line lies over its
    // front edge.
    if (Depth > 0 && !fast) {
      const int32_t dd = Depth / 2;
      for (size_t p = 0; p + 1 < line.size(); ++p) {
        TChartOp& ribbon = Add(TChartShape::Polygon, TChartPart::Depth,
                               {line[p], line[p + 1], {line[p + 1].X + dd, line[p + 1].Y - dd}, {line[p].X + dd, line[p].Y - dd}}, si, int(p));
        ribbon.BrushColor = Darker(s.DrawColor());
      }
    }
    TChartOp& op = Add(TChartShape::Polyline, TChartPart::Line, line, si);
    op.PenColor = s.DrawColor();
    op.PenWidth = fast ? 1 : 2;
  }
  // Each point's mark sits 5 pixels above it.
  for (int p = 0; p < s.Count(); ++p) DrawMark(s, si, p, line[size_t(p)].X, line[size_t(p)].Y - 5);
}

void TChartPainter::DrawAxis(const TChartAxis& axis, const TScale& scale, const std::vector<TTick>& ticks,
                             bool vertical, const TRect& plot) {
  TChartOp& line = Add(TChartShape::Polyline, TChartPart::Axis,
                       vertical ? std::vector<TPoint>{{plot.Left, plot.Top}, {plot.Left, plot.Bottom}}
                                : std::vector<TPoint>{{plot.Left, plot.Bottom}, {plot.Right, plot.Bottom}});
  line.PenColor = clBlack;
  auto tick = [&](double v, int32_t length, TChartPart part) {
    const int32_t p = scale.Pos(v);
    std::vector<TPoint> pts = vertical ? std::vector<TPoint>{{plot.Left - length, p}, {plot.Left, p}}
                                       : std::vector<TPoint>{{p, plot.Bottom}, {p, plot.Bottom + length}};
    Add(TChartShape::Polyline, part, std::move(pts)).PenColor = clBlack;
  };
  const TFont& f = *axis.LabelsFont();
  const int32_t th = TextHeight(f);
  bool haveLast = false;
  int32_t lastFrom = 0, lastTo = 0;
  for (size_t i = 0; i < ticks.size(); ++i) {
    const double v = ticks[i].Value;
    if (axis.TickLength() > 0) tick(v, axis.TickLength(), TChartPart::Tick);
    // Minor ticks are spaced evenly in value between two majors, none after the last: majors 0 and
    // 10 with 4 minors give 2, 4, 6 and 8.
    if (i + 1 < ticks.size() && axis.MinorTickLength() > 0)
      for (int j = 1; j <= axis.MinorTickCount(); ++j)
        tick(v + (ticks[i + 1].Value - v) * j / (axis.MinorTickCount() + 1), axis.MinorTickLength(), TChartPart::MinorTick);
    if (!axis.Labels()) continue;
    // A label that would overlap the one written before it is left out.
    const int32_t p = scale.Pos(v), tw = TextWidth(f, ticks[i].Text);
    // The label's extent along the axis: its height for a vertical axis, its width otherwise,
    // centred on the tick.
    const int32_t from = vertical ? p - th / 2 : p - tw / 2, to = vertical ? from + th : from + tw;
    // Checked only against the last written label, with a 2-pixel gap: after 100 to 140, a label
    // from 135 is skipped and does not become the last.
    if (haveLast && to > lastFrom - 2 && from < lastTo + 2) continue;
    haveLast = true, lastFrom = from, lastTo = to;
    // Vertical labels end 3 pixels left of the tick.
    if (vertical) AddText(TChartPart::AxisLabel, plot.Left - axis.TickLength() - 3 - tw, from, ticks[i].Text, f);
    else AddText(TChartPart::AxisLabel, from, plot.Bottom + axis.TickLength() + 2, ticks[i].Text, f);
  }
}

// ---------------------------------------------------------------------------
// Pies: wedges in chart order from three o'clock, counter-clockwise.

void TChartPainter::DrawPies(const TRect& area) {
  const TChartSeries* pie = nullptr;
  int si = -1;
  // Only the first series not on axes is drawn; Run calls this only when one exists.
  for (int i = 0; i < C.SeriesCount() && !pie; ++i)
    if (!C.Series(i)->UsesAxes()) pie = C.Series(i), si = i;
  const double total = pie->TotalAbs();
  // A zero total draws no wedges and no marks.
  if (!(total > 0)) return;
  // Room outside the pie for marks, or 2 pixels without them.
  const int32_t room = pie->Marks()->Visible() ? TextHeight(*pie->Marks()->Font()) + 14 : 2;
  // Area 400 x 300 with depth 15 and room 2 gives min(400, 285) / 2 - 2 = 140; at least 5.
  const int32_t radius = std::max(5, std::min(area.Width(), area.Height() - Depth) / 2 - room);
  // The centre is raised by half the depth, leaving room below for the 3D side.
  const int32_t cx = (area.Left + area.Right) / 2, cy = (area.Top + area.Bottom - Depth) / 2;
  auto wedge = [&](double start, double sweep, int32_t dy) {
    std::vector<TPoint> pts{{cx, cy + dy}};
    // One arc point every 3 degrees or less, at least 2 steps: 90 degrees gives 30 steps, 31 arc
    // points after the centre.
    const int steps = std::max(2, int(std::ceil(sweep / 3)));
    for (int k = 0; k <= steps; ++k) {
      const double a = (start + sweep * k / steps) * std::numbers::pi / 180;
      // Y subtracts the sine because screen Y grows downward, so angles run counter-clockwise.
      pts.push_back({R(cx + radius * std::cos(a)), R(cy + dy - radius * std::sin(a))});
    }
    return pts;
  };
  // In 3D, pass 0 adds darker copies shifted down by Depth before the top wedges, which then cover
  // all but their lower rim.
  for (int pass = Depth > 0 ? 0 : 1; pass < 2; ++pass) {
    double start = 0;
    for (int p = 0; p < pie->Count(); ++p) {
      const double sweep = std::fabs(pie->Point(p).Y) / total * 360;
      // Zero values get no wedge but still get a mark below.
      if (sweep <= 0) continue;
      TChartOp& op = Add(TChartShape::Polygon, pass == 0 ? TChartPart::Depth : TChartPart::Wedge,
                         wedge(start, sweep, pass == 0 ? Depth : 0), si, p);
      op.BrushColor = pass == 0 ? Darker(pie->PointColor(p)) : pie->PointColor(p);
      op.StartAngle = start;
      op.SweepAngle = sweep;
      start += sweep;
    }
  }
  double start = 0;
  for (int p = 0; p < pie->Count(); ++p) {
    const double sweep = std::fabs(pie->Point(p).Y) / total * 360;
    const double mid = (start + sweep / 2) * std::numbers::pi / 180;
    start += sweep;
    const int32_t mx = R(cx + (radius + 10) * std::cos(mid)), my = R(cy - (radius + 10) * std::sin(mid));
    // Marks sit 10 pixels outside the rim at the wedge's middle angle; in the lower half they move
    // down one text height plus 3, since DrawMark puts the box above y.
    DrawMark(*pie, si, p, mx, my + (std::sin(mid) < 0 ? TextHeight(*pie->Marks()->Font()) + 3 : 0));
  }
}

}  // namespace

void TCustomChart::Draw(TChartDrawing& drawing, int32_t width, int32_t height) const {
  // A non-positive size leaves the drawing empty.
  drawing.Ops.clear();
  if (width <= 0 || height <= 0) return;
  EnsureQtApplication();  // text is measured with Qt's metrics
  TChartPainter(*this, drawing, width, height).Run();
}
