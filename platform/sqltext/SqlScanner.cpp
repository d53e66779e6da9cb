// The one SQL scanner: pieces of a statement's text by the rules of a dialect.
#include "SqlScanner.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool StartsAt(const AnsiString& text, size_t at, const char* what) { return text.compare(at, 2, what) == 0; }

// Up to and including the quote that closes the one at `at`; an escaped or
// doubled quote does not close.
TSQLPiece QuotedFrom(const AnsiString& text, size_t at, char close, bool escapes, bool doubled, TSQLPieceKind kind) {
  for (size_t j = at + 1; j < text.size(); ++j) {
    // With escapes on, a backslash takes the next character with it, so 'a\'b' runs to the last
    // quote.
    if (escapes && text[j] == '\\') {
      ++j;
      continue;
    }
    if (text[j] != close) continue;
    if (doubled && j + 1 < text.size() && text[j + 1] == close) {
      ++j;
      continue;
    }
    return {kind, at, j + 1, true};
  }
  return {kind, at, text.size(), false};
}

// E'...' (the E standing alone before the quote) takes backslash escapes.
bool OpensEscapeString(const AnsiString& text, size_t quote, const TSQLDialect& d) {
  if (!d.EscapeStrings || quote == 0 || (text[quote - 1] != 'E' && text[quote - 1] != 'e')) return false;
  // The E must not end a longer word: in xe'a' the e belongs to the word xe and does not turn on
  // escapes.
  return quote < 2 || !IsSQLWordChar(text[quote - 2], d);
}

TSQLPiece BlockComment(const AnsiString& text, size_t at, bool nested) {
  if (!nested) {
    const size_t close = text.find("*/", at + 2);
    return close == AnsiString::npos ? TSQLPiece{TSQLPieceKind::Comment, at, text.size(), false}
                                     : TSQLPiece{TSQLPieceKind::Comment, at, close + 2, true};
  }
  size_t depth = 0, j = at;
  do {
    if (StartsAt(text, j, "/*")) {
      ++depth;
      j += 2;
    } else if (StartsAt(text, j, "*/")) {
      --depth;
      j += 2;
    } else {
      ++j;
    }
  } while (depth > 0 && j < text.size());
  return {TSQLPieceKind::Comment, at, std::min(j, text.size()), depth == 0};
}

// $tag$ ... $tag$, where the tag is a word that does not begin with a digit
// and the first '$' does not continue a word.
bool DollarQuoteAt(const AnsiString& text, size_t at, const TSQLDialect& d, TSQLPiece& piece) {
  if (at > 0 && IsSQLWordChar(text[at - 1], d)) return false;
  size_t j = at + 1;
  while (j < text.size() && IsSQLWordChar(text[j], d) && text[j] != '$' && !(j == at + 1 && IsDigit(text[j]))) ++j;
  if (j >= text.size() || text[j] != '$') return false;
  const AnsiString tag = text.substr(at, j - at + 1);
  // The piece runs through the next exact repeat of the whole tag, so $a$x$b$y$a$ ends only at the
  // final $a$.
  const size_t close = text.find(tag, j + 1);
  piece = close == AnsiString::npos ? TSQLPiece{TSQLPieceKind::Text, at, text.size(), false}
                                    : TSQLPiece{TSQLPieceKind::Text, at, close + tag.size(), true};
  return true;
}

template <class Test> size_t RunFrom(const AnsiString& text, size_t at, Test test) {
  size_t j = at;
  while (j < text.size() && test(text[j])) ++j;
  return j;
}

}  // namespace

bool IsSQLWordChar(char c, const TSQLDialect& dialect) {
  const unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || u >= 0x80 || (dialect.DollarQuotes && c == '$');
}

TSQLPiece SQLPieceAt(const AnsiString& text, size_t at, const TSQLDialect& d) {
  const char c = text[at];
  if (c == '\'') return QuotedFrom(text, at, c, OpensEscapeString(text, at, d), d.DoubledQuotes, TSQLPieceKind::Text);
  if (c == '"' || (c == '`' && d.BackquoteNames)) return QuotedFrom(text, at, c, false, d.DoubledQuotes, TSQLPieceKind::Name);
  if (c == '[' && d.BracketNames) return QuotedFrom(text, at, ']', false, false, TSQLPieceKind::Name);
  if (d.LineComments && StartsAt(text, at, "--")) {
    const size_t end = text.find('\n', at);
    // A line comment ends before its line break, which then starts a Blank piece. A comment at the
    // end of the text still counts as closed.
    return {TSQLPieceKind::Comment, at, end == AnsiString::npos ? text.size() : end, true};
  }
  if (d.BlockComments && StartsAt(text, at, "/*")) return BlockComment(text, at, d.NestedComments);
  TSQLPiece piece;
  if (c == '$' && d.DollarQuotes && DollarQuoteAt(text, at, d, piece)) return piece;
  if (IsBlank(c)) return {TSQLPieceKind::Blank, at, RunFrom(text, at, IsBlank), true};
  if (IsSQLWordChar(c, d))
    return {TSQLPieceKind::Word, at, RunFrom(text, at, [&d](char w) { return IsSQLWordChar(w, d); }), true};
  return {TSQLPieceKind::Symbol, at, at + 1, true};
}

AnsiString UnquotedSQLName(const AnsiString& text, const TSQLPiece& piece, const TSQLDialect& dialect) {
  // A bracket name closes with ']'; any other name closes with its own opening character. An
  // unclosed piece keeps all the text after the opener.
  const char close = text[piece.Begin] == '[' ? ']' : text[piece.Begin];
  const size_t end = piece.Closed ? piece.End - 1 : piece.End;
  AnsiString name;
  for (size_t i = piece.Begin + 1; i < end; ++i) {
    name += text[i];
    // With doubled quotes on, a doubled closing character gives one character, so "a""b" becomes
    // a"b. Brackets are never doubled.
    if (text[i] == close && close != ']' && dialect.DoubledQuotes) ++i;
  }
  return name;
}

size_t SQLParameterEnd(const AnsiString& text, size_t at) {
  // A ':' right after another ':' is a cast, not a parameter. The answer is at itself when there
  // is no parameter, so a lone ':' gives at and :name gives the index just past name.
  if (text[at] != ':' || (at > 0 && text[at - 1] == ':')) return at;
  const size_t end = RunFrom(text, at + 1, [](char c) { return IsSQLWordChar(c, PlainSQL); });
  return end > at + 1 ? end : at;
}

size_t FindSQLCode(const AnsiString& text, char c, const TSQLDialect& dialect, size_t from) {
  for (size_t at = from; at < text.size();) {
    const TSQLPiece piece = SQLPieceAt(text, at, dialect);
    // Whole pieces are stepped through, and only characters in pieces for which IsCode holds can
    // match.
    for (; at < piece.End; ++at)
      if (piece.IsCode() && text[at] == c) return at;
  }
  return AnsiString::npos;
}

TSQLCursor::TSQLCursor(const AnsiString& text, const TSQLDialect& dialect, size_t from)
    : FText(text), FDialect(dialect), FPos(from) {
  if (!AtEnd()) FPiece = SQLPieceAt(FText, FPos, FDialect);
}

void TSQLCursor::Next() {
  if (InCode()) {
    // The depth changes as the cursor leaves a parenthesis. So the '(' itself still reads the
    // outer depth, and the ')' still reads the inner one.
    if (Char() == '(') ++FDepth;
    else if (Char() == ')') --FDepth;
  }
  if (++FPos >= FPiece.End && !AtEnd()) FPiece = SQLPieceAt(FText, FPos, FDialect);
}

void TSQLCursor::Skip(size_t count) {
  // Skip stops early at the end of the text. Each step goes through Next, so the depth is kept up
  // to date.
  for (size_t i = 0; i < count && !AtEnd(); ++i) Next();
}
