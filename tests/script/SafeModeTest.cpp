// Safe mode: every script operation that writes a file, starts a process or
// changes data is refused with a message naming it, before it acts; reading
// files and data still works.
#include <sqlite3.h>

#include <filesystem>
#include <functional>

#include "DBTables.h"
#include "SafeMode.h"
#include "ScriptAppFixture.h"
#include "SqliteConnection.h"

namespace {

class SafeModeTest : public ScriptAppTest {
protected:
  void SetUp() override {
    ScriptAppTest::SetUp();
    std::filesystem::create_directories(Dir / "data");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(PathOf("data/city.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "create table city (ID INTEGER, NAME VARCHAR(20)); insert into city values (1,'one');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    Q1 = new TQuery(Report);  // freed by the report
    Q1->SetName("Q1");
    Q1->SetDatabaseName(PathOf("data"));
    WriteAll(PathOf("existing.txt"), "before\r\n");
  }
  void TearDown() override {
    SetSafeMode(false);
    Session().Close();
    ScriptAppTest::TearDown();
  }

  // The first message shown while the expression runs as in a program, its
  // stop question cut off.
  std::string Refusal(const std::string& expression) {
    TQueuedDialog dialog;
    dialog.Install();
    ScriptSession().InteractiveErrors = true;
    Eval(expression);
    ScriptSession().InteractiveErrors = false;
    if (dialog.Shown.empty()) return "<nothing shown>";
    return dialog.Shown.front().substr(0, dialog.Shown.front().find('\r'));
  }

  TQuery* Q1 = nullptr;

  int Rows(const std::string& table) {
    sqlite3* db = nullptr;
    sqlite3_open(PathOf("data/" + table + ".db").c_str(), &db);
    sqlite3_stmt* st = nullptr;
    int rows = -1;
    if (sqlite3_prepare_v2(db, ("select count(*) from " + table).c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      rows = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
  }
};

// Each case: what to set up, the expression, the refused operation as the
// message names it, and whether its effect happened. Every case runs twice:
// in safe mode it must be refused without effect, outside it must take effect,
// so a case that could not show a fault fails.
TEST_F(SafeModeTest, WritingOperationsAreRefusedByNameAndLeaveNoTrace) {
  auto* move = new TBatchMove(Report);  // freed by the report
  move->SetName("BatchMove1");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(PathOf("data/copy.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "create table copy (ID INTEGER, NAME VARCHAR(20));", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  auto* target = new TTable(Report);  // freed by the report
  target->SetName("T1");
  target->SetDatabaseName(PathOf("data"));
  target->SetTableName("copy");
  auto* source = new TQuery(Report);  // freed by the report
  source->SetName("Q2");
  source->SetDatabaseName(PathOf("data"));
  source->SQL()->SetText("select * from city");
  move->SetSource(source);
  move->SetDestination(target);

  const std::string made = PathOf("made.txt");
  const std::string existing = PathOf("existing.txt");
  const std::string sqlRefused = std::string(": ") + SqlWriteRefused;
  auto exists = [](std::string file) { return [file] { return std::filesystem::exists(file); }; };
  auto sql = [this](std::string text) { return [this, text] { Q1->Close(); Q1->SQL()->SetText(text); }; };
  auto reopen = [this, existing] {
    WriteAll(existing, "before\r\n");
    Eval("OPENFILE('" + existing + "')");
  };
  struct Case {
    std::function<void()> Setup;
    std::string Expression, Message;
    std::function<bool()> Happened;
  };
  const std::vector<Case> cases = {
      {{}, "CREATEFILE('" + made + "')", SafeModeMessage("CREATEFILE"), exists(made)},
      {{}, "RUN('/bin/sh -c \"echo x > " + made + "\"', TRUE, FALSE)", SafeModeMessage("RUN"), exists(made)},
      {{}, "Q1.SQL.SAVETOFILE('" + made + "')", SafeModeMessage("Q1.SQL.SAVETOFILE"), exists(made)},
      {reopen, "WRITE('x')", SafeModeMessage("WRITE"),
       [this, existing] { Eval("CLOSEFILE"); return ReadAll(existing) != "before\r\n"; }},
      {reopen, "WRITELN('x')", SafeModeMessage("WRITELN"),
       [this, existing] { Eval("CLOSEFILE"); return ReadAll(existing) != "before\r\n"; }},
      {{}, "BATCHMOVE1.EXECUTE", SafeModeMessage("BATCHMOVE1.EXECUTE"), [this] { return Rows("copy") > 0; }},
      {sql("insert into city values (2, 'two')"), "Q1.EXECSQL", "Q1.EXECSQL" + sqlRefused,
       [this] { return Rows("city") == 2; }},
      {sql("create table fresh (A INTEGER)"), "Q1.EXECSQL", "Q1.EXECSQL" + sqlRefused,
       exists(PathOf("data/fresh.db"))},
      {sql("drop table city"), "Q1.EXECSQL", "Q1.EXECSQL" + sqlRefused,
       [this] { return !std::filesystem::exists(PathOf("data/city.db")); }},
      {sql("attach database '" + PathOf("attached.db") + "' as x; create table x.t (A INTEGER)"), "Q1.EXECSQL",
       "Q1.EXECSQL" + sqlRefused, exists(PathOf("attached.db"))},
      {sql("vacuum into '" + PathOf("copy-of-city.db") + "'"), "Q1.EXECSQL", "Q1.EXECSQL" + sqlRefused,
       exists(PathOf("copy-of-city.db"))},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(made);
    SetSafeMode(true);
    if (c.Setup) c.Setup();
    EXPECT_EQ(Refusal(c.Expression), c.Message) << c.Expression;
    EXPECT_FALSE(c.Happened()) << c.Expression;
    SetSafeMode(false);
    if (c.Setup) c.Setup();
    Eval(c.Expression);
    EXPECT_TRUE(c.Happened()) << "outside safe mode: " << c.Expression;
  }
}

TEST_F(SafeModeTest, ReadingFilesAndDataStillWorks) {
  SetSafeMode(true);
  Q1->SQL()->SetText("select NAME from city");
  EXPECT_EQ(Eval("Q1.OPEN"), "TRUE");
  EXPECT_EQ(Eval("Q1.F('NAME')"), "one");
  EXPECT_EQ(Eval("OPENFILE('" + PathOf("existing.txt") + "')"), "TRUE");
  EXPECT_EQ(Eval("READLN"), "before");
  EXPECT_EQ(Eval("CLOSEFILE"), "TRUE");
  EXPECT_EQ(Eval("Q1.SQL.LOADFROMFILE('" + PathOf("existing.txt") + "')"), "TRUE");
}

}  // namespace
