// Data-aware controls: the grid that browses a data source's dataset. They
// sit on both the user-interface layer and the database layer, which know
// nothing of each other.
#pragma once

#include <memory>
#include <vector>

#include "ComCtrls.h"
#include "DB.h"

// One column of the grid: a visible field of the open dataset.
struct TDBGridColumn {
  AnsiString FieldName;
  AnsiString Title;       // the field's DisplayLabel
  int32_t Width = 0;      // pixels: the field's DisplayWidth in digits of the grid's font
  TAlignment Alignment = taLeftJustify;
};

// A read-only grid over a data source. It keeps every row it has read, so
// that it scrolls back over rows of a unidirectional query, which cannot
// scroll back itself; rows are read quietly (no dataset events, the record
// stays where it is). Its current row is the dataset's current record: the
// dataset's moves show in the grid, and a row the user picks moves the
// dataset as far as the dataset can go.
class TDBGrid : public TWinControl {
  DECLARE_CLASS(TDBGrid, TWinControl)
public:
  // Rows read at a time when the view asks for more.
  static constexpr int64_t FetchBlock = 256;

  explicit TDBGrid(TComponent* owner);
  ~TDBGrid() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* source);

  // The columns of the open dataset's visible fields; none while it is closed.
  int ColumnCount() const { return int(FColumns.size()); }
  const TDBGridColumn& Columns(int index) const;

  // Rows read so far, and whether more may follow.
  int64_t RowCount() const { return int64_t(FRows.size()); }
  bool CanFetchMore() const;
  // Reads up to count more rows; answers how many were read.
  int64_t FetchMore(int64_t count = FetchBlock);
  // Reads rows until the 0-based row is read; false when there is no such row.
  bool FetchTo(int64_t row);
  // The text a read cell shows (empty for NULL), and whether it is NULL.
  AnsiString CellText(int col, int64_t row) const;
  bool CellIsNull(int col, int64_t row) const;

  // The 0-based row of the dataset's current record; -1 when there is none.
  int64_t Row() const { return FRow; }
  // The user picked a row: the dataset moves towards it, then OnClick.
  void UserSelectedRow(int64_t row);
  // Ctrl+End: every row is read and the last one picked, whatever was read before.
  void UserSelectedLastRow();

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;
  void FontChanged() override;

private:
  class TGridLink;
  struct TGridRow {
    std::vector<AnsiString> Texts;
    std::vector<bool> Nulls;
  };
  void ActiveChanged();
  void RecordChanged();
  void BuildColumns();
  // The dataset's current record as a row of the grid.
  TGridRow CurrentRow() const;
  // Reads rows up to the current record when the grid is on show.
  void FollowRecord();
  bool Showing() const;
  TDataSet* OpenDataSet() const;

  std::unique_ptr<TGridLink> FLink;
  std::vector<TDBGridColumn> FColumns;
  std::vector<int> FColumnFields;  // field index of each column
  std::vector<TGridRow> FRows;
  bool FReadAll = false;
  int64_t FRow = -1;
};

// Registers the data-aware controls for streaming (once).
void RegisterDBCtrlsClasses();
