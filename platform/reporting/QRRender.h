// Painting one band into drawing operations: the same code serves the
// layout (which then places the operations on a page) and the design view.
#pragma once

#include <map>
#include <tuple>
#include <unordered_map>

#include "QRPageModel.h"
#include "QuickRpt.h"

class TQRBandPainter {
public:
  explicit TQRBandPainter(TQRPageModel& model) : M(model) {}

  // Paints the band's background, its printable controls (labels fire
  // OnPrint) and its frame into Scratch(), with y counted from the band's
  // top and x from the paper's left; answers the band's height after
  // stretching.
  float PaintBand(TQRCustomBand* band, float left, float width);
  // Painting for the design view: texts as stored, no events.
  bool DesignMode = false;
  TQRPrintedPage& Scratch() { return FScratch; }

private:
  void PaintControl(TQRPrintable* control, float left, float bandWidth, float bandHeight, float& height);
  float PaintLabel(TQRLabel* label, float x, float y, float w, float h, float left, float bandWidth);
  float PaintLines(TQRPrintable* control, const std::vector<AnsiString>& lines, TAlignment alignment,
                   bool wordWrap, bool autoStretch, float x, float y, float w, float h);
  void PaintImage(const std::string& bytes, bool stretch, bool center, float x, float y, float w, float h);
  void PaintBarcode(TQRBarcode* barcode, float x, float y, float w, float h);
  void PaintChart(TQRPrintable* control, float x, float y, float w, float h);
  void PaintShape(TQRShape* shape, float x, float y, float w, float h);
  void PaintFrame(const TQRFrame& frame, float x, float y, float w, float h);
  void Fill(float x, float y, float w, float h, TColor color);
  uint16_t FontIndex(const TFont& font);
  // A label that sizes itself is at least one line of its font high.
  float LineHeight(uint16_t font);
  std::vector<float> FLineHeights;  // by font index of the model

  TQRPageModel& M;
  TQRPrintedPage FScratch;
  std::unordered_map<const TFont*, uint16_t> FFontCache;
  // Barcode pictures by type, text, text shown and size; -1 for a text the
  // type cannot encode.
  std::map<std::tuple<int, AnsiString, bool, int, int>, int64_t> FBarcodes;
};

// Where a band taller than avail is cut: at avail, or higher so that no text
// line is cut through.
float QRCutBand(const TQRPrintedPage& band, float avail);
// Keeps in band what lies above cut and answers the rest, moved up by cut;
// shapes and lines across the cut are split.
TQRPrintedPage QRSplitBand(TQRPrintedPage& band, float cut);

// The barcode's picture as PNG bytes through libzint; false (and no bytes)
// when the text is not valid for the type.
// aspect: the control's height over its width, which linear bars take on (0 keeps
// the symbology's own shape).
bool QRBarcodeImage(TQRBarcodeType type, const AnsiString& text, bool showText, float aspect, std::string& png);
// The plain text lines of a rich text (or plain) text.
std::vector<AnsiString> QRRichTextLines(const AnsiString& text);
