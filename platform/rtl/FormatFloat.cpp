// Floating-point values to text: the general, fixed, number, exponent and
// currency forms and picture formats. Digits come from the shortest decimal
// form that reads back as the same double, rounded half away from zero, so
// 0.125 shows as 0.13 and 0.1 + 0.2 as 0.3.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "SysUtils.h"

namespace {

// value = 0.Digits * 10^Exponent; no trailing zeros; empty Digits is zero.
struct TDecimal {
  // Comes from signbit, so -0.0 keeps its sign here, and Sign() still prints no minus for it
  // because its Digits are empty.
  bool Negative = false;
  std::string Digits;
  int Exponent = 0;
  bool IsZero() const { return Digits.empty(); }
};

void StripTrailingZeros(TDecimal& d) {
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  // When every digit was a zero, Exponent is reset as well, so zero has a single form: empty
  // Digits and Exponent 0.
  if (d.Digits.empty()) d.Exponent = 0;
}

// to_chars in scientific form with no precision gives the shortest digits that read back as the
// same double. For 1234.5 the text is "1.2345e+03", so Digits becomes "12345" and Exponent becomes
// 4, meaning 0.12345 * 10^4.
TDecimal ToDecimal(double value) {
  TDecimal d;
  d.Negative = std::signbit(value);
  // Zero, including -0.0, leaves Digits empty and Exponent 0, with only the sign bit recorded.
  if (value == 0) return d;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  const std::string text(buf, r.ptr);  // d.ddde+XX
  const size_t e = text.find('e');
  for (size_t i = 0; i < e; ++i)
    if (text[i] != '.') d.Digits += text[i];
  // atoi reads the "+03" or "-05" after the 'e'. The +1 moves from the d.ddd scale of to_chars to
  // the 0.ddd scale of TDecimal.
  d.Exponent = std::atoi(text.c_str() + e + 1) + 1;
  StripTrailingZeros(d);
  return d;
}

// Keeps the first `keep` digits, rounding half away from zero.
void RoundAt(TDecimal& d, int keep) {
  // Returns unchanged when there is nothing to drop. A negative keep means the first kept place
  // lies left of every digit, so the value rounds to zero. For example, 0.0006 kept to 2 decimals
  // gives keep = -3 + 2 = -1.
  if (d.IsZero() || keep >= int(d.Digits.size())) return;
  if (keep < 0) {
    d.Digits.clear();
    d.Exponent = 0;
    return;
  }
  // Only the first dropped digit decides the rounding, which is enough because the digits are
  // already the shortest form. For 0.125 ("125", Exponent 0) with keep 2, the '5' rounds up to
  // "13".
  const bool up = d.Digits[size_t(keep)] >= '5';
  d.Digits.resize(size_t(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.Digits[size_t(i)] == '9') d.Digits[size_t(i--)] = '0';
    if (i >= 0) {
      ++d.Digits[size_t(i)];
    } else {
      d.Digits.insert(d.Digits.begin(), '1');
      ++d.Exponent;
    }
  }
  StripTrailingZeros(d);
}

char DigitAt(const TDecimal& d, int index) {
  // Positions outside Digits read as '0'. This pads trailing zeros, and negative indices give the
  // zeros that lead a small fraction.
  return index >= 0 && index < int(d.Digits.size()) ? d.Digits[size_t(index)] : '0';
}

// Gives the first Exponent digits, padded with zeros. Digits "12" with Exponent 4 gives "1200"; a
// value below 1 gives "0".
AnsiString IntegerDigits(const TDecimal& d) {
  if (d.Exponent <= 0) return "0";
  AnsiString out;
  for (int i = 0; i < d.Exponent; ++i) out += DigitAt(d, i);
  return out;
}

AnsiString GroupThousands(const AnsiString& digits, char separator) {
  AnsiString out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before each digit whose count of remaining digits is a multiple of 3, so
    // "1234567" becomes "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

AnsiString Sign(const TDecimal& d) { return d.Negative && !d.IsZero() ? "-" : ""; }

// Does no rounding itself; callers round first. Fraction digits start at index Exponent, so digits
// "5" with Exponent -1 (0.05) and 3 decimals reads indices -1, 0, 1 and gives "0.050".
AnsiString FixedText(const TDecimal& d, int decimals, bool thousands, const TFormatSettings& fs) {
  AnsiString out = Sign(d);
  const AnsiString intPart = IntegerDigits(d);
  out += thousands ? GroupThousands(intPart, fs.ThousandSeparator) : intPart;
  if (decimals > 0) {
    out += fs.DecimalSeparator;
    for (int i = 0; i < decimals; ++i) out += DigitAt(d, d.Exponent + i);
  }
  return out;
}

AnsiString ExponentDigits(int exponent, int minDigits, bool plusSign) {
  // Pads the magnitude to minDigits; ExponentDigits(5, 3, true) gives "+005", and minDigits 0 adds
  // no padding.
  AnsiString digits = std::to_string(std::abs(exponent));
  if (int(digits.size()) < minDigits) digits.insert(0, size_t(minDigits) - digits.size(), '0');
  return AnsiString(exponent < 0 ? "-" : plusSign ? "+" : "") + digits;
}

// d.ddd with `mantissaDigits` digits in all (fewer when `trim`), then E and the exponent.
AnsiString ScientificText(const TDecimal& d, int mantissaDigits, bool trim, int expDigits, bool plusSign,
                          const TFormatSettings& fs) {
  AnsiString out = Sign(d);
  out += DigitAt(d, 0);
  // With trim, the digit count is the number of significant digits left after the caller's
  // rounding. Without it, zeros pad up to mantissaDigits.
  const int shown = trim ? int(d.Digits.size()) : mantissaDigits;
  if (shown > 1) {
    out += fs.DecimalSeparator;
    for (int i = 1; i < shown; ++i) out += DigitAt(d, i);
  }
  // Exponent - 1 goes back to the d.ddd scale. Zero always shows exponent 0.
  return out + "E" + ExponentDigits(d.IsZero() ? 0 : d.Exponent - 1, expDigits, plusSign);
}

AnsiString GeneralText(TDecimal d, int precision, int expDigits, const TFormatSettings& fs) {
  // Rounds to `precision` significant digits. The value is then written in scientific form when it
  // needs more integer digits than that, or when it is below 0.0001: 1e-5 ("1", Exponent -4) gives
  // "1E-5", while 0.0001 (Exponent -3) stays fixed.
  RoundAt(d, precision);
  // Zero of either sign, including a value that rounded away, prints as plain "0".
  if (d.IsZero()) return "0";
  if (d.Exponent > precision || d.Exponent < -3) return ScientificText(d, precision, true, expDigits, false, fs);
  // Shows exactly the significant digits that lie right of the point: 12.5 ("125", Exponent 2)
  // gets 1 decimal.
  return FixedText(d, std::max(0, int(d.Digits.size()) - d.Exponent), false, fs);
}

// Fixed forms fall back to the general form when the integer part has more
// digits than the precision.
AnsiString FixedOrGeneral(const TDecimal& source, int precision, int digits, bool thousands,
                          const TFormatSettings& fs) {
  TDecimal d = source;
  // The first rounding only tests whether the integer part would exceed the precision (1e20 at
  // precision 15 would), and then the general form is used. GeneralText gets the unrounded source
  // because it rounds for itself.
  RoundAt(d, precision);
  if (d.Exponent > precision) return GeneralText(source, precision, 0, fs);
  d = source;
  // Keeps at most `precision` significant digits, and otherwise exactly `digits` decimals. For
  // 1234.5678 with 2 decimals, keep = min(15, 4 + 2) = 6, so "12345678" rounds to "123457", which
  // is 1234.57.
  RoundAt(d, std::min(precision, source.Exponent + digits));
  return FixedText(d, digits, thousands, fs);
}

// Formats the magnitude with thousands grouping and places CurrencyString by CurrencyFormat: 1 and
// 3 put it after the number, 2 puts it before with a space, 3 puts it after with a space, and any
// other value puts it straight before. The minus then leads the whole text.
AnsiString CurrencyText(const TDecimal& source, int precision, int digits, const TFormatSettings& fs) {
  TDecimal positive = source;
  positive.Negative = false;
  const AnsiString number = FixedOrGeneral(positive, precision, digits, true, fs);
  AnsiString text;
  switch (fs.CurrencyFormat) {
    case 1: text = number + fs.CurrencyString; break;
    case 2: text = fs.CurrencyString + " " + number; break;
    case 3: text = number + " " + fs.CurrencyString; break;
    default: text = fs.CurrencyString + number; break;
  }
  TDecimal rounded = source;
  // The sign is judged after rounding to the shown decimals, so -0.001 with 2 decimals prints no
  // minus.
  RoundAt(rounded, std::min(precision, source.Exponent + digits));
  return Sign(rounded) + text;
}

// The general form in the common case, built in one buffer: the shortest
// digits fit the precision (nothing to round) and the value needs no
// exponent. Gives false for every other case, which the full path handles.
bool GeneralWithoutRounding(double value, int precision, const TFormatSettings& fs, AnsiString& out) {
  // Zero goes to the full path, which prints "0" for both signs.
  if (value == 0) return false;
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  const char* e = std::find(buf, r.ptr, 'e');
  char digits[24];
  int count = 0;
  for (const char* c = buf; c < e; ++c)
    if (*c != '.') digits[count++] = *c;
  while (count > 0 && digits[count - 1] == '0') --count;
  int exponent = 0;  // value = 0.digits * 10^exponent
  // from_chars does not accept a leading '+', so the plus sign is skipped.
  std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exponent);
  ++exponent;
  // Declines when rounding would be needed, or when GeneralText would choose scientific form. The
  // bounds are the same ones GeneralText uses.
  if (count > precision || exponent > precision || exponent < -3) return false;
  char text[48];
  int n = 0;
  if (std::signbit(value)) text[n++] = '-';
  if (exponent <= 0) {
    text[n++] = '0';
  } else {
    // Integer digits, padded with zeros when the value has fewer significant digits than integer
    // places (1200 has "12" with exponent 4).
    for (int i = 0; i < exponent; ++i) text[n++] = i < count ? digits[i] : '0';
  }
  if (count > exponent) {
    text[n++] = fs.DecimalSeparator;
    // Negative i gives the zeros that lead a small fraction. For 0.05 (digits "5", exponent -1),
    // the loop writes '0' and then '5', giving "0.05".
    for (int i = exponent; i < count; ++i) text[n++] = i < 0 ? '0' : digits[i];
  }
  out.assign(text, size_t(n));
  return true;
}

}  // namespace

// General form with 15 significant digits and the process-wide settings.
AnsiString FloatToStr(double value) { return FloatToStrF(value, ffGeneral, 15, 0, FormatSettings()); }

AnsiString FloatToStr(double value, const TFormatSettings& settings) {
  return FloatToStrF(value, ffGeneral, 15, 0, settings);
}

AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
  return FloatToStrF(value, format, precision, digits, FormatSettings());
}

AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                       const TFormatSettings& settings) {
  // NaN and infinities give fixed text that ignores the format and settings.
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // Precision is kept within 1..18. `digits` is later clamped per format: 0..4 exponent digits for
  // the exponent and general forms, and 0..18 decimals for the fixed forms.
  precision = std::clamp(precision, 1, 18);
  if (format == ffGeneral) {
    AnsiString fast;
    // Only the general form has the single-buffer path; when it declines, the code continues
    // below.
    if (GeneralWithoutRounding(value, precision, settings, fast)) return fast;
  }
  const TDecimal d = ToDecimal(value);
  switch (format) {
    case ffExponent: {
      TDecimal rounded = d;
      // Always shows `precision` digits and a signed exponent. 1234.5 at precision 3 with 2
      // exponent digits rounds to "123", giving "1.23E+03".
      RoundAt(rounded, precision);
      return ScientificText(rounded, precision, false, std::clamp(digits, 0, 4), true, settings);
    }
    case ffFixed: return FixedOrGeneral(d, precision, std::clamp(digits, 0, 18), false, settings);
    case ffNumber: return FixedOrGeneral(d, precision, std::clamp(digits, 0, 18), true, settings);
    case ffCurrency: return CurrencyText(d, precision, std::clamp(digits, 0, 18), settings);
    case ffGeneral: break;
  }
  // The general form, and any format value the switch does not name, end here.
  return GeneralText(d, precision, std::clamp(digits, 0, 4), settings);
}

// ---------------------------------------------------------------------------
// Picture formats: sections "positive;negative;zero", placeholders 0 and #,
// one decimal point, a thousands comma, E+/E- exponents and quoted literals.

namespace {

enum class TPictureKind { Literal, IntDigit, Point, FracDigit, Exponent };

struct TPictureItem {
  TPictureKind Kind;
  AnsiString Text;  // a literal, or the exponent's "+"/"-"
  // Counted separately for integer and fraction placeholders, starting at 0 on the left.
  int Index = 0;    // the placeholder's number, from the left
};

struct TPicture {
  std::vector<TPictureItem> Items;
  int IntPlaceholders = 0;
  // Integer digits always shown: the placeholders from the first '0' to the point. "#,##0.0#"
  // gives 4 placeholders, MinInt 1, FracPlaceholders 2 and MinFrac 1.
  int MinInt = 0;
  int FracPlaceholders = 0;
  int MinFrac = 0;
  bool Thousands = false;
  bool Scientific = false;
  int ExpDigits = 0;
};

std::vector<AnsiString> SplitSections(const AnsiString& format) {
  // There is always at least one section, and "a;;b" yields three sections with an empty middle
  // one. Quote characters stay in the section text so that ParsePicture can find the quoted runs.
  std::vector<AnsiString> sections(1);
  char quote = 0;
  for (char c : format) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      sections.emplace_back();
      continue;
    }
    sections.back() += c;
  }
  return sections;
}

void AddLiteral(TPicture& p, char c) {
  // Consecutive literal characters merge into one item.
  if (p.Items.empty() || p.Items.back().Kind != TPictureKind::Literal)
    p.Items.push_back({TPictureKind::Literal, "", 0});
  p.Items.back().Text += c;
}

TPicture ParsePicture(const AnsiString& s) {
  TPicture p;
  bool afterPoint = false;
  int firstIntZero = -1;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // The quotes are dropped and their contents become literal text. An unclosed quote runs to the
    // end of the section.
    if (c == '"' || c == '\'') {
      const size_t close = s.find(c, i + 1);
      const size_t end = close == AnsiString::npos ? s.size() : close;
      for (size_t j = i + 1; j < end; ++j) AddLiteral(p, s[j]);
      i = end;
    } else if ((c == '0' || c == '#') && !p.Scientific) {
      if (afterPoint) {
        if (c == '0') p.MinFrac = p.FracPlaceholders + 1;
        p.Items.push_back({TPictureKind::FracDigit, "", p.FracPlaceholders++});
      } else {
        if (c == '0' && firstIntZero < 0) firstIntZero = p.IntPlaceholders;
        p.Items.push_back({TPictureKind::IntDigit, "", p.IntPlaceholders++});
      }
    } else if (c == '.' && !afterPoint && !p.Scientific) {
      afterPoint = true;
      p.Items.push_back({TPictureKind::Point, "", 0});
    } else if (c == ',' && !afterPoint && !p.Scientific) {
      // A comma anywhere before the point only turns grouping on; where it stands does not matter.
      p.Thousands = true;
    } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-') &&
               !p.Scientific) {
      p.Scientific = true;
      p.Items.push_back({TPictureKind::Exponent, AnsiString(1, s[i + 1]), 0});
      for (i += 2; i < s.size() && s[i] == '0'; ++i) ++p.ExpDigits;
      --i;
    } else if (c != '.' && c != ',') {
      AddLiteral(p, c);
    }
  }
  p.MinInt = firstIntZero < 0 ? 0 : p.IntPlaceholders - firstIntZero;
  return p;
}

// The digits a picture shows: integer part, fraction part and exponent.
struct TPictureDigits {
  AnsiString Int, Frac;
  int Exponent = 0;
  bool Negative = false;
  bool Zero = true;
};

// In scientific form, at least one integer digit is shown, and rounding keeps int + frac
// significant digits. For 1234.5 with "0.00E+00", the digits round to "123" with Exponent 4, so
// Int is "1", Frac is "23" and the shown exponent is 3.
TPictureDigits PictureDigits(const TPicture& p, double value) {
  TDecimal d = ToDecimal(value);
  TPictureDigits out;
  int intDigits = 0;
  if (p.Scientific) {
    intDigits = std::max(1, p.IntPlaceholders);
    RoundAt(d, intDigits + p.FracPlaceholders);
    if (!d.IsZero()) out.Exponent = d.Exponent - intDigits;
    for (int i = 0; i < intDigits; ++i) out.Int += DigitAt(d, i);
  } else {
    // In plain form, rounding is to FracPlaceholders decimal places. An integer part of "0" is
    // cleared so that '#' shows nothing, and MinInt puts back the required zeros.
    RoundAt(d, d.Exponent + p.FracPlaceholders);
    intDigits = std::max(0, d.Exponent);
    out.Int = IntegerDigits(d);
    if (out.Int == "0") out.Int.clear();
  }
  if (int(out.Int.size()) < p.MinInt) out.Int.insert(0, size_t(p.MinInt) - out.Int.size(), '0');
  for (int i = 0; i < p.FracPlaceholders; ++i) out.Frac += DigitAt(d, intDigits + i);
  while (int(out.Frac.size()) > p.MinFrac && out.Frac.back() == '0') out.Frac.pop_back();
  out.Negative = d.Negative;
  // Zero is judged after rounding, so a value that rounds away selects the zero section.
  out.Zero = d.IsZero();
  return out;
}

// Integer digits fill their placeholders from the right; the leftmost
// placeholder takes every digit that has no placeholder of its own.
void PutIntDigits(AnsiString& out, const TPicture& p, const TPictureDigits& n, int placeholder) {
  const int length = int(n.Int.size());
  // fromRight is this placeholder's place counted from the units, and pos is each digit's place.
  // With "#,##0" and 1234567, placeholder 0 writes "1,234," and the other three write "5", "6" and
  // "7". The separator follows each digit at a nonzero place that is a multiple of 3 and comes
  // from the global settings.
  const int fromRight = p.IntPlaceholders - 1 - placeholder;
  const int first = placeholder == 0 ? length - 1 : std::min(fromRight, length - 1);
  for (int pos = first; pos >= fromRight && pos >= 0; --pos) {
    out += n.Int[size_t(length - 1 - pos)];
    if (p.Thousands && pos > 0 && pos % 3 == 0) out += FormatSettings().ThousandSeparator;
  }
}

AnsiString RenderPicture(const TPicture& p, const TPictureDigits& n) {
  AnsiString out;
  for (const TPictureItem& item : p.Items) {
    switch (item.Kind) {
      case TPictureKind::Literal: out += item.Text; break;
      case TPictureKind::IntDigit: PutIntDigits(out, p, n, item.Index); break;
      case TPictureKind::Point:
        // With no integer placeholders, the integer digits are written at the point.
        if (p.IntPlaceholders == 0) out += n.Int;
        // The decimal separator appears only when fraction digits remain, so "0.##" prints 3 as
        // "3".
        if (!n.Frac.empty()) out += FormatSettings().DecimalSeparator;
        break;
      case TPictureKind::FracDigit:
        if (item.Index < int(n.Frac.size())) out += n.Frac[size_t(item.Index)];
        break;
      case TPictureKind::Exponent:
        out += "E" + ExponentDigits(n.Exponent, p.ExpDigits, item.Text == "+");
        break;
    }
  }
  return out;
}

}  // namespace

AnsiString FormatFloat(const AnsiString& format, double value) {
  // NaN, infinities and an empty format use the general form.
  if (std::isnan(value) || std::isinf(value) || format.empty()) return FloatToStr(value);
  const std::vector<AnsiString> sections = SplitSections(format);
  // A negative value uses the second section when there is one and it is not empty; that section
  // then supplies its own sign, so no minus is added.
  const bool ownNegative = value < 0 && sections.size() > 1 && !sections[1].empty();
  TPicture picture = ParsePicture(sections[ownNegative ? 1 : 0]);
  TPictureDigits digits = PictureDigits(picture, value);
  // The zero section is chosen after rounding with the first picture, so a negative value that
  // rounds to zero also uses it. With "#,##0.00;(#,##0.00)" and ',' and '.' as separators, -1234.5
  // prints "(1,234.50)".
  if (digits.Zero && sections.size() > 2 && !sections[2].empty()) {
    picture = ParsePicture(sections[2]);
    digits = PictureDigits(picture, value);
    return RenderPicture(picture, digits);
  }
  const AnsiString sign = digits.Negative && !digits.Zero && !ownNegative ? "-" : "";
  return sign + RenderPicture(picture, digits);
}
