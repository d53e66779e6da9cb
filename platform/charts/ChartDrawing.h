// A chart's drawing as a list of operations: the layout decides every
// rectangle, wedge, line and text once, and the list is then replayed on a
// canvas (a widget, an image for the printed page) or inspected.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"

// What an operation draws, so that a drawing can be read back by meaning.
enum class TChartPart : uint8_t {
  Back, Wall, Axis, Tick, MinorTick, AxisLabel, Title, Legend, LegendSymbol, Bar, Wedge, Line, Pointer,
  Depth, Mark, MarkFrame
};
enum class TChartShape : uint8_t { Rect, Polygon, Polyline, Ellipse, Text };

struct TChartOp {
  TChartShape Shape = TChartShape::Rect;
  TChartPart Part = TChartPart::Back;
  int Series = -1;  // the series' place in its chart, -1 for the chart's own parts
  int Point = -1;
  // Rect and Ellipse: the corners (right and bottom exclusive); Polygon and
  // Polyline: the points; Text: the top-left corner.
  std::vector<TPoint> Points;
  TColor PenColor = clBlack;  // clNone: no outline
  int32_t PenWidth = 1;
  TColor BrushColor = clNone;  // clNone: not filled
  AnsiString Text;
  std::shared_ptr<TFont> Font;
  // Wedges: degrees counter-clockwise from three o'clock.
  double StartAngle = 0, SweepAngle = 0;

  TRect Bounds() const;
};

class TChartDrawing {
public:
  std::vector<TChartOp> Ops;
  // The operations of one part (and one series, when given).
  std::vector<const TChartOp*> Find(TChartPart part, int series = -2) const;
  int Count(TChartPart part, int series = -2) const { return int(Find(part, series).size()); }
  // Replays the operations with their origin at (dx, dy).
  void PaintTo(TCanvas& canvas, int32_t dx = 0, int32_t dy = 0) const;
};

class TCustomChart;
// The chart drawn at width x height pixels as PNG bytes, with scale device
// pixels per pixel, so that a printed chart stays sharp.
std::string ChartToPNG(const TCustomChart& chart, int32_t width, int32_t height, int scale);
