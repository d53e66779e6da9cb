// Draws each exported page into a picture with Qt and saves it as one file
// per page.
#include "ImageFilter.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

#include "ExtraOptions.h"
#include "FileSystem.h"
#include "PageRaster.h"
#include "QtText.h"
#include "TextMetrics.h"

// The page raster is kept for the whole export: only what a page drew on is
// made white again for the next one.
struct TImageFilter::TPageImage {
  TPageRaster Raster;
  std::map<std::tuple<AnsiString, int32_t, uint32_t>, QFont> Fonts;

  const QFont& FontFor(const TFont& font) {
    auto key = std::make_tuple(font.Name(), font.Height(), font.Style().Bits);
    auto it = Fonts.find(key);
    if (it == Fonts.end()) it = Fonts.emplace(key, ToQFont(font)).first;
    return it->second;
  }
};

TImageFilter::TImageFilter(AnsiString fileName) : TExtraFilter(std::move(fileName)) {}
TImageFilter::~TImageFilter() = default;

AnsiString TImageFilter::ImageName(int n) const {
  if (Options().UseFileName) return PageFileName(FFileName, n, true);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", n);
  return ExtractFilePath(FFileName) + "IMG" + digits + ExtractFileExt(FFileName);
}

void TImageFilter::BeginFile() {
  TExtraFilter::BeginFile();
  FRowGrouping = false;
}

void TImageFilter::EndFile() { DeleteOutputFile(); }

// Pages get a white background: a new image's content is undefined.
void TImageFilter::BeginPageOutput() {
  TExtraFilter::BeginPageOutput();
  EnsureGuiApplication();
  if (!FImage) FImage = std::make_unique<TPageImage>();
  int width = int(MicronsToPixels(FPaperWidth)), height = int(MicronsToPixels(FPaperHeight));
  if (FImage->Raster.Width() != width || FImage->Raster.Height() != height)
    FImage->Raster.Resize(width, height);
  else
    FImage->Raster.Clear();
}

namespace {
QColor ToQColor(TColor c) {
  int32_t rgb = PlainRGB(c);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}
}  // namespace

// Each text is clipped to its rectangle and a small margin, so those are
// all that a page changes.
void TImageFilter::WriteBand(TReportBand& band) {
  TReportBand items = band;
  std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->SeqNo < b->SeqNo; });
  TPageRaster& raster = FImage->Raster;
  QImage image(reinterpret_cast<uchar*>(raster.Row(0)), raster.Width(), raster.Height(),
               qsizetype(raster.Width()) * 4, QImage::Format_RGB32);
  QPainter painter(&image);
  for (const TReportItem* item : items) {
    // The rectangle starts at the aligned left edge, where the preview draws the text.
    int left = int(MicronsToPixels(item->Left)), top = int(MicronsToPixels(item->Top));
    QRect rect(left, top, int(MicronsToPixels(item->TextWidth)), int(MicronsToPixels(item->TextHeight)));
    const QFont& font = FImage->FontFor(*item->Font);
    // The sizes lose up to a pixel on their way through micrometres, and
    // italics lean out of their advance: the margin keeps whole glyphs.
    int margin = 2 + font.pixelSize() / 4;
    QRect clip = rect.adjusted(-margin, -margin, margin, margin);
    raster.MarkDrawn({clip.left(), clip.top(), clip.left() + clip.width(), clip.top() + clip.height()});
    painter.setClipRect(clip);
    painter.setFont(font);
    if (PlainRGB(item->BackColor) != 0xFFFFFF) painter.fillRect(rect, ToQColor(item->BackColor));
    painter.setPen(ToQColor(item->Font->Color()));
    // The painter's clip, not the rectangle, bounds the text.
    int flags = Qt::TextSingleLine | Qt::TextExpandTabs | Qt::AlignTop | Qt::TextDontClip;
    flags |= item->Alignment == eaRight ? Qt::AlignRight : item->Alignment == eaCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    painter.drawText(rect, flags, DisplayText(item->Text));
  }
}

void TImageFilter::EndPageOutput() {
  AnsiString name = ImageName(FPageCount);
  TImageKind kind = KindFor(UpperCase(ExtractFileExt(FFileName)));
  const TPageRaster& raster = FImage->Raster;
  bool saved = true;
  if (kind == ikBMP)
    saved = WriteBMPFile(name, raster, Options().PixelFormat == ipf8Bit);
  else if (kind == ikJPEG)
    saved = WriteJPEGFile(name, raster);
  if (!saved) {
    DeleteFile(name);  // a part of a picture is no picture
    RaiseFileError(name);
  }
}
