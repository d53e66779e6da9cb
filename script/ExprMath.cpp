// The numeric built-in functions, ROUNDTO's decimal clean-up included.
#include <algorithm>
#include <iterator>
#include <charconv>
#include <chrono>
#include <cmath>
#include <numbers>
#include <random>

#include "ExprSupport.h"

namespace {

// Each value is the index of its name in MathNames, so the order of the two must stay the same.
enum TMathFunction {
  mfTrunc, mfRound, mfAbs, mfArcTan, mfCos, mfExp, mfFrac, mfInt, mfLn, mfPi,
  mfSin, mfSqr, mfSqrt, mfPower, mfRoundTo, mfMin, mfMax, mfRandom, mfSign
};

// In the order of TMathFunction: the parser numbers its nodes by this table.
constexpr const char* MathNames[] = {
    "TRUNC", "ROUND", "ABS", "ARCTAN", "COS", "EXP", "FRAC", "INT", "LN", "PI",
    "SIN", "SQR", "SQRT", "POWER", "ROUNDTO", "MIN", "MAX", "RANDOM", "SIGN"};
// Breaks the build when a function is added to the enum but not to the name table, or the other
// way round.
static_assert(std::size(MathNames) == mfSign + 1, "one name per math function");

// Seeded once, from the clock, when the program starts.
std::mt19937_64& RandomEngine() {
  // Seeded by XOR-ing the tick counts of the steady and system clocks, so two runs started close
  // together still differ.
  static std::mt19937_64 engine(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                                static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  return engine;
}
// Calls RandomEngine during static initialization so the engine is built and seeded at start
// rather than at the first RANDOM.
[[maybe_unused]] const bool RandomSeededAtStart = (RandomEngine(), true);

// Truncation that forgives values just below a whole number (2.9999999999 is 3).
double ForgivingTrunc(double x) {
  // Only a fraction of magnitude above 0.999 is nudged 1e-8 away from zero: 2.9999999999 becomes
  // 3.0000000099 and truncates to 3, while 2.9995 becomes 2.99950001 and still truncates to 2.
  if (std::fabs(x - std::trunc(x)) > 0.999) x += x >= 0 ? 1e-8 : -1e-8;
  return std::trunc(x);
}

double TextToFloat(const AnsiString& text) {
  double value = 0;
  // Text that from_chars cannot parse leaves the value at 0.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Adds one to the last digit of a "digits.digits" text, carrying to the left.
void IncrementLastDigit(AnsiString& text) {
  // Walks right to left, skipping the point and turning nines into zeros: "1.99" becomes "2.00",
  // and "9.9" becomes "10.0" through the inserted leading 1.
  for (size_t i = text.size(); i-- > 0;) {
    if (text[i] == '.') continue;
    if (text[i] != '9') {
      ++text[i];
      return;
    }
    text[i] = '0';
  }
  text.insert(text.begin(), '1');
}

// Cuts runs of zeros and rounds runs of nines in the 8-decimal text of a
// positive x, so that binary noise does not decide the rounding.
double CleanDecimals(double x, int digits) {
  const AnsiString fixed = FixedText(x, 8);
  const size_t point = fixed.find('.');
  AnsiString whole = fixed.substr(0, point);
  AnsiString decimals = point == AnsiString::npos ? AnsiString() : fixed.substr(point + 1);
  // The search for a run of zeros starts at decimal index digits-1 (at least 0), and a run is
  // "000" for 1 to 3 digits and "00" otherwise.
  const size_t from = static_cast<size_t>(digits > 0 ? digits : 1) - 1;
  const char* zeros = digits >= 1 && digits <= 3 ? "000" : "00";
  // Keeps the run's first zero: "12300045" with digits 2 finds "000" at index 3 and becomes
  // "1230".
  if (size_t run = decimals.find(zeros, from); run != AnsiString::npos) decimals.resize(run + 1);
  // A run of nines rounds up: "12999999" keeps "12" and gives x.13, while nines right after the
  // point carry into the whole part, so 2.99999999 gives 3.
  if (size_t nines = decimals.find("999"); nines != AnsiString::npos) {
    if (nines > 0) {
      decimals.resize(nines);
      AnsiString text = whole + "." + decimals;
      IncrementLastDigit(text);
      return TextToFloat(text);
    }
    IncrementLastDigit(whole);
    return TextToFloat(whole);
  }
  return TextToFloat(decimals.empty() ? whole : whole + "." + decimals);
}

// unit is 10 to the power |digits|, signed like x. Mode 0 adds half a place (digits 2 gives 0.005,
// digits -2 gives 50); mode 1 adds almost a whole place (digits 2 gives 0.009999, digits 4 gives
// 0.0000999, digits 6 gives 0.0000009); any other mode adds nothing, leaving plain truncation.
double RoundingOffset(double x, int digits, int mode) {
  double unit = std::pow(10.0, std::abs(digits));
  if (x < 0) unit = -unit;
  if (mode == 0) return digits < 0 ? unit * 0.5 : 0.5 / unit;
  if (mode == 1) {
    if (digits < 0) return unit * 0.9999;
    const double k = digits <= 3 ? 0.9999 : digits == 4 ? 0.999 : 0.9;
    return k / unit;
  }
  return 0;
}

// Keeps `digits` decimals (or zeroes the places left of the point for
// negative digits) in the 8-decimal text.
double TruncateDigits(double x, int digits) {
  AnsiString text = FixedText(x, 8);
  const size_t point = text.find('.');
  // p is the 1-based position of the point, or one past the end when there is none, and i the
  // 1-based position of the first character to drop or zero.
  const int p = point == AnsiString::npos ? static_cast<int>(text.size()) + 1 : static_cast<int>(point) + 1;
  // With "3.14159265": digits 2 gives i = 2+2+1 = 5 and keeps "3.14"; digits 0 gives i = 3 and
  // zeros every decimal; "1234.50000000" with digits -1 gives i = 4 and becomes "1230.00000000".
  int i = p + digits + (digits >= 0 ? 1 : 0);
  // Kept at 1 so a large negative digits never indexes before the start of the text.
  if (i < 1) i = 1;
  if (digits > 0) {
    text.resize(std::min(text.size(), static_cast<size_t>(i - 1)));
  } else {
    for (size_t k = static_cast<size_t>(i - 1); k < text.size(); ++k)
      if (text[k] >= '1' && text[k] <= '9') text[k] = '0';
  }
  return TextToFloat(text);
}

double RoundTo(double x, int digits, int mode) {
  if (x == 0) return x;
  // Outside -8 to 7 the digits are clamped, so ROUNDTO(x, 12) rounds to 7 decimals.
  digits = std::clamp(digits, -8, 7);
  // Only positive values with a fraction are cleaned; for negative values x - trunc(x) is
  // negative, so they skip this step.
  if (x - std::trunc(x) > 0) {
    x = CleanDecimals(x, digits);
    if (x == 0) return 0;
  }
  // Example with mode 0 and digits 2: 2.345 is cleaned to 2.345, the offset 0.005 brings it to
  // about 2.35, and truncating its 8-decimal text to two decimals gives 2.35.
  x = CheckFloat(x + RoundingOffset(x, digits, mode));
  return TruncateDigits(x, digits);
}

}  // namespace

// Expects an upper-cased name and answers -1 when no math function has it.
int MathFunctionNumber(const AnsiString& upperName) {
  for (size_t i = 0; i < std::size(MathNames); ++i)
    if (upperName == MathNames[i]) return static_cast<int>(i);
  return -1;
}

// The number must be 0 to MathFunctionCount()-1; it indexes the table directly.
const char* MathFunctionName(int number) { return MathNames[number]; }
int MathFunctionCount() { return int(std::size(MathNames)); }

bool TMathExpression::ParametersValid() {
  const int count = ParameterCount();
  auto can = [this](int index, TValueKind kind) { return Parameter(index)->CanRead(kind); };
  switch (FNumber) {
    case mfPi: return true;
    // RANDOM takes no parameter or one integer bound.
    case mfRandom: return count == 0 || (count == 1 && can(0, vkInteger));
    case mfRoundTo:
      // ROUNDTO takes a float, then optionally two integers, checked only as far as they are
      // given.
      return count >= 1 && count <= 3 && can(0, vkFloat) && (count < 2 || can(1, vkInteger)) &&
             (count < 3 || can(2, vkInteger));
    case mfPower:
    case mfMin:
    case mfMax: return count == 2 && can(0, vkFloat) && can(1, vkFloat);
    default: return count == 1 && can(0, vkFloat);
  }
}

TValueKind TMathExpression::ValueKind() {
  // TRUNC, ROUND and SIGN give integers; every other function, PI and RANDOM included, gives a
  // float.
  return FNumber == mfTrunc || FNumber == mfRound || FNumber == mfSign ? vkInteger : vkFloat;
}

double TMathExpression::ReadFloat() {
  if (ValueKind() == vkInteger) return TExpression::ReadFloat();
  if (FNumber == mfPi) return std::numbers::pi;
  if (FNumber == mfRandom) {
    // Without a parameter the result lies in [0, 1); RANDOM(6) gives a whole number from 0 to 5,
    // and a bound of 0 or less gives 0.
    if (ParameterCount() == 0) return std::uniform_real_distribution<double>(0.0, 1.0)(RandomEngine());
    const int32_t n = Parameter(0)->ReadInteger();
    return n <= 0 ? 0 : static_cast<double>(std::uniform_int_distribution<int32_t>(0, n - 1)(RandomEngine()));
  }
  const double x = Parameter(0)->ReadFloat();
  switch (FNumber) {
    case mfAbs: return std::fabs(x);
    case mfArcTan: return std::atan(x);
    case mfCos: return std::cos(x);
    case mfExp: return CheckFloat(std::exp(x));
    case mfFrac: return x - std::trunc(x);
    case mfInt: return ForgivingTrunc(x);
    case mfLn: return CheckedLn(x);
    case mfSin: return std::sin(x);
    case mfSqr: return CheckFloat(x * x);
    case mfSqrt:
      if (x < 0) throw EInvalidOp();
      return std::sqrt(x);
    case mfPower: {
      const double y = Parameter(1)->ReadFloat();
      // Computed as exp(y * ln x), so the base goes through CheckedLn's checks: POWER(2, 3) is
      // exp(3 * 0.693...) = 8 within rounding.
      return CheckFloat(std::exp(y * CheckedLn(x)));
    }
    case mfMin: return std::min(x, Parameter(1)->ReadFloat());
    case mfMax: return std::max(x, Parameter(1)->ReadFloat());
    case mfRoundTo: {
      const int count = ParameterCount();
      // One parameter rounds to 2 decimals in mode 0; with two the second is the digits; with
      // three the second is the mode, reduced to its sign (5 becomes 1), and the third is the
      // digits.
      int digits = 2, mode = 0;
      if (count == 2) digits = Parameter(1)->ReadInteger();
      if (count == 3) {
        const int32_t m = Parameter(1)->ReadInteger();
        mode = (m > 0) - (m < 0);
        digits = Parameter(2)->ReadInteger();
      }
      return RoundTo(x, digits, mode);
    }
    default: return 0;
  }
}

int32_t TMathExpression::ReadInteger() {
  switch (FNumber) {
    // Uses the same forgiving truncation as INT, so TRUNC(2.9999999999) is 3.
    case mfTrunc: return TruncToInt32(ForgivingTrunc(Parameter(0)->ReadFloat()));
    case mfRound: return RoundToInt32(Parameter(0)->ReadFloat());
    // SIGN(0) is 1, as is the sign of any positive value.
    case mfSign: return Parameter(0)->ReadFloat() >= 0 ? 1 : -1;
    case mfAbs: {
      const int64_t value = Parameter(0)->ReadInteger();
      // Negation is done in 64 bits so the smallest 32-bit value can be negated before narrowing
      // back through uint32.
      return static_cast<int32_t>(static_cast<uint32_t>(value < 0 ? -value : value));
    }
    default: return TExpression::ReadInteger();
  }
}
