// The image writers: one picture per page, drawn texts and colours, and
// the bitmap encoder of the page raster.
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include "ExportTestSupport.h"
#include "PageRaster.h"
#include "QtText.h"

using namespace exporttest;

namespace {

class ImageTest : public ::testing::Test {
protected:
  // Returns three pages with one distinct text each, placed 10 mm from the top-left corner.
  std::vector<TPage> ThreePages() {
    return {{{100, 100, Arial.get(), "one"}}, {{100, 100, Arial.get(), "two"}}, {{100, 100, Arial.get(), "three"}}};
  }
  TTempDir Dir;
  std::unique_ptr<TFont> Arial = MakeFont();
};

// Returns the format Qt's reader recognises in the file's bytes. For a .bmp name holding JPEG data
// it must report jpeg.
QByteArray FormatOf(const std::string& file) { return QImageReader(QString::fromStdString(file)).format(); }

TEST_F(ImageTest, OneImagePerPageOfThePaperSize) {
  struct {
    const char* Output;
    bool Jpeg;
    const char* Image;
    QByteArray Format;
  } cases[] = {{"rep.bmp", false, "IMG%04d.bmp", "bmp"},
               {"rep.jpg", false, "IMG%04d.jpg", "jpeg"},
               {"rep.jpeg", false, "IMG%04d.jpeg", "jpeg"},
               {"rep.jpg", true, "IMG%04d.jpg", "jpeg"},
               {"rep.bmp", true, "IMG%04d.bmp", "jpeg"}};  // JPEG whatever the name says
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Output) + (c.Jpeg ? " JPEG" : " BMP"));
    TTempDir dir;
    std::unique_ptr<TExtraFilter> f;
    if (c.Jpeg)
      f = std::make_unique<TJPEGFilter>(dir / c.Output);
    else
      f = std::make_unique<TBMPFilter>(dir / c.Output);
    RunExport(*f, ThreePages());
    EXPECT_FALSE(fs::exists(dir / c.Output));
    for (int n = 1; n <= 3; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, c.Image, n);
      std::string path = dir / name;
      ASSERT_TRUE(fs::exists(path)) << name;
      EXPECT_EQ(FormatOf(path), c.Format);
      QImage image(QString::fromStdString(path));
      // 793 × 1122 pixels is A4, the same page size the HTML writers use.
      EXPECT_EQ(image.width(), 793);
      EXPECT_EQ(image.height(), 1122);
    }
    EXPECT_FALSE(fs::exists(dir / "IMG0004.bmp"));
  }
}

TEST_F(ImageTest, OtherExtensionsSaveNothing) {
  // An extension that is neither BMP nor JPEG makes the writer save nothing, so the folder must
  // stay empty.
  TBMPFilter f(Dir / "rep.txt");
  RunExport(f, ThreePages());
  EXPECT_TRUE(fs::is_empty(Dir.Path));
}

TEST_F(ImageTest, PixelFormatOptionAndNaming) {
  // Byte 28 of a BMP file is the 16-bit bits-per-pixel field of the info header.
  auto bitCount = [](const std::string& file) { return U16(ReadFile(file), 28); };
  TBMPFilter palette(Dir / "a.bmp");
  RunExport(palette, {{{100, 100, Arial.get(), "x"}}});
  // By default the writer saves 8 bits per pixel with a palette.
  EXPECT_EQ(bitCount(Dir / "IMG0001.bmp"), 8);

  // Both options are global and are put back to their defaults right after the export.
  ExtraOptions().BMP.PixelFormat = ipf24Bit;
  ExtraOptions().BMP.UseFileName = true;
  TBMPFilter full(Dir / "b.bmp");
  RunExport(full, {{{100, 100, Arial.get(), "x"}}});
  ExtraOptions().BMP.PixelFormat = ipf8Bit;
  ExtraOptions().BMP.UseFileName = false;
  EXPECT_EQ(bitCount(Dir / "b0001.bmp"), 24);
}

TEST_F(ImageTest, TextsAreDrawnOnAWhitePageWithTheirBackground) {
  // 24 bits keep the colours exact, so the equality checks on pixels below can hold.
  ExtraOptions().BMP.PixelFormat = ipf24Bit;
  TBMPFilter f(Dir / "a.bmp");
  RunExport(f, {{{100, 100, Arial.get(), "white", eaLeft, clWhite}, {100, 500, Arial.get(), "yellow", eaLeft, clYellow}}});
  ExtraOptions().BMP.PixelFormat = ipf8Bit;
  QImage image(QString::fromStdString(Dir / "IMG0001.bmp"));
  ASSERT_FALSE(image.isNull());
  // Counts the pixels in a strip that start at x 37, span the width of "yellow" and do or do not
  // match the colour. Both texts have the same width, so one strip serves both rows.
  auto countIn = [&](int top, int height, QRgb colour, bool equal) {
    int n = 0;
    for (int y = top; y < top + height; ++y)
      for (int x = 37; x < 37 + int(WidthPx(*Arial, "yellow")); ++x) n += (image.pixel(x, y) == colour) == equal;
    return n;
  };
  int h = int(HeightPx(*Arial, "yellow"));
  EXPECT_GT(countIn(37, h, qRgb(0, 0, 0), true), 0) << "no text drawn";
  EXPECT_EQ(countIn(37, h, qRgb(255, 255, 0), true), 0) << "white background painted";
  // The second text sits at 50 mm, which is pixel 188.
  EXPECT_GT(countIn(188, h, qRgb(255, 255, 0), true), 0) << "yellow background missing";
  // A point far from both texts shows that the page itself starts white.
  EXPECT_EQ(image.pixel(700, 1000), qRgb(255, 255, 255));
}

// A line break is drawn as the one space it was measured as, so the end of
// the text is not cut off by its rectangle.
TEST_F(ImageTest, ALineBreakDrawsLikeASpace) {
  auto serif = MakeFont("Times New Roman", 9);
  ExtraOptions().BMP.PixelFormat = ipf24Bit;
  TBMPFilter f(Dir / "a.bmp");
  RunExport(f, {{{100, 100, serif.get(), "Note:\r\nfigures are in euros"},
                 {100, 500, serif.get(), "Note: figures are in euros"}}});
  ExtraOptions().BMP.PixelFormat = ipf8Bit;
  QImage image(QString::fromStdString(Dir / "IMG0001.bmp"));
  ASSERT_FALSE(image.isNull());
  // The tops are 37 and 188 pixels; both strips reach past the texts' ends.
  QImage broken = image.copy(30, 32, 300, 30), spaced = image.copy(30, 183, 300, 30);
  // The strips must match pixel for pixel: the CRLF text is drawn exactly like the one with a
  // single space.
  EXPECT_EQ(broken, spaced);
  int inked = 0;
  for (int y = 0; y < spaced.height(); ++y)
    for (int x = 0; x < spaced.width(); ++x) inked += spaced.pixel(x, y) != qRgb(255, 255, 255);
  // This guards against two empty strips passing the comparison above.
  EXPECT_GT(inked, 100) << "no text drawn";
}

// The text's height loses a pixel on its way through micrometres; the
// descenders below it are drawn all the same.
TEST_F(ImageTest, DescendersAreDrawnWhole) {
  ExtraOptions().BMP.PixelFormat = ipf24Bit;
  TBMPFilter f(Dir / "a.bmp");
  RunExport(f, {{{200, 200, Arial.get(), "gjpqy"}}});
  ExtraOptions().BMP.PixelFormat = ipf8Bit;
  QImage image(QString::fromStdString(Dir / "IMG0001.bmp"));
  ASSERT_FALSE(image.isNull());
  // Unless the rounded height is below the measured one, the check would show nothing, so the test
  // stops with a hint.
  ASSERT_LT(HeightPx(*Arial, "gjpqy"), MeasureText(*Arial, "gjpqy").Height) << "no pixel lost: pick another size";

  // The same text drawn freely at the same place: 20 mm is pixel 75.
  QImage free(image.size(), QImage::Format_RGB32);
  free.fill(Qt::white);
  QPainter painter(&free);
  painter.setFont(ToQFont(*Arial));
  // The baseline sits one ascent below the top, matching a text box whose top edge is at pixel 75.
  painter.drawText(QPoint(75, 75 + painter.fontMetrics().ascent()), "gjpqy");
  painter.end();
  // Scans up from row 120 to row 61, over columns 70 to 159, and returns the first row holding a
  // pixel darker than grey 200, or -1 if there is none.
  auto lowestInk = [](const QImage& page) {
    for (int y = 120; y > 60; --y)
      for (int x = 70; x < 160; ++x)
        if (qGray(page.pixel(x, y)) < 200) return y;
    return -1;
  };
  // The free drawing inks rows below the last row of the rounded text box, so the descenders
  // really do reach past it.
  EXPECT_GT(lowestInk(free), 75 + int(HeightPx(*Arial, "gjpqy")) - 1);
  EXPECT_EQ(lowestInk(image), lowestInk(free));
}

TEST_F(ImageTest, AnUnwritableImageEndsTheExport) {
  // With a folder at the first image's path, the save fails and the export stops with EPrinter.
  fs::create_directories(Dir.Path / "IMG0001.jpg");
  TJPEGFilter f(Dir / "a.jpg");
  try {
    RunExport(f, {{{100, 100, Arial.get(), "x"}}});
    FAIL() << "no error";
  } catch (const EPrinter& e) {
    EXPECT_EQ(std::string(e.what()), "File Error: " + (Dir / "IMG0001.jpg"));
  }
}


// A raster with a few drawn rectangles, written and read back by Qt.
QImage WriteAndRead(const TPageRaster& page, const std::string& file, bool palette) {
  // EXPECT failures here let the caller go on and compare pixels, which shows where a bad file
  // differs.
  EXPECT_TRUE(WriteBMPFile(file, page, palette));
  QImage image(QString::fromStdString(file));
  EXPECT_EQ(image.size(), QSize(page.Width(), page.Height()));
  return image;
}

void Paint(TPageRaster& page, TPixelRect r, uint32_t colour) {
  // The rectangle is marked first, and the raster clips the mark. The fill is clipped here too,
  // with Right and Bottom exclusive.
  page.MarkDrawn(r);
  for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, page.Height()); ++y)
    for (int x = std::max(r.Left, 0); x < std::min(r.Right, page.Width()); ++x) page.Row(y)[x] = colour;
}

TEST(PageRasterTest, BitmapsKeepEveryColourAndTheWhitePage) {
  // An odd width makes every row padded, in both pixel formats.
  TPageRaster page;
  // At 24 bits, a row of 37 pixels is 111 bytes padded to 112. At 8 bits it is 37 bytes padded to
  // 40.
  page.Resize(37, 21);
  Paint(page, {2, 3, 10, 8}, 0xFFC0C0C0);
  Paint(page, {5, 6, 30, 12}, 0xFF123456);    // overlaps the first
  Paint(page, {30, 15, 50, 40}, 0xFF00FF00);  // runs off the page
  TTempDir dir;
  for (bool palette : {true, false}) {
    SCOPED_TRACE(palette ? "8 bits" : "24 bits");
    QImage image = WriteAndRead(page, dir / "a.bmp", palette);
    EXPECT_EQ(U16(ReadFile(dir / "a.bmp"), 28), palette ? 8 : 24);
    for (int y = 0; y < page.Height(); ++y)
      for (int x = 0; x < page.Width(); ++x)
        ASSERT_EQ(image.pixel(x, y), page.Pixel(x, y) | 0xFF000000) << x << "," << y;
  }
  // The file read here is the 24-bit one, written last in the loop.
  std::string file = ReadFile(dir / "a.bmp");
  EXPECT_EQ(file.substr(0, 2), "BM");
  // The file size field at byte 2 is read as two 16-bit halves, low half first.
  EXPECT_EQ(U16(file, 2) | U16(file, 4) << 16, int(file.size()));
  EXPECT_EQ(file.size(), 54 + size_t(21) * 112);  // 37 * 3 bytes padded to 112
}

TEST(PageRasterTest, ABusyPageTakesTheFixedPaletteWithTheStandardColoursExact) {
  TPageRaster page;
  page.Resize(64, 64);
  page.MarkDrawn({0, 0, 64, 64});
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) page.Row(y)[x] = 0xFF000000 | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x40;
  const uint32_t standard[] = {0xFFC0C0C0, 0xFF000080, 0xFFFFFF00, 0xFF808080, 0xFF000000, 0xFFFF0000};
  // The six standard colours go into the start of row 0, which the error check below skips, so
  // they are judged only for exact matches.
  for (size_t i = 0; i < std::size(standard); ++i) page.Row(0)[i] = standard[i];
  TTempDir dir;
  QImage image = WriteAndRead(page, dir / "a.bmp", true);
  EXPECT_EQ(image.colorCount(), 256);
  for (size_t i = 0; i < std::size(standard); ++i) EXPECT_EQ(image.pixel(int(i), 0), standard[i]) << i;
  int worst = 0;
  for (int y = 1; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      QRgb got = image.pixel(x, y), want = page.Pixel(x, y);
      worst = std::max({worst, std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)),
                        std::abs(qBlue(got) - qBlue(want))});
    }
  EXPECT_LE(worst, 32) << "the palette is 51 apart at most, the cells 8";
}

TEST(PageRasterTest, ClearWhitensWhatWasDrawnAndMarksAreClippedToThePage) {
  TPageRaster page;
  page.Resize(10, 10);
  // The first rectangle starts off the page, so its mark is clipped to Left 0. The second runs off
  // the page, so its mark is clipped to Right 10.
  Paint(page, {-5, -5, 3, 3}, 0xFF000000);
  Paint(page, {8, 8, 20, 20}, 0xFF000000);
  page.MarkDrawn({12, 0, 15, 5});  // wholly outside: not kept
  ASSERT_EQ(page.Drawn().size(), 2u);
  EXPECT_EQ(page.Drawn()[0].Left, 0);
  EXPECT_EQ(page.Drawn()[1].Right, 10);
  // Clear drops every mark and turns every pixel white, opaque alpha included.
  page.Clear();
  EXPECT_TRUE(page.Drawn().empty());
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(page.Pixel(x, y), 0xFFFFFFFFu);
}

// Later pages start white, and the colours come out in the right channels.
TEST_F(ImageTest, EveryPageStartsWhiteAndKeepsItsColours) {
  auto big = MakeFont("Arial", 20);
  for (bool jpeg : {false, true}) {
    SCOPED_TRACE(jpeg ? "JPEG" : "BMP");
    TTempDir dir;
    std::unique_ptr<TExtraFilter> f;
    if (jpeg)
      f = std::make_unique<TJPEGFilter>(dir / "r.jpg");
    else
      f = std::make_unique<TBMPFilter>(dir / "r.bmp");
    // Each page has one red or blue background strip. The second page's strip is at 100 mm, which
    // is pixel 377.
    RunExport(*f, {{{100, 100, big.get(), "WWWWWWWWWW", eaLeft, clRed}},
                   {{100, 1000, big.get(), "WWWWWWWWWW", eaLeft, clBlue}}});
    QImage first(QString::fromStdString(dir / (jpeg ? "IMG0001.jpg" : "IMG0001.bmp")));
    QImage second(QString::fromStdString(dir / (jpeg ? "IMG0002.jpg" : "IMG0002.bmp")));
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    // Inside the background, just below its top edge, above the letters.
    int x = 37 + 20, y1 = 37 + 2, y2 = 377 + 2;
    // The 40-step tolerance allows for JPEG loss. The BMP pass must land well within it.
    auto near = [](QRgb got, QRgb want) {
      return std::abs(qRed(got) - qRed(want)) < 40 && std::abs(qGreen(got) - qGreen(want)) < 40 &&
             std::abs(qBlue(got) - qBlue(want)) < 40;
    };
    EXPECT_TRUE(near(first.pixel(x, y1), qRgb(255, 0, 0))) << std::hex << first.pixel(x, y1);
    // On page 2, where page 1's red was, there must be white.
    EXPECT_TRUE(near(second.pixel(x, y1), qRgb(255, 255, 255))) << "page 1 left behind on page 2";
    EXPECT_TRUE(near(second.pixel(x, y2), qRgb(0, 0, 255))) << std::hex << second.pixel(x, y2);
  }
}

}  // namespace
