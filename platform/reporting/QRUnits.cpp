// The report units and their conversions, kept in one place so that the
// design view, the layout and the filters agree to the pixel.
#include "QRUnits.h"

DEFINE_ENUM_TYPE(TQRUnit, "MM,Inches,Pixels")

namespace QRUnits {

double ToMM(double value, TQRUnit unit) {
  switch (unit) {
    case quInches: return value * MMPerInch;
    case quPixels: return PixelsToMM(value);
    default: return value;
  }
}

double FromMM(double mm, TQRUnit unit) {
  switch (unit) {
    case quInches: return mm / MMPerInch;
    case quPixels: return MMToPixels(mm);
    default: return mm;
  }
}

}  // namespace QRUnits
