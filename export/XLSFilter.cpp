// Writes report rows as an Excel (BIFF4) worksheet: cell records collected
// per row, the file's font, format and style tables written at the end.
#include "XLSFilter.h"

#include <string>

namespace {

// Sizes are stored in twentieths of a point, so 10 points gives 200. The name follows a one-byte
// length.
AnsiString FontData(int points, uint16_t flags, const AnsiString& name) {
  return Word16(uint32_t(points * 20)) + Word16(flags) + Word16(0) + AnsiString(1, char(name.size())) + name;
}

uint16_t FontFlags(const TFont& font) {
  uint16_t flags = 0;
  if (font.Style().Contains(fsBold)) flags |= 1;
  if (font.Style().Contains(fsItalic)) flags |= 2;
  if (font.Style().Contains(fsUnderline)) flags |= 4;
  if (font.Style().Contains(fsStrikeOut)) flags |= 8;
  return flags;
}

AnsiString Hex(const char* bytes) {
  AnsiString out;
  // Reads two hex digits, then steps over the space, or stops after the last pair: "12 34" gives
  // the bytes 0x12 and 0x34.
  for (const char* p = bytes; *p; p += (p[2] ? 3 : 2)) out += char(std::stoi(std::string(p, 2), nullptr, 16));
  return out;
}

// The first record is the Normal style and takes the regular font 0. With
// the bold font 1 there, readers take bold Arial 10 for the style's own font
// and show such cells regular.
const char* const StandardXF[] = {
    "00 00 F5 FF 20 F4 00 CE 00 00 00 00", "01 00 F5 FF 20 F4 00 CE 00 00 00 00",
    "02 00 F5 FF 20 F4 00 CE 00 00 00 00", "02 00 F5 FF 20 F4 00 CE 00 00 00 00",
    "00 00 F5 FF 20 F4 00 CE 00 00 00 00", "00 00 F5 FF 20 F4 00 CE 00 00 00 00",
    "00 00 F5 FF 20 F4 00 CE 00 00 00 00", "00 00 F5 FF 20 F4 00 CE 00 00 00 00",
    "00 00 F5 FF 20 F4 00 CE 00 00 00 00", "00 00 F5 FF 20 F4 00 CE 00 00 00 00",
    "00 00 F5 FF 20 F4 00 CE 00 00 00 00", "00 00 F5 FF 20 F4 00 CE 00 00 00 00",
    "00 00 F5 FF 20 F4 00 CE 00 00 00 00", "00 00 F5 FF 20 F4 00 CE 00 00 00 00",
    "00 00 01 00 20 00 00 CE 00 00 00 00", "05 21 F5 FF 20 F8 00 CE 00 00 00 00",
    "05 1F F5 FF 20 F8 00 CE 00 00 00 00", "05 20 F5 FF 20 F8 00 CE 00 00 00 00",
    "05 1E F5 FF 20 F8 00 CE 00 00 00 00", "05 0D F5 FF 20 F8 00 CE 00 00 00 00",
};

const char* const StandardStyles[] = {"10 80 03 FF", "11 80 06 FF", "12 80 04 FF",
                                      "13 80 07 FF", "00 80 00 FF", "14 80 05 FF"};

}  // namespace

// The fonts, number formats and cell formats met so far.
struct TXLSFilter::TState {
  // Filled while rows are written and read back by EndFile. Insertion order is the order of the
  // written records, so each index is the number the cells refer to.
  TUniqueList Fonts;
  TUniqueList Formats;
  TUniqueList CellFormats;

  int FontIndex(const TFont& font) {
    int position = Fonts.IndexOf(FontData(font.Size(), FontFlags(font), font.Name()));
    // Font references skip the number 4. The seeded flags-15 Arial at position 4 is referred to as
    // 5, and position 5 as 6.
    return position >= 4 ? position + 1 : position;
  }

  int XFIndex(const TReportItem& item) {
    // Left, centre and right give 1, 2 and 3; any other alignment gives 0.
    uint16_t align = item.Alignment == eaLeft ? 1 : item.Alignment == eaRight ? 3 : item.Alignment == eaCenter ? 2 : 0;
    // Twelve bytes, the same length as each StandardXF entry. Items with the same font and
    // alignment share one record.
    AnsiString xf = AnsiString(1, char(FontIndex(*item.Font))) + AnsiString(3, '\0') + Word16(align) +
                    AnsiString(6, '\0');
    // The 20 counts the StandardXF records that EndFile writes before these.
    return CellFormats.IndexOf(xf) + 20;
  }
};

TXLSFilter::TXLSFilter(AnsiString fileName)
    : TExtraFilter(std::move(fileName)), FState(std::make_unique<TState>()) {}
TXLSFilter::~TXLSFilter() = default;

void TXLSFilter::BeginFile() {
  TExtraFilter::BeginFile();
  FState->Fonts.Clear();
  FState->Formats.Clear();
  FState->CellFormats.Clear();
  FState->Formats.IndexOf("General");
  // Five Arial 10 fonts take positions 0 to 4; a report font equal to one of them reuses that
  // position.
  for (uint16_t flags : {0, 1, 3, 7, 15}) FState->Fonts.IndexOf(FontData(10, flags, "Arial"));
}

void TXLSFilter::WriteBand(TReportBand& band) {
  for (TReportItem* item : band) {
    AnsiString s = SheetCellText(item->Text, 255);
    // Buffered in the body because the fonts and formats a cell refers to are known only after all
    // rows, and EndFile writes them first.
    WriteToBody(SheetRecord(0x0204, Word16(FRowCount) + Word16(FColCount) + Word16(FState->XFIndex(*item)) +
                                   Word16(uint32_t(s.size())) + s));
    ++FColCount;
  }
}

void TXLSFilter::EndFile() {
  WriteToFile(SheetRecord(0x0409, Hex("00 00 10 00 00 00")));
  for (const AnsiString& f : FState->Formats.Entries())
    WriteToFile(SheetRecord(0x001E, AnsiString(1, char(f.size())) + f));
  for (const AnsiString& f : FState->Fonts.Entries()) WriteToFile(SheetRecord(0x0231, f));
  for (const char* xf : StandardXF) WriteToFile(SheetRecord(0x0443, Hex(xf)));
  for (const AnsiString& xf : FState->CellFormats.Entries()) WriteToFile(SheetRecord(0x0443, xf));
  for (const char* st : StandardStyles) WriteToFile(SheetRecord(0x0293, Hex(st)));
  WriteToFile(FBody);
  // The empty record closes the file after the buffered cells.
  WriteToFile(SheetRecord(0x000A, AnsiString()));
  TExtraFilter::EndFile();
}
