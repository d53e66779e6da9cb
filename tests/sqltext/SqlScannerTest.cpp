// The one SQL scanner: the same text cut into pieces by the rules of each
// dialect, the cursor's view of code and depth, and the helpers on top.
#include <gtest/gtest.h>

#include "SqlScanner.h"

namespace {

// Each piece as KIND[text], an unclosed one marked with a '~'.
std::string Pieces(const AnsiString& text, const TSQLDialect& dialect) {
  // The letters are in the order of TSQLPieceKind's values. In the cases, W marks a word, T a
  // string, N a quoted name, C a comment and S a single symbol. Blank pieces are skipped, and each
  // step starts at the last piece's End, so the pieces cover the text in order.
  static const char kinds[] = {'B', 'W', 'T', 'N', 'C', 'S'};
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const TSQLPiece piece = SQLPieceAt(text, at, dialect);
    if (piece.Kind == TSQLPieceKind::Blank) {
      at = piece.End;
      continue;
    }
    out += kinds[int(piece.Kind)];
    out += "[" + text.substr(piece.Begin, piece.End - piece.Begin) + "]";
    if (!piece.Closed) out += '~';
    at = piece.End;
  }
  return out;
}

TEST(SqlScanner, PiecesByDialect) {
  struct Case {
    const char* Name;
    TSQLDialect Dialect;
    const char* Text;
    const char* Expected;
  } cases[] = {
      {"plain: quotes only", PlainSQL, "a 'b' \"c\" -- d", "W[a]T['b']N[\"c\"]S[-]S[-]W[d]"},
      {"plain: a doubled quote is two texts", PlainSQL, "'it''s'", "T['it']T['s']"},
      {"plain: an unclosed quote", PlainSQL, "x 'y z", "W[x]T['y z]~"},
      {"plain: brackets and backquotes are symbols", PlainSQL, "[a] `b`", "S[[]W[a]S[]]S[`]W[b]S[`]"},
      {"sqlite: doubled quotes stay inside", SqliteSQL, "'it''s' \"a\"\"b\"", "T['it''s']N[\"a\"\"b\"]"},
      {"sqlite: bracket and backquote names", SqliteSQL, "[my name] `x``y`", "N[[my name]]N[`x``y`]"},
      {"sqlite: comments", SqliteSQL, "a -- b\nc /* d /* e */ f */", "W[a]C[-- b]W[c]C[/* d /* e */]W[f]S[*]S[/]"},
      {"sqlite: an unclosed comment", SqliteSQL, "a /* b", "W[a]C[/* b]~"},
      {"sqlite: no E strings", SqliteSQL, "E'\\' x'", "W[E]T['\\']W[x]T[']~"},
      {"postgres: nested comments", PostgresSQL, "/* a /* b */ c */ d", "C[/* a /* b */ c */]W[d]"},
      {"postgres: E strings", PostgresSQL, "E'\\'' e'x' xE'\\'", "W[E]T['\\'']W[e]T['x']W[xE]T['\\']"},
      {"postgres: dollar quotes", PostgresSQL, "$$a'b$$ $q$ $$ $q$", "T[$$a'b$$]T[$q$ $$ $q$]"},
      {"postgres: a dollar in a word or before a digit", PostgresSQL, "a$b$ $1 $x", "W[a$b$]W[$1]W[$x]"},
      {"postgres: an unclosed dollar quote", PostgresSQL, "$t$ a", "T[$t$ a]~"},
      {"postgres: casts are symbols", PostgresSQL, "a::int", "W[a]S[:]S[:]W[int]"},
      {"parameters: backquotes quote, no brackets", ParameterSQL, "`a` [b]", "N[`a`]S[[]W[b]S[]]"},
      {"code page letters are word letters", SqliteSQL, "n\xE4me", "W[n\xE4me]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Pieces(c.Text, c.Dialect), c.Expected) << c.Name;
}

TEST(SqlScanner, CursorTellsCodeDepthAndClosingQuotes) {
  // For each character: t top level, c code inside parentheses, a blank for
  // code after one closing parenthesis too many, q quoted, Q the closing
  // quote, m comment.
  struct Case {
    TSQLDialect Dialect;
    const char* Text;
    const char* Expected;
  } cases[] = {
      {PlainSQL, "a(b)c", "ttcct"},
      {PlainSQL, "x'(y'z", "tqqqQt"},
      {PlainSQL, "(\"a\")", "tqqQc"},
      {PlainSQL, "a)b(", "tt  "},
      {SqliteSQL, "a--(\n(b)", "tmmmttcc"},
      {PostgresSQL, "$$()$$(", "qqqqqQt"},
  };
  for (const Case& c : cases) {
    const AnsiString text = c.Text;
    std::string seen;
    // ClosesQuote is asked first so the closing quote gets its own letter. An opening quote counts
    // as quoted, and parentheses inside quotes or comments leave the depth alone. An opening '('
    // is top level while its ')' is not. After one unmatched ')', nothing, not even a later '(',
    // is top level or inside parentheses.
    for (TSQLCursor cursor(text, c.Dialect); !cursor.AtEnd(); cursor.Next()) {
      if (cursor.ClosesQuote()) seen += 'Q';
      else if (cursor.InQuotes()) seen += 'q';
      else if (!cursor.InCode()) seen += 'm';
      else if (cursor.TopLevel()) seen += 't';
      else seen += cursor.Depth() > 0 ? 'c' : ' ';
    }
    EXPECT_EQ(seen, c.Expected) << c.Text;
  }
}

// UnquotedSQLName drops the quotes and undoubles quote characters inside. Position 7 starts
// "a""b", giving a"b, and position 15 starts [c d]. An unclosed name loses only its opening quote.
TEST(SqlScanner, NamesParametersAndCodeSearch) {
  const AnsiString sql = "select \"a\"\"b\", [c d], ':x' from t where y = :y and z = :z::int; -- ;";
  TSQLPiece name = SQLPieceAt(sql, 7, SqliteSQL);
  EXPECT_EQ(UnquotedSQLName(sql, name, SqliteSQL), "a\"b");
  name = SQLPieceAt(sql, 15, SqliteSQL);
  EXPECT_EQ(UnquotedSQLName(sql, name, SqliteSQL), "c d");
  EXPECT_EQ(UnquotedSQLName("\"open", SQLPieceAt("\"open", 0, SqliteSQL), SqliteSQL), "open");

  // SQLParameterEnd gives the end of a :name parameter. Where none begins, as at either colon of
  // the ::int cast or at a blank, it returns the start itself.
  const size_t y = sql.find(":y");
  EXPECT_EQ(SQLParameterEnd(sql, y), y + 2);
  const size_t z = sql.find(":z");
  EXPECT_EQ(SQLParameterEnd(sql, z), z + 2);
  EXPECT_EQ(SQLParameterEnd(sql, z + 2), z + 2) << "the first colon of a cast";
  EXPECT_EQ(SQLParameterEnd(sql, z + 3), z + 3) << "the second colon of a cast";
  EXPECT_EQ(SQLParameterEnd(sql, sql.find(' ')), sql.find(' '));

  // FindSQLCode skips characters inside strings, quoted names and comments. The optional last
  // argument is where the search starts: from 2 in "x; y; z" it finds the second ';' at 4.
  EXPECT_EQ(FindSQLCode(sql, ';', SqliteSQL), sql.find(';'));
  EXPECT_EQ(FindSQLCode("a ';' \";\" /*;*/ b", ';', SqliteSQL), AnsiString::npos);
  EXPECT_EQ(FindSQLCode("x; y; z", ';', SqliteSQL, 2), 4u);
}

}  // namespace
