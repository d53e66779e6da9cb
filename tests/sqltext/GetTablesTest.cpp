// Table names found in statement texts: plain lists, joins, aliases, paths and
// sub-selects.
#include <gtest/gtest.h>

#include "GetTables.h"

namespace {

// Each case runs GetTableNames on one statement. Names come one per line, joined by CRLF, and
// plain names are in lower case ("Customer AS C" gives customer=c). withAlias adds =alias,
// repeating the name when there is none (customer=customer). Only the outer statement's FROM list
// counts: tables of a union's second select, of sub-selects and of quoted text are left out. For
// insert, update and delete only the target table is given.
TEST(GetTables, TableNamesOfStatements) {
  struct Case {
    const char* sql;
    // keepPath keeps the leading '/' of a quoted path ('/data/sales/orders.db' instead of
    // 'data/sales/orders.db'), while an unquoted path data/orders.db gives only orders.db. In the
    // join cases the comma list comes first, so "a x inner join b y on (...), d" gives a, then d,
    // then b.
    bool withAlias, keepPath;
    const char* expected;
  } cases[] = {
      {"select * from customer c, orders o", false, false, "customer\r\norders"},
      {"select * from customer c, orders o", true, false, "customer=c\r\norders=o"},
      {"SELECT * FROM Customer AS C WHERE x=1", true, false, "customer=c"},
      {"select * from customer", true, false, "customer=customer"},
      {"select *\r\nfrom customer c\r\nwhere c.id > 0", true, false, "customer=c"},
      {"select *\nfrom t\norder by a", false, false, "t"},
      {"select *   from t", false, false, "t"},
      {"select * from t limit 5", true, false, "t=t"},
      {"select a from t group by a", false, false, "t"},
      {"select a from t union select b from u", false, false, "t"},
      {"select a from t where b in (select c from u)", false, false, "t"},
      {"select a, (select max(b) from u) from t", false, false, "t"},
      {"select * from t where n = ' from x, y'", false, false, "t"},
      {"select * from customer c left outer join orders o on c.id = o.cid where o.n > 1", true, false,
       "customer=c\r\norders=o"},
      {"select * from a join b on a.id=b.id join c on b.id=c.id", false, false, "a\r\nb\r\nc"},
      {"select * from a x inner join b y on (x.id = y.id), d", true, false, "a=x\r\nd=d\r\nb=y"},
      {"select * from a natural join b", false, false, "a\r\nb"},
      {"select * from a join b using (id)", true, false, "a=a\r\nb=b"},
      {"select * from \"my table\" m", true, false, "\"my table\"=m"},
      {"select * from \"my table\" m", false, false, "\"my table\""},
      {"select * from \"my table\"", true, false, "\"my table\"=\"my table\""},
      {"select * from '/data/sales/orders.db' o", false, false, "'data/sales/orders.db'"},
      {"select * from '/data/sales/orders.db' o", false, true, "'/data/sales/orders.db'"},
      {"select * from '/data/sales/orders.db' o", true, false, "'data/sales/orders.db'=o"},
      {"select * from data/orders.db", false, false, "orders.db"},
      {"delete from orders where id=1", false, false, "orders"},
      {"update orders set x=1 where id in (select id from old)", false, false, "orders"},
      {"insert into orders (a, b) values (1, 2)", false, false, "orders"},
      {"insert into orders(a) values (1)", false, false, "orders"},
      {"insert into archive select * from orders", false, false, "archive"},
      {"create table x (a int)", false, false, ""},
      {"", false, false, ""},
  };
  // The stream text names the statement and both switches, since all cases share one test.
  for (const Case& c : cases)
    EXPECT_EQ(GetTableNames(c.sql, c.withAlias, c.keepPath), c.expected)
        << c.sql << " alias=" << c.withAlias << " path=" << c.keepPath;
}

// GetStatementTables gives another form. It lists each FROM entry as written, alias and spacing
// included, then each joined table, every one followed by a comma. A statement without FROM gives
// an empty text.
TEST(GetTables, StatementTablesListJoinsAfterTheFromList) {
  EXPECT_EQ(GetStatementTables("select * from customer c left join orders o on c.id = o.cid, items i"),
            "customer c  , items i,orders o,");
  EXPECT_EQ(GetStatementTables("select 1"), "");
}

// GetSubselectTables lists only tables of parenthesised selects, nested ones too, in the order
// their FROM appears. Without keepPath a quoted path shrinks to its last part and loses its quotes
// ('/x/y/u.db' gives u.db), while a quoted name with no path keeps them ('u').
TEST(GetTables, SubselectTables) {
  struct Case {
    const char* sql;
    bool keepPath;
    const char* expected;
  } cases[] = {
      {"select * from t where a in (select b from u) and c in ( select d from v)", false, "u\r\nv"},
      {"select * from t", false, ""},
      {"select * from t where a in (select b from u where c in (select d from v))", false, "u\r\nv"},
      {"select * from t where a in (select (select max(x) from w) from u)", false, "u\r\nw"},
      {"select * from t where a in (select b\r\nfrom u)", false, "u"},
      {"select * from t where a in (select b from '/x/y/u.db')", false, "u.db"},
      {"select * from t where a in (select b from '/x/y/u.db')", true, "'/x/y/u.db'"},
      {"select * from t where a in (select b from 'u')", false, "'u'"},
      {"select * from t where a in (select 1)", false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetSubselectTables(c.sql, c.keepPath), c.expected) << c.sql << " path=" << c.keepPath;
}

}  // namespace
