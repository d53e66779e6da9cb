// Reading a dataset's rows for a chart: no events, the cursor and open state kept,
// and observers told of opening and closing.
#include "DbFixture.h"

namespace {

class QuietReadTest : public DbTest {};

// Counts every event and observer call of a dataset.
struct TEventCounter : TDataSetObserver {
  // The events field counts calls of any of the six dataset events. The opened and closed fields
  // count only observer notices.
  int events = 0, opened = 0, closed = 0;
  // Attach replaces whatever handlers the dataset had. Each test removes the observer again before
  // the counter, which is declared after the dataset, goes out of scope.
  void Attach(TDataSet& d) {
    for (TDataSetNotifyEvent* e : {&d.BeforeOpen, &d.AfterOpen, &d.BeforeClose, &d.AfterClose, &d.BeforeScroll,
                                   &d.AfterScroll})
      *e = [this](TDataSet*) { ++events; };
    d.AddObserver(this);
  }
  void DataSetOpened(TDataSet*) override { ++opened; }
  void DataSetClosed(TDataSet*) override { ++closed; }
};

std::string ReadNames(TDataSet& q) {
  std::string names;
  // ReadRowsQuietly calls the lambda once per row, so each name is followed by a comma.
  q.ReadRowsQuietly([&] { names += q.FieldByName("NAME")->AsString() + ","; });
  return names;
}

TEST_F(QuietReadTest, ReadsEveryRowWithoutEventsAndReturnsToTheRecord) {
  MakeNums();
  for (bool uni : {false, true}) {
    SCOPED_TRACE(uni ? "unidirectional" : "bidirectional");
    TQuery q(nullptr);
    q.SetDatabaseName(Data());
    q.SetUniDirectional(uni);
    q.SQL()->SetText("select N, NAME from nums order by N");
    q.Open();
    // This moves from row 1 to N 3, mid-way through the result, so the test can check the read
    // returns there.
    q.MoveBy(2);
    TEventCounter counter;
    counter.Attach(q);
    EXPECT_EQ(ReadNames(q), "one,two,three,four,five,");
    EXPECT_EQ(counter.events, 0);
    EXPECT_EQ(counter.opened + counter.closed, 0);
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.FieldByName("N")->AsInteger(), 3);
    EXPECT_FALSE(q.Bof());
    EXPECT_FALSE(q.Eof());
    // Next reaching N 4 shows the cursor itself was restored, not just the field values shown.
    q.Next();
    EXPECT_EQ(q.FieldByName("N")->AsInteger(), 4);
    // At the end the dataset stays at its end.
    q.Last();
    ReadNames(q);
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.FieldByName("N")->AsInteger(), 5);
    q.RemoveObserver(&counter);
  }
}

TEST_F(QuietReadTest, AClosedDatasetIsOpenedForTheReadAndClosedAgain) {
  MakeNums();
  TQuery q(nullptr);
  q.SetDatabaseName(Data());
  q.SetUniDirectional(true);
  q.SQL()->SetText("select N, NAME from nums order by N");
  TEventCounter counter;
  counter.Attach(q);
  EXPECT_EQ(ReadNames(q), "one,two,three,four,five,");
  EXPECT_FALSE(q.Active());
  EXPECT_EQ(counter.events, 0);
  EXPECT_EQ(counter.opened + counter.closed, 0);
  // A failing visit still closes it again.
  EXPECT_THROW(q.ReadRowsQuietly([&] { q.FieldByName("MISSING"); }), EDatabaseError);
  EXPECT_FALSE(q.Active());
  q.RemoveObserver(&counter);
}

TEST_F(QuietReadTest, ObserversHearOfOpeningAndClosingAfterTheEvents) {
  MakeNums();
  TQuery q(nullptr);
  q.SetDatabaseName(Data());
  q.SQL()->SetText("select N from nums");
  TEventCounter counter;
  counter.Attach(q);
  q.Open();
  q.Close();
  // Unlike a quiet read, a normal Open and Close each notify the observer once.
  EXPECT_EQ(counter.opened, 1);
  EXPECT_EQ(counter.closed, 1);
  q.RemoveObserver(&counter);
  q.Open();
  // After removal the counter hears nothing more.
  EXPECT_EQ(counter.opened, 1);
}

}  // namespace
