// Replays a chart's drawing on a canvas, and renders a chart into a PNG
// picture at a multiple of its size for the printed page.
#include "ChartDrawing.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "Chart.h"
#include "QtBridge.h"

// Smallest rectangle around all the points, with the largest X and Y kept as its right and bottom;
// for example (3,7) and (10,2) give {3,2,10,7}, and an op with no points gives a default
// rectangle.
TRect TChartOp::Bounds() const {
  if (Points.empty()) return {};
  TRect r{Points[0].X, Points[0].Y, Points[0].X, Points[0].Y};
  for (const TPoint& p : Points) {
    r.Left = std::min(r.Left, p.X), r.Top = std::min(r.Top, p.Y);
    r.Right = std::max(r.Right, p.X), r.Bottom = std::max(r.Bottom, p.Y);
  }
  return r;
}

std::vector<const TChartOp*> TChartDrawing::Find(TChartPart part, int series) const {
  std::vector<const TChartOp*> out;
  for (const TChartOp& op : Ops)
    if (op.Part == part && (series == -2 || op.Series == series)) out.push_back(&op);
  return out;
}

void TChartDrawing::PaintTo(TCanvas& canvas, int32_t dx, int32_t dy) const {
  for (const TChartOp& op : Ops) {
    // A clNone pen becomes a clear pen with a black colour, so clNone never reaches the canvas as
    // a pen colour.
    canvas.Pen()->SetStyle(op.PenColor == clNone ? psClear : psSolid);
    canvas.Pen()->SetColor(op.PenColor == clNone ? clBlack : op.PenColor);
    canvas.Pen()->SetWidth(op.PenWidth);
    canvas.Brush()->SetStyle(op.BrushColor == clNone ? bsClear : bsSolid);
    if (op.BrushColor != clNone) canvas.Brush()->SetColor(op.BrushColor);
    std::vector<TPoint> pts = op.Points;
    for (TPoint& p : pts) p.X += dx, p.Y += dy;
    // Rect and Ellipse read the first two points, so they need both.
    if (pts.empty()) continue;
    switch (op.Shape) {
      case TChartShape::Rect: canvas.Rectangle(pts[0].X, pts[0].Y, pts[1].X, pts[1].Y); break;
      case TChartShape::Ellipse: canvas.Ellipse(pts[0].X, pts[0].Y, pts[1].X, pts[1].Y); break;
      case TChartShape::Polygon: canvas.Polygon(pts); break;
      case TChartShape::Polyline:
        canvas.MoveTo(pts[0].X, pts[0].Y);
        for (size_t i = 1; i < pts.size(); ++i) canvas.LineTo(pts[i].X, pts[i].Y);
        break;
      case TChartShape::Text:
        if (op.Font) canvas.SetFont(op.Font.get());
        // Text is written without a filled background, whatever the op's brush.
        canvas.Brush()->SetStyle(bsClear);
        canvas.TextOut(pts[0].X, pts[0].Y, op.Text);
        break;
    }
  }
}

// Returns an empty string when a size or the scale is not positive, or when encoding fails.
std::string ChartToPNG(const TCustomChart& chart, int32_t width, int32_t height, int scale) {
  if (width <= 0 || height <= 0 || scale <= 0) return {};
  EnsureQtApplication();
  QImage image(width * scale, height * scale, QImage::Format_RGB32);
  image.fill(Qt::white);
  // Resolution is 96 dots per inch times scale, in dots per metre: scale 2 gives 192 / 0.0254,
  // rounded to 7559.
  const int dpm = int(96.0 * scale / 0.0254 + 0.5);
  image.setDotsPerMeterX(dpm);
  image.setDotsPerMeterY(dpm);
  {
    // The painter lives only in this block, so painting is over before the image is saved.
    QPainter painter(&image);
    // The chart lays out in width x height pixels, and the painter multiplies every coordinate by
    // scale.
    painter.scale(scale, scale);
    TCanvas canvas(&painter);
    chart.PaintTo(canvas, {0, 0, width, height});
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return {};
  return std::string(bytes.constData(), size_t(bytes.size()));
}
