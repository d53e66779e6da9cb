// The data-aware grid: its row cache over a data source's dataset, and its
// widget, a table view whose model reads that cache and asks for more rows
// as the user scrolls down.
#include "DBGrids.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTableView>

#include "Menus.h"
#include "QtBridge.h"
#include "QtPeer.h"

// ---------------------------------------------------------------------------

class TDBGrid::TGridLink : public TDataLink {
public:
  explicit TGridLink(TDBGrid* grid) : FGrid(grid) {}

protected:
  void ActiveChanged() override { FGrid->ActiveChanged(); }
  void RecordChanged() override { FGrid->RecordChanged(); }

private:
  TDBGrid* FGrid;
};

namespace {

bool IsBinaryType(TFieldType t) {
  switch (t) {
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftOraBlob:
      return true;
    default:
      return false;
  }
}

// What a cell shows: bytes are named, not printed; a memo's lines share one line.
AnsiString DisplayTextOf(const TField& field) {
  if (field.IsNull()) return AnsiString();
  TFieldType t = field.DataType();
  if (IsBinaryType(t)) return t == ftGraphic ? "(GRAPHIC)" : "(BLOB)";
  AnsiString text = field.DisplayText();
  if (t == ftMemo || t == ftFmtMemo || t == ftOraClob)
    for (char& c : text)
      if (c == '\r' || c == '\n') c = ' ';
  return text;
}

TAlignment AlignmentOf(TFieldType t) {
  return IsIntegerType(t) || IsFloatType(t) || t == ftBCD || t == ftCurrency ? taRightJustify : taLeftJustify;
}

// The view's model: the rows the grid has read, exposed to the view only as
// the grid reports them, so that the view never sees a row it was not told of.
class TDBGridModel : public QAbstractTableModel {
public:
  explicit TDBGridModel(TDBGrid* grid) : FGrid(grid) {}

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(FShownRows); }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : FShownColumns; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!FGrid || !index.isValid() || index.row() >= FShownRows || index.column() >= FShownColumns) return QVariant();
    if (role == Qt::DisplayRole) {
      if (FGrid->CellIsNull(index.column(), index.row())) return QVariant();
      return ToQString(FGrid->CellText(index.column(), index.row()));
    }
    if (role == Qt::TextAlignmentRole)
      return int((FGrid->Columns(index.column()).Alignment == taRightJustify ? Qt::AlignRight : Qt::AlignLeft) |
                 Qt::AlignVCenter);
    return QVariant();
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (!FGrid || role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Horizontal)
      return section < FShownColumns ? ToQString(FGrid->Columns(section).Title) : QVariant();
    // The row indicator marks the current record.
    return section == FGrid->Row() ? QString(QChar(0x25B6)) : QString();
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }
  bool canFetchMore(const QModelIndex& parent) const override {
    return FGrid && !parent.isValid() && FGrid->CanFetchMore();
  }
  void fetchMore(const QModelIndex& parent) override {
    if (FGrid && !parent.isValid()) FGrid->FetchMore();  // the grid reports the new rows back
  }
  // The grid goes while its view lives on until deleted later (with timers
  // of its own still to fire): the view shows nothing from now on.
  void Detach() {
    beginResetModel();
    FGrid = nullptr;
    FShownRows = 0;
    FShownColumns = 0;
    endResetModel();
  }

  // The columns or the whole dataset changed.
  void Reset() {
    beginResetModel();
    FShownColumns = FGrid->ColumnCount();
    FShownRows = FGrid->RowCount();
    endResetModel();
  }
  // Rows were read.
  void RowsAdded() {
    int64_t now = FGrid->RowCount();
    if (now <= FShownRows) return;
    beginInsertRows(QModelIndex(), int(FShownRows), int(now - 1));
    FShownRows = now;
    endInsertRows();
  }
  void IndicatorMoved(int64_t from, int64_t to) {
    for (int64_t r : {from, to})
      if (r >= 0 && r < FShownRows) emit headerDataChanged(Qt::Vertical, int(r), int(r));
  }

private:
  TDBGrid* FGrid;
  int64_t FShownRows = 0;
  int FShownColumns = 0;
};

class TDBGridPeer : public TQtPeer {
public:
  explicit TDBGridPeer(TDBGrid* grid) : TQtPeer(grid, new QTableView), FGrid(grid), FModel(new TDBGridModel(grid)) {
    FClickOnRelease = false;
    QTableView* v = View();
    FModel->setParent(v);
    v->setModel(FModel);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v->verticalHeader()->setFixedWidth(14);
    v->verticalHeader()->setDefaultSectionSize(20);
    v->horizontalHeader()->setHighlightSections(false);
    Watch(v->viewport());
    QObject::connect(v->selectionModel(), &QItemSelectionModel::currentRowChanged, Context(),
                     [this](const QModelIndex& current) {
                       if (!Syncing() && current.isValid()) FGrid->UserSelectedRow(current.row());
                     });
  }
  ~TDBGridPeer() override {
    if (FModel) FModel->Detach();
  }
  QTableView* View() const { return static_cast<QTableView*>(Widget()); }

protected:
  QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }
  void Apply(const AnsiString& name) override {
    TQtPeer::Apply(name);
    if (Is(name, "Columns")) {
      FModel->Reset();
      for (int c = 0; c < FGrid->ColumnCount(); ++c) View()->setColumnWidth(c, FGrid->Columns(c).Width);
      FIndicator = -1;
    }
    if (Is(name, "Rows")) {
      FModel->RowsAdded();
      // The current row arrived: marked, without taking the view away from where the user scrolled.
      if (!View()->currentIndex().isValid() && FGrid->Row() >= 0 && FGrid->Row() < FGrid->RowCount()) ShowCurrent();
    }
    if (Is(name, "Columns") || Is(name, "Current")) ShowCurrent();
  }
  bool WidgetEvent(QObject* watched, QEvent* event) override {
    // The view would stop at the last row read so far.
    if (event->type() == QEvent::KeyPress && watched == Widget()) {
      auto* k = static_cast<QKeyEvent*>(event);
      if (k->key() == Qt::Key_End && (k->modifiers() & Qt::ControlModifier)) {
        FGrid->UserSelectedLastRow();
        return true;
      }
    }
    if (event->type() == QEvent::Show && watched == Widget()) {
      // Rows up to the current record are read once the grid is seen.
      TSyncScope sync(*this);
      FGrid->FetchTo(FGrid->Row());
      FModel->RowsAdded();
      ShowCurrent();
    }
    return TQtPeer::WidgetEvent(watched, event);
  }

private:
  void ShowCurrent() {
    int64_t row = FGrid->Row();
    FModel->IndicatorMoved(FIndicator, row);
    FIndicator = row;
    QTableView* v = View();
    if (row < 0 || row >= FModel->rowCount(QModelIndex())) {
      v->selectionModel()->clearCurrentIndex();
      v->clearSelection();
      return;
    }
    int col = std::max(0, v->currentIndex().column());
    QModelIndex at = FModel->index(int(row), col);
    v->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    v->scrollTo(at);
  }

  TDBGrid* FGrid;
  QPointer<TDBGridModel> FModel;  // the view's child: it may go first
  int64_t FIndicator = -1;
};

}  // namespace

// ---------------------------------------------------------------------------

BEGIN_CLASS(TDBGrid) {
  b.Property("DataSource", &TDBGrid::DataSource, &TDBGrid::SetDataSource);
  PublishInput(b, true);
}

TDBGrid::TDBGrid(TComponent* owner) : TWinControl(owner), FLink(std::make_unique<TGridLink>(this)) {
  FTabStop = true;
  FColor = clWindow;
  SetBounds(0, 0, 320, 120);
}

// The link goes first, so that no dataset tells a grid that is half gone.
TDBGrid::~TDBGrid() { FLink.reset(); }

std::unique_ptr<TControlPeer> TDBGrid::CreatePeer() { return std::make_unique<TDBGridPeer>(this); }

TDataSource* TDBGrid::DataSource() const { return FLink->DataSource(); }
void TDBGrid::SetDataSource(TDataSource* source) { FLink->SetDataSource(source); }

const TDBGridColumn& TDBGrid::Columns(int index) const {
  CheckListIndex(index, ColumnCount());
  return FColumns[size_t(index)];
}

TDataSet* TDBGrid::OpenDataSet() const { return FLink && FLink->Active() ? FLink->DataSet() : nullptr; }

bool TDBGrid::Showing() const {
  QWidget* w = Peer() ? Peer()->Widget() : nullptr;
  return w && w->isVisible();
}

void TDBGrid::BuildColumns() {
  FColumns.clear();
  FColumnFields.clear();
  TDataSet* ds = OpenDataSet();
  if (!ds) return;
  // Measured in the font the grid shows (the desktop's unless the grid has its own).
  QFontMetrics metrics(ShownFont(this));
  int32_t digit = metrics.horizontalAdvance(QLatin1Char('0'));
  for (int i = 0; i < ds->FieldCount(); ++i) {
    const TField* f = ds->Fields()[i];
    if (!f->Visible()) continue;
    TDBGridColumn c;
    c.FieldName = f->FieldName();
    c.Title = f->DisplayLabel();
    int32_t title = metrics.horizontalAdvance(ToQString(c.Title));
    c.Width = std::max(digit * std::max(1, f->DisplayWidth()), title) + 6;
    c.Alignment = AlignmentOf(f->DataType());
    FColumns.push_back(c);
    FColumnFields.push_back(i);
  }
}

void TDBGrid::ActiveChanged() {
  FRows.clear();
  FReadAll = false;
  BuildColumns();
  TDataSet* ds = OpenDataSet();
  FRow = ds && ds->HasCurrentRow() ? ds->RecNo() - 1 : -1;
  Changed("Columns");
  if (Showing()) FollowRecord();
}

void TDBGrid::RecordChanged() {
  TDataSet* ds = OpenDataSet();
  FRow = ds && ds->HasCurrentRow() ? ds->RecNo() - 1 : -1;
  if (Showing()) FollowRecord();
  Changed("Current");
}

void TDBGrid::FollowRecord() {
  TDataSet* ds = OpenDataSet();
  if (!ds || FRow < 0 || FRow < RowCount()) return;
  int64_t before = RowCount();
  // The next row is the record itself: no reading needed.
  if (FRow == RowCount()) FRows.push_back(CurrentRow());
  else FetchTo(FRow);
  if (RowCount() != before) Changed("Rows");
}

void TDBGrid::FontChanged() {
  TWinControl::FontChanged();
  if (!FColumns.empty()) {
    BuildColumns();
    Changed("Columns");
  }
}

TDBGrid::TGridRow TDBGrid::CurrentRow() const {
  TGridRow row;
  TDataSet* ds = FLink->DataSet();
  row.Texts.reserve(FColumnFields.size());
  row.Nulls.reserve(FColumnFields.size());
  for (int i : FColumnFields) {
    const TField* f = ds->Fields()[i];
    row.Nulls.push_back(f->IsNull());
    row.Texts.push_back(DisplayTextOf(*f));
  }
  return row;
}

bool TDBGrid::CanFetchMore() const { return !FReadAll && OpenDataSet() != nullptr; }

int64_t TDBGrid::FetchMore(int64_t count) {
  TDataSet* ds = OpenDataSet();
  if (!ds || FReadAll || count <= 0) return 0;
  int64_t read = ds->ReadRowsQuietly(RowCount(), count, [&] { FRows.push_back(CurrentRow()); });
  // A record being edited reads nothing: that is no end of the rows.
  if (read < count && ds->State() == dsBrowse) FReadAll = true;
  if (read > 0) Changed("Rows");
  return read;
}

bool TDBGrid::FetchTo(int64_t row) {
  if (row < 0) return false;
  if (row >= RowCount()) FetchMore(row - RowCount() + 1);
  return row < RowCount();
}

AnsiString TDBGrid::CellText(int col, int64_t row) const {
  if (row < 0 || row >= RowCount() || col < 0 || col >= ColumnCount()) return AnsiString();
  return FRows[size_t(row)].Texts[size_t(col)];
}

bool TDBGrid::CellIsNull(int col, int64_t row) const {
  if (row < 0 || row >= RowCount() || col < 0 || col >= ColumnCount()) return false;
  return FRows[size_t(row)].Nulls[size_t(col)];
}

void TDBGrid::UserSelectedRow(int64_t row) {
  TDataSet* ds = OpenDataSet();
  if (ds && ds->State() == dsBrowse && FRow >= 0 && row != FRow) ds->MoveBy(int(row - FRow));
  else Changed("Current");  // the grid shows the record where it is
  Click();
}

void TDBGrid::UserSelectedLastRow() {
  while (CanFetchMore() && FetchMore(FetchBlock * 16) > 0) {
  }
  if (RowCount() > 0) UserSelectedRow(RowCount() - 1);
}

void RegisterDBCtrlsClasses() {
  static const bool done = [] {
    RegisterClasses({&TDBGrid::StaticClass()});
    return true;
  }();
  (void)done;
}
