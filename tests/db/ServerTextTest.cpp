// The text a PostgreSQL server receives for a query: ":NAME" and "?N"
// parameters become "$n" in code only, never inside quotes, E'' strings,
// dollar-quoted bodies or comments, and "::" casts stay casts.
#include <gtest/gtest.h>

#include "PgConnection.h"

namespace {

// Each case gives the input, the expected server text and the names in $n order. The names list
// has one entry per distinct number, with an empty name for a ?N placeholder.
TEST(ServerText, ParametersAreRewrittenInCodeOnly) {
  struct Case {
    const char* Name;
    const char* Sql;
    const char* Expected;
    std::vector<AnsiString> Params;
  } cases[] = {
      {"named", "select * from t where a = :A and b = :b", "select * from t where a = $1 and b = $2", {"A", "b"}},
      {"repeated in another case", "select :x, :X, :y", "select $1, $1, $2", {"x", "y"}},
      {"numbered", "select ?2, ?1", "select $2, $1", {"", ""}},
      {"quoted text", "select ':a', 'it''s :b' from t where c = :c", "select ':a', 'it''s :b' from t where c = $1",
       {"c"}},
      {"quoted name", "select \":a\", \"x\"\":b\" from t where c = :c", "select \":a\", \"x\"\":b\" from t where c = $1",
       {"c"}},
      {"E string with an escaped quote", "select E'\\' :a' , :b", "select E'\\' :a' , $1", {"b"}},
      {"E string after a word is none", "select xE'\\' :a', :b'", "select xE'\\' $1', :b'", {"a"}},
      {"backslash in a plain string", "select '\\', :a", "select '\\', $1", {"a"}},
      {"dollar quotes", "select $$ :a ' $$, $fn$ :b $$ $fn$, :c", "select $$ :a ' $$, $fn$ :b $$ $fn$, $1", {"c"}},
      {"a dollar inside a word quotes nothing", "select a$b$ :c", "select a$b$ $1", {"c"}},
      {"positional dollar stays", "select $1 + :a", "select $1 + $1", {"a"}},
      {"line comment", "select 1 -- :a 'x\n, :b", "select 1 -- :a 'x\n, $1", {"b"}},
      {"nested comments", "select /* a /* :b */ :c */ :d", "select /* a /* :b */ :c */ $1", {"d"}},
      {"casts", "select :a::int, x::text, y :: date", "select $1::int, x::text, y :: date", {"a"}},
      {"name ends at a dollar", "select :a$b", "select $1$b", {"a"}},
      {"letters of the code page", "select :n\xE4me", "select $1", {"n\xE4me"}},
      {"a lone colon or question mark", "select a : b, c ?", "select a : b, c ?", {}},
  };
  for (const Case& c : cases) {
    const TServerText text = RewriteForServer(c.Sql);
    EXPECT_EQ(text.Sql, c.Expected) << c.Name;
    EXPECT_EQ(text.ParamNames, c.Params) << c.Name;
    EXPECT_EQ(text.Tail, "") << c.Name;
  }
}

// Only the first statement is rewritten. Tail holds the text after its semicolon, and Empty is
// true when that statement is nothing but blanks and comments, leaving Sql empty.
TEST(ServerText, TheFirstStatementEndsAtASemicolonInCode) {
  struct Case {
    const char* Name;
    const char* Sql;
    const char* Expected;
    const char* Tail;
    bool Empty;
  } cases[] = {
      {"two statements", "select 1; select :a", "select 1", " select :a", false},
      {"semicolon in quotes and comments", "select ';', $$;$$ /* ; */ -- ;\n; x", "select ';', $$;$$ /* ; */ -- ;\n",
       " x", false},
      {"blanks and comments only", "  /* nothing */ -- at all\n ; select 2", "", " select 2", true},
      {"an unclosed quote runs to the end", "select 'a; b", "select 'a; b", "", false},
      {"an unclosed comment runs to the end", "select 1 /* ; :a", "select 1 /* ; :a", "", false},
  };
  for (const Case& c : cases) {
    const TServerText text = RewriteForServer(c.Sql);
    EXPECT_EQ(text.Sql, c.Expected) << c.Name;
    EXPECT_EQ(text.Tail, c.Tail) << c.Name;
    EXPECT_EQ(text.Empty, c.Empty) << c.Name;
  }
}

}  // namespace
