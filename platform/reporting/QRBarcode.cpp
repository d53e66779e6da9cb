// Barcode pictures through libzint, the maintained library of symbologies:
// the engine asks for a PNG of the bars (with the text under them when
// wanted) and draws it like any other image.
#include <zint.h>

#include <QBuffer>
#include <QImage>
#include <cctype>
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

}  // namespace

bool QRBarcodeImage(TQRBarcodeType type, const AnsiString& text, bool showText, std::string& png) {
  png.clear();
  if (!LengthFits(type, text)) return false;
  std::unique_ptr<zint_symbol, TSymbolDeleter> symbol(ZBarcode_Create());
  if (!symbol) return false;
  symbol->symbology = Symbology(type);
  symbol->input_mode = UNICODE_MODE;
  symbol->show_hrt = showText ? 1 : 0;
  symbol->scale = 2;  // two pixels per module keep the bars sharp when scaled
  symbol->whitespace_width = type == bcQRCode ? 0 : 4;
  const std::string utf8 = AnsiToUtf8(text);
  const int rc = ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(utf8.data()),
                                            int(utf8.size()), 0);
  if (rc >= ZINT_ERROR || !symbol->bitmap || symbol->bitmap_width <= 0 || symbol->bitmap_height <= 0) return false;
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
