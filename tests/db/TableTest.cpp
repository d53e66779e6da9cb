// Tables and batch moves: editing through to the file, creating and deleting
// table files, index order and the five batch-move modes.
#include "DbFixture.h"

namespace {

// Fixture that adds Dump, which reads a table's content back through a separate query instead of
// the dataset under test.
class TableTest : public DbTest {
protected:
  // Renders each row as its fields joined by commas and closed by ";", ordered by the first
  // column; rows (1,a) and (2,NULL) give "1,a;2,;" because a NULL reads as empty text.
  std::string Dump(const std::string& table, const std::string& columns = "*") {
    TQuery q(nullptr);
    q.SetDatabaseName(Data());
    q.SQL()->SetText("select " + columns + " from " + table + " order by 1");
    q.Open();
    std::string out;
    for (; !q.Eof(); q.Next()) {
      for (int i = 0; i < q.FieldCount(); ++i) out += (i ? "," : "") + q.Fields()[i]->AsString();
      out += ";";
    }
    return out;
  }
};

TEST_F(TableTest, EditingWritesThroughToTheFile) {
  MakeNums();
  TTable t(nullptr);
  t.SetDatabaseName(Data());
  t.SetTableName("NUMS");  // file names are matched without case
  t.Open();
  EXPECT_EQ(t.FieldCount(), 2) << "the row id stays hidden";
  t.Append();
  EXPECT_EQ(t.State(), dsInsert);
  // Append enters insert state; Post writes row 6 and leaves it current.
  t.FieldByName("N")->SetAsInteger(6);
  t.FieldByName("NAME")->SetAsString("six");
  t.Post();
  EXPECT_EQ(t.FieldByName("NAME")->AsString(), "six");
  // Locate with no options finds N equal to 2 and makes it the current row.
  EXPECT_TRUE(t.Locate("N", "2", {}));
  t.Edit();
  t.FieldByName("NAME")->SetAsString("TWO");
  t.Next();  // moving posts the edit
  EXPECT_EQ(t.State(), dsBrowse);
  EXPECT_EQ(t.FieldByName("N")->AsInteger(), 3);
  t.Delete();
  EXPECT_EQ(t.FieldByName("N")->AsInteger(), 4) << "the next row becomes current";
  t.Edit();
  t.FieldByName("NAME")->SetAsString("lost");
  // Cancel drops the unposted edit, so the field shows its stored value again.
  t.Cancel();
  EXPECT_EQ(t.FieldByName("NAME")->AsString(), "four");
  // Five rows: the five of nums, plus 6, minus the deleted 3.
  EXPECT_EQ(t.RecordCount(), 5);
  // Read through another query, the file shows each change: 2 renamed, 3 gone, 6 added, and 4
  // untouched by the cancelled edit.
  EXPECT_EQ(Dump("nums"), "1,one;2,TWO;4,four;5,five;6,six;");
  t.Append();
  t.FieldByName("N")->SetAsInteger(1);
  EXPECT_THROW(t.Post(), EDatabaseError);  // the key exists
  t.Cancel();
}

// RequestLive asks for an editable result, but Edit still raises with this exact message.
TEST_F(TableTest, QueriesAreReadOnly) {
  MakeNums();
  TQuery q(nullptr);
  q.SetDatabaseName(Data());
  q.SetRequestLive(true);
  q.SQL()->SetText("select * from nums");
  q.Open();
  try {
    q.Edit();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Cannot modify a read-only dataset");
  }
}

TEST_F(TableTest, CreateEmptyAndDeleteATableFile) {
  TTable t(nullptr);
  t.SetTableName(Data() + "made.db");  // a path names a file of its own
  // Exists stays false until CreateTable writes the file.
  EXPECT_FALSE(t.Exists());
  t.FieldDefs().Add("ID", ftInteger, 0, true);
  t.FieldDefs().Add("NAME", ftString, 30);
  t.FieldDefs().Add("WHEN", ftDate);
  t.FieldDefs().Add("PRICE", ftCurrency);
  // An unnamed primary index on ID and a secondary BYNAME index on NAME are created with the
  // table.
  t.IndexDefs().Add("", "ID", TIndexOptions{ixPrimary});
  t.IndexDefs().Add("BYNAME", "NAME", TIndexOptions{});
  t.CreateTable();
  EXPECT_TRUE(t.Exists());
  t.Open();
  const std::pair<const char*, TFieldType> types[] = {
      {"ID", ftInteger}, {"NAME", ftString}, {"WHEN", ftDate}, {"PRICE", ftCurrency}};
  // Each declared type comes back when the file is opened, and NAME keeps its size of 30.
  for (const auto& [n, type] : types) EXPECT_EQ(t.FieldByName(n)->DataType(), type) << n;
  EXPECT_EQ(t.FieldByName("NAME")->Size(), 30);
  // Rows go in as ID 2, then 1, so reading 1 first after reopening shows that the order comes from
  // the primary key, not from insertion; BYNAME then puts ID 2's "alpha" before "zeta".
  for (int id : {2, 1}) {
    t.Append();
    t.FieldByName("ID")->SetAsInteger(id);
    t.FieldByName("NAME")->SetAsString(id == 1 ? "zeta" : "alpha");
    t.FieldByName("WHEN")->SetAsDateTime(EncodeDate(2022, 3, id));
    t.Post();
  }
  t.Close();
  t.Open();  // ordered by the primary key
  EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 1);
  t.SetIndexName("BYNAME");
  EXPECT_EQ(t.FieldByName("NAME")->AsString(), "alpha");
  // Update reads the index definitions back from the file: the primary one first, on ID, and
  // BYNAME, which Find locates by name without regard to case.
  t.IndexDefs().Update();
  ASSERT_EQ(t.IndexDefs().Count(), 2);
  EXPECT_EQ(t.IndexDefs().Items(0).Fields, "ID");
  EXPECT_TRUE(t.IndexDefs().Items(0).Options.Contains(ixPrimary));
  EXPECT_EQ(t.IndexDefs().Find("byname")->Fields, "NAME");
  // EmptyTable removes the rows while the table stays open and its file stays in place.
  t.EmptyTable();
  EXPECT_TRUE(t.IsEmpty());
  EXPECT_THROW(t.DeleteTable(), EDatabaseError);  // not while open
  t.Close();
  t.DeleteTable();
  EXPECT_FALSE(std::filesystem::exists(Data() + "made.db"));
}

// Sorted by NAME, the words one to five run five, four, one, three, two, so "five" comes first and
// "two" last.
TEST_F(TableTest, IndexFieldNamesOrderTheRows) {
  MakeNums();
  TTable t(nullptr);
  t.SetDatabaseName(Data());
  t.SetTableName("nums.db");
  t.SetIndexFieldNames("NAME");
  t.Open();
  EXPECT_EQ(t.FieldByName("NAME")->AsString(), "five");
  t.Last();
  EXPECT_EQ(t.FieldByName("NAME")->AsString(), "two");
}

// ---------------------------------------------------------------------------

class BatchMoveTest : public TableTest {
protected:
  // Every batch-move test starts from freshly built src and dst tables.
  void SetUp() override {
    TableTest::SetUp();
    MakeTables();
  }
  void MakeTables() {
    // The session is closed first so that no open database still uses the files while they are
    // removed and rebuilt; FiveModes calls this again before each case.
    Session().Close();
    std::filesystem::remove(Data() + "src.db");
    std::filesystem::remove(Data() + "dst.db");
    // src has three rows, no key and one NULL date; dst has a primary key, rows 2 and 9, and an
    // EXTRA column that src lacks.
    MakeTable("src", "create table src (ID INTEGER, NAME VARCHAR(10), D DATE);"
                     "insert into src values (1,'a','2020-01-01'),(2,'b',null),(3,'c','2020-03-03')");
    MakeTable("dst", "create table dst (ID INTEGER PRIMARY KEY, NAME VARCHAR(10), EXTRA INTEGER);"
                     "insert into dst values (2,'old',7),(9,'keep',8)");
  }
};

TEST_F(BatchMoveTest, FiveModes) {
  struct Case {
    TBatchMode mode;
    int moved;
    const char* dst;
  } cases[] = {
      {batAppend, 0, ""},  // the key 2 exists: the move fails as a whole
      {batUpdate, 1, "2,b,7;9,keep,8;"},
      {batAppendUpdate, 3, "1,a,;2,b,7;3,c,;9,keep,8;"},
      {batDelete, 1, "9,keep,8;"},
      {batCopy, 3, "1,a,2020-01-01;2,b,;3,c,2020-03-03;"},
  };
  // Update changes only the shared key 2 and keeps its EXTRA; append-update also adds 1 and 3 with
  // an empty EXTRA; delete removes 2; copy replaces dst with src's rows and columns, so 9 is gone.
  for (const Case& c : cases) {
    // Each mode runs on the original tables, not on what the previous mode left behind.
    MakeTables();
    TQuery src(nullptr);
    src.SetDatabaseName(Data());
    src.SetUniDirectional(true);
    src.SQL()->SetText("select * from src order by ID");
    TTable dst(nullptr);
    dst.SetDatabaseName(Data());
    dst.SetTableName("dst");
    TBatchMove bm(nullptr);
    bm.SetSource(&src);
    bm.SetDestination(&dst);
    bm.SetMode(c.mode);
    SCOPED_TRACE(GetEnumName(TypeInfoOf<TBatchMode>(), c.mode));
    if (c.mode == batAppend) {
      EXPECT_THROW(bm.Execute(), EDatabaseError);
      EXPECT_EQ(Dump("dst"), "2,old,7;9,keep,8;") << "rolled back";
    } else {
      bm.Execute();
      EXPECT_EQ(bm.MovedCount(), c.moved);
      // After a copy, dst has src's columns, so D is read instead of EXTRA; D || '' gives its
      // stored text, and NULL stays empty.
      EXPECT_EQ(Dump("dst", c.mode == batCopy ? "ID, NAME, D || ''" : "ID, NAME, EXTRA"), c.dst);
    }
  }
}

TEST_F(BatchMoveTest, CopyMakesATypedTableFileAndRecordCountLimits) {
  TQuery src(nullptr);
  src.SetDatabaseName(Data());
  src.SQL()->SetText("select ID, NAME, D, ID * 1.5 as HALF from src order by ID");
  TTable dst(nullptr);
  // A path as the table name needs no database; the folder is made before Execute writes the new
  // file into it.
  dst.SetTableName(Root() + "temp_save/COPY.db");
  std::filesystem::create_directories(Root() + "temp_save");
  TBatchMove bm(nullptr);
  bm.SetSource(&src);
  bm.SetDestination(&dst);
  bm.SetMode(batCopy);
  // RecordCount stops the move after 2 rows, so only IDs 1 and 2 arrive.
  bm.SetRecordCount(2);
  bm.Execute();
  EXPECT_EQ(bm.MovedCount(), 2);
  dst.Open();
  EXPECT_EQ(dst.RecordCount(), 2);
  // The new file's columns take their types from the source: D is a date, NAME has the size 10 of
  // its VARCHAR, and the computed HALF is a float.
  EXPECT_EQ(dst.FieldByName("D")->DataType(), ftDate);
  EXPECT_EQ(dst.FieldByName("NAME")->Size(), 10);
  EXPECT_EQ(dst.FieldByName("HALF")->DataType(), ftFloat);
  EXPECT_DOUBLE_EQ(dst.FieldByName("D")->AsDateTime(), EncodeDate(2020, 1, 1));
}

TEST_F(BatchMoveTest, KeyViolationsCanBeCountedInsteadOfAborting) {
  TTable src(nullptr);
  src.SetDatabaseName(Data());
  src.SetTableName("src");
  TTable dst(nullptr);
  dst.SetDatabaseName(Data());
  dst.SetTableName("dst");
  TBatchMove bm(nullptr);
  bm.SetSource(&src);
  bm.SetDestination(&dst);
  // With the mode left at its default the rows are appended; src key 2 clashes with dst, so the
  // move counts one violation and still appends 1 and 3.
  bm.SetAbortOnKeyViol(false);
  bm.Execute();
  EXPECT_EQ(bm.MovedCount(), 2);
  EXPECT_EQ(bm.KeyViolCount(), 1);
  EXPECT_EQ(Dump("dst", "ID"), "1;2;3;9;");
  TTable unkeyed(nullptr);
  unkeyed.SetDatabaseName(Data());
  unkeyed.SetTableName("src");
  // An update needs a key to match rows on, and src has none, so the move raises.
  bm.SetDestination(&unkeyed);
  bm.SetMode(batUpdate);
  EXPECT_THROW(bm.Execute(), EDatabaseError);
}

}  // namespace
