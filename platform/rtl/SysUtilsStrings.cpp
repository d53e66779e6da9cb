// String helpers on AnsiString; positions are 1-based.
#include <algorithm>
#include <cstring>

#include "CodePage.h"
#include "CodePageTables.h"
#include "SysUtils.h"

namespace {

// Every control byte and the space are trimmed; bytes of 128 and above are kept.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

// ASCII letters only; code page letters pass through unchanged.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

template <typename Map>
AnsiString MapChars(const AnsiString& s, Map map) {
  // Maps one byte at a time, so the result has the length of s.
  AnsiString out(s);
  for (char& c : out) c = map(c);
  return out;
}

// Compares byte by byte after `key`; a shorter string that is a prefix comes first.
template <typename Key>
int CompareBy(const AnsiString& a, const AnsiString& b, Key key) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Only the sign of the result is meaningful; it is the difference of the two keys.
    const int d = key(a[i]) - key(b[i]);
    if (d != 0) return d;
  }
  // "ab" against "abc" gives -1.
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Read unsigned, so bytes of 128 and above sort after ASCII.
int Byte(char c) { return static_cast<unsigned char>(c); }

}  // namespace

AnsiString Trim(const AnsiString& s) { return TrimLeft(TrimRight(s)); }

AnsiString TrimLeft(const AnsiString& s) {
  size_t i = 0;
  while (i < s.size() && IsTrimmed(s[i])) ++i;
  return s.substr(i);
}

AnsiString TrimRight(const AnsiString& s) {
  size_t n = s.size();
  while (n > 0 && IsTrimmed(s[n - 1])) --n;
  return s.substr(0, n);
}

AnsiString UpperCase(const AnsiString& s) { return MapChars(s, AsciiUpper); }
AnsiString LowerCase(const AnsiString& s) { return MapChars(s, AsciiLower); }
AnsiString AnsiUpperCase(const AnsiString& s) { return MapChars(s, AnsiUpperChar); }
AnsiString AnsiLowerCase(const AnsiString& s) { return MapChars(s, AnsiLowerChar); }

int CompareStr(const AnsiString& a, const AnsiString& b) { return CompareBy(a, b, Byte); }

int CompareText(const AnsiString& a, const AnsiString& b) {
  // Case is ignored for ASCII letters only.
  return CompareBy(a, b, [](char c) { return Byte(AsciiUpper(c)); });
}

// Alphabetic order of the code page; between texts that differ only in case
// the lower-case letter comes first at the first difference.
int AnsiCompareStr(const AnsiString& a, const AnsiString& b) {
  // Only texts equal by sort weight reach the loop; CompareBy already separated texts of different
  // length, so b[i] is in range.
  if (const int byWeight = AnsiCompareText(a, b); byWeight != 0) return byWeight;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    // A character counts as lower case when AnsiUpperChar changes it, so "a" comes before "A".
    const bool aLower = AnsiUpperChar(a[i]) != a[i];
    const bool bLower = AnsiUpperChar(b[i]) != b[i];
    if (aLower != bLower) return aLower ? -1 : 1;
    // Both or neither lower case: the raw bytes decide.
    return Byte(a[i]) - Byte(b[i]);
  }
  return 0;
}

int AnsiCompareText(const AnsiString& a, const AnsiString& b) { return CompareBy(a, b, AnsiSortWeight); }

bool SameText(const AnsiString& a, const AnsiString& b) {
  return CompareText(a, b) == 0;
}

bool AnsiSameText(const AnsiString& a, const AnsiString& b) {
  return AnsiCompareText(a, b) == 0;
}

int Pos(const AnsiString& sub, const AnsiString& s) { return PosEx(sub, s, 1); }

int PosEx(const AnsiString& sub, const AnsiString& s, int offset) {
  // 1-based result, 0 when not found; an empty sub or an offset outside s also gives 0.
  if (sub.empty() || offset < 1 || size_t(offset) > s.size()) return 0;
  const size_t at = s.find(sub, size_t(offset - 1));
  return at == AnsiString::npos ? 0 : int(at) + 1;
}

AnsiString Copy(const AnsiString& s, int index, int count) {
  if (index < 1) index = 1;
  if (count <= 0 || size_t(index) > s.size()) return AnsiString();
  // An index below 1 counts as 1 and substr stops at the end, so Copy("abc", 2, 10) gives "bc".
  return s.substr(size_t(index - 1), size_t(count));
}

AnsiString Copy(const AnsiString& s, int index) { return Copy(s, index, int(s.size())); }

void Delete(AnsiString& s, int index, int count) {
  if (index < 1 || count <= 0 || size_t(index) > s.size()) return;
  // An out-of-range index or a nonpositive count deletes nothing; a count past the end stops at
  // the end.
  s.erase(size_t(index - 1), size_t(count));
}

void Insert(const AnsiString& source, AnsiString& s, int index) {
  if (index < 1) index = 1;
  // An index below 1 inserts at the start; one past the end or beyond appends.
  const size_t at = std::min(size_t(index - 1), s.size());
  s.insert(at, source);
}

AnsiString StringReplace(const AnsiString& s, const AnsiString& oldPattern,
                         const AnsiString& newPattern, TReplaceFlags flags) {
  if (oldPattern.empty()) return s;
  const bool ignoreCase = (flags & rfIgnoreCase) != 0;
  // Matches are found in upper-cased copies but the text is taken from s; positions agree because
  // AnsiUpperCase keeps the length.
  const AnsiString haystack = ignoreCase ? AnsiUpperCase(s) : s;
  const AnsiString needle = ignoreCase ? AnsiUpperCase(oldPattern) : oldPattern;
  AnsiString out;
  size_t from = 0;
  while (from <= s.size()) {
    const size_t at = haystack.find(needle, from);
    if (at == AnsiString::npos) break;
    out.append(s, from, at - from).append(newPattern);
    // The search resumes after the match, so replaced text is never searched again: "aaa" with
    // "aa" to "a" and rfReplaceAll gives "aa".
    from = at + needle.size();
    // Without rfReplaceAll only the first match is replaced.
    if ((flags & rfReplaceAll) == 0) break;
  }
  out.append(s, std::min(from, s.size()), AnsiString::npos);
  return out;
}

AnsiString StringOfChar(char c, int count) { return count > 0 ? AnsiString(size_t(count), c) : AnsiString(); }

AnsiString QuotedStr(const AnsiString& s) {
  AnsiString out = "'";
  for (char c : s) {
    out += c;
    // Doubles each quote: it's becomes 'it''s'.
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

bool IsValidIdent(const AnsiString& s) {
  // ASCII letters and underscore may start the name; digits may follow.
  auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (s.empty() || !isAlpha(s[0])) return false;
  return std::all_of(s.begin() + 1, s.end(), [&](char c) { return isAlpha(c) || (c >= '0' && c <= '9'); });
}

AnsiString ListIndexMessage(int index) { return Format("List index out of bounds (%d)", {index}); }
