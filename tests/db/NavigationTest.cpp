// Dataset navigation: moving, counting and the open, close and scroll events on
// real SQLite tables, bidirectional and unidirectional.
#include <functional>

#include "DbFixture.h"

namespace {

// Adds nothing to DbTest, whose MakeNums, Data and Session helpers every test here relies on.
class NavigationTest : public DbTest {};

// One scripted cursor move with the state expected after it. The steps run in array order on the
// same open query, so each expectation depends on where the step before left the cursor.
struct Step {
  const char* what;
  // For steps that are not MoveBy the function returns 0, which is why their moved column is 0.
  std::function<int(TDataSet&)> move;  // answers MoveBy's result, else 0
  int moved;
  // The query orders by N, and N runs from 1 to 5, so this is also the one-based row position.
  int n;  // N of the current row
  bool bof, eof;
};

// Worked trace: "moveby 10" starts on row 3, moves only 2 rows to reach row 5 and sets Eof.
// "moveby -3" then goes from 5 to 2. "moveby -5" from row 2 moves just -1, landing on row 1 with
// Bof set. Bof is also true right after open and after First, and MoveBy(0) keeps it.
const Step Steps[] = {
    {"open", [](TDataSet&) { return 0; }, 0, 1, true, false},
    {"next", [](TDataSet& d) { d.Next(); return 0; }, 0, 2, false, false},
    {"moveby 2", [](TDataSet& d) { return d.MoveBy(2); }, 2, 4, false, false},
    {"prior", [](TDataSet& d) { d.Prior(); return 0; }, 0, 3, false, false},
    {"moveby 10 stops at the end", [](TDataSet& d) { return d.MoveBy(10); }, 2, 5, false, true},
    {"next at eof", [](TDataSet& d) { d.Next(); return 0; }, 0, 5, false, true},
    {"moveby -3", [](TDataSet& d) { return d.MoveBy(-3); }, -3, 2, false, false},
    {"moveby -5 stops at the start", [](TDataSet& d) { return d.MoveBy(-5); }, -1, 1, true, false},
    {"prior at bof", [](TDataSet& d) { d.Prior(); return 0; }, 0, 1, true, false},
    {"last", [](TDataSet& d) { d.Last(); return 0; }, 0, 5, false, true},
    {"first", [](TDataSet& d) { d.First(); return 0; }, 0, 1, true, false},
    {"moveby 0", [](TDataSet& d) { return d.MoveBy(0); }, 0, 1, true, false},
};

// The same step table must hold in both modes, so a unidirectional query has to support the
// backward moves, Last and First as well.
TEST_F(NavigationTest, BothKindsOfQueryMoveAlike) {
  MakeNums();
  for (bool uni : {false, true}) {
    TQuery q(nullptr);
    q.SetDatabaseName(Data());
    q.SetUniDirectional(uni);
    q.SQL()->SetText("select N, NAME from nums order by N");
    q.Open();
    for (const Step& s : Steps) {
      int moved = s.move(q);
      // The trace names the mode and the step, so a failing expectation shows which iteration of
      // the two nested loops produced it.
      SCOPED_TRACE(std::string(uni ? "unidirectional " : "bidirectional ") + s.what);
      EXPECT_EQ(moved, s.moved);
      EXPECT_EQ(q.FieldByName("N")->AsInteger(), s.n);
      EXPECT_EQ(q.Bof(), s.bof);
      EXPECT_EQ(q.Eof(), s.eof);
    }
    // The walk has visited every row, so the count is 5 whichever mode was used.
    EXPECT_EQ(q.RecordCount(), 5);
  }
}

TEST_F(NavigationTest, ReadingToTheEndVisitsEveryRowOnce) {
  MakeNums();
  for (bool uni : {false, true}) {
    TQuery q(nullptr);
    q.SetDatabaseName(Data());
    q.SetUniDirectional(uni);
    q.SQL()->Add("select NAME from nums order by N");
    q.Open();
    std::string names;
    // Eof is checked before each read and becomes true only on a Next past row 5. The last row is
    // therefore read once and not repeated.
    for (; !q.Eof(); q.Next()) names += q.Fields()[0]->AsString() + ",";
    EXPECT_EQ(names, "one,two,three,four,five,") << uni;
  }
}

// LOW = 1 leaves the rows N 2 to 5. The first count is asked for while the cursor is still on the
// first row, before the end has been fetched. The second count comes after Last has fetched
// everything.
TEST_F(NavigationTest, RecordCountBeforeAllRowsAreFetchedAsksTheDatabase) {
  MakeNums();
  for (bool uni : {false, true}) {
    TQuery q(nullptr);
    q.SetDatabaseName(Data());
    q.SetUniDirectional(uni);
    // A trailing semicolon after the statement is accepted.
    q.SQL()->SetText("select * from nums where N > :LOW;");
    q.ParamByName("LOW")->SetAsInteger(1);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 4) << uni;
    EXPECT_EQ(q.FieldByName("N")->AsInteger(), 2) << "counting must not move the cursor";
    q.Last();
    // Once all rows are fetched, the count must still be 4 and not 4 plus the rows already
    // counted.
    EXPECT_EQ(q.RecordCount(), 4) << uni;
  }
}

TEST_F(NavigationTest, EmptyResultIsBofAndEof) {
  MakeNums();
  TQuery q(nullptr);
  q.SetDatabaseName(Data());
  q.SQL()->SetText("select * from nums where N > 100");
  q.Open();
  EXPECT_TRUE(q.IsEmpty());
  // On an empty result MoveBy moves nothing and returns 0, and field values read as null instead
  // of throwing.
  EXPECT_EQ(q.MoveBy(3), 0);
  EXPECT_TRUE(q.FieldByName("NAME")->IsNull());
  EXPECT_EQ(q.RecordCount(), 0);
  q.Last();
  EXPECT_TRUE(q.Bof() && q.Eof());
}

// A unidirectional query cannot step back, so First has to execute the statement again. The row
// inserted in the meantime, N 0, sorts first and proves the statement ran anew.
TEST_F(NavigationTest, MovingBackInAUnidirectionalQueryRunsTheStatementAgain) {
  MakeNums();
  TQuery q(nullptr);
  q.SetDatabaseName(Data());
  q.SetUniDirectional(true);
  q.SQL()->SetText("select N from nums order by N");
  q.Open();
  // This leaves the cursor on N 4, three rows past the first.
  q.MoveBy(3);
  // A row added meanwhile shows up only because the statement runs anew.
  Session().OpenDatabase(Data())->Execute("insert into nums values (0, 'zero')");
  q.First();
  EXPECT_EQ(q.Fields()[0]->AsInteger(), 0);
  // The mode can only be switched while the dataset is closed.
  EXPECT_THROW(q.SetUniDirectional(false), EDatabaseError);  // not while open
}

// On a closed dataset the moves and RecordCount throw. Eof and FieldCount still answer without
// throwing, with true and 0.
TEST_F(NavigationTest, ClosedDataSetRefusesToMove) {
  TQuery q(nullptr);
  EXPECT_THROW(q.Next(), EDatabaseError);
  EXPECT_THROW(q.RecordCount(), EDatabaseError);
  EXPECT_TRUE(q.Eof());
  EXPECT_EQ(q.FieldCount(), 0);
}

TEST_F(NavigationTest, EventsFireInOrderWithTheirCounts) {
  MakeNums();
  TQuery q(nullptr);
  q.SetDatabaseName(Data());
  q.SQL()->SetText("select * from nums order by N");
  std::vector<std::string> log;
  // Builds one handler per event name. Each handler appends the name and a plus or minus sign for
  // whether the dataset was active at that moment. The handler captures log and q by reference and
  // the literal name by value.
  auto record = [&](const char* name) {
    return TDataSetNotifyEvent([&log, name, &q](TDataSet* ds) {
      EXPECT_EQ(ds, &q);
      log.push_back(name + std::string(ds->Active() ? "+" : "-"));
    });
  };
  q.BeforeOpen = record("BeforeOpen");
  q.AfterOpen = record("AfterOpen");
  q.BeforeScroll = record("BeforeScroll");
  q.AfterScroll = record("AfterScroll");
  q.BeforeClose = record("BeforeClose");
  q.AfterClose = record("AfterClose");
  q.Open();
  q.Next();
  // The case-insensitive search finds the row named four, which is a real move, so it fires both
  // scroll events.
  EXPECT_TRUE(q.Locate("NAME", "FOUR", TLocateOptions{loCaseInsensitive}));
  EXPECT_FALSE(q.Locate("NAME", "none", {}));
  q.Close();
  const std::vector<std::string> expected = {
      "BeforeOpen-", "AfterOpen+", "AfterScroll+",                    // open lands on the first row
      "BeforeScroll+", "AfterScroll+",                                // next
      "BeforeScroll+", "AfterScroll+",                                // locate found
      "BeforeScroll+",                                                // locate not found
      "BeforeClose+", "AfterClose-"};
  EXPECT_EQ(log, expected);
}

// An SQL error raised inside Open must propagate as EDatabaseError. It must leave Active false and
// skip AfterOpen entirely.
TEST_F(NavigationTest, FailingOpenLeavesTheDataSetClosedWithoutAfterOpen) {
  MakeNums();
  TQuery q(nullptr);
  q.SetDatabaseName(Data());
  q.SQL()->SetText("select nosuchcolumn from nums");
  int afterOpen = 0;
  q.AfterOpen = TDataSetNotifyEvent([&](TDataSet*) { ++afterOpen; });
  EXPECT_THROW(q.Open(), EDatabaseError);
  EXPECT_FALSE(q.Active());
  EXPECT_EQ(afterOpen, 0);
}

}  // namespace
