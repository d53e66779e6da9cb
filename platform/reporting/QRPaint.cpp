// Replays page operations on a TCanvas, and paints the report's design view
// with the same band painter the layout uses.
#include "QRPaint.h"

#include <QPainter>
#include <cmath>
#include <unordered_map>

#include "QRRender.h"

namespace {

// Rounds to the nearest whole pixel, with halves rounded away from zero.
int32_t R(float v) { return int32_t(std::lround(v)); }

// Each edge is rounded on its own, so the rectangle's width can differ by one from the rounded W.
TRect RectOf(const TQROp& op) { return {R(op.X), R(op.Y), R(op.X + op.W), R(op.Y + op.H)}; }

void PaintText(const TQRPageModel& model, const TQRPrintedPage& page, const TQROp& op, TCanvas& canvas) {
  const TRect rect = RectOf(op);
  canvas.SetFont(model.Font(op.Font));
  canvas.Font()->SetColor(TColor(op.Color));
  const AnsiString text(page.TextOf(op));
  int32_t x = rect.Left;
  if (op.Style != qaLeft) {
    const int32_t width = canvas.TextWidth(text);
    // Right alignment puts the text's end at the rectangle's right edge; centring works from the
    // unrounded X and W, e.g. X=10, W=100 and a text 40 wide give x=40.
    x = op.Style == qaRight ? rect.Right - width : R(op.X + (op.W - float(width)) / 2);
  }
  // A clNone background paints the text without a box, leaving earlier operations visible behind
  // it.
  if (op.Back == clNone) {
    canvas.Brush()->SetStyle(bsClear);
  } else {
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(TColor(op.Back));
  }
  // TextRect clips the text to the operation's rectangle and sets it at the rectangle's top.
  canvas.TextRect(rect, x, rect.Top, text);
}

void ApplyShapeStyle(const TQROp& op, TCanvas& canvas) {
  // Fill operations from the band painter store Color = clNone with a clear pen; those fall back
  // to black here.
  canvas.Pen()->SetColor(op.Color == clNone ? clBlack : TColor(op.Color));
  // For shapes and lines the Font field holds the pen width.
  canvas.Pen()->SetWidth(op.Font);
  canvas.Pen()->SetStyle(TPenStyle(op.PenStyle()));
  // A clNone filling overrides whatever brush style the operation stored.
  if (op.Back == clNone) {
    canvas.Brush()->SetStyle(bsClear);
  } else {
    canvas.Brush()->SetStyle(TBrushStyle(op.BrushStyle()));
    canvas.Brush()->SetColor(TColor(op.Back));
  }
}

}  // namespace

// Operations are painted in stored order, so later ones cover earlier ones.
void QRPaintPage(const TQRPageModel& model, int index, TCanvas& canvas) {
  const TQRPrintedPage& page = model.Page(index);
  // Pictures are decoded once per page painting, not once per operation.
  std::unordered_map<uint32_t, TGraphic> pictures;
  for (const TQROp& op : page.Ops) {
    switch (op.Kind) {
      case TQROpKind::Text: PaintText(model, page, op, canvas); break;
      case TQROpKind::Rect:
        ApplyShapeStyle(op, canvas);
        // With a clear pen, FillRect paints only the filling; this is how the band painter's
        // background fills are drawn.
        if (op.PenStyle() == psClear) canvas.FillRect(RectOf(op));
        else canvas.Rectangle(RectOf(op));
        break;
      case TQROpKind::Ellipse: {
        ApplyShapeStyle(op, canvas);
        const TRect r = RectOf(op);
        canvas.Ellipse(r.Left, r.Top, r.Right, r.Bottom);
        break;
      }
      case TQROpKind::Line:
        ApplyShapeStyle(op, canvas);
        canvas.MoveTo(R(op.X), R(op.Y));
        canvas.LineTo(R(op.X + op.W), R(op.Y + op.H));
        break;
      case TQROpKind::Image: {
        // The cache is keyed by image index and lives only for this call, so an image repeated on
        // a page is decoded once.
        auto it = pictures.find(op.Data);
        if (it == pictures.end()) {
          it = pictures.emplace(op.Data, TGraphic()).first;
          it->second.SetData(model.Image(int(op.Data)));
        }
        canvas.StretchDraw(RectOf(op), &it->second);
        break;
      }
    }
  }
}

void QRPaintDesign(TQuickRep* report, TCanvas& canvas) {
  const TQRPage& page = *report->Page();
  // The white sheet covers the whole paper at 100 %, before any band is drawn.
  const int32_t w = R(float(page.PaperWidthPx())), h = R(float(page.PaperHeightPx()));
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(clWhite);
  canvas.FillRect({0, 0, w, h});
  // The margins as a dotted line.
  canvas.Pen()->SetColor(clSilver);
  canvas.Pen()->SetStyle(psDot);
  canvas.Pen()->SetWidth(1);
  canvas.Brush()->SetStyle(bsClear);
  canvas.Rectangle(R(float(page.LeftPx())), R(float(page.TopPx())), w - R(float(page.RightPx())),
                   h - R(float(page.BottomPx())));
  // A local model: fonts and images interned while painting the design are dropped when the
  // function returns.
  TQRPageModel model;
  TQRBandPainter painter(model);
  painter.DesignMode = true;
  TQRPrintedPage& designPage = model.AddPage();
  for (TQRCustomBand* band : report->BandsInPrintOrder()) {
    // The single page is emptied for each band, so it only ever holds the current band's
    // operations.
    designPage.Ops.clear();
    designPage.Texts.clear();
    painter.PaintBand(band, float(band->Left()), float(band->Width()));
    for (const TQROp& op : painter.Scratch().Ops) {
      TQROp moved = op;
      // PaintBand places operations with the band's top at 0; the band's Top moves them to the
      // band's place on the paper.
      moved.Y += float(band->Top());
      if (moved.Kind == TQROpKind::Text) {
        // Texts are appended again to designPage's buffer, because Data pointed into the painter's
        // scratch buffer.
        moved.Data = uint32_t(designPage.Texts.size());
        designPage.Texts.append(painter.Scratch().TextOf(op));
      }
      designPage.Ops.push_back(moved);
    }
    // Page 0 now holds only this band, so each band is painted once as the loop goes on.
    QRPaintPage(model, 0, canvas);
    // The band's outline and name.
    canvas.Pen()->SetColor(clGray);
    canvas.Pen()->SetStyle(psDot);
    canvas.Pen()->SetWidth(1);
    canvas.Brush()->SetStyle(bsClear);
    canvas.Rectangle(band->Left(), band->Top(), band->Left() + band->Width(), band->Top() + band->Height());
    TFont nameFont;
    nameFont.SetColor(clGray);
    canvas.SetFont(&nameFont);
    // The name goes at the band's bottom-left inside its outline, one "Ag" height plus a pixel up
    // from the bottom edge.
    canvas.TextOut(band->Left() + 2, band->Top() + band->Height() - canvas.TextHeight("Ag") - 1, band->Name());
  }
}
