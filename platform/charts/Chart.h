// Charts: a chart with its title, legend and axes, and the series that
// give it points, read from a dataset. Charts draw themselves on the one
// canvas of the user-interface layer (ChartDrawing.h).
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "Controls.h"
#include "DB.h"
#include "Graphics.h"
#include "TStringList.h"

class TCustomChart;
class TChartSeries;
class TChartDrawing;
class TCanvas;

enum TLegendStyle { lsAuto, lsSeries, lsValues, lsLastValues };
// The numbers are the stored mark style codes.
enum TSeriesMarksStyle {
  smsValue, smsPercent, smsLabel, smsLabelPercent, smsLabelValue, smsLegend, smsPercentTotal,
  smsLabelPercentTotal, smsXValue
};
DECLARE_ENUM_TYPE(TLegendStyle);
DECLARE_ENUM_TYPE(TSeriesMarksStyle);

// ---------------------------------------------------------------------------
// Parts of a chart

class TChartTitle : public TPersistent {
  DECLARE_CLASS(TChartTitle, TPersistent)
public:
  TChartTitle();
  TStrings* Text() const { return FText.get(); }
  void SetText(TStrings* text) { if (text) FText->Assign(*text); }
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* f) { if (f) FFont->Assign(*f); }

private:
  std::unique_ptr<TStringList> FText;
  bool FVisible = true;
  std::unique_ptr<TFont> FFont;
};

class TChartLegend : public TPersistent {
  DECLARE_CLASS(TChartLegend, TPersistent)
public:
  TChartLegend();
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }
  // On: the plot makes room for the legend; off: the legend lies over it.
  bool ResizeChart() const { return FResizeChart; }
  void SetResizeChart(bool v) { FResizeChart = v; }
  TLegendStyle LegendStyle() const { return FLegendStyle; }
  void SetLegendStyle(TLegendStyle s) { FLegendStyle = s; }
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* f) { if (f) FFont->Assign(*f); }

private:
  bool FVisible = true;
  bool FResizeChart = true;
  TLegendStyle FLegendStyle = lsAuto;
  std::unique_ptr<TFont> FFont;
};

class TChartAxis : public TPersistent {
  DECLARE_CLASS(TChartAxis, TPersistent)
public:
  TChartAxis();
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }
  bool Logarithmic() const { return FLogarithmic; }
  void SetLogarithmic(bool v) { FLogarithmic = v; }
  bool Inverted() const { return FInverted; }
  void SetInverted(bool v) { FInverted = v; }
  // Whether the tick values are written beside the axis.
  bool Labels() const { return FLabels; }
  void SetLabels(bool v) { FLabels = v; }
  int32_t TickLength() const { return FTickLength; }
  void SetTickLength(int32_t v) { FTickLength = std::max(0, v); }
  int32_t MinorTickLength() const { return FMinorTickLength; }
  void SetMinorTickLength(int32_t v) { FMinorTickLength = std::max(0, v); }
  // Minor ticks between two major ones.
  int32_t MinorTickCount() const { return FMinorTickCount; }
  void SetMinorTickCount(int32_t v) { FMinorTickCount = std::max(0, v); }
  TFont* LabelsFont() const { return FLabelsFont.get(); }
  void SetLabelsFont(TFont* f) { if (f) FLabelsFont->Assign(*f); }

private:
  bool FVisible = true;
  bool FLogarithmic = false;
  bool FInverted = false;
  bool FLabels = true;
  int32_t FTickLength = 4;
  int32_t FMinorTickLength = 2;
  int32_t FMinorTickCount = 3;
  std::unique_ptr<TFont> FLabelsFont;
};

// ---------------------------------------------------------------------------
// Series parts

// Where a series' X or Y values come from.
class TChartValueList : public TPersistent {
  DECLARE_CLASS(TChartValueList, TPersistent)
public:
  // The field of the series' dataset; empty: X is the row's number, Y is 0.
  const AnsiString& ValueSource() const { return FValueSource; }
  void SetValueSource(const AnsiString& s) { FValueSource = s; }
  // Values are dates and times (days since 30 December 1899).
  bool DateTime() const { return FDateTime; }
  void SetDateTime(bool v) { FDateTime = v; }

private:
  AnsiString FValueSource;
  bool FDateTime = false;
};

class TChartPen : public TPersistent {
  DECLARE_CLASS(TChartPen, TPersistent)
public:
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }
  TColor Color() const { return FColor; }
  void SetColor(TColor c) { FColor = c; }

private:
  bool FVisible = true;
  TColor FColor = clBlack;
};

// The small texts drawn beside a series' points.
class TSeriesMarks : public TPersistent {
  DECLARE_CLASS(TSeriesMarks, TPersistent)
public:
  TSeriesMarks();
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool v) { FTransparent = v; }
  TChartPen* Frame() const { return FFrame.get(); }
  void SetFrame(TChartPen* f);
  TSeriesMarksStyle Style() const { return FStyle; }
  void SetStyle(TSeriesMarksStyle s) { FStyle = s; }
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor c) { FBackColor = c; }
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* f) { if (f) FFont->Assign(*f); }

  static constexpr TColor DefaultBackColor = TColor(0x80FFFF);  // pale yellow

private:
  bool FVisible = false;
  bool FTransparent = false;
  std::unique_ptr<TChartPen> FFrame;
  TSeriesMarksStyle FStyle = smsLabel;
  TColor FBackColor = DefaultBackColor;
  std::unique_ptr<TFont> FFont;
};

struct TChartPoint {
  double X = 0;
  double Y = 0;
  AnsiString Label;
  TColor Color = clDefault;  // clDefault: the series' colour (or the palette's)
};

// ---------------------------------------------------------------------------
// Series

// The base of every series: a component of the report form attached to a
// chart, whose points are added in code or read from a dataset.
class TChartSeries : public TComponent, private TDataSetObserver {
  DECLARE_CLASS(TChartSeries, TComponent)
public:
  explicit TChartSeries(TComponent* owner);
  ~TChartSeries() override;

  TCustomChart* ParentChart() const { return FParentChart; }
  // Attaches to the end of the chart's series (nullptr detaches).
  void SetParentChart(TCustomChart* chart);
  TDataSet* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSet* dataSet);
  // The field whose text labels the points.
  const AnsiString& XLabelsSource() const { return FXLabelsSource; }
  void SetXLabelsSource(const AnsiString& s) { FXLabelsSource = s; }
  TChartValueList* XValues() const { return FXValues.get(); }
  void SetXValues(TChartValueList* v) { if (v) FXValues->Assign(*v); }
  TChartValueList* YValues() const { return FYValues.get(); }
  void SetYValues(TChartValueList* v) { if (v) FYValues->Assign(*v); }
  bool ColorEachPoint() const { return FColorEachPoint; }
  void SetColorEachPoint(bool v) { FColorEachPoint = v; }
  bool ShowInLegend() const { return FShowInLegend; }
  void SetShowInLegend(bool v) { FShowInLegend = v; }
  // clDefault: the palette's colour of the series' place in its chart.
  TColor SeriesColor() const { return FSeriesColor; }
  void SetSeriesColor(TColor c) { FSeriesColor = c; }
  // The series' name in the legend; empty: its component name.
  const AnsiString& Title() const { return FTitle; }
  void SetTitle(const AnsiString& t) { FTitle = t; }
  TSeriesMarks* Marks() const { return FMarks.get(); }
  void SetMarks(TSeriesMarks* m);

  // Points
  int Count() const { return int(FPoints.size()); }
  const TChartPoint& Point(int index) const { return FPoints.at(size_t(index)); }
  void Clear() { FPoints.clear(); }
  void AddXY(double x, double y, const AnsiString& label = AnsiString(), TColor color = clDefault);
  // X is the point's number.
  void Add(double y, const AnsiString& label = AnsiString(), TColor color = clDefault);
  // Reads the points again from DataSource (nothing without one). The read
  // fires no dataset event and leaves the dataset as it was; a field name
  // the dataset lacks raises EDatabaseError.
  void CheckDataSource();

  // Colours as drawn.
  TColor DrawColor() const;
  TColor PointColor(int index) const;
  AnsiString LegendTitle() const { return FTitle.empty() ? Name() : FTitle; }
  // Texts as drawn.
  AnsiString ValueText(double value) const;
  AnsiString XValueText(double value) const;
  AnsiString MarkText(int index) const;
  // A point's line in a legend of values.
  AnsiString PointLegendText(int index) const;
  double TotalAbs() const;

  // How the chart places the series.
  virtual bool UsesAxes() const { return true; }
  virtual bool HorizontalValues() const { return false; }
  virtual bool IsBar() const { return false; }

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  void DataSetOpened(TDataSet* dataSet) override;
  friend class TCustomChart;
  TCustomChart* FParentChart = nullptr;
  TDataSet* FDataSource = nullptr;
  AnsiString FXLabelsSource;
  std::unique_ptr<TChartValueList> FXValues, FYValues;
  bool FColorEachPoint = false;
  bool FShowInLegend = true;
  TColor FSeriesColor = clDefault;
  AnsiString FTitle;
  std::unique_ptr<TSeriesMarks> FMarks;
  std::vector<TChartPoint> FPoints;
};

// A line through the points in order.
class TLineSeries : public TChartSeries {
  DECLARE_CLASS(TLineSeries, TChartSeries)
public:
  using TChartSeries::TChartSeries;
};

// A vertical bar from zero to each value.
class TBarSeries : public TChartSeries {
  DECLARE_CLASS(TBarSeries, TChartSeries)
public:
  using TChartSeries::TChartSeries;
  bool IsBar() const override { return true; }
};

// Bars lying along the bottom axis, one row per point.
class THorizBarSeries : public TBarSeries {
  DECLARE_CLASS(THorizBarSeries, TBarSeries)
public:
  using TBarSeries::TBarSeries;
  bool HorizontalValues() const override { return true; }
};

// One mark per point, no line.
class TPointSeries : public TChartSeries {
  DECLARE_CLASS(TPointSeries, TChartSeries)
public:
  using TChartSeries::TChartSeries;
};

// Wedges of a circle in proportion to the values; each point its colour.
class TPieSeries : public TChartSeries {
  DECLARE_CLASS(TPieSeries, TChartSeries)
public:
  explicit TPieSeries(TComponent* owner);
  bool UsesAxes() const override { return false; }
};

// A thin line without depth, for many points.
class TFastLineSeries : public TChartSeries {
  DECLARE_CLASS(TFastLineSeries, TChartSeries)
public:
  using TChartSeries::TChartSeries;
};

// ---------------------------------------------------------------------------
// Charts

class TCustomChart : public TWinControl {
  DECLARE_CLASS(TCustomChart, TWinControl)
public:
  explicit TCustomChart(TComponent* owner);
  // Series stay with their owner, detached.
  ~TCustomChart() override;

  TChartTitle* Title() const { return FTitle.get(); }
  void SetTitle(TChartTitle* t);
  TChartLegend* Legend() const { return FLegend.get(); }
  void SetLegend(TChartLegend* l);
  TChartAxis* LeftAxis() const { return FLeftAxis.get(); }
  void SetLeftAxis(TChartAxis* a);
  TChartAxis* BottomAxis() const { return FBottomAxis.get(); }
  void SetBottomAxis(TChartAxis* a);
  bool AxisVisible() const { return FAxisVisible; }
  void SetAxisVisible(bool v) { FAxisVisible = v; }
  bool View3D() const { return FView3D; }
  void SetView3D(bool v) { FView3D = v; }

  // The series in chart order.
  int SeriesCount() const { return int(FSeries.size()); }
  TChartSeries* Series(int index) const { return FSeries.at(size_t(index)); }
  int SeriesIndex(const TChartSeries* series) const;

  // Every series with a data source reads its points again.
  void RefreshData();
  // The drawing of the chart at the given size, from (0, 0).
  void Draw(TChartDrawing& drawing, int32_t width, int32_t height) const;
  // Draws into the rectangle of the canvas.
  void PaintTo(TCanvas& canvas, const TRect& rect) const;

private:
  friend class TChartSeries;
  std::unique_ptr<TChartTitle> FTitle;
  std::unique_ptr<TChartLegend> FLegend;
  std::unique_ptr<TChartAxis> FLeftAxis, FBottomAxis;
  bool FAxisVisible = true;
  bool FView3D = true;
  std::vector<TChartSeries*> FSeries;
};

class TChart : public TCustomChart {
  DECLARE_CLASS(TChart, TCustomChart)
public:
  using TCustomChart::TCustomChart;
};

// The chart of data-aware series.
class TDBChart : public TCustomChart {
  DECLARE_CLASS(TDBChart, TCustomChart)
public:
  using TCustomChart::TCustomChart;
};

// The palette of series and points.
TColor ChartPaletteColor(int index);
// Registers charts and series for streaming.
void RegisterChartClasses();
