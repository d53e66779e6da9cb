// TDateTime arithmetic: the calendar, the clock and local time.
//
// The integer part counts days from 30 December 1899 (negative before it),
// the fraction's magnitude is the time of day, so decoding uses the truncated
// day and the absolute fraction.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "SysUtils.h"

namespace {

// Milliseconds in a day: 24 × 60 × 60 × 1000.
constexpr int64_t MSecsPerDay = 86400000;
// Day number of 1970-01-01.
constexpr int64_t UnixDateDelta = 25569;
constexpr int64_t MinDay = -693593;  // 0001-01-01
constexpr int64_t MaxDay = 2958465;  // 9999-12-31

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // The year is shifted to start in March, so January and February count as months of the previous
  // year and the leap day falls at the year's end. Trace for 1970-01-01: y 1969, era 4, yoe 369,
  // doy 306, doe 135080; 4 × 146097 + 135080 − 719468 = 0.
  y -= m <= 2;
  // Subtracting 399 first makes the division floor for negative years instead of truncating toward
  // zero.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // This is the day of the March-based year: 1 March gives 0 and 1 January gives 306.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  // Subtracting 146096 first makes the era division floor for days before the base.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = int(doy - (153 * mp + 2) / 5 + 1);
  month = int(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the next civil year, which undoes the March shift in
  // DaysFromCivil.
  year = int(yoe + era * 400 + (month <= 2));
}

// The day and the milliseconds of the day, rounded to the millisecond; a time
// that rounds up to midnight belongs to the next calendar day.
bool SplitDateTime(TDateTime value, int64_t& day, int64_t& msec) {
  // NaN and infinity are rejected. The range has one day of slack on each side because rounding
  // can still move the day; the final check makes it exact.
  if (!std::isfinite(value) || value < double(MinDay - 1) || value > double(MaxDay + 1)) return false;
  const double whole = std::trunc(value);
  day = int64_t(whole);
  // Example: −1.25 gives day −1 and |−0.25| × 86400000 = 21600000 ms, which is 06:00 on the day
  // before the base.
  msec = std::llround(std::fabs(value - whole) * double(MSecsPerDay));
  // Example: 0.9999999999 rounds to 86400000 ms, so it becomes day 1 at 00:00:00.000.
  if (msec >= MSecsPerDay) {
    msec -= MSecsPerDay;
    ++day;
  }
  return day >= MinDay && day <= MaxDay;
}

TDateTime FromLocalTm(const std::tm& tm, int msec) {
  TDateTime date = 0, time = 0;
  if (!TryEncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, date)) return 0;
  // A tm_sec of 60 (a leap second) is clamped to 59 so the time still encodes. The date is checked
  // first, and a date that cannot be encoded gives 0.
  TryEncodeTime(tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59), msec, time);
  return ComposeDateTime(date, time);
}

}  // namespace

// 1900 is not a leap year; 2000 is.
bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // An invalid month gives 0 days, which makes every day number fail the check in TryEncodeDate.
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : Days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
  if (year < 1 || year > 9999 || day < 1 || day > DaysInMonth(year, month)) return false;
  // Example: 1899-12-30 is day −25569 from 1970, and adding 25569 gives 0.
  value = double(DaysFromCivil(year, month, day) + UnixDateDelta);
  return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& value) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
    return false;
  // Example: 06:00:00.000 is 21600000 / 86400000 = 0.25.
  value = double(((int64_t(hour) * 60 + min) * 60 + sec) * 1000 + msec) / double(MSecsPerDay);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime value = 0;
  if (!TryEncodeDate(year, month, day, value)) throw EConvertError("Invalid argument to date encode");
  return value;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime value = 0;
  if (!TryEncodeTime(hour, min, sec, msec, value)) throw EConvertError("Invalid argument to time encode");
  return value;
}

// Values outside 0001-01-01 .. 9999-12-31 decode as 0/0/0.
void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  int64_t d = 0, ms = 0;
  if (!SplitDateTime(value, d, ms)) {
    year = month = day = 0;
    return;
  }
  CivilFromDays(d - UnixDateDelta, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
  int64_t d = 0, ms = 0;
  // A value out of range decodes as 00:00:00.000.
  if (!SplitDateTime(value, d, ms)) ms = 0;
  hour = int(ms / 3600000);
  min = int(ms / 60000 % 60);
  sec = int(ms / 1000 % 60);
  msec = int(ms % 1000);
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
  const double day = std::trunc(date);
  const double clock = std::fabs(time - std::trunc(time));
  // For days before the base, the time is subtracted so that the fraction's magnitude still holds
  // it: day −1 with 0.25 gives −1.25.
  return day < 0 ? day - clock : day + clock;
}

int DayOfWeek(TDateTime value) {
  int64_t d = 0, ms = 0;
  SplitDateTime(value, d, ms);
  // Day 0 was a Saturday.
  return int(((d % 7) + 7 + 6) % 7) + 1;
}

TDateTime Now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // Rounding down (floor) keeps the leftover milliseconds non-negative even for instants before
  // the epoch.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
  const std::time_t t = std::time_t(seconds.count());
  std::tm tm{};
  localtime_r(&t, &tm);
  return FromLocalTm(tm, int(std::chrono::duration_cast<std::chrono::milliseconds>(since - seconds).count()));
}

TDateTime Date() { return std::trunc(Now()); }

TDateTime Time() {
  const TDateTime now = Now();
  // Gives the time of day as a positive fraction for any sign of the day.
  return std::fabs(now - std::trunc(now));
}

TDateTime UnixTimeToDateTime(int64_t unixTime) {
  const std::time_t t = std::time_t(unixTime);
  std::tm tm{};
  // A failed conversion to local time gives 0.
  if (!localtime_r(&t, &tm)) return 0;
  return FromLocalTm(tm, 0);
}

int64_t DateTimeToUnixTime(TDateTime value) {
  int year = 0, month = 0, day = 0, hour = 0, min = 0, sec = 0, msec = 0;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, min, sec, msec);
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = min;
  tm.tm_sec = sec;
  // A value of -1 lets mktime decide whether daylight saving applies. The fields are read as local
  // time, and milliseconds are dropped.
  tm.tm_isdst = -1;
  return int64_t(std::mktime(&tm));
}
