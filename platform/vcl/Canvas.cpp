// TCanvas: the drawing calls of controls, charts and report pages mapped onto
// QPainter, with the model's pen, brush and font turned into Qt's on each call.
#include "Canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>

#include "QtBridge.h"

BEGIN_CLASS(TCanvas) {
  b.Property("Brush", &TCanvas::Brush, &TCanvas::SetBrush);
  b.Property("Font", &TCanvas::Font, &TCanvas::SetFont);
  b.Property("Pen", &TCanvas::Pen, &TCanvas::SetPen);
}

// With no painter set, every drawing call returns early, while measuring and the pen position
// still work.
TCanvas::TCanvas()
    : FFont(std::make_unique<TFont>()), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {}

TCanvas::TCanvas(QPaintDevice* device) : TCanvas() {
  EnsureQtApplication();
  // A null device leaves the canvas surfaceless, as the default constructor does.
  if (!device) return;
  FOwnPainter = std::make_unique<QPainter>(device);
  FPainter = FOwnPainter.get();
}

// FOwnPainter stays empty here, so the destructor never ends a borrowed painter.
TCanvas::TCanvas(QPainter* painter) : TCanvas() { FPainter = painter; }

TCanvas::~TCanvas() {
  // Only the canvas's own painter is ended, and only if it became active.
  if (FOwnPainter && FOwnPainter->isActive()) FOwnPainter->end();
}

namespace {

Qt::PenStyle QtPenStyle(TPenStyle style) {
  switch (style) {
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

Qt::BrushStyle QtBrushStyle(TBrushStyle style) {
  switch (style) {
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
  }
}

}  // namespace

void TCanvas::ApplyPen(bool forShape) const {
  QPen pen(ToQColor(FPen->Color()));
  pen.setStyle(QtPenStyle(FPen->Style()));
  // A pen width of 0 or below is drawn 1 pixel wide.
  pen.setWidth(std::max<int32_t>(1, FPen->Width()));
  // Shapes get square caps so their corners close; lines get flat caps so they stop at their end
  // points.
  pen.setCapStyle(forShape ? Qt::SquareCap : Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  FPainter->setPen(pen);
  // The composition mode stays set on the painter until the next ApplyPen, including for text
  // drawn in between.
  bool xorMode = FPen->Mode() == pmXor || FPen->Mode() == pmNotXor;
  FPainter->setCompositionMode(xorMode ? QPainter::RasterOp_SourceXorDestination
                                       : QPainter::CompositionMode_SourceOver);
}

void TCanvas::ApplyBrush() const {
  if (FBrush->Style() == bsClear) FPainter->setBrush(Qt::NoBrush);
  else FPainter->setBrush(QBrush(ToQColor(FBrush->Color()), QtBrushStyle(FBrush->Style())));
}

void TCanvas::TextOut(int32_t x, int32_t y, const AnsiString& text) {
  QString s = ToQString(text);
  TTextSize size = MeasureFontText(*FFont, s);
  // The pen position moves even without a painter: TextOut(10, 5, ...) of a text 40 wide leaves
  // the pen at (50, 5).
  FPenPos = {x + size.Width, y};
  if (!FPainter) return;
  QFont font = FontToQFont(*FFont);
  if (FBrush->Style() != bsClear) FPainter->fillRect(x, y, size.Width, size.Height, ToQColor(FBrush->Color()));
  FPainter->setFont(font);
  // Text takes the font's colour, replacing any pen an earlier shape set.
  FPainter->setPen(ToQColor(FFont->Color()));
  // drawText places the baseline, so the ascent is added to make y the top. With an ascent of 12
  // and y = 5, the baseline sits at 17.
  FPainter->drawText(QPoint(x, y + QFontMetrics(font).ascent()), s);
}

void TCanvas::TextRect(const TRect& rect, int32_t x, int32_t y, const AnsiString& text) {
  if (!FPainter) return;
  // save/restore undoes the clip, so drawing after TextRect is not clipped.
  FPainter->save();
  QRect clip(rect.Left, rect.Top, rect.Width(), rect.Height());
  FPainter->setClipRect(clip, Qt::IntersectClip);
  if (FBrush->Style() != bsClear) FPainter->fillRect(clip, ToQColor(FBrush->Color()));
  TBrushStyle style = FBrush->Style();
  FBrush->SetStyle(bsClear);  // the rectangle is the background, not the text's box
  TextOut(x, y, text);
  FBrush->SetStyle(style);
  FPainter->restore();
}

int32_t TCanvas::TextWidth(const AnsiString& text) const { return MeasureFontText(*FFont, text).Width; }

int32_t TCanvas::TextHeight(const AnsiString& text) const { return MeasureFontText(*FFont, text).Height; }

void TCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!FPainter) return;
  ApplyPen(true);
  ApplyBrush();
  int w = std::max<int32_t>(1, FPen->Width());
  if (FPen->Style() == psClear) {
    // Without an outline the fill covers the full x2 - x1 by y2 - y1.
    FPainter->drawRect(QRect(x1, y1, x2 - x1, y2 - y1));
    return;
  }
  // The outline lies inside the rectangle, as wide as the pen.
  double inset = w / 2.0;
  // The stroke is centred on the path. For pen 3 on (0,0)-(10,10), the path is (1.5, 1.5) with
  // size 7 × 7, and the stroke covers 0 to 10.
  FPainter->drawRect(QRectF(x1 + inset, y1 + inset, x2 - x1 - w, y2 - y1 - w));
}

void TCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!FPainter) return;
  ApplyPen(false);
  ApplyBrush();
  // Antialiasing is on only for the curve and switched off after it, so rectangles and lines stay
  // sharp.
  FPainter->setRenderHint(QPainter::Antialiasing, true);
  int w = std::max<int32_t>(1, FPen->Width());
  double inset = FPen->Style() == psClear ? 0 : w / 2.0;
  // For pen 2 on (0,0)-(20,10), the ellipse's path is (1, 1) with size 18 × 8.
  FPainter->drawEllipse(QRectF(x1 + inset, y1 + inset, x2 - x1 - 2 * inset, y2 - y1 - 2 * inset));
  FPainter->setRenderHint(QPainter::Antialiasing, false);
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  // Fewer than two points draw nothing.
  if (!FPainter || points.size() < 2) return;
  ApplyPen(false);
  ApplyBrush();
  QPolygonF polygon;
  // Adding 0.5 puts each point at its pixel's centre, so a 1-pixel stroke covers whole pixels.
  for (const TPoint& p : points) polygon << QPointF(p.X + 0.5, p.Y + 0.5);
  FPainter->setRenderHint(QPainter::Antialiasing, true);
  FPainter->drawPolygon(polygon);
  FPainter->setRenderHint(QPainter::Antialiasing, false);
}

void TCanvas::LineTo(int32_t x, int32_t y) {
  if (FPainter) {
    ApplyPen(false);
    FPainter->drawLine(QPointF(FPenPos.X + 0.5, FPenPos.Y + 0.5), QPointF(x + 0.5, y + 0.5));
  }
  FPenPos = {x, y};
}

void TCanvas::FillRect(const TRect& rect) {
  // A clear brush fills nothing, and no pen is applied.
  if (!FPainter || FBrush->Style() == bsClear) return;
  QRect r(rect.Left, rect.Top, rect.Width(), rect.Height());
  FPainter->fillRect(r, QBrush(ToQColor(FBrush->Color()), QtBrushStyle(FBrush->Style())));
}

void TCanvas::Draw(int32_t x, int32_t y, const TGraphic* graphic) {
  if (!FPainter || !graphic) return;
  QImage image = GraphicToImage(*graphic);
  // A graphic that gives no image draws nothing.
  if (!image.isNull()) FPainter->drawImage(QPoint(x, y), image);
}

void TCanvas::StretchDraw(const TRect& rect, const TGraphic* graphic) {
  if (!FPainter || !graphic) return;
  QImage image = GraphicToImage(*graphic);
  if (image.isNull()) return;
  FPainter->setRenderHint(QPainter::SmoothPixmapTransform, true);
  // The image is scaled to fill the rectangle, whatever its proportions.
  FPainter->drawImage(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), image);
}
