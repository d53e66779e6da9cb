// Common controls: progress bar, status bar, page control with tab sheets,
// date-time picker, spin edit, string grid and scroll box.
#pragma once

#include <memory>
#include <vector>

#include "Forms.h"
#include "StdCtrls.h"
#include "SysUtils.h"

class TProgressBar : public TWinControl {
  DECLARE_CLASS(TProgressBar, TWinControl)
public:
  explicit TProgressBar(TComponent* owner);
  int32_t Min() const { return FMin; }
  void SetMin(int32_t v);
  int32_t Max() const { return FMax; }
  void SetMax(int32_t v);
  int32_t Position() const { return FPosition; }
  void SetPosition(int32_t v);
  int32_t Step() const { return FStep; }
  void SetStep(int32_t v) { FStep = v; }
  void StepIt() { SetPosition(FPosition + FStep); }

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;

private:
  int32_t FMin = 0, FMax = 100, FPosition = 0, FStep = 10;
};

class TStatusBar;

class TStatusPanel {
public:
  explicit TStatusPanel(TStatusBar* bar) : FBar(bar) {}
  const AnsiString& Text() const { return FText; }
  void SetText(const AnsiString& text);
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t width);

private:
  TStatusBar* FBar;
  AnsiString FText;
  int32_t FWidth = 50;
};

// A status bar at the bottom of its form: panels, or one simple text.
class TStatusBar : public TWinControl {
  DECLARE_CLASS(TStatusBar, TWinControl)
public:
  explicit TStatusBar(TComponent* owner);
  ~TStatusBar() override;
  int PanelCount() const { return int(FPanels.size()); }
  TStatusPanel* Panels(int index) const;
  TStatusPanel* AddPanel();
  void ClearPanels();
  bool SimplePanel() const { return FSimplePanel; }
  void SetSimplePanel(bool simple);
  const AnsiString& SimpleText() const { return FSimpleText; }
  void SetSimpleText(const AnsiString& text);
  void PanelsChanged() { Changed("Panels"); }

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;

private:
  std::vector<std::unique_ptr<TStatusPanel>> FPanels;
  bool FSimplePanel = false;
  AnsiString FSimpleText;
};

class TPageControl;

// A page of a page control; its Parent is the page control.
class TTabSheet : public TWinControl {
  DECLARE_CLASS(TTabSheet, TWinControl)
public:
  explicit TTabSheet(TComponent* owner);
  AnsiString Caption() const { return GetText(); }
  void SetCaption(const AnsiString& caption) { SetText(caption); }
  TPageControl* PageControl() const;
  void SetPageControl(TPageControl* control);
  int PageIndex() const;

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;
};

class TPageControl : public TWinControl {
  DECLARE_CLASS(TPageControl, TWinControl)
public:
  explicit TPageControl(TComponent* owner);
  int PageCount() const;
  TTabSheet* Pages(int index) const;
  TTabSheet* ActivePage() const;
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int index);
  TEvent<TObject*> OnChange;
  void UserChangedPage(int index);

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;

private:
  int FActive = -1;
};

enum TDateTimeKind { dtkDate, dtkTime };
DECLARE_ENUM_TYPE(TDateTimeKind);

class TDateTimePicker : public TWinControl {
  DECLARE_CLASS(TDateTimePicker, TWinControl)
public:
  explicit TDateTimePicker(TComponent* owner);
  TDateTime DateTime() const { return FDateTime; }
  void SetDateTime(TDateTime value);
  TDateTime Date() const;
  void SetDate(TDateTime value);
  TDateTime Time() const;
  void SetTime(TDateTime value);
  TDateTimeKind Kind() const { return FKind; }
  void SetKind(TDateTimeKind kind);
  TEvent<TObject*> OnChange;
  void UserChanged(TDateTime value);

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;

private:
  TDateTime FDateTime = 0;
  TDateTimeKind FKind = dtkDate;
};

class TSpinEdit : public TWinControl {
  DECLARE_CLASS(TSpinEdit, TWinControl)
public:
  explicit TSpinEdit(TComponent* owner);
  int32_t Value() const { return FValue; }
  void SetValue(int32_t value);
  int32_t MinValue() const { return FMinValue; }
  void SetMinValue(int32_t v);
  int32_t MaxValue() const { return FMaxValue; }
  void SetMaxValue(int32_t v);
  int32_t Increment() const { return FIncrement; }
  void SetIncrement(int32_t v);
  TEvent<TObject*> OnChange;
  void UserChanged(int32_t value);

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;

private:
  int32_t FValue = 0, FMinValue = 0, FMaxValue = 0, FIncrement = 1;
};

enum TGridOption {
  goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected, goRowSizing,
  goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect, goAlwaysShowEditor, goThumbTracking
};
using TGridOptions = TSet<TGridOption>;
DECLARE_ENUM_TYPE(TGridOption);
DECLARE_SET_TYPE(TGridOptions);
enum TGridDrawStateFlag { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStateFlag>;
class TCanvas;
class QPainter;

// A grid of texts; the first FixedRows rows and FixedCols columns are
// headings. Controls parented on the grid lie over its cells (CellRect
// gives their place) and move with them when the grid scrolls: that is how
// an editor, a pick list or an ellipsis button is put over one cell.
// OnDrawCell paints a cell on Canvas after (or, without DefaultDrawing,
// instead of) the grid's own drawing.
class TStringGrid : public TWinControl {
  DECLARE_CLASS(TStringGrid, TWinControl)
public:
  explicit TStringGrid(TComponent* owner);
  ~TStringGrid() override;
  int32_t ColCount() const { return FColCount; }
  void SetColCount(int32_t n);
  int32_t RowCount() const { return FRowCount; }
  void SetRowCount(int32_t n);
  int32_t FixedCols() const { return FFixedCols; }
  void SetFixedCols(int32_t n);
  int32_t FixedRows() const { return FFixedRows; }
  void SetFixedRows(int32_t n);
  AnsiString Cells(int32_t col, int32_t row) const;
  void SetCells(int32_t col, int32_t row, const AnsiString& text);
  int32_t Col() const;
  int32_t Row() const;
  void SetCol(int32_t col);
  void SetRow(int32_t row);
  int32_t ColWidths(int32_t col) const;
  void SetColWidths(int32_t col, int32_t width);
  int32_t DefaultColWidth() const { return FDefaultColWidth; }
  void SetDefaultColWidth(int32_t w);
  int32_t DefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultRowHeight(int32_t h);
  TGridOptions Options() const { return FOptions; }
  void SetOptions(TGridOptions options);
  // The user may type into the cells (goEditing).
  bool Editing() const { return FOptions.Contains(goEditing); }
  void SetEditing(bool editing);
  bool DefaultDrawing() const { return FDefaultDrawing; }
  void SetDefaultDrawing(bool value);
  // The cell's rectangle in the grid's client coordinates; empty when the cell is not on show.
  TRect CellRect(int32_t col, int32_t row) const;
  // The cell at a client point; -1 and -1 outside every cell.
  void MouseToCell(int32_t x, int32_t y, int32_t& col, int32_t& row) const;
  // The first row and column on show (the grid scrolls by whole cells).
  int32_t TopRow() const;
  int32_t LeftCol() const;
  // The canvas of the cell being drawn; outside OnDrawCell one that only measures.
  TCanvas* Canvas() const;
  TEvent<TObject*, int32_t, int32_t, bool&> OnSelectCell;
  TEvent<TObject*, int32_t, int32_t, const AnsiString&> OnSetEditText;
  TEvent<TObject*, int32_t, int32_t, TRect, TGridDrawState> OnDrawCell;
  // The grid scrolled: TopRow or LeftCol changed.
  TEvent<TObject*> OnTopLeftChanged;
  void UserEdited(int32_t col, int32_t row, const AnsiString& text);
  void UserSelected(int32_t col, int32_t row);
  // Called by the widget for each cell it paints.
  void PaintCell(QPainter* painter, int32_t col, int32_t row, const TRect& rect, TGridDrawState state);

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;

private:
  void Resize();
  int32_t FColCount = 5, FRowCount = 5, FFixedCols = 1, FFixedRows = 1;
  int32_t FDefaultColWidth = 64, FDefaultRowHeight = 24, FCol = 1, FRow = 1;
  TGridOptions FOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  bool FDefaultDrawing = true;
  std::unique_ptr<TCanvas> FIdleCanvas;
  TCanvas* FPaintCanvas = nullptr;
  std::vector<std::vector<AnsiString>> FCells;  // [row][col]
  std::vector<int32_t> FColWidths;
};

// A scrolling container: its children may lie beyond its client area.
class TScrollBox : public TScrollingWinControl {
  DECLARE_CLASS(TScrollBox, TScrollingWinControl)
public:
  explicit TScrollBox(TComponent* owner);

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;
};
