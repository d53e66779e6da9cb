// The data-aware grid over real SQLite queries: rows read lazily and kept,
// so that a unidirectional query scrolls back; the current row and the
// dataset's record follow each other; the grid follows opening, closing,
// new SQL, another dataset and freed parts; the reference is streamed.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include "DBGrids.h"
#include "DBTables.h"
#include "Streaming.h"
#include "TestDirs.h"
#include "VclTesting.h"

namespace {

using namespace VclTest;

constexpr int BigRows = 3000;

class DBGridTest : public ::testing::Test {
public:
  void SetUp() override {
    StartApplication();
    // 3000 rows; NAME is NULL on every 7th, AMOUNT on every 5th, and 0 on the first.
    TQuery make(nullptr);
    make.SetDatabaseName(dir.Slash());
    make.SQL()->SetText("create table big (N INTEGER, NAME VARCHAR(20), AMOUNT INTEGER)");
    make.ExecSQL();
    make.SQL()->SetText(
        "insert into big with recursive c(n) as (select 1 union all select n + 1 from c where n < 3000) "
        "select n, case when n % 7 = 0 then null else 'row ' || n end, "
        "case when n = 1 then 0 when n % 5 = 0 then null else n * 10 end from c");
    make.ExecSQL();
    form = new TForm(nullptr);
    form->SetBounds(50, 50, 500, 400);
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
  }
  void TearDown() override {
    delete form;
    Session().Close();
    Pump();
  }
  TQuery* Query(bool uni, const char* sql) {
    auto* q = new TQuery(form);
    q->SetDatabaseName(dir.Slash());
    q->SetUniDirectional(uni);
    q->SQL()->SetText(sql);
    return q;
  }
  TDBGrid* Grid(TDataSet* dataSet) {
    source = new TDataSource(form);
    source->SetDataSet(dataSet);
    auto* g = NewControl<TDBGrid>(form, form, "Grid");
    g->SetBounds(0, 0, 480, 300);
    g->SetDataSource(source);
    return g;
  }
  static QTableView* View(TDBGrid* g) { return static_cast<QTableView*>(g->Widget()); }
  static QString Shown(TDBGrid* g, int row, int col) { return View(g)->model()->index(row, col).data().toString(); }

  vorda::test::TTempDir dir{"dbgrid-test"};
  TForm* form = nullptr;
  TDataSource* source = nullptr;
};

TEST_F(DBGridTest, ScrollingBackShowsTheRowsAlreadyReadWithoutMovingTheQuery) {
  for (bool uni : {true, false}) {
    SCOPED_TRACE(uni ? "unidirectional" : "bidirectional");
    TQuery* q = Query(uni, "select N, NAME, AMOUNT from big order by N");
    TDBGrid* g = Grid(q);
    q->Open();
    int scrolls = 0;
    q->AfterScroll = [&](TDataSet*) { ++scrolls; };
    QTableView* v = View(g);
    ASSERT_TRUE(WaitFor([&] { return g->RowCount() > 0; }));
    EXPECT_LT(g->RowCount(), BigRows) << "rows are read as the view needs them";
    // Down to the end, as a user drags the scroll bar down again and again.
    ASSERT_TRUE(WaitFor([&] {
      v->scrollToBottom();
      return !g->CanFetchMore();
    }, 30000));
    EXPECT_EQ(g->RowCount(), BigRows);
    EXPECT_EQ(v->model()->rowCount(), BigRows);
    EXPECT_EQ(Shown(g, BigRows - 1, 0), "3000");
    // Reading moved neither the query nor ran its events.
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(q->RecNo(), 1);
    EXPECT_EQ(q->FieldByName("N")->AsInteger(), 1);

    v->scrollToTop();
    Pump();
    EXPECT_EQ(v->rowAt(0), 0);
    EXPECT_EQ(Shown(g, 0, 0), "1");
    EXPECT_EQ(Shown(g, 0, 1), "row 1");
    EXPECT_EQ(Shown(g, 0, 2), "0");  // zero is a value, not a NULL
    EXPECT_FALSE(g->CellIsNull(2, 0));
    // N = 35: both NULLs show as empty cells.
    EXPECT_EQ(Shown(g, 34, 0), "35");
    EXPECT_EQ(Shown(g, 34, 1), "");
    EXPECT_EQ(Shown(g, 34, 2), "");
    EXPECT_TRUE(g->CellIsNull(1, 34));
    EXPECT_TRUE(g->CellIsNull(2, 34));
    EXPECT_EQ(Shown(g, 35, 2), "360");
    EXPECT_EQ(Shown(g, 1499, 1), "row 1500");
    EXPECT_EQ(scrolls, 0);
    delete g;
    delete source;
    delete q;
  }
}

TEST_F(DBGridTest, TheCurrentRowAndTheQuerysRecordFollowEachOther) {
  for (bool uni : {true, false}) {
    SCOPED_TRACE(uni ? "unidirectional" : "bidirectional");
    TQuery* q = Query(uni, "select N, NAME from big order by N");
    TDBGrid* g = Grid(q);
    q->Open();
    QTableView* v = View(g);
    ASSERT_TRUE(WaitFor([&] { return g->RowCount() > 0; }));
    EXPECT_EQ(g->Row(), 0);
    EXPECT_EQ(v->currentIndex().row(), 0);

    q->MoveBy(400);  // beyond the rows read so far
    EXPECT_EQ(g->Row(), 400);
    EXPECT_GE(g->RowCount(), 401);
    EXPECT_EQ(v->currentIndex().row(), 400);
    EXPECT_EQ(Shown(g, 400, 0), "401");
    EXPECT_EQ(v->model()->headerData(400, Qt::Vertical).toString(), QString(QChar(0x25B6)));
    EXPECT_EQ(v->model()->headerData(0, Qt::Vertical).toString(), "");
    Pump();
    EXPECT_TRUE(v->viewport()->rect().intersects(v->visualRect(v->currentIndex())));

    // The user clicks an earlier row: even a unidirectional query goes back to it.
    int scrolls = 0, clicks = 0;
    q->AfterScroll = [&](TDataSet*) { ++scrolls; };
    g->OnClick = [&](TObject*) { ++clicks; };
    QRect earlier = v->visualRect(v->model()->index(397, 1));
    ASSERT_TRUE(earlier.isValid());
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, earlier.center());
    Pump();
    EXPECT_EQ(q->RecNo(), 398);
    EXPECT_EQ(q->FieldByName("NAME")->AsString(), "row 398");
    EXPECT_EQ(g->Row(), 397);
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(clicks, 1);
    // Keys move the record too.
    QTest::keyClick(v, Qt::Key_Down);
    Pump();
    EXPECT_EQ(q->RecNo(), 399);
    EXPECT_EQ(v->currentIndex().row(), 398);

    q->First();
    EXPECT_EQ(g->Row(), 0);
    EXPECT_EQ(v->currentIndex().row(), 0);
    delete g;
    delete source;
    delete q;
  }
}

TEST_F(DBGridTest, FollowsOpeningClosingNewSqlAnotherDataSetAndFreedParts) {
  TQuery* q = Query(true, "select N, NAME from big order by N");
  TDBGrid* g = Grid(q);
  QTableView* v = View(g);
  EXPECT_EQ(g->ColumnCount(), 0);
  q->Open();
  ASSERT_EQ(g->ColumnCount(), 2);
  EXPECT_EQ(g->Columns(0).Title, "N");
  EXPECT_EQ(g->Columns(1).Title, "NAME");
  EXPECT_EQ(v->model()->headerData(1, Qt::Horizontal).toString(), "NAME");
  // Widths follow the fields' display widths: 20 characters against 10.
  EXPECT_GT(g->Columns(1).Width, g->Columns(0).Width * 3 / 2);
  EXPECT_EQ(v->columnWidth(1), g->Columns(1).Width);
  EXPECT_EQ(g->Columns(0).Alignment, taRightJustify);
  EXPECT_EQ(g->Columns(1).Alignment, taLeftJustify);

  q->Close();
  EXPECT_EQ(g->ColumnCount(), 0);
  EXPECT_EQ(g->RowCount(), 0);
  EXPECT_EQ(v->model()->rowCount(), 0);
  EXPECT_EQ(g->Row(), -1);

  q->Open();
  ASSERT_TRUE(WaitFor([&] { return g->RowCount() > 0; }));
  // New SQL closes the query; the grid empties and shows the new columns once open.
  q->SQL()->SetText("select NAME as LABEL from big where N <= 3 order by N");
  EXPECT_EQ(v->model()->columnCount(), 0);
  q->Open();
  ASSERT_TRUE(WaitFor([&] { return !g->CanFetchMore(); }));
  EXPECT_EQ(g->RowCount(), 3);
  ASSERT_EQ(v->model()->columnCount(), 1);
  EXPECT_EQ(v->model()->headerData(0, Qt::Horizontal).toString(), "LABEL");
  EXPECT_EQ(Shown(g, 2, 0), "row 3");

  // The source pointed at another open query.
  TQuery* other = Query(false, "select count(*) as TOTAL from big");
  other->Open();
  source->SetDataSet(other);
  ASSERT_EQ(g->ColumnCount(), 1);
  EXPECT_EQ(g->Columns(0).Title, "TOTAL");
  ASSERT_TRUE(WaitFor([&] { return g->RowCount() == 1; }));
  EXPECT_EQ(Shown(g, 0, 0), "3000");
  q->Close();  // no longer followed
  EXPECT_EQ(g->ColumnCount(), 1);

  // A disabled source shows nothing.
  source->SetEnabled(false);
  EXPECT_EQ(g->ColumnCount(), 0);
  source->SetEnabled(true);
  EXPECT_EQ(g->ColumnCount(), 1);

  delete other;
  EXPECT_EQ(g->ColumnCount(), 0);
  EXPECT_EQ(v->model()->rowCount(), 0);
  delete source;
  EXPECT_EQ(g->DataSource(), nullptr);
  q->Open();  // a query the grid once showed tells it nothing now
  EXPECT_EQ(g->ColumnCount(), 0);
}

TEST_F(DBGridTest, CtrlEndGoesToTheLastRecordWhateverWasReadBefore) {
  for (bool uni : {true, false}) {
    SCOPED_TRACE(uni ? "unidirectional" : "bidirectional");
    TQuery* q = Query(uni, "select N, NAME from big order by N");
    TDBGrid* g = Grid(q);
    q->Open();
    ASSERT_TRUE(WaitFor([&] { return g->RowCount() > 0; }));
    ASSERT_LT(g->RowCount(), BigRows);
    g->SetFocus();
    Key(form, "Grid", Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(g->Row(), BigRows - 1);
    EXPECT_EQ(q->FieldByName("N")->AsInteger(), BigRows);
    EXPECT_EQ(View(g)->currentIndex().row(), BigRows - 1);
    // Home goes back to the first row, which the grid kept.
    Key(form, "Grid", Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(g->Row(), 0);
    EXPECT_EQ(Shown(g, 0, 0), "1");
    delete g;
    delete source;
    delete q;
  }
}

TEST_F(DBGridTest, TheDataSourceReferenceIsStreamed) {
  RegisterVclClasses();
  RegisterDbClasses();
  RegisterDBCtrlsClasses();
  TQuery* q = Query(false, "select N from big where N <= 2");
  q->SetName("Q1");
  TDBGrid* g = Grid(q);
  source->SetName("Source1");
  form->SetName("GridForm");
  form->Hide();  // as the copy is
  AnsiString text = ComponentToText(form);
  EXPECT_NE(text.find("object Grid: TDBGrid"), AnsiString::npos);
  EXPECT_NE(text.find("DataSource = Source1"), AnsiString::npos);

  TForm copy(nullptr);
  ReadComponentFromText(text, &copy);
  auto* g2 = dynamic_cast<TDBGrid*>(copy.FindComponent("Grid"));
  ASSERT_NE(g2, nullptr);
  ASSERT_NE(g2->DataSource(), nullptr);
  EXPECT_EQ(g2->DataSource(), copy.FindComponent("Source1"));
  EXPECT_EQ(ComponentToText(&copy), text);
  static_cast<TQuery*>(copy.FindComponent("Q1"))->Open();
  EXPECT_EQ(g2->ColumnCount(), 1);
  (void)g;
}

}  // namespace
