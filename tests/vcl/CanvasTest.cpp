// The one canvas: font mapping, text widths equal to the measured ones, shapes,
// clipping, pictures of every format and PDF pages.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontInfo>
#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include "Canvas.h"
#include "Forms.h"
#include "QtBridge.h"

namespace {

// The smallest rectangle holding every pixel that is not white.
QRect InkBox(const QImage& image) {
  // A QRect united with the first inked pixel becomes that pixel's rectangle, and with no ink it
  // stays empty. The mask ignores the alpha byte.
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) box |= QRect(x, y, 1, 1);
  return box;
}

// Format_RGB32, so a masked pixel compares as 0xRRGGBB.
QImage WhiteImage(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

class CanvasTest : public ::testing::Test {
protected:
  void SetUp() override { Application()->Initialize(); }
};

// FontToQFont maps each standard name to a Liberation family and a negative height to that pixel
// size, so -13 gives 13 px. QFontToFont turns it back into the standard name and the same height.
TEST_F(CanvasTest, StandardFontNamesMapToTheLiberationFonts) {
  struct {
    const char* Name;
    const char* Family;
  } cases[] = {{"Arial", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"}};
  for (const auto& c : cases) {
    TFont font;
    font.SetName(c.Name);
    font.SetHeight(-13);
    QFont q = FontToQFont(font);
    EXPECT_EQ(QFontInfo(q).family().toStdString(), c.Family) << c.Name;
    EXPECT_EQ(QFontInfo(q).pixelSize(), 13) << c.Name;
    TFont back;
    QFontToFont(q, back);
    EXPECT_EQ(back.Name(), c.Name);
    EXPECT_EQ(back.Height(), -13);
  }
}

// TextWidth must equal MeasureFontText for the same font, and TextOut moves the pen position to
// the end of that width.
TEST_F(CanvasTest, TextOutCoversTheMeasuredWidth) {
  QImage image = WhiteImage(400, 60);
  const AnsiString text = "Quarterly report: total sales";
  int width = 0;
  {
    TCanvas canvas(&image);
    canvas.Font()->SetName("Arial");
    canvas.Font()->SetHeight(-13);
    canvas.Font()->SetColor(clBlack);
    canvas.Brush()->SetStyle(bsClear);
    width = canvas.TextWidth(text);
    EXPECT_EQ(width, MeasureFontText(*canvas.Font(), text).Width);
    canvas.TextOut(10, 10, text);
    EXPECT_EQ(canvas.PenPos().X, 10 + width);
  }
  QRect ink = InkBox(image);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.left(), 10);
  // The ink reaches the measured end (less the last glyph's side bearing) and not past it.
  EXPECT_LE(ink.right(), 10 + width);
  EXPECT_GE(ink.right(), 10 + width - 3);
  EXPECT_GE(ink.top(), 10);
  EXPECT_LT(ink.bottom(), 10 + MeasureFontText(TFont(), text).Height + 13);
}

// Rectangle and FillRect leave their right and bottom edges out. The outline covers 10..29, so
// (30,30) stays white, and the lime fill ends at 49, leaving (50,20) white. Each shape takes the
// brush colour set just before it. (11,51) lies inside the ellipse's bounding box but outside its
// curve. LineTo leaves the pen position at its end point.
TEST_F(CanvasTest, ShapesUseThePenOutlineAndTheBrushFill) {
  QImage image = WhiteImage(100, 100);
  {
    TCanvas canvas(&image);
    canvas.Pen()->SetColor(clRed);
    canvas.Brush()->SetColor(clBlue);
    canvas.Rectangle(10, 10, 30, 30);  // right and bottom exclusive
    canvas.Brush()->SetColor(clLime);
    canvas.FillRect(TRect{40, 10, 50, 20});
    canvas.Brush()->SetColor(clYellow);
    canvas.Ellipse(10, 50, 50, 90);
    canvas.MoveTo(60, 60);
    canvas.LineTo(90, 60);
    EXPECT_EQ(canvas.PenPos(), (TPoint{90, 60}));
  }
  EXPECT_EQ(image.pixel(10, 10) & 0xFFFFFF, 0xFF0000u);  // outline
  EXPECT_EQ(image.pixel(29, 29) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(image.pixel(30, 30) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(image.pixel(20, 20) & 0xFFFFFF, 0x0000FFu);  // fill
  EXPECT_EQ(image.pixel(45, 15) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(image.pixel(50, 20) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(image.pixel(30, 70) & 0xFFFFFF, 0xFFFF00u);  // ellipse centre
  EXPECT_EQ(image.pixel(11, 51) & 0xFFFFFF, 0xFFFFFFu);  // outside the ellipse's curve
  EXPECT_EQ(image.pixel(75, 60) & 0xFFFFFF, 0xFF0000u);  // line in the current pen
}

// Eight W's at 20 pixels are far wider than the 30-pixel rectangle, so ink ending before x=30
// shows the clipping.
TEST_F(CanvasTest, TextRectClipsToItsRectangle) {
  QImage image = WhiteImage(200, 40);
  {
    TCanvas canvas(&image);
    canvas.Font()->SetHeight(-20);
    canvas.Brush()->SetStyle(bsClear);
    canvas.TextRect(TRect{0, 0, 30, 40}, 5, 5, "WWWWWWWW");
  }
  QRect ink = InkBox(image);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_LT(ink.right(), 30);
}

// For each format, Qt writes a 4x3 image of one colour to memory, and TGraphic must decode those
// raw bytes at that size. Draw puts the picture at natural size from (2,2), covering (3,3).
// StretchDraw spreads it over 10..17 by 10..15, covering (14,13). A tolerance of 8 leaves room for
// lossy JPEG coding, and (19,19) must stay white.
TEST_F(CanvasTest, PicturesOfEveryFormatDecodeAndDraw) {
  QImage source(4, 3, QImage::Format_RGB32);
  source.fill(QColor(0, 128, 255));
  struct {
    const char* Format;
  } formats[] = {{"BMP"}, {"PNG"}, {"JPEG"}, {"ICO"}};
  for (const auto& f : formats) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(source.save(&buffer, f.Format)) << f.Format;
    TGraphic graphic;
    graphic.SetData(std::string(bytes.constData(), size_t(bytes.size())));
    QImage decoded = GraphicToImage(graphic);
    ASSERT_FALSE(decoded.isNull()) << f.Format;
    EXPECT_EQ(decoded.size(), QSize(4, 3)) << f.Format;
    QImage target = WhiteImage(20, 20);
    {
      TCanvas canvas(&target);
      canvas.Draw(2, 2, &graphic);
      canvas.StretchDraw(TRect{10, 10, 18, 16}, &graphic);
    }
    QColor drawn(target.pixel(3, 3)), stretched(target.pixel(14, 13));
    EXPECT_NEAR(drawn.blue(), 255, 8) << f.Format;
    EXPECT_NEAR(drawn.red(), 0, 8) << f.Format;
    EXPECT_NEAR(stretched.blue(), 255, 8) << f.Format;
    EXPECT_EQ(QColor(target.pixel(19, 19)), QColor(Qt::white)) << f.Format;
  }
  // A 1x1 red GIF (Qt reads GIF but does not write it).
  static const unsigned char gif[] = {
      'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0,
      1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B};
  TGraphic graphic;
  graphic.SetData(std::string(reinterpret_cast<const char*>(gif), sizeof gif));
  QImage decoded = GraphicToImage(graphic);
  ASSERT_FALSE(decoded.isNull());
  EXPECT_EQ(QColor(decoded.pixel(0, 0)), QColor(255, 0, 0));
  // Bytes of no known picture format give a null image.
  graphic.SetData("not a picture");
  EXPECT_TRUE(GraphicToImage(graphic).isNull());
}

// The closing brace ends canvas and writer before pdftotext and pdffonts read the file, each given
// up to 30 seconds. Finding the sentence shows it was written as text. LiberationSerif in the font
// list shows the Times New Roman mapping reached the page.
TEST_F(CanvasTest, PaintsOnAPdfPageThatAReaderOpens) {
  QTemporaryDir dir;
  QString file = dir.filePath("page.pdf");
  {
    QPdfWriter writer(file);
    writer.setResolution(96);
    TCanvas canvas(&writer);
    canvas.Font()->SetName("Times New Roman");
    canvas.Font()->SetHeight(-16);
    canvas.TextOut(50, 50, "Canvas on a printer page");
    canvas.Rectangle(40, 40, 300, 80);
  }
  QProcess pdftotext;
  pdftotext.start("pdftotext", {file, "-"});
  ASSERT_TRUE(pdftotext.waitForFinished(30000));
  EXPECT_NE(pdftotext.readAllStandardOutput().indexOf("Canvas on a printer page"), -1);
  QProcess pdffonts;
  pdffonts.start("pdffonts", {file});
  ASSERT_TRUE(pdffonts.waitForFinished(30000));
  EXPECT_NE(pdffonts.readAllStandardOutput().indexOf("LiberationSerif"), -1);
}

// ParamStr(0) must not be empty, while an index as large as 99 gives an empty text.
TEST_F(CanvasTest, ApplicationKeepsTheCommandLine) {
  EXPECT_TRUE(QtApplicationExists());
  EXPECT_GE(Application()->ParamCount(), 0);
  EXPECT_FALSE(Application()->ParamStr(0).empty());
  EXPECT_TRUE(Application()->ParamStr(99).empty());
}

}  // namespace
