// The text forms of TStrings: lines, delimited items and 8-bit text files.
#include "TStringList.h"

namespace {

// Every byte up to and including the space counts as blank. This covers tabs, line breaks and
// other control bytes, so each of them forces quoting on a join and ends an unquoted item on a
// split.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool NeedsQuotes(const AnsiString& item, char delimiter, char quote) {
  // An empty item is quoted so that it still stands as "" between delimiters after a split.
  if (item.empty()) return true;
  for (char c : item)
    if (IsBlank(c) || c == delimiter || c == quote) return true;
  return false;
}

AnsiString Quoted(const AnsiString& item, char quote) {
  // A quote inside the item is doubled, so a"b with the quote '"' becomes "a""b".
  AnsiString out(1, quote);
  for (char c : item) {
    if (c == quote) out += quote;
    out += c;
  }
  out += quote;
  return out;
}

// Reads a quoted item starting at the quote at pos; pos ends after the
// closing quote (or at the end of an unterminated item).
AnsiString ReadQuoted(const AnsiString& text, size_t& pos, char quote) {
  AnsiString item;
  ++pos;
  while (pos < text.size()) {
    const char c = text[pos++];
    if (c != quote) {
      item += c;
    } else if (pos < text.size() && text[pos] == quote) {
      item += quote;
      ++pos;
    } else {
      break;
    }
  }
  return item;
}

AnsiString ReadUnquoted(const AnsiString& text, size_t& pos, char delimiter) {
  const size_t start = pos;
  while (pos < text.size() && !IsBlank(text[pos]) && text[pos] != delimiter) ++pos;
  return text.substr(start, pos - start);
}

void SkipBlanks(const AnsiString& text, size_t& pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
}


}  // namespace

// Every line is followed by CR LF, the last one included. An empty list gives an empty text.
AnsiString TStrings::Text() const {
  AnsiString text;
  for (int i = 0, n = Count(); i < n; ++i) {
    text += Get(i);
    text += "\r\n";
  }
  return text;
}

void TStrings::SetText(const AnsiString& text) {
  Updating([&] {
    Clear();
    size_t start = 0;
    // CR, LF and the pair CR LF each end one line, so "a\r\nb" gives two lines and "a\n\nb" gives
    // three with an empty middle one.
    for (size_t pos = 0; pos < text.size(); ++pos) {
      const char c = text[pos];
      if (c != '\r' && c != '\n') continue;
      Add(text.substr(start, pos - start));
      if (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
      start = pos + 1;
    }
    // A final break adds no empty line, so Text followed by SetText gives back the same lines.
    if (start < text.size()) Add(text.substr(start));
  });
}

AnsiString TStrings::JoinItems(char delimiter, char quote) const {
  AnsiString text;
  for (int i = 0, n = Count(); i < n; ++i) {
    if (i > 0) text += delimiter;
    const AnsiString item = Get(i);
    text += NeedsQuotes(item, delimiter, quote) ? Quoted(item, quote) : item;
  }
  return text;
}

// Every delimiter introduces one more item, so "a," and "a, " both end
// with an empty item.
void TStrings::SplitItems(const AnsiString& text, char delimiter, char quote) {
  Updating([&] {
    Clear();
    size_t pos = 0;
    SkipBlanks(text, pos);
    while (pos < text.size()) {
      // Blanks separate items just as delimiters do, so "a b,c" gives a, b and c. A leading
      // delimiter, as in ",a", first gives an empty item.
      Add(text[pos] == quote ? ReadQuoted(text, pos, quote) : ReadUnquoted(text, pos, delimiter));
      SkipBlanks(text, pos);
      if (pos < text.size() && text[pos] == delimiter) {
        ++pos;
        SkipBlanks(text, pos);
        if (pos == text.size()) Add(AnsiString());
      }
    }
  });
}

AnsiString TStrings::DelimitedText() const { return JoinItems(FDelimiter, FQuoteChar); }
void TStrings::SetDelimitedText(const AnsiString& text) { SplitItems(text, FDelimiter, FQuoteChar); }
AnsiString TStrings::CommaText() const { return JoinItems(',', '"'); }
void TStrings::SetCommaText(const AnsiString& text) { SplitItems(text, ',', '"'); }

void TStrings::LoadFromFile(const AnsiString& fileName) { SetText(ReadWholeFile(fileName)); }

void TStrings::SaveToFile(const AnsiString& fileName) const { WriteWholeFile(fileName, Text()); }
