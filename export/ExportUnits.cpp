// Unit conversions and the text routines that several export writers share.
#include "ExportUnits.h"

#include <cstdio>

// Worked: x = 254 gives 1 / 0.03937 × 1000 ≈ 25400.3, truncated to 25400.
int64_t EngineToMicrons(double x) { return int64_t(x / 254 / 0.03937 * 1000); }
int64_t MicronsToTwips(int64_t m) { return int64_t(double(m) / 1000 * 0.03937 * 1440); }
int64_t MicronsToPoints(int64_t m) { return int64_t(double(m) / 1000 * 0.03937 * 72); }
// 0.03937 × 96 is pixels per millimetre; 25400 gives 25.4 × 0.03937 × 96 ≈ 95.9998, which
// truncates to 95.
int64_t MicronsToPixels(int64_t m) { return int64_t(double(m) / 1000 * 0.03937 * 96); }
// 96 pixels give 96 / 96 / 0.03937 × 1000 ≈ 25400.05, so 25400.
int64_t PixelsToMicrons(int64_t p) { return int64_t(double(p) / 96 / 0.03937 * 1000); }

AnsiString ReplaceAll(const AnsiString& s, const AnsiString& oldText, const AnsiString& newText) {
  // An empty pattern would match at every position without advancing pos, so the text is returned
  // unchanged.
  if (oldText.empty()) return s;
  AnsiString out;
  out.reserve(s.size());
  size_t pos = 0;
  // Matches do not overlap and are taken left to right: "aaa" with "aa" → "b" gives "ba".
  for (size_t hit; (hit = s.find(oldText, pos)) != AnsiString::npos; pos = hit + oldText.size()) {
    out.append(s, pos, hit - pos);
    out += newText;
  }
  // The tail after the last match, or the whole text when nothing matched.
  out.append(s, pos, AnsiString::npos);
  return out;
}

AnsiString Word16(uint32_t value) {
  // Bits above the low 16 are dropped; 0x1234 gives the characters 0x34 then 0x12.
  return AnsiString{char(value & 0xFF), char((value >> 8) & 0xFF)};
}

// The mask clears the top byte, which ColorToRGB leaves for the caller to strip.
int32_t PlainRGB(TColor color) { return ColorToRGB(color) & 0xFFFFFF; }

namespace {
void SplitRGB(TColor color, int& r, int& g, int& b) {
  int32_t c = PlainRGB(color);
  r = c & 0xFF;
  g = (c >> 8) & 0xFF;
  // Red is the lowest byte and blue bits 16 to 23, following the $00BBGGRR layout.
  b = (c >> 16) & 0xFF;
}
}  // namespace

AnsiString ColorToHtml(TColor color) {
  int r, g, b;
  SplitRGB(color, r, g, b);
  char buf[8];
  // Written red, green, blue, so the byte order of PlainRGB is reversed here.
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", r, g, b);
  return buf;
}

AnsiString ColorToDigits(TColor color) {
  int r, g, b;
  SplitRGB(color, r, g, b);
  char buf[16];
  // Each component is padded to three digits: red 255, green 0, blue 128 gives "255000128".
  std::snprintf(buf, sizeof buf, "%03d%03d%03d", r, g, b);
  return buf;
}

namespace {
// Thousandths rounded as FormatFloat("0.000") would, but always with a point.
AnsiString Fraction(int component) {
  // Rounds component × 1000 / 255 to the nearest integer: 128 gives 256255 / 510 = 502, printed
  // "0.502"; 255 gives 1000, printed "1.000".
  int thousandths = (component * 2000 + 255) / 510;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d.%03d", thousandths / 1000, thousandths % 1000);
  return buf;
}
}  // namespace

AnsiString ColorToFractions(TColor color) {
  int r, g, b;
  SplitRGB(color, r, g, b);
  return Fraction(r) + " " + Fraction(g) + " " + Fraction(b);
}

AnsiString PageFileName(const AnsiString& outputFile, int page, bool withFolder) {
  char digits[16];
  // At least four digits: page 3 gives "0003", page 12345 stays "12345".
  std::snprintf(digits, sizeof digits, "%04d", page);
  AnsiString name = ExtractFileName(outputFile);
  AnsiString ext = ExtractFileExt(name);
  // Without an extension the stem is the whole name; "report.htm" with page 3 becomes
  // "report0003.htm".
  AnsiString stem = name.substr(0, name.size() - ext.size());
  return (withFolder ? ExtractFilePath(outputFile) : AnsiString()) + stem + digits + ext;
}

AnsiString HtmlText(const AnsiString& text) {
  // Text without any of the four characters is returned as it stands.
  if (text.find_first_of("&<>\"") == AnsiString::npos) return text;
  AnsiString out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

AnsiString SheetCellText(const AnsiString& text, size_t limit) {
  // Only the pair CR LF becomes a space; a lone CR or LF stays.
  AnsiString s = ReplaceAll(text, "\r\n", " ");
  // Cut after the replacement, counting bytes.
  if (s.size() > limit) s.resize(limit);
  return s;
}

AnsiString SheetRecord(uint16_t number, const AnsiString& data) {
  return Word16(number) + Word16(uint32_t(data.size())) + data;
}

int TUniqueList::IndexOf(const AnsiString& entry) {
  // emplace inserts nothing for a known entry and returns its existing index; a new one gets the
  // count before it is added, so "a", "b", "a" give 0, 1, 0.
  auto [it, added] = FIndex.emplace(entry, int(FEntries.size()));
  if (added) FEntries.push_back(entry);
  return it->second;
}

void TUniqueList::Clear() {
  // Both containers are cleared together, so indexes restart at 0.
  FEntries.clear();
  FIndex.clear();
}
