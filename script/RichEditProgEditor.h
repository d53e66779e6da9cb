// The program editor's rich edit as the interpreter sees it: the window's
// text, caret, selection and row looks behind the TProgEditor interface.
// It lives with the script, above the user-interface layer, which knows
// nothing of the interpreter.
#pragma once

#include "ProgEditor.h"
#include "RichEdit.h"

class TRichEditProgEditor : public TProgEditor {
public:
  // The edit must outlive the adapter.
  explicit TRichEditProgEditor(TRichEdit& edit) : FEdit(edit) {}

  AnsiString Text() const override { return FEdit.Text(); }
  int RowOfPosition(int position) const override { return FEdit.RowOfPosition(position); }
  int PlaceCaret(int position) override;
  int CaretRow() const override { return FEdit.RowOfPosition(FEdit.SelStart()); }
  void CaretToRowStart() override { FEdit.SetSelStart(RowStart(CaretRow())); }
  AnsiString RowText(int row) const override;
  void SelectRow(int row) override;
  void SetRowColour(int row, TColor colour) override { FEdit.SetRowColor(row, colour); }
  void SetRowUnderline(int row) override { FEdit.SetRowUnderline(row, true); }
  void ClearRowStyle(int row) override { FEdit.ClearRowStyle(row); }
  void SetFocus() override { FEdit.SetFocus(); }
  TColor BackgroundColour() const override { return FEdit.Color(); }
  void SetBackgroundColour(TColor colour) override { FEdit.SetColor(colour); }

private:
  // Where the row begins in Text; the text's length for a row past the end.
  int RowStart(int row) const;
  TRichEdit& FEdit;
};
