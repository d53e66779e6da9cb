// Conversions between the report's units, screen pixels at 96 pixels per
// inch and the tenths of a millimetre the export filters take. Every
// conversion of the engine goes through here.
#pragma once

#include "TypInfo.h"

// The units a report's page is given in.
enum TQRUnit { quMM, quInches, quPixels };
DECLARE_ENUM_TYPE(TQRUnit);

namespace QRUnits {
inline constexpr double PixelsPerInch = 96.0;
inline constexpr double MMPerInch = 25.4;

double ToMM(double value, TQRUnit unit);
double FromMM(double mm, TQRUnit unit);
inline double MMToPixels(double mm) { return mm * PixelsPerInch / MMPerInch; }
inline double PixelsToMM(double px) { return px * MMPerInch / PixelsPerInch; }
// Tenths of a millimetre, the unit of the filter calls.
inline double PixelsToTenthsMM(double px) { return PixelsToMM(px) * 10.0; }
inline double UnitsToPixels(double value, TQRUnit unit) { return MMToPixels(ToMM(value, unit)); }
}  // namespace QRUnits
