// Quattro Pro label records: a length byte in place of the closing zero.
#include "WQ1Filter.h"

// The length byte limits a label to 255 characters.
AnsiString TWQ1Filter::LabelRecord(int column, int row, const AnsiString& text) const {
  AnsiString s = SheetCellText(text, 255);
  return Word16(0x000F) + Word16(uint32_t(s.size() + 7)) + "\xFF" + Word16(column) + Word16(row) + "'" +
         AnsiString(1, char(s.size())) + s;
}
