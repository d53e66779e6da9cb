// Charts on report bands: a report chart holding its own inner chart, and a
// report graph printing a chart of the report form named by DBChartName.
// Both print as one picture at their bounds.
#pragma once

#include <string>

#include "Chart.h"
#include "QuickRpt.h"

// The inner chart of a report chart; the design surface never selects it.
class TQRDBChart : public TDBChart {
  DECLARE_CLASS(TQRDBChart, TDBChart)
public:
  using TDBChart::TDBChart;
};

class TQRChart : public TQRPrintable {
  DECLARE_CLASS(TQRChart, TQRPrintable)
public:
  explicit TQRChart(TComponent* owner);
  // The inner chart (its first child chart), nullptr without one.
  TQRDBChart* Chart() const;
  // Makes the inner chart as a newly placed report chart has it: owned by
  // this chart's owner, named this chart's name + "_QRDBChart", a child of
  // this chart with the same left, top and size, titled by its class name.
  TQRDBChart* CreateInnerChart();
};

// Prints the chart of the report form whose name is DBChartName; a name that
// finds no chart prints nothing.
class TQRGraph : public TQRPrintable {
  DECLARE_CLASS(TQRGraph, TQRPrintable)
public:
  explicit TQRGraph(TComponent* owner);
  const AnsiString& DBChartName() const { return FDBChartName; }
  void SetDBChartName(const AnsiString& name) { FDBChartName = name; }
  TCustomChart* Chart() const;
  // Reads the chart's series from their sources again and redraws.
  void Refresh();

private:
  AnsiString FDBChartName;
};

// Device pixels per page pixel of a printed chart: 288 per inch.
inline constexpr int QRChartScale = 3;
// The chart a report chart or graph prints, nullptr for other controls.
TCustomChart* QRPrintedChart(const TQRPrintable* control);
// The picture of the control's chart at w x h page pixels as PNG bytes;
// refresh reads the series' data first. False when there is no chart.
bool QRChartImage(const TQRPrintable* control, int32_t w, int32_t h, bool refresh, std::string& png);
void RegisterQRChartClasses();
