// The prepared pages of a report: per page the drawing operations in order.
// One small record per text, shape, line or image; the texts of a page live
// in one buffer and fonts and images in tables shared by all pages, so a
// long report holds no object per glyph or per operation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Graphics.h"

enum class TQROpKind : uint8_t { Text = 0, Rect = 1, Ellipse = 2, Line = 3, Image = 4 };

// Text alignment inside an operation's rectangle, in the filters' numbering.
enum : uint8_t { qaLeft = 0, qaRight = 1, qaCenter = 2 };

// One drawing operation. Positions are pixels at 96 per inch from the
// paper's top-left corner.
//  Text:    X,Y,W,H the clip rectangle, the line set at its top; Color the
//           text colour, Back the background (clNone: none); Data/Len the
//           text in the page's buffer; Font the font; Style the alignment.
//  Rect, Ellipse: Color/PenWidth/pen style (Style low 4 bits) the outline,
//           Back/brush style (Style high 4 bits) the filling.
//  Line:    from (X,Y) to (X+W,Y+H) with the pen.
//  Image:   Data the image's index, drawn into X,Y,W,H.
struct TQROp {
  float X = 0, Y = 0, W = 0, H = 0;
  int32_t Color = 0;
  int32_t Back = clNone;
  uint32_t Data = 0;
  uint32_t Len = 0;
  uint16_t Font = 0;  // text: font index; shapes and lines: pen width
  TQROpKind Kind = TQROpKind::Text;
  uint8_t Style = 0;
  uint8_t PenStyle() const { return Style & 0x0F; }
  uint8_t BrushStyle() const { return Style >> 4; }
};

struct TQRPrintedPage {
  std::vector<TQROp> Ops;
  std::string Texts;
  std::string_view TextOf(const TQROp& op) const { return std::string_view(Texts).substr(op.Data, op.Len); }
};

// All pages of one prepared report.
class TQRPageModel {
public:
  TQRPageModel() = default;
  TQRPageModel(const TQRPageModel&) = delete;
  TQRPageModel& operator=(const TQRPageModel&) = delete;

  // The paper as printed (orientation applied), in millimetres.
  double PaperWidthMM = 210;
  double PaperHeightMM = 297;

  int PageCount() const { return int(FPages.size()); }
  const TQRPrintedPage& Page(int index) const { return FPages.at(size_t(index)); }
  TQRPrintedPage& Page(int index) { return FPages.at(size_t(index)); }
  TQRPrintedPage& AddPage() { return FPages.emplace_back(); }
  void Clear();

  int FontCount() const { return int(FFonts.size()); }
  TFont* Font(int index) const { return FFonts.at(size_t(index)).get(); }
  // The index of a font with the same look, added when new.
  uint16_t InternFont(const TFont& font);

  int ImageCount() const { return int(FImages.size()); }
  // The encoded bytes of an image (as its file holds them).
  const std::string& Image(int index) const { return FImages.at(size_t(index)); }
  // Equal bytes share one entry.
  uint32_t InternImage(const std::string& bytes);
  // Appending as they come, for reading a saved page file.
  uint16_t AddFont(const TFont& font);
  uint32_t AddImage(std::string bytes);

  // Bytes held, for the memory figures of the benchmark.
  size_t MemoryUsed() const;

private:
  std::vector<TQRPrintedPage> FPages;
  std::vector<std::unique_ptr<TFont>> FFonts;
  std::vector<std::string> FImages;
  std::unordered_multimap<size_t, uint32_t> FImageIndex;  // by hash of the bytes
};

// Adding to a page: one place that turns values into operations.
namespace QROps {
void AddText(TQRPrintedPage& page, float x, float y, float w, float h, uint16_t font, TColor color, TColor back,
             uint8_t align, std::string_view text);
void AddShape(TQRPrintedPage& page, TQROpKind kind, float x, float y, float w, float h, const TPen& pen,
              const TBrush& brush);
void AddLine(TQRPrintedPage& page, float x1, float y1, float x2, float y2, TColor color, int width,
             TPenStyle style = psSolid);
void AddImage(TQRPrintedPage& page, float x, float y, float w, float h, uint32_t image);
}  // namespace QROps
