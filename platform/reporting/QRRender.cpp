// Turns a band and its printable controls into drawing operations, and cuts
// a band that is taller than the rest of a page between its lines.
#include "QRRender.h"

#include <algorithm>
#include <cmath>

#include "QRChart.h"
#include "QRMeasure.h"

namespace {

uint8_t AlignOf(TAlignment a) {
  switch (a) {
    case taRightJustify: return qaRight;
    case taCenter: return qaCenter;
    // taLeftJustify and any other value fall back to left alignment.
    default: return qaLeft;
  }
}

// Tolerance for comparing positions when cutting and splitting bands, in page pixels.
constexpr float Eps = 0.01f;

}  // namespace

uint16_t TQRBandPainter::FontIndex(const TFont& font) {
  auto it = FFontCache.find(&font);
  // The cache is keyed by the font object's address; it is reused only if the table's font still
  // looks equal, because that object may have changed since.
  if (it != FFontCache.end() && *M.Font(it->second) == font) return it->second;
  const uint16_t index = M.InternFont(font);
  FFontCache[&font] = index;
  return index;
}

float TQRBandPainter::LineHeight(uint16_t font) {
  // The vector grows on demand; -1 marks a font not yet measured.
  if (font >= FLineHeights.size()) FLineHeights.resize(size_t(font) + 1, -1);
  if (FLineHeights[font] < 0) FLineHeights[font] = float(QRLineHeight(*M.Font(font)));
  return FLineHeights[font];
}

void TQRBandPainter::Fill(float x, float y, float w, float h, TColor color) {
  TQROp op;
  op.Kind = TQROpKind::Rect;
  op.X = x, op.Y = y, op.W = w, op.H = h;
  op.Color = clNone;
  op.Back = color;
  // A clear pen with Color = clNone makes the painter fill without an outline.
  op.Style = uint8_t(unsigned(psClear) | (unsigned(bsSolid) << 4));
  FScratch.Ops.push_back(op);
}

void TQRBandPainter::PaintFrame(const TQRFrame& frame, float x, float y, float w, float h) {
  if (!frame.AnyFrame()) return;
  // A frame is at least 1 pixel wide, even with Width 0.
  const int pw = std::max(1, frame.Width);
  if (frame.DrawTop) QROps::AddLine(FScratch, x, y, x + w, y, frame.Color, pw);
  if (frame.DrawBottom) QROps::AddLine(FScratch, x, y + h, x + w, y + h, frame.Color, pw);
  if (frame.DrawLeft) QROps::AddLine(FScratch, x, y, x, y + h, frame.Color, pw);
  if (frame.DrawRight) QROps::AddLine(FScratch, x + w, y, x + w, y + h, frame.Color, pw);
}

float TQRBandPainter::PaintBand(TQRCustomBand* band, float left, float width) {
  // The scratch page is reused for each band, so callers must copy its operations before painting
  // the next band.
  FScratch.Ops.clear();
  FScratch.Texts.clear();
  const float designHeight = float(band->Height());
  float height = designHeight;
  const bool filled = band->Color() != clWhite && band->Color() != clNone;
  // The fill is pushed before any control so it stays first; its height is fixed at the end once
  // controls have grown.
  if (filled) Fill(left, 0, width, height, band->Color());
  for (int i = 0; i < band->ControlCount(); ++i)
    if (auto* c = dynamic_cast<TQRPrintable*>(band->Controls(i)); c && c->Visible() && c->Enabled())
      PaintControl(c, left, width, designHeight, height);
  // front() is the fill added above, now stretched to the grown height.
  if (filled) FScratch.Ops.front().H = height;
  PaintFrame(*band->Frame(), left, 0, width, height);
  return height;
}

// A control that grows keeps its distance to the band's bottom edge.
void TQRBandPainter::PaintControl(TQRPrintable* c, float left, float bandWidth, float bandHeight, float& height) {
  // x is relative to the page, y to the band's top edge at 0.
  const float x = left + float(c->Left()), y = float(c->Top());
  const float w = float(c->Width()), h = float(c->Height());
  float drawnH = h;
  if (auto* label = dynamic_cast<TQRLabel*>(c)) {
    drawnH = PaintLabel(label, x, y, w, h, left, bandWidth);
  } else if (auto* memo = dynamic_cast<TQRMemo*>(c)) {
    std::vector<AnsiString> lines;
    for (int i = 0; i < memo->Lines()->Count(); ++i) lines.push_back(memo->Lines()->Strings(i));
    drawnH = PaintLines(c, lines, memo->Alignment(), memo->WordWrap(), memo->AutoStretch(), x, y, w, h);
  } else if (auto* rich = dynamic_cast<TQRRichText*>(c)) {
    drawnH = PaintLines(c, rich->PrintLines(), taLeftJustify, true, false, x, y, w, h);
  } else if (auto* shape = dynamic_cast<TQRShape*>(c)) {
    PaintShape(shape, x, y, w, h);
  } else if (auto* barcode = dynamic_cast<TQRBarcode*>(c)) {
    PaintBarcode(barcode, x, y, w, h);
  } else if (auto* image = dynamic_cast<TQRImage*>(c)) {
    if (!image->Picture()->Empty())
      PaintImage(image->Picture()->Graphic()->Data(), image->Stretch(), image->Center(), x, y, w, h);
  } else if (QRPrintedChart(c) || dynamic_cast<TQRGraph*>(c)) {
    PaintChart(c, x, y, w, h);
  } else if (auto* dbImage = dynamic_cast<TQRDBImage*>(c)) {
    TDataSet* ds = dbImage->DataSet();
    if (!DesignMode && ds && ds->Active() && !dbImage->DataField().empty())
      if (TField* f = ds->FindField(dbImage->DataField()); f && !f->IsNull())
        PaintImage(f->AsString(), dbImage->Stretch(), dbImage->Center(), x, y, w, h);
  }
  PaintFrame(*c->Frame(), x, y, w, drawnH);
  // Example: band 100 high, control at y=20, h=30 drawn 70 high: the bottom gap is 50, so the band
  // becomes 20+70+50 = 140.
  if (drawnH > h) height = std::max(height, y + drawnH + std::max(0.f, bandHeight - (y + h)));
}

// Answers the label's height as printed. A label that sizes itself takes
// the room up to the band's edge on the side its alignment grows to, so no
// text needs measuring for it.
float TQRBandPainter::PaintLabel(TQRLabel* label, float x, float y, float w, float h, float left, float bandWidth) {
  // The design view shows a DB text by its field's name.
  auto* dbText = DesignMode ? dynamic_cast<TQRDBText*>(label) : nullptr;
  // In the design view a DB text shows its field's name.
  AnsiString text = dbText ? dbText->DataField() : label->PrintText();
  // Outside the design view the OnPrint handler may change the text before it is laid out.
  if (!DesignMode) label->OnPrint(label, text);
  const bool wrap = label->WordWrap() && (!label->AutoSize() || label->AutoStretch());
  if (wrap)
    return PaintLines(label, QRWrapText(*label->Font(), text, int(w)), label->Alignment(), false,
                      label->AutoStretch(), x, y, w, h);
  const uint8_t align = AlignOf(label->Alignment());
  const uint16_t font = FontIndex(*label->Font());
  if (label->AutoSize()) {
    // A self-sizing label is at least one line high.
    h = std::max(h, LineHeight(font));
    const float right = left + bandWidth;
    if (align == qaLeft) {
      w = std::max(w, right - x);
    } else if (align == qaRight) {
      // Right-aligned labels keep their right edge and reach back to the band's left: x=50, w=20,
      // left=10 give x=10, w=60.
      w = std::max(w, x + w - left);
      x = std::min(x, left);
    } else {
      // The half-width is the larger of w/2 and the distance to the nearer band edge: band 0..200,
      // cx=60 give half 60, x=0, w=120.
      const float cx = x + w / 2, half = std::max(w / 2, std::min(cx - left, right - cx));
      x = cx - half;
      w = 2 * half;
    }
  }
  // A transparent label draws with no background box.
  const TColor back = label->Transparent() ? clNone : label->Color();
  QROps::AddText(FScratch, x, y, w, h, font, label->Font()->Color(), back, align, text);
  return h;
}

float TQRBandPainter::PaintLines(TQRPrintable* c, const std::vector<AnsiString>& source, TAlignment alignment,
                                 bool wordWrap, bool autoStretch, float x, float y, float w, float h) {
  const TFont& font = *c->Font();
  std::vector<AnsiString> lines;
  if (wordWrap) {
    for (const AnsiString& s : source)
      for (AnsiString& part : QRWrapText(font, s, int(w))) lines.push_back(std::move(part));
  } else {
    lines = source;
  }
  const float lh = float(QRLineHeight(font));
  const float needed = lh * float(lines.size());
  // Only AutoStretch grows the control to fit every line; otherwise the lines are cut at its
  // height.
  if (autoStretch && needed > h) h = needed;
  // The background covers the final height, including growth.
  if (!c->Transparent()) Fill(x, y, w, h, c->Color());
  const uint16_t fi = FontIndex(font);
  for (size_t i = 0; i < lines.size(); ++i) {
    const float ly = y + lh * float(i);
    // Lines starting at the bottom stop the loop; the last drawn one is clipped: h=30, lh=14 give
    // lines at 0, 14 and 28, the last 2 high.
    if (ly >= y + h - Eps) break;
    QROps::AddText(FScratch, x, ly, w, std::min(lh, y + h - ly), fi, font.Color(), clNone, AlignOf(alignment),
                   lines[i]);
  }
  return h;
}

void TQRBandPainter::PaintShape(TQRShape* s, float x, float y, float w, float h) {
  const TPen& pen = *s->Pen();
  switch (s->Shape()) {
    case qrsRectangle: QROps::AddShape(FScratch, TQROpKind::Rect, x, y, w, h, pen, *s->Brush()); break;
    case qrsCircle: QROps::AddShape(FScratch, TQROpKind::Ellipse, x, y, w, h, pen, *s->Brush()); break;
    // A horizontal line runs through the control's vertical middle.
    case qrsHorLine: QROps::AddLine(FScratch, x, y + h / 2, x + w, y + h / 2, pen.Color(), pen.Width(), pen.Style()); break;
    case qrsVertLine: QROps::AddLine(FScratch, x + w / 2, y, x + w / 2, y + h, pen.Color(), pen.Width(), pen.Style()); break;
    case qrsTopAndBottom:
      QROps::AddLine(FScratch, x, y, x + w, y, pen.Color(), pen.Width(), pen.Style());
      QROps::AddLine(FScratch, x, y + h, x + w, y + h, pen.Color(), pen.Width(), pen.Style());
      break;
    case qrsRightAndLeft:
      QROps::AddLine(FScratch, x, y, x, y + h, pen.Color(), pen.Width(), pen.Style());
      QROps::AddLine(FScratch, x + w, y, x + w, y + h, pen.Color(), pen.Width(), pen.Style());
      break;
  }
}

// Without Stretch an image keeps its size, shrunk to the control when larger.
void TQRBandPainter::PaintImage(const std::string& bytes, bool stretch, bool center, float x, float y, float w,
                                float h) {
  if (bytes.empty()) return;
  float iw = w, ih = h;
  if (!stretch) {
    TGraphic probe;
    probe.SetData(bytes);
    // An image without known dimensions fills the control.
    if (probe.Width() > 0 && probe.Height() > 0) {
      iw = float(probe.Width()), ih = float(probe.Height());
      // The scale never exceeds 1: 400×100 into 200×200 gives 0.5, so 200×50.
      const float scale = std::min({1.f, w / iw, h / ih});
      iw *= scale, ih *= scale;
    }
    if (center) x += (w - iw) / 2, y += (h - ih) / 2;
  }
  QROps::AddImage(FScratch, x, y, iw, ih, M.InternImage(bytes));
}

// A chart is one picture: no text of it reaches the export filters.
void TQRBandPainter::PaintChart(TQRPrintable* c, float x, float y, float w, float h) {
  std::string png;
  // The chart is rendered at the control's rounded size; when QRChartImage answers false, nothing
  // is added.
  if (QRChartImage(c, int32_t(std::lround(w)), int32_t(std::lround(h)), !DesignMode, png))
    QROps::AddImage(FScratch, x, y, w, h, M.InternImage(png));
}

// An invalid text for the type leaves the control's frame alone on the page.
void TQRBandPainter::PaintBarcode(TQRBarcode* b, float x, float y, float w, float h) {
  // Width and height are part of the key, so the same code at another size is rendered again.
  const auto key = std::make_tuple(int(b->BarType()), b->BarText(), b->ShowText(), int(w), int(h));
  auto it = FBarcodes.find(key);
  if (it == FBarcodes.end()) {
    std::string png;
    // A failed text is cached as -1 and not tried again; the aspect ratio is h/w, or 0 for zero
    // width.
    const int64_t index = QRBarcodeImage(b->BarType(), b->BarText(), b->ShowText(), w > 0 ? h / w : 0, png) ? int64_t(M.InternImage(png)) : -1;
    it = FBarcodes.emplace(key, index).first;
  }
  if (it->second >= 0) QROps::AddImage(FScratch, x, y, w, h, uint32_t(it->second));
}

// ---------------------------------------------------------------------------

float QRCutBand(const TQRPrintedPage& band, float avail) {
  float cut = avail;
  // The cut moves up to the top of any text line it crosses, and repeats because the new cut may
  // cross another line; lines starting at the band's top are ignored, so the cut never moves to 0
  // for them.
  for (bool moved = true; moved;) {
    moved = false;
    for (const TQROp& op : band.Ops)
      if (op.Kind == TQROpKind::Text && op.Y < cut - Eps && op.Y + op.H > cut + Eps && op.Y > Eps) {
        cut = op.Y;
        moved = true;
      }
  }
  return cut;
}

TQRPrintedPage QRSplitBand(TQRPrintedPage& band, float cut) {
  TQRPrintedPage rest;
  // The whole text buffer is copied, so Data offsets in both parts stay valid.
  rest.Texts = band.Texts;
  std::vector<TQROp> keep;
  for (const TQROp& op : band.Ops) {
    // Lines can have a negative H, so top and bottom are taken from both ends.
    const float top = std::min(op.Y, op.Y + op.H), bottom = std::max(op.Y, op.Y + op.H);
    // Kept above: everything ending at the cut, and text starting above it, which stays whole.
    if (bottom <= cut + Eps || (op.Kind == TQROpKind::Text && top < cut - Eps)) {
      keep.push_back(op);
    } else if (top >= cut - Eps || op.Kind == TQROpKind::Image) {
      TQROp moved = op;
      moved.Y -= cut;
      rest.Ops.push_back(moved);
    } else {  // a shape or line across the cut: its two parts
      TQROp upper = op, lower = op;
      // The upper part ends at the cut and the lower part starts at the rest's top.
      upper.Y = top, upper.H = cut - top;
      lower.Y = 0, lower.H = bottom - cut;
      keep.push_back(upper);
      rest.Ops.push_back(lower);
    }
  }
  band.Ops = std::move(keep);
  return rest;
}
