// Integer and floating-point conversions from and to text. Parsing never
// depends on the C locale: only FormatSettings decides the decimal separator.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

#include "SysUtils.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Value 0 to 15 of a hex digit in either case, or -1 for any other character.
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads [sign] digits or [sign] '$' hexdigits into an integer of `hexBits` (32 or
// 64) bits; hexadecimal digits give the two's complement bit pattern.
bool ParseInteger(const AnsiString& text, int hexBits, int64_t& value) {
  // Blanks around the number are ignored; one sign may precede the digits or the '$'.
  const AnsiString s = Trim(text);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // A lone sign, or an empty text, is not a number.
  if (i >= s.size()) return false;
  // All ones in hexBits bits; for 32 bits that is 4294967295.
  const uint64_t hexMax = hexBits == 64 ? std::numeric_limits<uint64_t>::max() : (uint64_t(1) << hexBits) - 1;
  uint64_t magnitude = 0;
  if (s[i] == '$') {
    if (++i >= s.size()) return false;
    for (; i < s.size(); ++i) {
      const int digit = HexValue(s[i]);
      // Checked before the shift: a magnitude above hexMax >> 4 would need more than hexBits bits,
      // so for 32 bits "$100000000" fails while "$0FFFFFFFF" passes.
      if (digit < 0 || magnitude > (hexMax >> 4)) return false;
      magnitude = (magnitude << 4) | uint64_t(digit);
    }
    // The bit pattern of the given width, sign-extended.
    int64_t pattern = hexBits == 64 ? int64_t(magnitude)
                      : (magnitude >> (hexBits - 1)) ? int64_t(magnitude) - (int64_t(1) << hexBits)
                                                     : int64_t(magnitude);
    // For 32 bits "$FFFFFFFF" has its top bit set, so the pattern is 4294967295 - 4294967296 = -1,
    // and "-$FFFFFFFF" gives 1.
    value = negative ? -pattern : pattern;
    // A 64-bit pattern equal to the smallest int64 has no positive counterpart, so its negated
    // form is refused.
    return !(negative && hexBits == 64 && pattern == std::numeric_limits<int64_t>::min());
  }
  // Decimal digits may reach limit + 1 only because the most negative value has one more unit than
  // the largest.
  const uint64_t limit = hexBits == 64 ? uint64_t(std::numeric_limits<int64_t>::max())
                                       : uint64_t(std::numeric_limits<int32_t>::max());
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return false;
    magnitude = magnitude * 10 + uint64_t(s[i] - '0');
    // Stops at the first digit that takes the magnitude past limit + 1.
    if (magnitude > limit + 1) return false;
  }
  // "-2147483648" gives the smallest 32-bit value, while "2147483648" fails for 32 bits.
  if (magnitude == limit + 1) {
    if (!negative) return false;
    value = hexBits == 64 ? std::numeric_limits<int64_t>::min() : int64_t(std::numeric_limits<int32_t>::min());
    return true;
  }
  value = negative ? -int64_t(magnitude) : int64_t(magnitude);
  return true;
}

[[noreturn]] void RaiseNotInteger(const AnsiString& s) {
  throw EConvertError("'" + s + "' is not a valid integer value");
}

// Digits with at most one separator, then an optional exponent; at least one digit.
struct TFloatSyntax {
  bool Negative = false;
  AnsiString IntDigits, FracDigits;
  int Exponent = 0;
};

bool ScanFloat(const AnsiString& s, char separator, TFloatSyntax& out) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) out.Negative = s[i++] == '-';
  while (i < s.size() && IsDigit(s[i])) out.IntDigits += s[i++];
  if (i < s.size() && s[i] == separator) {
    ++i;
    while (i < s.size() && IsDigit(s[i])) out.FracDigits += s[i++];
  }
  // "5." and ".5" pass; a lone separator or a lone sign fails.
  if (out.IntDigits.empty() && out.FracDigits.empty()) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negativeExp = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negativeExp = s[i++] == '-';
    // An exponent marker needs at least one digit, so "1e" and "1e+" fail.
    if (i >= s.size() || !IsDigit(s[i])) return false;
    int exponent = 0;
    // Clamped at 100000 so the int cannot overflow; such an exponent is far beyond a double's
    // range either way.
    for (; i < s.size() && IsDigit(s[i]); ++i) exponent = std::min(exponent * 10 + (s[i] - '0'), 100000);
    out.Exponent = negativeExp ? -exponent : exponent;
  }
  // Any character left over, such as a thousands separator or a second decimal separator, rejects
  // the text.
  return i == s.size();
}

// The power of ten of the leading digit, for telling underflow from overflow.
int LeadingPower(const TFloatSyntax& f) {
  const size_t firstInt = f.IntDigits.find_first_not_of('0');
  // "123e2" has three integer digits, so the leading power is 2 + 2 = 4.
  if (firstInt != AnsiString::npos) return int(f.IntDigits.size() - firstInt) - 1 + f.Exponent;
  const size_t firstFrac = f.FracDigits.find_first_not_of('0');
  // "0.005" has its first nonzero fraction digit at offset 2, giving -3.
  return -int(firstFrac) - 1 + f.Exponent;
}

}  // namespace

AnsiString IntToStr(int64_t value) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return AnsiString(buf, r.ptr);
}

// A negative value that fits 32 bits is shown as its 32-bit pattern, as the
// script's integers are 32-bit.
AnsiString IntToHex(int64_t value, int digits) {
  // -1 becomes FFFFFFFF; a value below the 32-bit range keeps its 64-bit pattern, so -4294967296
  // gives FFFFFFFF00000000.
  const uint64_t bits = value < 0 && value >= std::numeric_limits<int32_t>::min() ? uint64_t(uint32_t(value))
                                                                                   : uint64_t(value);
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, bits, 16);
  AnsiString hex(buf, r.ptr);
  // to_chars writes lower-case digits; they are raised to upper case.
  for (char& c : hex) c = (c >= 'a' && c <= 'f') ? char(c - 32) : c;
  // Pads with leading zeros up to digits; a longer result is never cut.
  if (digits > int(hex.size())) hex.insert(0, size_t(digits) - hex.size(), '0');
  return hex;
}

bool TryStrToInt(const AnsiString& s, int32_t& value) {
  int64_t wide = 0;
  if (!ParseInteger(s, 32, wide)) return false;
  value = int32_t(wide);
  return true;
}

int32_t StrToInt(const AnsiString& s) {
  int32_t value = 0;
  if (!TryStrToInt(s, value)) RaiseNotInteger(s);
  return value;
}

int32_t StrToIntDef(const AnsiString& s, int32_t def) {
  int32_t value = 0;
  return TryStrToInt(s, value) ? value : def;
}

bool TryStrToInt64(const AnsiString& s, int64_t& value) { return ParseInteger(s, 64, value); }

int64_t StrToInt64(const AnsiString& s) {
  int64_t value = 0;
  if (!TryStrToInt64(s, value)) RaiseNotInteger(s);
  return value;
}

// Uses the decimal separator of the global FormatSettings.
bool TryStrToFloat(const AnsiString& s, double& value) { return TryStrToFloat(s, value, FormatSettings()); }

bool TryStrToFloat(const AnsiString& s, double& value, const TFormatSettings& settings) {
  TFloatSyntax f;
  if (!ScanFloat(Trim(s), settings.DecimalSeparator, f)) return false;
  // The text is rebuilt with '.' so that from_chars, which ignores the locale, reads it; "1,5"
  // with ',' as separator becomes "1.5e0", and ".5" becomes "0.5e0".
  const AnsiString normal = (f.IntDigits.empty() ? "0" : f.IntDigits) + "." + f.FracDigits + "e" +
                            std::to_string(f.Exponent);
  double parsed = 0;
  const auto r = std::from_chars(normal.data(), normal.data() + normal.size(), parsed);
  if (r.ec == std::errc::result_out_of_range) {
    // An out-of-range result with a nonnegative leading power overflowed and fails; otherwise it
    // underflowed and counts as zero, so "1e-400" gives 0 and "1e400" fails.
    if (LeadingPower(f) >= 0) return false;
    parsed = 0;
  } else if (r.ec != std::errc() || r.ptr != normal.data() + normal.size()) {
    return false;
  }
  // The sign is applied after parsing, so "-0" gives negative zero.
  value = f.Negative ? -parsed : parsed;
  return true;
}

double StrToFloat(const AnsiString& s) { return StrToFloat(s, FormatSettings()); }

double StrToFloat(const AnsiString& s, const TFormatSettings& settings) {
  double value = 0;
  if (!TryStrToFloat(s, value, settings)) throw EConvertError("'" + s + "' is not a valid floating point value");
  return value;
}

double StrToFloatDef(const AnsiString& s, double def) {
  double value = 0;
  return TryStrToFloat(s, value) ? value : def;
}
