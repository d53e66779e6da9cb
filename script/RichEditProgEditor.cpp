// Rows of the rich edit's text, counted the interpreter's way: CR LF ends a
// row, and positions count both characters.
#include "RichEditProgEditor.h"

#include <algorithm>

int TRichEditProgEditor::RowStart(int row) const {
  const AnsiString text = Text();
  int at = 0;
  for (int r = 0; r < row; ++r) {
    size_t lf = text.find('\n', size_t(at));
    if (lf == AnsiString::npos) return int(text.size());
    at = int(lf) + 1;
  }
  return at;
}

int TRichEditProgEditor::PlaceCaret(int position) {
  const AnsiString text = Text();
  position = std::clamp(position, 0, int(text.size()));
  // No caret stands between CR and LF: the end of the row is the nearest place on it.
  if (position > 0 && text[size_t(position) - 1] == '\r') --position;
  FEdit.SetSelStart(position);
  return CaretRow();
}

AnsiString TRichEditProgEditor::RowText(int row) const {
  if (row < 0 || row >= FEdit.RowCount()) return AnsiString();
  const AnsiString text = Text();
  const size_t start = size_t(RowStart(row));
  size_t end = text.find("\r\n", start);
  if (end == AnsiString::npos) end = text.size();
  return text.substr(start, end - start);
}

void TRichEditProgEditor::SelectRow(int row) {
  if (row < 0 || row >= FEdit.RowCount()) return;
  FEdit.SetSelStart(RowStart(row));
  FEdit.SetSelLength(int32_t(RowText(row).size()));
}
