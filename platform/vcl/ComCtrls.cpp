// Progress and status bars, page controls, date-time pickers, spin edits,
// string grids and scroll boxes with their widget peers.
#include "ComCtrls.h"

#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <cmath>

#include "Canvas.h"
#include "Menus.h"

#include "QtBridge.h"
#include "QtPeer.h"

// The names are listed in the same order as the enumerators of TDateTimeKind and TGridOption in
// the header.
DEFINE_ENUM_TYPE(TDateTimeKind, "dtkDate,dtkTime")
DEFINE_ENUM_TYPE(TGridOption,
                 "goFixedVertLine,goFixedHorzLine,goVertLine,goHorzLine,goRangeSelect,goDrawFocusSelected,goRowSizing,"
                 "goColSizing,goRowMoving,goColMoving,goEditing,goTabs,goRowSelect,goAlwaysShowEditor,goThumbTracking")
DEFINE_SET_TYPE(TGridOptions, TGridOption)

namespace {

// Day zero of TDateTime. A TDateTime counts days from 30 December 1899 at midnight, and its
// fraction is the time of day. The static local is built on first use and then shared by both
// conversions.
const QDateTime& DateTimeZero() {
  static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
  return zero;
}
// Days become milliseconds, rounded to the nearest one. For example, 1.5 becomes 129600000 ms,
// which is 31 December 1899 at 12:00.
QDateTime ToQDateTime(TDateTime v) { return DateTimeZero().addMSecs(std::llround(v * 86400000.0)); }
// The inverse of ToQDateTime. For example, 1 January 1900 at 06:00 lies 194400000 ms after day
// zero, which gives 2.25.
TDateTime FromQDateTime(const QDateTime& d) { return double(DateTimeZero().msecsTo(d)) / 86400000.0; }

// Mirrors TProgressBar's Min, Max and Position onto a QProgressBar.
class TProgressBarPeer : public TQtPeer {
public:
  explicit TProgressBarPeer(TProgressBar* bar) : TQtPeer(bar, new QProgressBar), FBar(bar) {
    // The bar shows no percentage text, only the filled part.
    static_cast<QProgressBar*>(Widget())->setTextVisible(false);
  }

protected:
  // A range change sets the limits and then sets the value again, because QProgressBar resets
  // itself when its value falls outside a new range.
  void Apply(const AnsiString& name) override {
    TQtPeer::Apply(name);
    auto* w = static_cast<QProgressBar*>(Widget());
    if (Is(name, "Range")) w->setRange(FBar->Min(), FBar->Max());
    if (Is(name, "Range") || Is(name, "Position")) w->setValue(FBar->Position());
  }

private:
  TProgressBar* FBar;
};

// Shows a TStatusBar as a QStatusBar. It keeps one sunken QLabel per panel, or the simple text as
// the bar's message.
class TStatusBarPeer : public TQtPeer {
public:
  explicit TStatusBarPeer(TStatusBar* bar) : TQtPeer(bar, new QStatusBar), FBar(bar) {
    static_cast<QStatusBar*>(Widget())->setSizeGripEnabled(false);
  }

protected:
  void Apply(const AnsiString& name) override {
    TQtPeer::Apply(name);
    auto* w = static_cast<QStatusBar*>(Widget());
    if (Is(name, "Panels")) {
      // Every panel change rebuilds all labels from the model. Deleting a label also takes it out
      // of the status bar.
      for (QLabel* l : FLabels) delete l;
      FLabels.clear();
      for (int i = 0; i < FBar->PanelCount(); ++i) {
        auto* l = new QLabel(ToQString(FBar->Panels(i)->Text()));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Every panel but the last has a fixed width. The last has stretch 1 and takes the rest.
        // For example, widths 50, 80 and 50 give labels of 50 and 80 pixels, and the third label
        // fills what remains.
        bool last = i == FBar->PanelCount() - 1;
        if (!last) l->setFixedWidth(FBar->Panels(i)->Width());
        w->addWidget(l, last ? 1 : 0);
        FLabels.push_back(l);
      }
    }
    // In simple mode the panel labels are hidden and SimpleText stays on as a message with no
    // timeout. Leaving simple mode clears that message and shows the labels again.
    if (Is(name, "Panels") || Is(name, "Simple")) {
      for (QLabel* l : FLabels) l->setVisible(!FBar->SimplePanel());
      if (FBar->SimplePanel()) w->showMessage(ToQString(FBar->SimpleText()));
      else w->clearMessage();
    }
  }

private:
  TStatusBar* FBar;
  std::vector<QLabel*> FLabels;
};

// A tab sheet's peer is a plain QWidget that the page control's QTabWidget holds as a page.
class TTabSheetPeer : public TQtPeer {
public:
  explicit TTabSheetPeer(TTabSheet* sheet) : TQtPeer(sheet, new QWidget), FSheet(sheet) {}

protected:
  // Bounds, Visible and Parent are never passed on. For "*", only Color and the four names below
  // are applied, so the sheet never sets its own place or visibility.
  void Apply(const AnsiString& name) override {
    // The tab widget places and shows its pages itself.
    if (name != "Bounds" && name != "Visible" && name != "Parent") TQtPeer::Apply(name == "*" ? AnsiString("Color") : name);
    if (name == "*")
      for (const char* p : {"Enabled", "Hint", "Font", "Cursor"}) TQtPeer::Apply(p);
    // The caption lives in the page control's tab bar. indexOf gives -1 while the sheet is not yet
    // inserted, and then no tab text is set.
    if (Is(name, "Text") && FSheet->PageControl() && FSheet->PageControl()->Peer()) {
      auto* tabs = static_cast<QTabWidget*>(FSheet->PageControl()->Peer()->Widget());
      int i = tabs->indexOf(Widget());
      if (i >= 0) tabs->setTabText(i, ToQString(FSheet->ModelText()));
    }
  }

private:
  TTabSheet* FSheet;
};

// Shows a TPageControl as a QTabWidget whose pages are the peers of its TTabSheet children. A tab
// clicked by the user reaches the model through UserChangedPage. The model's ActivePage is pushed
// back to the widget in Apply.
class TPageControlPeer : public TQtPeer {
public:
  explicit TPageControlPeer(TPageControl* pages) : TQtPeer(pages, new QTabWidget), FPages(pages) {
    FClickOnRelease = false;
    // Changes made while syncing come from the model itself, so only the user's tab switches are
    // reported.
    QObject::connect(Tabs(), &QTabWidget::currentChanged, Context(), [this](int index) {
      if (!Syncing()) FPages->UserChangedPage(index);
    });
  }
  QTabWidget* Tabs() const { return static_cast<QTabWidget*>(Widget()); }
  // The sync scope keeps the currentChanged signals fired by insertTab and setCurrentIndex from
  // being reported as user choices.
  void InsertChild(TControlPeer* child) override {
    TSyncScope sync(*this);
    auto* sheet = dynamic_cast<TTabSheet*>(static_cast<TQtPeer*>(child)->Control());
    // Children that are not tab sheets are placed like any other child control.
    if (!sheet) return TQtPeer::InsertChild(child);
    // A sheet is inserted at its index among the sheet children. Inserting can move the current
    // tab, for example onto the first tab inserted, so the model's active page is set again right
    // after.
    Tabs()->insertTab(sheet->PageIndex(), child->Widget(), ToQString(sheet->ModelText()));
    Tabs()->setCurrentIndex(FPages->ActivePageIndex());
  }

protected:
  void Apply(const AnsiString& name) override {
    TQtPeer::Apply(name);
    if (Is(name, "ActivePage")) Tabs()->setCurrentIndex(FPages->ActivePageIndex());
  }

private:
  TPageControl* FPages;
};

// Shows a TDateTimePicker as a QDateTimeEdit with a calendar popup. Values cross between the two
// as TDateTime days through ToQDateTime and FromQDateTime.
class TDateTimePickerPeer : public TQtPeer {
public:
  explicit TDateTimePickerPeer(TDateTimePicker* picker) : TQtPeer(picker, new QDateTimeEdit), FPicker(picker) {
    Edit()->setCalendarPopup(true);
    // Edits made by the user go to the model unless the widget is being synced from it.
    QObject::connect(Edit(), &QDateTimeEdit::dateTimeChanged, Context(), [this](const QDateTime& d) {
      if (!Syncing()) FPicker->UserChanged(FromQDateTime(d));
    });
  }
  QDateTimeEdit* Edit() const { return static_cast<QDateTimeEdit*>(Widget()); }
  bool NativeContextMenu() const override { return true; }

protected:
  QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }
  // The kind only picks the display format. The whole date and time are always held.
  void Apply(const AnsiString& name) override {
    TQtPeer::Apply(name);
    // The settings' short date (or long time) format, as every date on show has.
    if (Is(name, "Kind"))
      Edit()->setDisplayFormat(QtDateTimeFormat(FPicker->Kind() == dtkDate ? FormatSettings().ShortDateFormat
                                                                           : FormatSettings().LongTimeFormat));
    if (Is(name, "DateTime")) Edit()->setDateTime(ToQDateTime(FPicker->DateTime()));
  }

private:
  TDateTimePicker* FPicker;
};

// Shows a TSpinEdit as a QSpinBox and reports the user's changes back through UserChanged.
class TSpinEditPeer : public TQtPeer {
public:
  explicit TSpinEditPeer(TSpinEdit* spin) : TQtPeer(spin, new QSpinBox), FSpin(spin) {
    QObject::connect(Box(), &QSpinBox::valueChanged, Context(), [this](int v) {
      if (!Syncing()) FSpin->UserChanged(v);
    });
  }
  QSpinBox* Box() const { return static_cast<QSpinBox*>(Widget()); }
  bool NativeContextMenu() const override { return true; }

protected:
  QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }
  void Apply(const AnsiString& name) override {
    TQtPeer::Apply(name);
    // For example, MinValue 0 with MaxValue 0 gives the full int32 range, while 0 and 10 give
    // 0..10. The step is set here too, because SetIncrement reports the "Range" change.
    if (Is(name, "Range")) {
      // Both limits 0 means no limit.
      bool free = FSpin->MinValue() == 0 && FSpin->MaxValue() == 0;
      Box()->setRange(free ? INT32_MIN : FSpin->MinValue(), free ? INT32_MAX : FSpin->MaxValue());
      Box()->setSingleStep(FSpin->Increment());
    }
    // The value is set after the range, because QSpinBox::setRange clamps its value to the new
    // limits.
    if (Is(name, "Range") || Is(name, "Value")) Box()->setValue(FSpin->Value());
  }

private:
  TSpinEdit* FSpin;
};

// Draws each cell the grid's way, then lets the grid's OnDrawCell paint over it.
class TGridDelegate : public QStyledItemDelegate {
public:
  TGridDelegate(TStringGrid* grid, QObject* parent) : QStyledItemDelegate(parent), FGrid(grid) {}
  // The styled default drawing runs only with DefaultDrawing. OnDrawCell, when assigned, then
  // paints over it, or paints alone.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (FGrid->DefaultDrawing()) QStyledItemDelegate::paint(painter, option, index);
    if (!FGrid->OnDrawCell) return;
    TGridDrawState state;
    if (option.state & QStyle::State_Selected) state << gdSelected;
    if (option.state & QStyle::State_HasFocus) state << gdFocused;
    // Fixed rows and columns are ordinary table cells, so fixed is worked out from their indices.
    if (index.row() < FGrid->FixedRows() || index.column() < FGrid->FixedCols()) state << gdFixed;
    const QRect& r = option.rect;
    // The painter is saved, clipped to the cell and restored, so OnDrawCell cannot paint outside
    // its cell or leave painter settings behind.
    painter->save();
    painter->setClipRect(r);
    // QRect's right() and bottom() are inclusive, while TRect's are exclusive. For example, a cell
    // at x 10 with width 64 has right() 73 and Right 74.
    FGrid->PaintCell(painter, index.column(), index.row(), TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1}, state);
    painter->restore();
  }

private:
  TStringGrid* FGrid;
};

// Shows a TStringGrid as a QTableWidget. Its headings are fixed cells, not header sections. The
// model's cells, sizes and options are copied into items in Apply. Edits, current-cell moves and
// scrolling come back through UserEdited, UserSelected and OnTopLeftChanged. Column borders are
// dragged through the viewport's mouse events.
class TStringGridPeer : public TQtPeer {
public:
  explicit TStringGridPeer(TStringGrid* grid) : TQtPeer(grid, new QTableWidget), FGrid(grid) {
    FClickOnRelease = false;
    QTableWidget* t = Table();
    // Both headers are hidden, since FixedRows and FixedCols are drawn as cells.
    t->horizontalHeader()->hide();
    t->verticalHeader()->hide();
    // A minimum section size of 1 lets rows and columns be narrower than the header's default
    // minimum.
    t->verticalHeader()->setMinimumSectionSize(1);
    t->horizontalHeader()->setMinimumSectionSize(1);
    // Scrolling by whole rows keeps TopRow on a row boundary.
    t->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    t->setItemDelegate(new TGridDelegate(grid, t));
    // The viewport is watched for WidgetEvent's column sizing. Mouse tracking delivers moves with
    // no button down, so the resize cursor can follow the pointer.
    Watch(t->viewport());
    t->viewport()->setMouseTracking(true);
    // An item exists at every cell, because Apply creates one for each cell it fills.
    QObject::connect(t, &QTableWidget::cellChanged, Context(), [this](int row, int col) {
      if (!Syncing()) FGrid->UserEdited(col, row, FromQString(Table()->item(row, col)->text()));
    });
    // currentCellChanged passes -1 when there is no current cell. That case is not reported.
    QObject::connect(t, &QTableWidget::currentCellChanged, Context(), [this](int row, int col) {
      if (!Syncing() && row >= 0 && col >= 0) FGrid->UserSelected(col, row);
    });
    // Either scroll bar moving fires OnTopLeftChanged. This is not held back while syncing.
    for (QScrollBar* bar : {t->verticalScrollBar(), t->horizontalScrollBar()})
      QObject::connect(bar, &QScrollBar::valueChanged, Context(), [this] { FGrid->OnTopLeftChanged(FGrid); });
  }
  QTableWidget* Table() const { return static_cast<QTableWidget*>(Widget()); }
  // Controls placed on the grid lie on the cells' surface, in cell coordinates.
  QWidget* ClientWidget() const override { return Table()->viewport(); }
  bool WantsTab() const override { return FGrid->Options().Contains(goTabs); }

protected:
  QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }
  void Apply(const AnsiString& name) override {
    TQtPeer::Apply(name);
    QTableWidget* t = Table();
    // Qt has a single grid-line switch, so either goVertLine or goHorzLine shows all lines.
    if (Is(name, "Options")) {
      TGridOptions o = FGrid->Options();
      t->setShowGrid(o.Contains(goVertLine) || o.Contains(goHorzLine));
      t->setSelectionBehavior(o.Contains(goRowSelect) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
      t->setTabKeyNavigation(o.Contains(goTabs));
    }
    // Line() reads showGrid, which the Options branch above has just set, so this order matters.
    // For example, a width of 64 with lines shown gives a 65-pixel column.
    if (Is(name, "Size") || Is(name, "Options")) {
      // Widths and heights are the cells'; a grid line lies between them.
      t->setColumnCount(FGrid->ColCount());
      t->setRowCount(FGrid->RowCount());
      t->verticalHeader()->setDefaultSectionSize(FGrid->DefaultRowHeight() + Line());
      for (int c = 0; c < FGrid->ColCount(); ++c) t->setColumnWidth(c, FGrid->ColWidths(c) + Line());
    }
    // Items are created the first time a cell is filled and then reused. Fixed cells can be
    // neither selected nor edited. They get the button-face background.
    if (Is(name, "Size") || Is(name, "Cells") || Is(name, "Options")) {
      QColor fixed = ToQColor(clBtnFace);
      for (int r = 0; r < FGrid->RowCount(); ++r)
        for (int c = 0; c < FGrid->ColCount(); ++c) {
          QTableWidgetItem* item = t->item(r, c);
          if (!item) t->setItem(r, c, item = new QTableWidgetItem);
          item->setText(ToQString(FGrid->Cells(c, r)));
          bool isFixed = r < FGrid->FixedRows() || c < FGrid->FixedCols();
          Qt::ItemFlags f = Qt::ItemIsEnabled;
          if (!isFixed) f |= Qt::ItemIsSelectable;
          if (!isFixed && FGrid->Editing()) f |= Qt::ItemIsEditable;
          item->setFlags(f);
          if (isFixed) item->setBackground(fixed);
        }
    }
    // Only a repaint is needed, because the delegate reads DefaultDrawing on each paint.
    if (Is(name, "DefaultDrawing")) t->viewport()->update();
    // setCurrentCell takes the row first. It runs after the size has been applied, so the cell
    // exists.
    if (Is(name, "Size") || Is(name, "Current")) t->setCurrentCell(FGrid->Row(), FGrid->Col());
  }

  // goColSizing: a column's right border in the cells can be dragged.
  bool WidgetEvent(QObject* watched, QEvent* event) override {
    // Column sizing works only with goColSizing and outside a sync. FSizing at or above 0 means a
    // drag is in progress. Each move sets the start width plus the distance moved, at least 4. For
    // example, starting with width 64 at x 100, moving to x 130 gives 94, and moving to x 30 gives
    // 4. The drag's events are consumed.
    if (watched == Table()->viewport() && FGrid->Options().Contains(goColSizing) && !Syncing()) {
      const QEvent::Type type = event->type();
      if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(event);
        const int x = m->position().toPoint().x();
        if (FSizing >= 0) {
          if (type == QEvent::MouseMove) FGrid->SetColWidths(FSizing, std::max(4, FSizingWidth + x - FSizingFrom));
          if (type == QEvent::MouseButtonRelease) FSizing = -1;
          return true;
        }
        // Without a button down, the pointer becomes a split cursor only over a border.
        int border = ColumnBorderAt(x);
        if (type == QEvent::MouseMove && m->buttons() == Qt::NoButton) {
          if (border >= 0) Table()->viewport()->setCursor(Qt::SplitHCursor);
          else Table()->viewport()->unsetCursor();
        }
        // A left press on a border starts a drag. It records the column, the start x and the
        // model's width, which has no grid line in it.
        if (type == QEvent::MouseButtonPress && m->button() == Qt::LeftButton && border >= 0) {
          FSizing = border;
          FSizingFrom = x;
          FSizingWidth = FGrid->ColWidths(border);
          return true;
        }
      }
    }
    // Every other event takes the peer's usual path.
    return TQtPeer::WidgetEvent(watched, event);
  }

private:
  // One pixel for the grid line when lines are shown, otherwise none.
  int Line() const { return Table()->showGrid() ? 1 : 0; }
  // The column whose right border lies within 2 pixels of x; -1 for none.
  int ColumnBorderAt(int x) const {
    // columnViewportPosition includes the horizontal scroll, so x is in viewport coordinates. The
    // first column that matches wins. For example, column 0 at 0 with width 65 matches any x from
    // 63 to 67.
    for (int c = 0; c < FGrid->ColCount(); ++c) {
      int right = Table()->columnViewportPosition(c) + Table()->columnWidth(c);
      if (std::abs(x - right) <= 2) return c;
    }
    return -1;
  }
  TStringGrid* FGrid;
  int FSizing = -1, FSizingFrom = 0, FSizingWidth = 0;  // the column being sized, where and how wide it began
};

class TScrollBoxPeer : public TQtPeer {
public:
  // The scroll area is built with the box, and the client inside it is watched like the control's
  // own surface.
  explicit TScrollBoxPeer(TScrollBox* box) : TQtPeer(box, new TScrollClient(box, true)) {
    Watch(Area()->Client());
  }
  TScrollClient* Area() const { return static_cast<TScrollClient*>(Widget()); }
  QWidget* ClientWidget() const override { return Area()->Client(); }
  QAbstractScrollArea* ScrollArea() const override { return Area(); }

protected:
  void Apply(const AnsiString& name) override {
    TQtPeer::Apply(name);
    // A change of the scroll range sizes the client to fit again.
    if (Is(name, "ScrollRange")) Area()->Fit();
  }
};

}  // namespace

// ---------------------------------------------------------------------------

BEGIN_CLASS(TProgressBar) {
  // The defaults match the field initializers in the header.
  b.Property("Max", &TProgressBar::Max, &TProgressBar::SetMax).Default(100);
  b.Property("Min", &TProgressBar::Min, &TProgressBar::SetMin).Default(0);
  b.Property("Position", &TProgressBar::Position, &TProgressBar::SetPosition).Default(0);
  b.Property("Step", &TProgressBar::Step, &TProgressBar::SetStep).Default(10);
}
TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 150, 16); }
std::unique_ptr<TControlPeer> TProgressBar::CreatePeer() { return std::make_unique<TProgressBarPeer>(this); }
// Position is raised to a higher minimum. For example, Position 5 after SetMin(10) becomes 10.
void TProgressBar::SetMin(int32_t v) {
  FMin = v;
  FPosition = std::max(FPosition, FMin);
  Changed("Range");
}
// Position is lowered to a lower maximum. For example, Position 80 after SetMax(50) becomes 50.
void TProgressBar::SetMax(int32_t v) {
  FMax = v;
  FPosition = std::min(FPosition, FMax);
  Changed("Range");
}
// The upper bound is max(FMin, FMax), so the clamp has a valid range even when Max is below Min.
// For example, with Min 0 and Max 100, 150 gives 100; with Min 10 and Max 5, any value gives 10.
void TProgressBar::SetPosition(int32_t v) {
  FPosition = std::clamp(v, FMin, std::max(FMin, FMax));
  Changed("Position");
}

// Any change to one panel makes the peer rebuild every label.
void TStatusPanel::SetText(const AnsiString& text) {
  FText = text;
  FBar->PanelsChanged();
}
void TStatusPanel::SetWidth(int32_t width) {
  FWidth = width;
  FBar->PanelsChanged();
}

BEGIN_CLASS(TStatusBar) {
  b.Property("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel).Default(false);
  b.Property("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
}
// The bar aligns to the bottom from the start, 19 pixels high.
TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 200, 19);
  SetAlign(alBottom);
}
TStatusBar::~TStatusBar() = default;
std::unique_ptr<TControlPeer> TStatusBar::CreatePeer() { return std::make_unique<TStatusBarPeer>(this); }
// Indices run from 0 to PanelCount() - 1. Any other index throws EListError naming it.
TStatusPanel* TStatusBar::Panels(int index) const {
  if (index < 0 || index >= PanelCount()) throw EListError(Format("List index out of bounds (%d)", {index}));
  return FPanels[size_t(index)].get();
}
// The bar owns the panel. The pointer returned stays valid until ClearPanels or the bar's
// destruction.
TStatusPanel* TStatusBar::AddPanel() {
  FPanels.push_back(std::make_unique<TStatusPanel>(this));
  Changed("Panels");
  return FPanels.back().get();
}
// This destroys every panel, so pointers returned by AddPanel or Panels no longer point to live
// panels.
void TStatusBar::ClearPanels() {
  FPanels.clear();
  Changed("Panels");
}
// The simple mode and the simple text both report "Simple", the name the peer tests for both.
void TStatusBar::SetSimplePanel(bool simple) {
  FSimplePanel = simple;
  Changed("Simple");
}
void TStatusBar::SetSimpleText(const AnsiString& text) {
  FSimpleText = text;
  Changed("Simple");
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TTabSheet) {
  b.Property("Caption", &TTabSheet::Caption, &TTabSheet::SetCaption);
  // The page control is not stored, because it is the sheet's Parent.
  b.Property("PageControl", &TTabSheet::PageControl, &TTabSheet::SetPageControl).NotStored();
}
TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {}
std::unique_ptr<TControlPeer> TTabSheet::CreatePeer() { return std::make_unique<TTabSheetPeer>(this); }
// Null when the parent is not a TPageControl, or when there is no parent.
TPageControl* TTabSheet::PageControl() const { return dynamic_cast<TPageControl*>(Parent()); }
// Parenting a sheet is what puts it on the page control. The page control has no separate list of
// pages.
void TTabSheet::SetPageControl(TPageControl* control) {
  SetParent(control);
  if (control && control->ActivePageIndex() < 0) control->SetActivePage(this);
}
// The index counts only sheet children, and other controls on the page control are skipped. It is
// -1 when the sheet is not on a page control.
int TTabSheet::PageIndex() const {
  TPageControl* pc = PageControl();
  if (!pc) return -1;
  for (int i = 0; i < pc->PageCount(); ++i)
    if (pc->Pages(i) == this) return i;
  return -1;
}

BEGIN_CLASS(TPageControl) {
  b.Property("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
  b.Property("OnChange", &TPageControl::OnChange, &TPageControl::OnChange);
  PublishInput(b, true);
}
// A page control is a tab stop from construction.
TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
  FTabStop = true;
  SetBounds(0, 0, 289, 193);
}
std::unique_ptr<TControlPeer> TPageControl::CreatePeer() { return std::make_unique<TPageControlPeer>(this); }
// For example, children [sheet, button, sheet] give a count of 2, and Pages(1) is the second
// sheet.
int TPageControl::PageCount() const {
  int n = 0;
  for (int i = 0; i < ControlCount(); ++i) n += dynamic_cast<TTabSheet*>(Controls(i)) ? 1 : 0;
  return n;
}
// Pages are counted in the same child order as PageCount. Any index that matches no sheet,
// negative ones included, throws EListError.
TTabSheet* TPageControl::Pages(int index) const {
  for (int i = 0, n = 0; i < ControlCount(); ++i)
    if (auto* s = dynamic_cast<TTabSheet*>(Controls(i)); s && n++ == index) return s;
  throw EListError(Format("List index out of bounds (%d)", {index}));
}
// An index stored earlier that no longer fits, such as after a sheet is removed, falls back to the
// first page. -1 comes only when there are no pages.
int TPageControl::ActivePageIndex() const {
  if (FActive >= 0 && FActive < PageCount()) return FActive;
  return PageCount() > 0 ? 0 : -1;  // the first page until another is chosen
}
TTabSheet* TPageControl::ActivePage() const {
  int i = ActivePageIndex();
  return i >= 0 ? Pages(i) : nullptr;
}
// A null page, or a page not on this control, gives -1, which ActivePageIndex reads as the first
// page.
void TPageControl::SetActivePage(TTabSheet* page) { SetActivePageIndex(page ? page->PageIndex() : -1); }
// The change is reported even when the index stays the same, so the widget is brought back in
// line.
void TPageControl::SetActivePageIndex(int index) {
  FActive = index >= 0 && index < PageCount() ? index : -1;
  Changed("ActivePage");
}
// The tab widget already shows the page, so only the model and OnChange are updated, and nothing
// is reported back to the peer. A page that is already active fires nothing.
void TPageControl::UserChangedPage(int index) {
  if (index == FActive) return;
  FActive = index;
  OnChange(this);
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TDateTimePicker) {
  b.Property("DateTime", &TDateTimePicker::DateTime, &TDateTimePicker::SetDateTime);
  b.Property("Kind", &TDateTimePicker::Kind, &TDateTimePicker::SetKind).Default(dtkDate);
  b.Property("OnChange", &TDateTimePicker::OnChange, &TDateTimePicker::OnChange);
  PublishInput(b, true);
}
// The control is a tab stop and takes the window color from construction.
TDateTimePicker::TDateTimePicker(TComponent* owner) : TWinControl(owner) {
  FTabStop = true;
  FColor = clWindow;
  SetBounds(0, 0, 186, 21);
  QDateTime now = QDateTime::currentDateTime();
  // The initial value is the current local date and time, cut to whole seconds.
  FDateTime = FromQDateTime(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())));
}
std::unique_ptr<TControlPeer> TDateTimePicker::CreatePeer() { return std::make_unique<TDateTimePickerPeer>(this); }
// An equal value changes nothing. Otherwise the peer is told, and then OnChange fires, so changes
// made in code fire OnChange too.
void TDateTimePicker::SetDateTime(TDateTime value) {
  if (value == FDateTime) return;
  FDateTime = value;
  Changed("DateTime");
  OnChange(this);
}
// Date is the whole days and Time is the fraction. For example, 2.75 splits into Date 2 and Time
// 0.75, which is 18:00.
TDateTime TDateTimePicker::Date() const { return std::floor(FDateTime); }
// The current time of day is kept. For example, with DateTime 2.75, SetDate(10.3) gives 10.75.
void TDateTimePicker::SetDate(TDateTime value) { SetDateTime(std::floor(value) + (FDateTime - std::floor(FDateTime))); }
TDateTime TDateTimePicker::Time() const { return FDateTime - std::floor(FDateTime); }
// The current date is kept. For example, with DateTime 2.75, SetTime(1.5) gives 2.5.
void TDateTimePicker::SetTime(TDateTime value) { SetDateTime(std::floor(FDateTime) + (value - std::floor(value))); }
void TDateTimePicker::SetKind(TDateTimeKind kind) {
  FKind = kind;
  Changed("Kind");
}
// The widget already shows the value, so no change is reported back to the peer. OnChange fires
// even when the value is the same.
void TDateTimePicker::UserChanged(TDateTime value) {
  FDateTime = value;
  OnChange(this);
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TSpinEdit) {
  // MinValue and MaxValue both 0 means no limit, in SetValue and in the peer.
  b.Property("Increment", &TSpinEdit::Increment, &TSpinEdit::SetIncrement).Default(1);
  b.Property("MaxValue", &TSpinEdit::MaxValue, &TSpinEdit::SetMaxValue).Default(0);
  b.Property("MinValue", &TSpinEdit::MinValue, &TSpinEdit::SetMinValue).Default(0);
  b.Property("Value", &TSpinEdit::Value, &TSpinEdit::SetValue).Default(0);
  b.Property("OnChange", &TSpinEdit::OnChange, &TSpinEdit::OnChange);
  PublishInput(b, true);
}
TSpinEdit::TSpinEdit(TComponent* owner) : TWinControl(owner) {
  FTabStop = true;
  FColor = clWindow;
  SetBounds(0, 0, 121, 22);
}
std::unique_ptr<TControlPeer> TSpinEdit::CreatePeer() { return std::make_unique<TSpinEditPeer>(this); }
// The clamp applies only when a limit is set. For example, with limits 1 and 10, 20 gives 10; with
// limits 5 and 2, any value gives 5. An equal value fires nothing.
void TSpinEdit::SetValue(int32_t value) {
  if (FMinValue != 0 || FMaxValue != 0) value = std::clamp(value, FMinValue, std::max(FMinValue, FMaxValue));
  if (value == FValue) return;
  FValue = value;
  Changed("Value");
  OnChange(this);
}
void TSpinEdit::SetMinValue(int32_t v) {
  FMinValue = v;
  Changed("Range");
}
void TSpinEdit::SetMaxValue(int32_t v) {
  FMaxValue = v;
  Changed("Range");
}
// A step below 1 becomes 1. For example, SetIncrement(0) gives a step of 1.
void TSpinEdit::SetIncrement(int32_t v) {
  FIncrement = std::max(1, v);
  Changed("Range");
}
// The widget's value is taken as it is, with no clamp and no report back to the peer.
void TSpinEdit::UserChanged(int32_t value) {
  FValue = value;
  OnChange(this);
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TStringGrid) {
  // The defaults match the field initializers in the header.
  b.Property("ColCount", &TStringGrid::ColCount, &TStringGrid::SetColCount).Default(5);
  b.Property("DefaultColWidth", &TStringGrid::DefaultColWidth, &TStringGrid::SetDefaultColWidth).Default(64);
  b.Property("DefaultDrawing", &TStringGrid::DefaultDrawing, &TStringGrid::SetDefaultDrawing).Default(true);
  b.Property("DefaultRowHeight", &TStringGrid::DefaultRowHeight, &TStringGrid::SetDefaultRowHeight).Default(24);
  b.Property("FixedCols", &TStringGrid::FixedCols, &TStringGrid::SetFixedCols).Default(1);
  b.Property("FixedRows", &TStringGrid::FixedRows, &TStringGrid::SetFixedRows).Default(1);
  b.Property("Options", &TStringGrid::Options, &TStringGrid::SetOptions)
      .Default(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect});
  b.Property("RowCount", &TStringGrid::RowCount, &TStringGrid::SetRowCount).Default(5);
  b.Property("OnDrawCell", &TStringGrid::OnDrawCell, &TStringGrid::OnDrawCell);
  b.Property("OnSelectCell", &TStringGrid::OnSelectCell, &TStringGrid::OnSelectCell);
  b.Property("OnTopLeftChanged", &TStringGrid::OnTopLeftChanged, &TStringGrid::OnTopLeftChanged);
  PublishInput(b, true);
}
// FIdleCanvas is the canvas Canvas() returns outside OnDrawCell. Resize allocates the initial 5 by
// 5 cells and the column widths.
TStringGrid::TStringGrid(TComponent* owner) : TWinControl(owner), FIdleCanvas(std::make_unique<TCanvas>()) {
  FTabStop = true;
  FColor = clWindow;
  SetBounds(0, 0, 320, 120);
  Resize();
}
TStringGrid::~TStringGrid() = default;
std::unique_ptr<TControlPeer> TStringGrid::CreatePeer() { return std::make_unique<TStringGridPeer>(this); }
// Resize must run after any count change. It keeps the cells that still fit, fills new ones with
// empty strings, and gives new columns FDefaultColWidth.
void TStringGrid::Resize() {
  FCells.resize(size_t(FRowCount));
  for (auto& row : FCells) row.resize(size_t(FColCount));
  FColWidths.resize(size_t(FColCount), FDefaultColWidth);
  // The current cell is kept out of the fixed part when there is room. For example, with ColCount
  // 3 and FixedCols 1, FCol 5 becomes 2 and FCol 0 becomes 1.
  FCol = std::clamp(FCol, std::min(FFixedCols, FColCount - 1), FColCount - 1);
  FRow = std::clamp(FRow, std::min(FFixedRows, FRowCount - 1), FRowCount - 1);
  Changed("Size");
}
// Counts below 1 become 1, so the clamps in Resize always have a valid upper bound.
void TStringGrid::SetColCount(int32_t n) {
  FColCount = std::max(1, n);
  Resize();
}
void TStringGrid::SetRowCount(int32_t n) {
  FRowCount = std::max(1, n);
  Resize();
}
// At least one column stays outside the fixed part. For example, with ColCount 5, SetFixedCols(9)
// gives 4.
void TStringGrid::SetFixedCols(int32_t n) {
  FFixedCols = std::clamp(n, 0, FColCount - 1);
  Resize();
}
void TStringGrid::SetFixedRows(int32_t n) {
  FFixedRows = std::clamp(n, 0, FRowCount - 1);
  Resize();
}
// A cell outside the grid reads as an empty string.
AnsiString TStringGrid::Cells(int32_t col, int32_t row) const {
  if (row < 0 || row >= FRowCount || col < 0 || col >= FColCount) return AnsiString();
  return FCells[size_t(row)][size_t(col)];
}
// Negative indices are ignored. An index beyond the grid grows it. For example, SetCells(7, 2,
// text) on a 5 by 5 grid makes ColCount 8, and then stores the text.
void TStringGrid::SetCells(int32_t col, int32_t row, const AnsiString& text) {
  if (row < 0 || col < 0) return;
  if (row >= FRowCount || col >= FColCount) {
    // Cells beyond the grid are kept, as the grid grows to them.
    FRowCount = std::max(FRowCount, row + 1);
    FColCount = std::max(FColCount, col + 1);
    Resize();
  }
  FCells[size_t(row)][size_t(col)] = text;
  Changed("Cells");
}
int32_t TStringGrid::Col() const { return FCol; }
int32_t TStringGrid::Row() const { return FRow; }
// Unlike Resize, this allows a fixed column, since it clamps only to 0..ColCount - 1.
void TStringGrid::SetCol(int32_t col) {
  FCol = std::clamp(col, 0, FColCount - 1);
  Changed("Current");
}
void TStringGrid::SetRow(int32_t row) {
  FRow = std::clamp(row, 0, FRowCount - 1);
  Changed("Current");
}
// A column outside the grid reads as the default width.
int32_t TStringGrid::ColWidths(int32_t col) const {
  return col >= 0 && col < FColCount ? FColWidths[size_t(col)] : FDefaultColWidth;
}
// Widths exclude the grid line, which the peer adds. A column outside the grid is ignored.
void TStringGrid::SetColWidths(int32_t col, int32_t width) {
  if (col < 0 || col >= FColCount) return;
  FColWidths[size_t(col)] = width;
  Changed("Size");
}
// This resets every column, including widths set one by one.
void TStringGrid::SetDefaultColWidth(int32_t w) {
  FDefaultColWidth = w;
  FColWidths.assign(size_t(FColCount), w);
  Changed("Size");
}
void TStringGrid::SetDefaultRowHeight(int32_t h) {
  FDefaultRowHeight = h;
  Changed("Size");
}
void TStringGrid::SetOptions(TGridOptions options) {
  FOptions = options;
  Changed("Options");
}
// The option goes through SetOptions, so the peer applies the new item flags in its Options
// branch.
void TStringGrid::SetEditing(bool editing) {
  TGridOptions o = FOptions;
  editing ? (void)(o << goEditing) : (void)(o >> goEditing);
  SetOptions(o);
}
void TStringGrid::SetDefaultDrawing(bool value) {
  FDefaultDrawing = value;
  Changed("DefaultDrawing");
}
// FPaintCanvas is set only while PaintCell runs OnDrawCell.
TCanvas* TStringGrid::Canvas() const { return FPaintCanvas ? FPaintCanvas : FIdleCanvas.get(); }

// Empty for a cell outside the grid.
TRect TStringGrid::CellRect(int32_t col, int32_t row) const {
  if (col < 0 || row < 0 || col >= FColCount || row >= FRowCount) return TRect{};
  // With a widget, the place comes from the view, in viewport coordinates that follow the scroll.
  // A cell scrolled out of view gives an empty rectangle.
  if (auto* t = Peer() ? static_cast<QTableWidget*>(Peer()->Widget()) : nullptr) {
    QRect r = t->visualRect(t->model()->index(row, col));
    if (!r.intersects(t->viewport()->rect())) return TRect{};
    return TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
  }
  // Without a widget: the cells side by side from the top-left corner, one line between them.
  int32_t x = 0;
  // For example, with widths 64 and height 24, cell (2, 1) gives x = 65 + 65 = 130 and y = 25,
  // which is the rectangle {130, 25, 194, 49}.
  for (int32_t c = 0; c < col; ++c) x += ColWidths(c) + 1;
  int32_t y = row * (FDefaultRowHeight + 1);
  return TRect{x, y, x + ColWidths(col), y + FDefaultRowHeight};
}

// Both outputs are -1 until a cell is found.
void TStringGrid::MouseToCell(int32_t x, int32_t y, int32_t& col, int32_t& row) const {
  col = row = -1;
  if (auto* t = Peer() ? static_cast<QTableWidget*>(Peer()->Widget()) : nullptr) {
    QModelIndex i = t->indexAt(QPoint(x, y));
    if (i.isValid()) col = i.column(), row = i.row();
    return;
  }
  // Without a widget, every cell's layout rectangle is scanned. The one-pixel lines between cells
  // belong to no cell, so for example x 64 finds no column.
  for (int32_t r = 0; r < FRowCount; ++r)
    for (int32_t c = 0; c < FColCount; ++c) {
      TRect cell = CellRect(c, r);
      if (x >= cell.Left && x < cell.Right && y >= cell.Top && y < cell.Bottom) {
        col = c;
        row = r;
        return;
      }
    }
}

// rowAt gives -1 when no row is under the top edge. That case is read as 0.
int32_t TStringGrid::TopRow() const {
  auto* t = Peer() ? static_cast<QTableWidget*>(Peer()->Widget()) : nullptr;
  return t ? std::max(0, t->rowAt(0)) : 0;
}

int32_t TStringGrid::LeftCol() const {
  auto* t = Peer() ? static_cast<QTableWidget*>(Peer()->Widget()) : nullptr;
  return t ? std::max(0, t->columnAt(0)) : 0;
}

// The font and colors are set up before OnDrawCell runs. Fixed cells are never painted as
// selected: they get the button-face brush, and other cells get the highlight or base color from
// the widget's palette.
void TStringGrid::PaintCell(QPainter* painter, int32_t col, int32_t row, const TRect& rect, TGridDrawState state) {
  TCanvas canvas(painter);
  TFont font;
  QFontToFont(ShownFont(this), font);
  const QPalette& pal = Widget()->palette();
  bool selected = state.Contains(gdSelected) && !state.Contains(gdFixed);
  font.SetColor(FromQColor(pal.color(selected ? QPalette::HighlightedText : QPalette::Text)));
  canvas.SetFont(&font);
  canvas.Brush()->SetColor(selected                      ? FromQColor(pal.color(QPalette::Highlight))
                           : state.Contains(gdFixed)     ? clBtnFace
                                                         : FromQColor(pal.color(QPalette::Base)));
  // The canvas lives on this stack frame, so it is reachable through Canvas() only during
  // OnDrawCell.
  FPaintCanvas = &canvas;
  // If OnDrawCell destroys the grid, the token expires and the grid's fields are not touched
  // afterwards.
  std::weak_ptr<bool> alive = LifeToken();
  OnDrawCell(this, col, row, rect, state);
  if (!alive.expired()) FPaintCanvas = nullptr;
}
void TStringGrid::UserEdited(int32_t col, int32_t row, const AnsiString& text) {
  if (row >= FRowCount || col >= FColCount) return;
  FCells[size_t(row)][size_t(col)] = text;
  OnSetEditText(this, col, row, text);
}
// OnSelectCell may refuse the move by clearing can.
void TStringGrid::UserSelected(int32_t col, int32_t row) {
  bool can = true;
  OnSelectCell(this, col, row, can);
  // A refused move reports "Current", which sets the widget's current cell back to the model's
  // unchanged FCol and FRow. Click does not fire.
  if (!can) {
    Changed("Current");  // back to the previous cell
    return;
  }
  FCol = col;
  FRow = row;
  Click();
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TScrollBox) { PublishInput(b, false); }
// The scroll box's default size is 185 by 41.
TScrollBox::TScrollBox(TComponent* owner) : TScrollingWinControl(owner) { SetBounds(0, 0, 185, 41); }
std::unique_ptr<TControlPeer> TScrollBox::CreatePeer() { return std::make_unique<TScrollBoxPeer>(this); }
