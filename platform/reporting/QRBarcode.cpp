// Barcode pictures through libzint, the maintained library of symbologies:
// the engine asks for a PNG of the bars (with the text under them when
// wanted) and draws it like any other image.
#include <zint.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "CodePage.h"
#include "QRRender.h"

namespace {

bool AllDigits(const AnsiString& s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!std::isdigit(c)) return false;
  return true;
}

// EAN and UPC take their digits with or without the check digit; zint
// checks a given check digit itself.
bool LengthFits(TQRBarcodeType type, const AnsiString& text) {
  switch (type) {
    case bcEAN13: return AllDigits(text) && (text.size() == 12 || text.size() == 13);
    case bcEAN8: return AllDigits(text) && (text.size() == 7 || text.size() == 8);
    case bcUPCA: return AllDigits(text) && (text.size() == 11 || text.size() == 12);
    default: return !text.empty();
  }
}

int Symbology(TQRBarcodeType type) {
  switch (type) {
    case bcCode39: return BARCODE_CODE39;
    case bcEAN13:
    case bcEAN8: return BARCODE_EANX;
    case bcUPCA: return BARCODE_UPCA;
    case bcQRCode: return BARCODE_QRCODE;
    default: return BARCODE_CODE128;
  }
}

struct TSymbolDeleter {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

using TSymbol = std::unique_ptr<zint_symbol, TSymbolDeleter>;

// The symbol encoded into a raster; nullptr when the text does not encode.
// barHeight 0 keeps the symbology's own height.
TSymbol Encode(TQRBarcodeType type, const std::string& utf8, bool showText, float barHeight) {
  TSymbol symbol(ZBarcode_Create());
  if (!symbol) return nullptr;
  symbol->symbology = Symbology(type);
  symbol->input_mode = UNICODE_MODE;
  symbol->show_hrt = showText ? 1 : 0;
  symbol->scale = 2;  // two pixels per module keep the bars sharp when scaled
  symbol->whitespace_width = type == bcQRCode ? 0 : 4;
  if (barHeight > 0) symbol->height = barHeight;
  const int rc = ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(utf8.data()),
                                            int(utf8.size()), 0);
  if (rc >= ZINT_ERROR || !symbol->bitmap || symbol->bitmap_width <= 0 || symbol->bitmap_height <= 0) return nullptr;
  return symbol;
}

}  // namespace

bool QRBarcodeImage(TQRBarcodeType type, const AnsiString& text, bool showText, float aspect, std::string& png) {
  png.clear();
  if (!LengthFits(type, text)) return false;
  const std::string utf8 = AnsiToUtf8(text);
  TSymbol symbol = Encode(type, utf8, showText, 0);
  if (!symbol) return false;
  // Linear bars take the shape of their control, so that the picture is not
  // squeezed when it is stretched there and the text under the bars stays legible.
  if (aspect > 0 && type != bcQRCode) {
    const float height = symbol->height;
    TSymbol taller = Encode(type, utf8, showText, height * 2);
    if (!taller) return false;
    const float pixelsPerUnit = float(taller->bitmap_height - symbol->bitmap_height) / height;
    const float textPixels = float(symbol->bitmap_height) - height * pixelsPerUnit;
    const float wanted = (aspect * float(symbol->bitmap_width) - textPixels) / pixelsPerUnit;
    if (pixelsPerUnit > 0 && std::abs(wanted - height) > 0.5f) {
      symbol = Encode(type, utf8, showText, std::max(wanted, 5.0f));
      if (!symbol) return false;
    }
  }
  QImage image(symbol->bitmap_width, symbol->bitmap_height, QImage::Format_RGB888);
  for (int y = 0; y < symbol->bitmap_height; ++y)
    memcpy(image.scanLine(y), symbol->bitmap + size_t(y) * size_t(symbol->bitmap_width) * 3,
           size_t(symbol->bitmap_width) * 3);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return false;
  png.assign(bytes.constData(), size_t(bytes.size()));
  return true;
}
