// A table row whose key is its row id keeps being found after the key changed.
#include "DbFixture.h"

namespace {

class RowIdTest : public DbTest {};

TEST_F(RowIdTest, ARowEditedAgainAfterItsKeyChangedIsStillWritten) {
  MakeNums();  // N INTEGER PRIMARY KEY: the key is SQLite's row id itself
  TTable t(nullptr);
  t.SetDatabaseName(Data());
  t.SetTableName("nums");
  t.Open();
  ASSERT_TRUE(t.Locate("N", "2", {}));
  t.Edit();
  t.FieldByName("N")->SetAsInteger(20);
  t.Post();
  t.Edit();
  t.FieldByName("NAME")->SetAsString("twenty");
  t.Post();
  t.Close();
  TQuery q(nullptr);
  q.SetDatabaseName(Data());
  q.SQL()->SetText("select NAME from nums where N = 20");
  q.Open();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.FieldByName("NAME")->AsString(), "twenty");
}

}  // namespace
