// Writes report rows as Lotus 1-2-3 worksheet rows of label cells.
#include "WK1Filter.h"

void TWK1Filter::BeginFile() {
  TExtraFilter::BeginFile();
  WriteToFile(SheetRecord(0, Word16(Version())));
}

void TWK1Filter::EndFile() {
  WriteToFile(SheetRecord(1, AnsiString()));
  TExtraFilter::EndFile();
}

void TWK1Filter::WriteBand(TReportBand& band) {
  for (TReportItem* item : band) {
    WriteToFile(LabelRecord(FColCount, FRowCount, item->Text));
    ++FColCount;
  }
}

AnsiString TWK1Filter::LabelRecord(int column, int row, const AnsiString& text) const {
  // The record adds seven bytes to the text (a byte, two 16-bit words, the apostrophe, the closing
  // zero), so this cut keeps its length within the 16-bit length word.
  AnsiString s = SheetCellText(text, 0xFFFF - 7);
  return SheetRecord(0x000F, "\xFF" + Word16(column) + Word16(row) + "'" + s + AnsiString(1, '\0'));
}
