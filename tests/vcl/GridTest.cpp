// The string grid as a property inspector uses it: cells it reports by
// rectangle and by mouse point, an edit, a pick list and an ellipsis button
// placed over the current value cell that follow it when the grid scrolls,
// keys the grid and the editors take or leave, owner drawing on the one
// canvas, and columns the user sizes by their borders.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

#include "AppEvnts.h"
#include "Canvas.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "VclTesting.h"

namespace {

using namespace VclTest;

class GridTest : public ::testing::Test {
protected:
  void SetUp() override {
    StartApplication();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(80, 80, 260, 260);
    // Two columns of names and values, no headings, like the inspector's.
    grid = NewControl<TStringGrid>(form.get(), form.get(), "Grid");
    grid->SetBounds(0, 0, 240, 200);
    grid->SetColCount(2);
    grid->SetFixedCols(0);
    grid->SetFixedRows(0);
    grid->SetRowCount(30);
    grid->SetDefaultRowHeight(18);
    grid->SetDefaultColWidth(90);
    for (int r = 0; r < 30; ++r) {
      grid->SetCells(0, r, "Prop" + IntToStr(r));
      grid->SetCells(1, r, IntToStr(r * 10));
    }
    form->Show();
    form->Activate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
  }
  void TearDown() override {
    form.reset();
    Pump();
  }
  std::unique_ptr<TForm> form;
  TStringGrid* grid = nullptr;
};

TEST_F(GridTest, CellsAreFoundByRectangleAndByPoint) {
  TRect r = grid->CellRect(1, 2);
  EXPECT_EQ(r.Width(), 90);
  EXPECT_EQ(r.Height(), 18);
  int32_t col = -1, row = -1;
  grid->MouseToCell(r.Left + 3, r.Top + 3, col, row);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(row, 2);
  grid->MouseToCell(235, 5, col, row);  // right of the last column
  EXPECT_EQ(col, -1);
  EXPECT_TRUE(grid->CellRect(1, 29).Width() == 0) << "a row off the screen has no rectangle";
  // A double click names the cell under the mouse.
  std::pair<int, int> clicked{-1, -1};
  grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState s, int32_t x, int32_t y) {
    if (s.Contains(ssDouble)) {
      int32_t c, rr;
      grid->MouseToCell(x, y, c, rr);
      clicked = {c, rr};
    }
  };
  QWidget* viewport = static_cast<QTableWidget*>(grid->Widget())->viewport();
  QTest::mouseDClick(viewport->window()->windowHandle(), Qt::LeftButton, {},
                     viewport->mapTo(viewport->window(), QPoint(r.Left + 5, r.Top + 5)));
  Pump();
  EXPECT_EQ(clicked, std::make_pair(1, 2));
}

TEST_F(GridTest, EditorsLieOverTheValueCellAndFollowItWhenTheGridScrolls) {
  grid->SetRow(3);
  grid->SetCol(1);
  TRect cell = grid->CellRect(1, 3);
  // The inspector's three kinds: an edit, a pick list and an ellipsis button.
  auto* edit = NewControl<TEdit>(form.get(), grid, "EditStr");
  auto* pick = NewControl<TComboBox>(form.get(), grid, "ComboEnum");
  auto* more = NewControl<TSpeedButton>(form.get(), grid, "Ellipsis");
  edit->SetTabStop(false);
  pick->SetTabStop(false);
  pick->SetStyle(csDropDownList);
  pick->Items()->SetCommaText("False,True");
  edit->SetBounds(cell.Left + 1, cell.Top, 90, 18);
  pick->SetBounds(cell.Left + 1, cell.Top + 18, 90, 18);
  more->SetCaption("...");
  more->SetBounds(cell.Right - 18, cell.Top + 36, 18, 18);
  Pump();
  for (TControl* c : std::initializer_list<TControl*>{edit, pick, more}) {
    SCOPED_TRACE(c->Name().c_str());
    EXPECT_TRUE(c->Widget()->isVisible());
    // On the grid's surface: the widget shows where the cell shows.
    QPoint onScreen = c->Widget()->mapToGlobal(QPoint(0, 0));
    TPoint cellOnScreen = grid->ClientToScreen(TPoint{c->Left(), c->Top()});
    EXPECT_EQ(onScreen, QPoint(cellOnScreen.X, cellOnScreen.Y));
  }
  EXPECT_EQ(grid->ClientToScreen(TPoint{cell.Left, cell.Top}).Y, edit->ClientOrigin().Y);

  int moved = 0;
  grid->OnTopLeftChanged = [&](TObject*) { ++moved; };
  static_cast<QTableWidget*>(grid->Widget())->verticalScrollBar()->setValue(2);
  Pump();
  EXPECT_GT(moved, 0);
  EXPECT_EQ(grid->TopRow(), 2);
  EXPECT_EQ(edit->Top(), grid->CellRect(1, 3).Top) << "the editor went with its cell";
}

TEST_F(GridTest, KeysGoToTheGridAndTheEditorsThatAskForThem) {
  // Enter on the grid opens the editor (and goes no further); Escape in
  // the editor closes it; digits only in an integer value.
  auto* edit = NewControl<TEdit>(form.get(), grid, "EditStr");
  edit->SetVisible(false);
  grid->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
    if (key != VK_RETURN) return;
    TRect cell = grid->CellRect(grid->Col(), grid->Row());
    edit->SetBounds(cell.Left + 1, cell.Top, cell.Width(), cell.Height());
    edit->SetText(grid->Cells(grid->Col(), grid->Row()));
    edit->Show();
    edit->SetFocus();
    key = 0;
  };
  AnsiString applied;
  edit->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
    if (key == VK_ESCAPE) {
      edit->Hide();
      grid->SetFocus();
      key = 0;
    }
  };
  edit->OnKeyPress = [&](TObject*, char& key) {
    if (key < '0' || key > '9') key = 0;
  };
  edit->OnExit = [&](TObject*) {
    if (edit->Visible()) applied = edit->Text();
  };
  // Only the value column may become current.
  grid->OnSelectCell = [](TObject*, int32_t col, int32_t, bool& can) { can = col == 1; };
  grid->SetFocus();
  grid->SetCol(1);
  grid->SetRow(4);
  Key(form.get(), "Grid", Qt::Key_Return);
  ASSERT_TRUE(edit->Visible());
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(edit->Text(), "40");
  static_cast<QLineEdit*>(edit->Widget())->selectAll();
  TypeText(form.get(), "EditStr", "7x5");
  Key(form.get(), "EditStr", Qt::Key_Backspace);
  EXPECT_EQ(edit->Text(), "75") << "letters and backspace discarded";
  grid->SetFocus();  // focus back to the grid applies
  EXPECT_EQ(applied, "75");
  Key(form.get(), "Grid", Qt::Key_Return);
  Key(form.get(), "EditStr", Qt::Key_Escape);
  EXPECT_FALSE(edit->Visible());
  EXPECT_TRUE(grid->Focused());
  EXPECT_EQ(applied, "75") << "cancelled: nothing applied";
  // A click on the name column leaves the value cell current.
  QWidget* viewport = static_cast<QTableWidget*>(grid->Widget())->viewport();
  TRect name = grid->CellRect(0, 6);
  QTest::mouseClick(viewport->window()->windowHandle(), Qt::LeftButton, {},
                    viewport->mapTo(viewport->window(), QPoint(name.Left + 5, name.Top + 5)));
  Pump();
  EXPECT_EQ(grid->Col(), 1);
  EXPECT_EQ(grid->Row(), 4);
}

TEST_F(GridTest, CellsAreDrawnOnTheCanvasByTheOwner) {
  std::vector<std::pair<int, int>> drawn;
  grid->OnDrawCell = [&](TObject*, int32_t col, int32_t row, TRect rect, TGridDrawState) {
    drawn.emplace_back(col, row);
    if (row == 1 && col == 1) {
      grid->Canvas()->Brush()->SetColor(clLime);
      grid->Canvas()->FillRect(TRect{rect.Left, rect.Top, rect.Left + 10, rect.Bottom});
    }
  };
  grid->Invalidate();
  ASSERT_TRUE(WaitFor([&] { return !drawn.empty(); }));
  QWidget* viewport = static_cast<QTableWidget*>(grid->Widget())->viewport();
  TRect cell = grid->CellRect(1, 1);
  QImage shot = viewport->grab().toImage();
  EXPECT_EQ(shot.pixelColor(cell.Left + 5, cell.Top + 9), QColor(Qt::green));
  EXPECT_NE(shot.pixelColor(cell.Left + 40, cell.Top + 9), QColor(Qt::green));
  // Without the grid's own drawing only the owner's shows: no text.
  grid->SetDefaultDrawing(false);
  grid->OnDrawCell = [&](TObject*, int32_t, int32_t, TRect, TGridDrawState) {};
  QImage bare = viewport->grab().toImage();
  int dark = 0;
  for (int y = 0; y < bare.height(); ++y)
    for (int x = 0; x < bare.width(); ++x) dark += bare.pixelColor(x, y).lightness() < 100;
  EXPECT_EQ(dark, 0);
}

TEST_F(GridTest, AColumnIsSizedByDraggingItsBorder) {
  grid->SetOptions(grid->Options() << goColSizing);
  QWidget* viewport = static_cast<QTableWidget*>(grid->Widget())->viewport();
  QWindow* window = viewport->window()->windowHandle();
  auto at = [&](int x) { return viewport->mapTo(viewport->window(), QPoint(x, 5)); };
  TRect first = grid->CellRect(0, 0);
  QTest::mousePress(window, Qt::LeftButton, {}, at(first.Right));
  QTest::mouseMove(window, at(first.Right + 30));
  QTest::mouseRelease(window, Qt::LeftButton, {}, at(first.Right + 30));
  Pump();
  EXPECT_EQ(grid->ColWidths(0), 120);
  EXPECT_EQ(grid->CellRect(0, 0).Width(), 120) << "the widget shows it";
  // Without the option the same drag sizes nothing.
  grid->SetOptions(grid->Options() >> goColSizing);
  first = grid->CellRect(0, 0);
  QTest::mousePress(window, Qt::LeftButton, {}, at(first.Right));
  QTest::mouseMove(window, at(first.Right + 30));
  QTest::mouseRelease(window, Qt::LeftButton, {}, at(first.Right + 30));
  Pump();
  EXPECT_EQ(grid->ColWidths(0), 120);
}

}  // namespace
