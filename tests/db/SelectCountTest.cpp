// Counting the rows of a query's statement on its own database.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "DBTables.h"
#include "SelectCount.h"
#include "TestDirs.h"
#include "uParseQuery.h"

namespace fs = std::filesystem;

namespace {

// A STANDARD database directory with the table nums (N 1..5, NAME).
class SelectCountTest : public ::testing::Test {
protected:
  void SetUp() override {
    sqlite3* db = nullptr;
    // The table file is written straight through SQLite in the temporary directory, so no dataset
    // code is involved in setting it up.
    ASSERT_EQ(sqlite3_open((Dir + "/nums.db").c_str(), &db), SQLITE_OK);
    int rc = sqlite3_exec(db,
                          "create table nums (N INTEGER PRIMARY KEY, NAME VARCHAR(10));"
                          "insert into nums values (1,'one'),(2,'two'),(3,'three'),(4,'four'),(5,'five');",
                          nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The result is checked only after closing, so the handle is closed even when the script
    // fails.
    ASSERT_EQ(rc, SQLITE_OK);
  }
  void TearDown() override { Session().Close(); }
  int Count(TQuery& query, const AnsiString& sql) {
    query.SetDatabaseName(Dir);
    query.SQL()->SetText(sql);
    // The text is read back first, so the comparison uses whatever form Text returns.
    AnsiString before = query.SQL()->Text();
    int count = SelectCount(query);
    EXPECT_EQ(query.SQL()->Text(), before) << "the query itself must not change";
    return count;
  }
  // Settings and Dir are both built from Temp, so Temp has to be declared, and therefore
  // initialised, first.
  vorda::test::TTempDir Temp{"selectcount-test"};
  vorda::test::TSettingsDir Settings{Temp / "config"};
  std::string Dir = Temp.Path().string();
};

TEST_F(SelectCountTest, CountsTheRowsOfTheStatement) {
  struct Case {
    const char* sql;
    int expected;
  } cases[] = {
      {"select * from nums", 5},
      {"select N, NAME\r\nfrom nums\r\nwhere N > 2\r\norder by NAME", 3},
      {"select N % 2, count(*) from nums group by N % 2", 2},
      {"select distinct N % 2 from nums", 2},
      {"select N from nums union all select N + 10 from nums", 10},
      {"select * from nums;", 5},
      {"select * from nums where NAME = 'none'", 0},
      {"select * from missing", -1},
      {"select from where", -1},
      {"", -1},
  };
  for (const Case& c : cases) {
    TQuery query(nullptr);
    EXPECT_EQ(Count(query, c.sql), c.expected) << c.sql;
  }
}

TEST_F(SelectCountTest, LeavesTheQueryAsItWasAndTheParserOnTheCount) {
  TQuery query(nullptr);
  query.SetDatabaseName(Dir);
  query.SQL()->SetText("select * from nums where N <= :LIMIT");
  query.ParamByName("LIMIT")->SetAsInteger(4);
  // The bound LIMIT of 4 is applied when counting.
  EXPECT_EQ(SelectCount(query), 4);
  // Reading the text back gives its single line ending in CRLF, unchanged otherwise, and the query
  // is still closed.
  EXPECT_EQ(query.SQL()->Text(), "select * from nums where N <= :LIMIT\r\n");
  EXPECT_FALSE(query.Active());
  // The parser's text is left on the wrapping count statement, which selects from the original
  // one.
  EXPECT_EQ(GetSQLText().substr(0, 33), "select Count(*) as xSelCnt from (");
}

TEST_F(SelectCountTest, OtherStatementsAreNotRun) {
  TQuery query(nullptr);
  // A non-select gives -1 and does not run. The next count, still 5, shows that no row was
  // deleted.
  EXPECT_EQ(Count(query, "delete from nums"), -1);
  EXPECT_EQ(Count(query, "select * from nums"), 5);
}

}  // namespace
