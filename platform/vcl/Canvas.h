// The canvas: a drawing surface with a font, a pen and a brush, painting
// through QPainter on a widget, an image or a printer page.
#pragma once

#include <memory>
#include <vector>

#include "Graphics.h"

class QPainter;
class QPaintDevice;

class TCanvas : public TPersistent {
  DECLARE_CLASS(TCanvas, TPersistent)
public:
  // A canvas without a surface: drawing does nothing, measuring still works.
  TCanvas();
  // Paints on the device (a QImage, a widget inside its paint event, a
  // printer or PDF writer) until the canvas is freed.
  explicit TCanvas(QPaintDevice* device);
  // Paints through a painter someone else began; the painter must outlive the canvas.
  explicit TCanvas(QPainter* painter);
  ~TCanvas() override;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* font) { if (font) FFont->Assign(*font); }
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* pen) { if (pen) FPen->Assign(*pen); }
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TBrush* brush) { if (brush) FBrush->Assign(*brush); }
  TPoint PenPos() const { return FPenPos; }
  void SetPenPos(TPoint p) { FPenPos = p; }

  // The text's top-left corner at (x, y); the background is filled with the
  // brush unless the brush is clear. The pen position moves to the text's end.
  void TextOut(int32_t x, int32_t y, const AnsiString& text);
  // TextOut clipped to the rectangle.
  void TextRect(const TRect& rect, int32_t x, int32_t y, const AnsiString& text);
  int32_t TextWidth(const AnsiString& text) const;
  int32_t TextHeight(const AnsiString& text) const;
  // Outlined with the pen, filled with the brush; right and bottom exclusive.
  void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Outlined with the pen and filled with the brush; the last point joins the first.
  void Polygon(const std::vector<TPoint>& points);
  void MoveTo(int32_t x, int32_t y) { FPenPos = {x, y}; }
  // Draws from the pen position to (x, y) and leaves the pen there.
  void LineTo(int32_t x, int32_t y);
  // Fills with the brush, no outline.
  void FillRect(const TRect& rect);
  void Draw(int32_t x, int32_t y, const TGraphic* graphic);
  void StretchDraw(const TRect& rect, const TGraphic* graphic);

  QPainter* Painter() const { return FPainter; }
  bool HasSurface() const { return FPainter != nullptr; }

private:
  void ApplyPen(bool forShape) const;
  void ApplyBrush() const;
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
  TPoint FPenPos;
  std::unique_ptr<QPainter> FOwnPainter;
  QPainter* FPainter = nullptr;
};
