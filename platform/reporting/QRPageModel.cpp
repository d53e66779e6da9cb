// Storage of prepared pages: the shared font and image tables and the
// helpers that append operations.
#include "QRPageModel.h"

#include <algorithm>

// Clears the pages and all three tables together; FImageIndex holds positions into FImages, so
// clearing one without the other would leave index entries pointing past the end.
void TQRPageModel::Clear() {
  FPages.clear();
  FFonts.clear();
  FImages.clear();
  FImageIndex.clear();
}

uint16_t TQRPageModel::InternFont(const TFont& font) {
  // Searches from the newest font back to the oldest, so a font just added is found after few
  // comparisons; the search is linear in the number of fonts.
  for (size_t i = FFonts.size(); i-- > 0;)
    if (*FFonts[i] == font) return uint16_t(i);
  return AddFont(font);
}

uint16_t TQRPageModel::AddFont(const TFont& font) {
  // The limit keeps every index within the uint16_t that TQROp::Font holds; once 65535 fonts
  // exist, the next new one raises EPrinter.
  if (FFonts.size() >= 0xFFFF) throw EPrinter("Too many fonts on the report's pages");
  auto copy = std::make_unique<TFont>();
  // The table holds its own copy made with Assign, so later changes to the caller's font do not
  // alter operations already recorded.
  copy->Assign(font);
  FFonts.push_back(std::move(copy));
  return uint16_t(FFonts.size() - 1);
}

uint32_t TQRPageModel::InternImage(const std::string& bytes) {
  // Bucketing is by hash only; the loop below compares the full bytes, so two different images
  // whose hashes collide still get separate entries.
  const size_t hash = std::hash<std::string>()(bytes);
  auto [from, to] = FImageIndex.equal_range(hash);
  for (auto it = from; it != to; ++it)
    if (FImages[it->second] == bytes) return it->second;
  return AddImage(bytes);
}

// Appends without looking for an equal entry, so images read from a file keep their stored
// indexes; the hash is still recorded so later InternImage calls find them.
uint32_t TQRPageModel::AddImage(std::string bytes) {
  const uint32_t index = uint32_t(FImages.size());
  FImageIndex.emplace(std::hash<std::string>()(bytes), index);
  FImages.push_back(std::move(bytes));
  return index;
}

size_t TQRPageModel::MemoryUsed() const {
  // An estimate from vector and string capacities; the font objects and the hash index are not
  // counted.
  size_t n = FPages.capacity() * sizeof(TQRPrintedPage);
  for (const auto& p : FPages) n += p.Ops.capacity() * sizeof(TQROp) + p.Texts.capacity();
  for (const auto& i : FImages) n += i.capacity();
  return n;
}

namespace QROps {

void AddText(TQRPrintedPage& page, float x, float y, float w, float h, uint16_t font, TColor color, TColor back,
             uint8_t align, std::string_view text) {
  TQROp op;
  op.Kind = TQROpKind::Text;
  op.X = x, op.Y = y, op.W = w, op.H = h;
  op.Font = font;
  op.Color = color;
  op.Back = back;
  op.Style = align;
  // Data and Len are the text's offset and length in the page's Texts buffer; texts are only
  // appended, so offsets already recorded stay valid.
  op.Data = uint32_t(page.Texts.size());
  op.Len = uint32_t(text.size());
  page.Texts.append(text);
  page.Ops.push_back(op);
}

void AddShape(TQRPrintedPage& page, TQROpKind kind, float x, float y, float w, float h, const TPen& pen,
              const TBrush& brush) {
  TQROp op;
  op.Kind = kind;
  op.X = x, op.Y = y, op.W = w, op.H = h;
  op.Color = pen.Color();
  // Shapes keep the pen width in the Font field, clamped to 0..65535 so that a negative or huge
  // width cannot wrap around.
  op.Font = uint16_t(std::clamp(pen.Width(), 0, 0xFFFF));
  // A clear brush is stored as Back = clNone, which the painter reads as no filling.
  op.Back = brush.Style() == bsClear ? clNone : brush.Color();
  // Example: pen style 2 and brush style 1 give 0x12; the pen style keeps only its low 4 bits.
  op.Style = uint8_t((unsigned(pen.Style()) & 0x0F) | (unsigned(brush.Style()) << 4));
  page.Ops.push_back(op);
}

void AddLine(TQRPrintedPage& page, float x1, float y1, float x2, float y2, TColor color, int width, TPenStyle style) {
  TQROp op;
  op.Kind = TQROpKind::Line;
  // The end point is stored as an offset from the start, so W and H can be negative.
  op.X = x1, op.Y = y1, op.W = x2 - x1, op.H = y2 - y1;
  op.Color = color;
  op.Font = uint16_t(std::clamp(width, 0, 0xFFFF));
  op.Style = uint8_t(style);
  page.Ops.push_back(op);
}

void AddImage(TQRPrintedPage& page, float x, float y, float w, float h, uint32_t image) {
  TQROp op;
  op.Kind = TQROpKind::Image;
  op.X = x, op.Y = y, op.W = w, op.H = h;
  op.Data = image;
  page.Ops.push_back(op);
}

}  // namespace QROps
