// Dates and times to text and back, by the patterns and separators of
// FormatSettings.
#include <charconv>
#include <cmath>
#include <ctime>
#include <vector>

#include "CodePage.h"
#include "SysUtils.h"

namespace {

struct TParts {
  // WeekDay is 1 for Sunday through 7, as DayOfWeek returns it.
  int Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0, MSec = 0, WeekDay = 1;
};

TParts Decode(TDateTime value) {
  TParts p;
  DecodeDate(value, p.Year, p.Month, p.Day);
  DecodeTime(value, p.Hour, p.Min, p.Sec, p.MSec);
  p.WeekDay = DayOfWeek(value);
  return p;
}

// Handles ASCII letters only.
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// Compares ignoring case, and fails if the text ends before the word does.
bool StartsWithNoCase(const AnsiString& s, size_t pos, const char* word) {
  for (size_t i = 0; word[i]; ++i)
    if (pos + i >= s.size() || Upper(s[pos + i]) != Upper(word[i])) return false;
  return true;
}

// Decimal digits, zero-padded in front up to width. Days, months and years
// are written digit by digit, cheaper than the general conversion.
void AppendNumber(AnsiString& out, int value, int width) {
  // Non-negative values are written digit by digit backwards from the end of the buffer. Padding
  // only adds zeros and never truncates: 7 at width 2 gives "07", and 2024 at width 2 stays
  // "2024".
  char buffer[16];
  char* begin = buffer + sizeof buffer;
  const char* end = begin;
  if (value < 0) {
    begin = buffer;
    end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  } else {
    unsigned v = unsigned(value);
    do {
      *--begin = char('0' + v % 10);
      v /= 10;
    } while (v);
  }
  const size_t length = size_t(end - begin);
  if (length < size_t(width)) out.append(size_t(width) - length, '0');
  out.append(begin, length);
}

AnsiString Number(int value, int width) {
  AnsiString out;
  AppendNumber(out, value, width);
  return out;
}

// A date out of range decodes to month 0, which has no name.
const AnsiString& MonthName(const AnsiString (&names)[12], int month) {
  static const AnsiString none;
  return month >= 1 && month <= 12 ? names[month - 1] : none;
}

// Whether an hour of this pattern is shown on the 12-hour clock.
bool HasAmPm(const AnsiString& format) {
  // Quoted text is skipped, so an "am/pm" inside quotes does not switch the pattern to the 12-hour
  // clock.
  char quote = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (StartsWithNoCase(format, i, "am/pm") || StartsWithNoCase(format, i, "a/p") ||
               StartsWithNoCase(format, i, "ampm")) {
      return true;
    }
  }
  return false;
}

class TDateFormatter {
public:
  // The value is decoded once, and every field reads these parts.
  explicit TDateFormatter(TDateTime value) : FParts(Decode(value)) {}

  // `depth` stops patterns that name themselves through c, ddddd or t.
  void Append(const AnsiString& format, int depth = 0) {
    // The top level is depth 0, so nested patterns expand up to depth 2. For example, c, then
    // ShortDateFormat, then ddddd at depth 2; a further ddddd at depth 3 writes nothing.
    if (depth > 2) return;
    // Each nested pattern decides its own 12-hour clock from its own text.
    const bool twelveHour = HasAmPm(format);
    char lastField = 0;
    for (size_t i = 0; i < format.size();) {
      const char c = format[i];
      char token = Upper(c);
      // An unclosed quote runs to the end of the pattern. The quote characters themselves are not
      // written.
      if (c == '"' || c == '\'') {
        const size_t close = format.find(c, i + 1);
        const size_t end = close == AnsiString::npos ? format.size() : close;
        FOut.append(format, i + 1, end - i - 1);
        i = end + 1;
        continue;
      }
      if (token >= 'A' && token <= 'Z') {
        // Every letter updates lastField, but ':' does not, so in "hh:mm" the mm follows an hour
        // and means minutes, while "mm" at the start means month.
        if (token == 'M' && lastField == 'H') token = 'N';
        lastField = token;
      }
      size_t count = 1;
      while (i + count < format.size() && Upper(format[i + count]) == Upper(c)) ++count;
      i += Field(format, i, token, count, twelveHour, depth);
    }
  }

  AnsiString Result() const { return FOut; }

private:
  // Writes the field at `pos` and answers how many pattern characters it used.
  size_t Field(const AnsiString& format, size_t pos, char token, size_t count, bool twelveHour, int depth) {
    const TFormatSettings& fs = FormatSettings();
    const TParts& p = FParts;
    switch (token) {
      // y and yy give the last two digits (2024 gives "24"); yyy and longer give four digits.
      case 'Y': FOut += count <= 2 ? Number(p.Year % 100, 2) : Number(p.Year, 4); return count;
      case 'M':
        // m and mm write the number, mmm writes the short name, and four or more write the long
        // name. The whole run is consumed.
        if (count <= 2) FOut += Number(p.Month, int(count));
        else FOut += MonthName(count == 3 ? fs.ShortMonthNames : fs.LongMonthNames, p.Month);
        return count;
      case 'D':
        switch (count) {
          case 1: case 2: FOut += Number(p.Day, int(count)); break;
          case 3: FOut += fs.ShortDayNames[p.WeekDay - 1]; break;
          case 4: FOut += fs.LongDayNames[p.WeekDay - 1]; break;
          case 5: Append(fs.ShortDateFormat, depth + 1); break;
          default: Append(fs.LongDateFormat, depth + 1); break;
        }
        // At most six d's are consumed, so "ddddddd" is the long date pattern followed by a single
        // day number.
        return std::min<size_t>(count, 6);
      case 'H': {
        // On the 12-hour clock, hour 0 shows 12, 13 shows 1, and 12 stays 12.
        const int hour = twelveHour ? (p.Hour % 12 == 0 ? 12 : p.Hour % 12) : p.Hour;
        FOut += Number(hour, std::min<int>(int(count), 2));
        return std::min<size_t>(count, 2);
      }
      case 'N': FOut += Number(p.Min, std::min<int>(int(count), 2)); return std::min<size_t>(count, 2);
      case 'S': FOut += Number(p.Sec, std::min<int>(int(count), 2)); return std::min<size_t>(count, 2);
      // z and zz write milliseconds without padding (5 gives "5"); zzz and longer write three
      // digits ("005"). At most three z's are consumed.
      case 'Z': FOut += Number(p.MSec, count >= 3 ? 3 : 1); return std::min<size_t>(count, 3);
      case 'T': Append(count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, depth + 1); return std::min<size_t>(count, 2);
      case 'C':
        Append(fs.ShortDateFormat, depth + 1);
        // The time part is left out at exactly midnight.
        if (FParts.Hour || FParts.Min || FParts.Sec || FParts.MSec) {
          FOut += ' ';
          Append(fs.LongTimeFormat, depth + 1);
        }
        return 1;
      case 'A': return AmPm(format, pos);
      case '/': FOut += fs.DateSeparator; return 1;
      case ':': FOut += fs.TimeSeparator; return 1;
      default: FOut += format[pos]; return 1;
    }
  }

  // am/pm and a/p keep the case of the pattern; ampm shows the locale's words.
  size_t AmPm(const AnsiString& format, size_t pos) {
    const bool pm = FParts.Hour >= 12;
    if (StartsWithNoCase(format, pos, "am/pm")) {
      // The letters are copied from the pattern itself: an offset of 3 picks "pm" from "am/pm", so
      // "AM/PM" gives "AM" or "PM".
      const AnsiString word = format.substr(pos + (pm ? 3 : 0), 2);
      FOut += word;
      return 5;
    }
    if (StartsWithNoCase(format, pos, "a/p")) {
      FOut += format[pos + (pm ? 2 : 0)];
      return 3;
    }
    if (StartsWithNoCase(format, pos, "ampm")) {
      FOut += pm ? FormatSettings().TimePMString : FormatSettings().TimeAMString;
      return 4;
    }
    // An 'a' that starts none of the three words is copied as written.
    FOut += format[pos];
    return 1;
  }

  TParts FParts;
  AnsiString FOut;
};

// ---------------------------------------------------------------------------
// DateToStr runs for every date a report or a grid shows, so the short date
// pattern is taken apart once. A pattern that needs more than days, months,
// years, separators and literals is left to TDateFormatter; the results of
// both agree for every pattern taken apart here.

class TShortDatePlan {
public:
  // Whether the pattern could be taken apart; made anew when it changed.
  bool Covers(const AnsiString& format) {
    // The plan is rebuilt only when the pattern text differs from the last one. An uncoverable
    // pattern is remembered as such, so it is not scanned again on every call.
    if (!FReady || format != FFormat) Compile(format);
    return FCovered;
  }

  AnsiString Format(TDateTime value) const {
    const TFormatSettings& fs = FormatSettings();
    int year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    AnsiString out;
    for (const TStep& s : FSteps) {
      switch (s.Kind) {
        case TKind::Literal: out += s.Text; break;
        case TKind::Day: AppendNumber(out, day, s.Width); break;
        case TKind::DayName:
          out += (s.Width == 3 ? fs.ShortDayNames : fs.LongDayNames)[DayOfWeek(value) - 1];
          break;
        case TKind::Month: AppendNumber(out, month, s.Width); break;
        case TKind::MonthName: out += MonthName(s.Width == 3 ? fs.ShortMonthNames : fs.LongMonthNames, month); break;
        // Year width 2 gives year % 100, and other widths give the full year, which matches
        // TDateFormatter's y and yy against yyy and longer.
        case TKind::Year: AppendNumber(out, s.Width == 2 ? year % 100 : year, s.Width); break;
        case TKind::DateSeparator: out += fs.DateSeparator; break;
        case TKind::TimeSeparator: out += fs.TimeSeparator; break;
      }
    }
    return out;
  }

private:
  enum class TKind : uint8_t { Literal, Day, DayName, Month, MonthName, Year, DateSeparator, TimeSeparator };
  struct TStep {
    TKind Kind;
    int Width;        // digits, or 3 / 4 for short / long names
    AnsiString Text;  // of a literal
  };

  void Compile(const AnsiString& format) {
    FFormat = format;
    FReady = true;
    FSteps.clear();
    FCovered = CompileSteps(format);
  }

  // Mirrors TDateFormatter::Append for the fields it accepts.
  bool CompileSteps(const AnsiString& format) {
    for (size_t i = 0; i < format.size();) {
      const char c = format[i];
      if (c == '"' || c == '\'') {
        const size_t close = format.find(c, i + 1);
        const size_t end = close == AnsiString::npos ? format.size() : close;
        AddLiteral(format.substr(i + 1, end - i - 1));
        i = end + 1;
        continue;
      }
      const char token = Upper(c);
      size_t count = 1;
      while (i + count < format.size() && Upper(format[i + count]) == token) ++count;
      switch (token) {
        // Uses the same widths as TDateFormatter: two for y or yy, four for longer runs.
        case 'Y': FSteps.push_back({TKind::Year, count <= 2 ? 2 : 4, {}}); break;
        case 'M':
          // The width is capped at 4 so that runs of five or more m's use long names, as
          // TDateFormatter does.
          FSteps.push_back({count <= 2 ? TKind::Month : TKind::MonthName, int(std::min<size_t>(count, 4)), {}});
          break;
        case 'D':
          // ddddd and dddddd expand nested patterns in TDateFormatter, so a pattern containing
          // them is left to it.
          if (count > 4) return false;
          FSteps.push_back({count <= 2 ? TKind::Day : TKind::DayName, int(count), {}});
          break;
        // Any time field, t, c or a letter a hands the whole pattern to TDateFormatter.
        case 'H': case 'N': case 'S': case 'Z': case 'T': case 'C': case 'A': return false;
        // Each separator character is one step, and count is reset to 1, so "//" gives two
        // separators, just as TDateFormatter handles '/' one character at a time.
        case '/': FSteps.push_back({TKind::DateSeparator, 0, {}}); count = 1; break;
        case ':': FSteps.push_back({TKind::TimeSeparator, 0, {}}); count = 1; break;
        // Other characters are also taken one at a time, and AddLiteral merges them into the
        // preceding literal step.
        default: AddLiteral(AnsiString(1, c)); count = 1; break;
      }
      i += count;
    }
    return true;
  }

  void AddLiteral(const AnsiString& text) {
    if (!FSteps.empty() && FSteps.back().Kind == TKind::Literal) FSteps.back().Text += text;
    else FSteps.push_back({TKind::Literal, 0, text});
  }

  AnsiString FFormat;
  bool FReady = false;
  bool FCovered = false;
  std::vector<TStep> FSteps;
};

// ---------------------------------------------------------------------------
// Reading

class TDateScanner {
public:
  explicit TDateScanner(const AnsiString& s) : FText(s) {}

  bool AtEnd() {
    SkipBlanks();
    // Trailing blanks are allowed.
    return FPos >= FText.size();
  }

  bool Date(TDateTime& value) {
    const TFormatSettings& fs = FormatSettings();
    int numbers[3] = {0, 0, 0}, digits[3] = {0, 0, 0};
    int count = 0;
    while (count < 3) {
      // Reads up to three numbers separated by DateSeparator and stops at the first missing
      // separator. For example, "12/31" gives two numbers.
      if (count > 0 && !Char(fs.DateSeparator)) break;
      if (!Integer(numbers[count], digits[count])) return false;
      ++count;
    }
    // A single number alone is not a date.
    if (count < 2) return false;
    return Assemble(numbers, digits, count, value);
  }

  bool Time(TDateTime& value) {
    const TFormatSettings& fs = FormatSettings();
    // An AM/PM word may come before the numbers or, through the second check below, after them.
    int half = AmPm();  // 0 none, 1 am, 2 pm
    int hour = 0, min = 0, sec = 0, msec = 0, digits = 0;
    if (!Integer(hour, digits)) return false;
    bool hasMinutes = false;
    if (Char(fs.TimeSeparator)) {
      if (!Integer(min, digits)) return false;
      hasMinutes = true;
      if (Char(fs.TimeSeparator)) {
        if (!Integer(sec, digits)) return false;
        if (Char('.') || Char(fs.DecimalSeparator)) {
          // The fraction takes at most three digits and is scaled to milliseconds: ".5" gives 500
          // and ".05" gives 50. Four or more digits are rejected.
          if (!Integer(msec, digits) || digits > 3) return false;
          for (; digits < 3; ++digits) msec *= 10;
        }
      }
    }
    if (half == 0) half = AmPm();
    // A bare hour is a time only with a marker, so "3 pm" is accepted and "3" is not.
    if (!hasMinutes && half == 0) return false;
    if (half != 0) {
      if (hour < 1 || hour > 12) return false;
      // 12 am gives 0, 12 pm gives 12, and 3 pm gives 15. With a marker, hours 0 and 13 and above
      // are rejected.
      hour = hour % 12 + (half == 2 ? 12 : 0);
    }
    return TryEncodeTime(hour, min, sec, msec, value);
  }

private:
  void SkipBlanks() {
    while (FPos < FText.size() && (FText[FPos] == ' ' || FText[FPos] == '\t')) ++FPos;
  }

  bool Char(char c) {
    SkipBlanks();
    if (FPos < FText.size() && FText[FPos] == c) {
      ++FPos;
      return true;
    }
    return false;
  }

  bool Integer(int& value, int& digits) {
    SkipBlanks();
    value = 0;
    digits = 0;
    while (FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '9') {
      // Only the first nine digits are accumulated, so value stays within 999999999 and cannot
      // overflow an int. Longer runs fail anyway.
      if (digits < 9) value = value * 10 + (FText[FPos] - '0');
      ++digits;
      ++FPos;
    }
    return digits > 0 && digits <= 9;
  }

  // Reads the locale's AM/PM words or AM, PM, A, P in any case.
  int AmPm() {
    SkipBlanks();
    const TFormatSettings& fs = FormatSettings();
    // The words are in am/pm pairs, so an even index means am. The locale's words are tried first,
    // empty words are skipped, and "AM" is tried before "A" so that "AM" is not read as "A"
    // followed by a stray "M".
    const AnsiString candidates[] = {fs.TimeAMString, fs.TimePMString, "AM", "PM", "A", "P"};
    for (int i = 0; i < 6; ++i) {
      const AnsiString& word = candidates[i];
      if (word.empty() || FText.size() - FPos < word.size()) continue;
      if (AnsiCompareText(FText.substr(FPos, word.size()), word) == 0) {
        FPos += word.size();
        return i % 2 == 0 ? 1 : 2;
      }
    }
    return 0;
  }

  // The order of day, month and year in the short date pattern.
  static AnsiString FieldOrder() {
    AnsiString order;
    // Takes the first occurrence of each of D, M and Y, then appends any missing ones in that
    // order. For example, "yyyy-mm-dd" gives "YMD" and "mm/dd" gives "MDY".
    for (char c : FormatSettings().ShortDateFormat) {
      const char u = Upper(c);
      if ((u == 'D' || u == 'M' || u == 'Y') && order.find(u) == AnsiString::npos) order += u;
    }
    for (char u : {'D', 'M', 'Y'})
      if (order.find(u) == AnsiString::npos) order += u;
    return order;
  }

  static int CurrentYear() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm.tm_year + 1900;
  }

  static int ExpandYear(int year, int digits) {
    // A year written with three or more digits is kept as written.
    if (digits > 2) return year;
    const int window = FormatSettings().TwoDigitYearCenturyWindow;
    const int base = CurrentYear() - window;
    year += base / 100 * 100;
    // The two digits land in the century of the window's start, and a positive window moves years
    // that fall before that start into the next century. With current year 2030 and window 50, the
    // start is 1980: 75 gives 2075 and 85 gives 1985. With window 0, the start is 2030 and 99
    // gives 2099.
    if (window > 0 && year < base) year += 100;
    return year;
  }

  // Two numbers are day and month in the pattern's order, of the current year.
  static bool Assemble(const int* numbers, const int* digits, int count, TDateTime& value) {
    AnsiString order = FieldOrder();
    int year = CurrentYear(), month = 0, day = 0;
    // With two numbers, Y is dropped from the order, so the numbers fill D and M in pattern order,
    // and the year stays the current one.
    if (count == 2) order.erase(order.find('Y'), 1);
    for (int i = 0; i < count; ++i) {
      switch (order[size_t(i)]) {
        case 'D': day = numbers[i]; break;
        case 'M': month = numbers[i]; break;
        default: year = ExpandYear(numbers[i], digits[i]); break;
      }
    }
    // Impossible combinations, such as day 31 of month 2, fail here.
    return TryEncodeDate(year, month, day, value);
  }

  // Only a reference to the text is kept, so the scanner must not outlive the string; each Try
  // function keeps its scanner local.
  const AnsiString& FText;
  size_t FPos = 0;
};

[[noreturn]] void RaiseNotValid(const AnsiString& s, const char* what) {
  throw EConvertError("'" + s + "' is not a valid " + what);
}

}  // namespace

AnsiString FormatDateTime(const AnsiString& format, TDateTime value) {
  TDateFormatter f(value);
  // An empty pattern formats as "c": the short date, plus the long time when the time is not
  // midnight.
  f.Append(format.empty() ? AnsiString("c") : format);
  return f.Result();
}

AnsiString DateToStr(TDateTime value) {
  // One plan per thread: the settings may be changed between any two calls.
  thread_local TShortDatePlan plan;
  if (plan.Covers(FormatSettings().ShortDateFormat)) return plan.Format(value);
  // A pattern the plan cannot cover goes through the general formatter; ddddd expands
  // ShortDateFormat there.
  return FormatDateTime("ddddd", value);
}
// "tt" expands LongTimeFormat.
AnsiString TimeToStr(TDateTime value) { return FormatDateTime("tt", value); }
AnsiString DateTimeToStr(TDateTime value) { return FormatDateTime("c", value); }

bool TryStrToDate(const AnsiString& s, TDateTime& value) {
  TDateScanner scan(s);
  TDateTime date = 0;
  // The whole text must be consumed, apart from blanks.
  if (!scan.Date(date) || !scan.AtEnd()) return false;
  value = date;
  return true;
}

bool TryStrToTime(const AnsiString& s, TDateTime& value) {
  TDateScanner scan(s);
  TDateTime time = 0;
  if (!scan.Time(time) || !scan.AtEnd()) return false;
  value = time;
  return true;
}

bool TryStrToDateTime(const AnsiString& s, TDateTime& value) {
  TDateScanner scan(s);
  TDateTime date = 0, time = 0;
  // A new scanner rereads the text from the start, because the failed Date call may have moved the
  // position.
  if (!scan.Date(date)) return TryStrToTime(s, value);
  // A date alone is accepted with time 0. Otherwise the rest must be a time with nothing after it.
  if (!scan.AtEnd() && (!scan.Time(time) || !scan.AtEnd())) return false;
  value = ComposeDateTime(date, time);
  return true;
}

TDateTime StrToDate(const AnsiString& s) {
  TDateTime value = 0;
  if (!TryStrToDate(s, value)) RaiseNotValid(s, "date");
  return value;
}

TDateTime StrToTime(const AnsiString& s) {
  TDateTime value = 0;
  if (!TryStrToTime(s, value)) RaiseNotValid(s, "time");
  return value;
}

TDateTime StrToDateTime(const AnsiString& s) {
  TDateTime value = 0;
  if (!TryStrToDateTime(s, value)) RaiseNotValid(s, "date and time");
  return value;
}
