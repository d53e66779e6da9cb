// Reading and writing the settings file's text: the one place that knows its
// syntax of sections, quoted names and typed values.
#include "SettingsStore.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

// Compares names without case and returns the first match or nil; the pointer points into Values
// and stays good only until that vector next grows.
TStoredValue* TSection::Find(const AnsiString& name) {
  for (TStoredValue& v : Values)
    if (SameText(v.Name, name)) return &v;
  return nullptr;
}

TSection* TStore::Find(const AnsiString& path) {
  for (TSection& s : Sections)
    if (SameText(s.Path, path)) return &s;
  return nullptr;
}

// Leading, trailing and repeated separators are dropped; "/" counts as "\".
AnsiString NormaliseKeyPath(const AnsiString& path) {
  AnsiString out;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      // A separator is added only after some text and never twice in a row, which drops leading
      // and repeated ones: "\\a//b\\" builds "a\\b\\" here, and the next step removes the trailing
      // one.
      if (!out.empty() && out.back() != '\\') out += '\\';
    } else {
      out += c;
    }
  }
  if (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

namespace {

AnsiString EscapeText(const AnsiString& s) {
  AnsiString out;
  for (unsigned char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        // Other control bytes become "\x" plus two lowercase hex digits, which the five-byte
        // buffer holds with its terminator; bytes from 32 up, including those above 127, pass
        // through unchanged.
        if (c < 32) {
          char buf[5];
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          out += buf;
        } else {
          out += char(c);
        }
    }
  }
  return out;
}

// Reads a quoted text starting at s[pos] == '"'; pos ends after the closing quote.
bool ReadQuoted(const AnsiString& s, size_t& pos, AnsiString& out) {
  out.clear();
  for (++pos; pos < s.size(); ++pos) {
    char c = s[pos];
    if (c == '"') { ++pos; return true; }
    // A backslash that is the last character is kept as a plain character.
    if (c != '\\' || pos + 1 >= s.size()) { out += c; continue; }
    char e = s[++pos];
    switch (e) {
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'x':
        // A "\x" escape needs two digits and still room for a closing quote after them; without
        // that room the escape adds nothing. For example, "\x1f" yields byte 31.
        if (pos + 2 < s.size()) {
          out += char(std::strtol(s.substr(pos + 1, 2).c_str(), nullptr, 16));
          pos += 2;
        }
        break;
      default: out += e;
    }
  }
  // Reached when no closing quote was found; out then holds what was read so far.
  return false;
}

// A name written bare must read back as itself: not blank-edged, and not
// starting like a comment, a section or a quoted name.
bool PlainName(const AnsiString& name) {
  if (name.empty() || name != Trim(name) || name[0] == '#') return false;
  for (unsigned char c : name)
    if (c < 32 || c == '=' || c == '"' || c == '[' || c == ';') return false;
  return true;
}

bool ParseValueLine(const AnsiString& line, TStoredValue& value) {
  size_t pos = 0;
  if (!line.empty() && line[0] == '"') {
    if (!ReadQuoted(line, pos, value.Name)) return false;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size() || line[pos] != '=') return false;
  } else {
    pos = line.find('=');
    if (pos == AnsiString::npos) return false;
    // A bare name is everything before the first "=", trimmed, so it can never hold "=", in line
    // with PlainName.
    value.Name = Trim(line.substr(0, pos));
  }
  AnsiString rest = Trim(line.substr(pos + 1));
  if (!rest.empty() && rest[0] == '"') {
    size_t p = 0;
    value.Type = rdString;
    // Any text after the value's closing quote is ignored.
    return ReadQuoted(rest, p, value.Text);
  }
  // The value must be exactly "dword:" in any case plus eight hex digits, the form StoreText
  // writes; anything else is rejected.
  if (rest.size() == 14 && CompareText(rest.substr(0, 6), "dword:") == 0) {
    value.Type = rdInteger;
    // The value is parsed as unsigned and reinterpreted, so "dword:ffffffff" reads back as -1.
    value.Number = int32_t(uint32_t(std::strtoul(rest.substr(6).c_str(), nullptr, 16)));
    return true;
  }
  return false;
}

}  // namespace

TStore ParseStoreText(const AnsiString& text) {
  TStore store;
  std::istringstream in(text);
  AnsiString line;
  TSection* current = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    AnsiString t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t[0] == '[' && t.back() == ']') {
      AnsiString path = NormaliseKeyPath(t.substr(1, t.size() - 2));
      // A section header met a second time reopens the existing section, so its later values join
      // the earlier ones.
      current = store.Find(path);
      if (!current) current = &store.Sections.emplace_back(TSection{path, {}});
      continue;
    }
    TStoredValue value;
    // A line that is not understood is dropped rather than misread.
    if (current && ParseValueLine(t, value)) {
      // A repeated name takes the later value but keeps the place of the first.
      if (TStoredValue* old = current->Find(value.Name)) *old = value;
      else current->Values.push_back(value);
    }
  }
  return store;
}

AnsiString StoreText(const TStore& store) {
  std::ostringstream out;
  for (const TSection& s : store.Sections) {
    out << '[' << s.Path << "]\n";
    for (const TStoredValue& v : s.Values) {
      // Names that would not read back bare are written quoted and escaped.
      out << (PlainName(v.Name) ? v.Name : '"' + EscapeText(v.Name) + '"') << '=';
      if (v.Type == rdInteger) {
        char buf[16];
        // "%08x" always gives eight digits, so the text is the fourteen characters ParseValueLine
        // expects; -1 is written as "dword:ffffffff".
        std::snprintf(buf, sizeof buf, "dword:%08x", unsigned(uint32_t(v.Number)));
        out << buf;
      } else {
        // Every type other than rdInteger is written as a quoted string.
        out << '"' << EscapeText(v.Text) << '"';
      }
      out << '\n';
    }
    out << '\n';
  }
  return out.str();
}

