// The one SQL scanner: where the quoted texts, quoted names, comments and words
// of a statement begin and end, by the rules of one dialect. The clause parser,
// the table-name scan, the parameter lists of queries, the server driver's
// parameter rewriting and the SQLite driver's statement checks all read SQL
// through it, so a quote or a comment means the same thing to each of them.
#pragma once

#include <cstddef>

#include "SysUtils.h"

// What a dialect takes for a quote or a comment. ' always quotes a text and "
// always quotes a name; the rest is switched on per dialect.
struct TSQLDialect {
  bool LineComments = false;    // -- up to the end of the line
  bool BlockComments = false;   // /* ... */
  bool NestedComments = false;  // /* /* ... */ */ nest (with BlockComments)
  bool DoubledQuotes = false;   // a doubled quote inside quotes stands for the quote
  bool EscapeStrings = false;   // E'...' takes backslash escapes
  bool DollarQuotes = false;    // $tag$ ... $tag$ quotes a text; '$' continues a word
  bool BackquoteNames = false;  // `name`
  bool BracketNames = false;    // [name]
};

// The clause parser's and the table-name scan's rules: ' and " quote up to the
// next same quote, and nothing else is special.
inline constexpr TSQLDialect PlainSQL{};
// The parameters of a query's text, whatever its database: ', " and ` quote,
// both comment forms.
inline constexpr TSQLDialect ParameterSQL{.LineComments = true, .BlockComments = true, .BackquoteNames = true};
// SQLite's statements.
inline constexpr TSQLDialect SqliteSQL{.LineComments = true, .BlockComments = true, .DoubledQuotes = true,
                                       .BackquoteNames = true, .BracketNames = true};
// PostgreSQL's statements.
inline constexpr TSQLDialect PostgresSQL{.LineComments = true, .BlockComments = true, .NestedComments = true,
                                         .DoubledQuotes = true, .EscapeStrings = true, .DollarQuotes = true};

enum class TSQLPieceKind {
  Blank,    // a run of blanks and line breaks
  Word,     // letters, digits, '_', bytes of 0x80 and above ('$' too where it quotes)
  Text,     // a quoted text: '...', E'...', $tag$...$tag$
  Name,     // a quoted name: "...", `...`, [...]
  Comment,  // -- ... (without its line break) or /* ... */
  Symbol    // any other single character
};

// One piece of a text: [Begin, End). A quote or block comment whose end is
// missing runs to the end of the text and is not Closed.
struct TSQLPiece {
  TSQLPieceKind Kind = TSQLPieceKind::Symbol;
  size_t Begin = 0;
  size_t End = 0;
  bool Closed = true;

  bool IsQuoted() const { return Kind == TSQLPieceKind::Text || Kind == TSQLPieceKind::Name; }
  // Neither quoted nor a comment: what the statement itself says.
  bool IsCode() const { return !IsQuoted() && Kind != TSQLPieceKind::Comment; }
};

// The piece that begins at `at` (before the end of text).
TSQLPiece SQLPieceAt(const AnsiString& text, size_t at, const TSQLDialect& dialect);
// True for a character that continues a word of the dialect.
bool IsSQLWordChar(char c, const TSQLDialect& dialect);
// The text of a quoted name without its quotes, a doubled quote read as one.
AnsiString UnquotedSQLName(const AnsiString& text, const TSQLPiece& piece, const TSQLDialect& dialect);
// A ":NAME" parameter standing at `at` (a ':' that does not follow another, as
// the second of a "::" cast does): the end of its name (letters, digits, '_' and
// bytes of 0x80 and above); `at` itself when none stands there.
size_t SQLParameterEnd(const AnsiString& text, size_t at);
// The first position from `from` on where c stands in code; npos when it does not.
size_t FindSQLCode(const AnsiString& text, char c, const TSQLDialect& dialect, size_t from = 0);

// Walks a text one character at a time, telling for each whether it stands in
// the statement's code and inside how many parentheses opened in code. The
// text must outlive the cursor, so a temporary one is refused.
class TSQLCursor {
public:
  TSQLCursor(const AnsiString& text, const TSQLDialect& dialect, size_t from = 0);
  TSQLCursor(AnsiString&& text, const TSQLDialect& dialect, size_t from = 0) = delete;

  bool AtEnd() const { return FPos >= FText.size(); }
  size_t Pos() const { return FPos; }
  char Char() const { return FText[FPos]; }
  // One character on; Skip(n) goes n characters on.
  void Next();
  void Skip(size_t count);

  // Parentheses opened in code before this character and not yet closed;
  // negative after one closing too many.
  int Depth() const { return FDepth; }
  bool InCode() const { return FPiece.IsCode(); }
  // Inside a quoted text or name, its quotes included.
  bool InQuotes() const { return FPiece.IsQuoted(); }
  bool TopLevel() const { return FDepth == 0 && InCode(); }
  // The closing quote of a quoted text or name.
  bool ClosesQuote() const { return InQuotes() && FPiece.Closed && FPos + 1 == FPiece.End; }

private:
  const AnsiString& FText;
  TSQLDialect FDialect;
  size_t FPos;
  TSQLPiece FPiece;
  int FDepth = 0;
};
