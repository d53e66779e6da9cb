// Printing to PDF checked with real readers: texts by pdftotext, shapes and images
// by rendering, barcodes decoded back by zbarimg.
#include <QBuffer>
#include <QImage>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "QRRender.h"
#include "ReportFixture.h"

namespace {

// Builds a solid red 40 by 40 PNG in memory; the picture made from it is later found by its colour
// on the rendered page.
std::string RedSquarePng() {
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 0));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return std::string(bytes.constData(), size_t(bytes.size()));
}

class PrintTest : public ReportTest {};

// The full page: texts page by page, and shapes, images and barcodes drawn.
TEST_F(PrintTest, PdfShowsTextsShapesImagesAndReadableBarcodes) {
  MakeRows(80);
  TQuery* q1 = Query("Q1", "select * from rows order by N");
  Report->SetDataSet(q1);
  auto* title = Band("Title", rbTitle, 160);
  Label(title, "lTitle", "Report title");
  auto* shape = new TQRShape(Form);
  shape->SetParent(title);
  shape->SetBounds(580, 5, 100, 55);
  shape->Brush()->SetColor(clBlue);
  auto* image = new TQRImage(Form);
  image->SetParent(title);
  image->SetBounds(700, 5, 40, 40);
  TGraphic g;
  g.SetData(RedSquarePng());
  image->Picture()->SetGraphic(&g);
  // zbarimg prints each decoded code as its type, a colon and the text on one line, which the
  // search for a colon, the text and a newline relies on.
  const std::pair<TQRBarcodeType, std::string> codes[] = {
      {bcCode128, "VORDA-128"}, {bcEAN13, "4006381333931"}, {bcQRCode, "https://example.org/q"}};
  int left = 20;
  for (const auto& [type, text] : codes) {
    auto* b = new TQRBarcode(Form);
    b->SetParent(title);
    b->SetBarType(type);
    b->SetBarText(text);
    // Linear codes get 200 pixels of width and the QR code 100; with left stepping by 220 they
    // start at 20, 240 and 460, so none reaches x 580 where the shape and the invalid code sit.
    b->SetBounds(left, 30, type == bcQRCode ? 100 : 200, 100);
    left += 220;
  }
  auto* bad = new TQRBarcode(Form);  // letters are no EAN-13: frame, no bars
  bad->SetParent(title);
  bad->SetBarType(bcEAN13);
  bad->SetBarText("ABC");
  // It spans x 580 to 680 and y 90 to 130, so its centre (630, 110) must stay white while its left
  // edge near x 580 must be dark.
  bad->SetBounds(580, 90, 100, 40);
  bad->Frame()->DrawTop = bad->Frame()->DrawBottom = bad->Frame()->DrawLeft = bad->Frame()->DrawRight = true;
  auto* detail = Band("Detail", rbDetail, 20);
  DBText(detail, "tName", q1, "NAME");
  // The label fills in the page number as it prints, so each PDF page can be matched to its own
  // number.
  Label(Band("PageFooter", rbPageFooter, 25), "lPF", "")->OnPrint = [this](TObject*, AnsiString& v) {
    v = "Page " + std::to_string(Report->PageNumber());
  };
  const std::string pdf = Dir() + "report.pdf";
  Report->PrintToPDF(pdf);
  const int pages = Report->Pages().PageCount();
  ASSERT_GE(pages, 2);

  const std::string info = CommandOutput("pdfinfo '" + pdf + "'");
  const size_t pagesAt = info.find("Pages:");
  ASSERT_NE(pagesAt, std::string::npos) << info;
  // Six skips the word Pages: and stoi ignores the spaces after it.
  EXPECT_EQ(std::stoi(info.substr(pagesAt + 6)), pages) << info;
  EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;
  for (int p = 1; p <= pages; ++p) {
    const std::string text = CommandOutput("pdftotext -layout -f " + std::to_string(p) + " -l " + std::to_string(p) + " '" +
                                 pdf + "' -");
    EXPECT_NE(text.find("Page " + std::to_string(p)), std::string::npos) << text;
    if (p == 1) {
      EXPECT_NE(text.find("Report title"), std::string::npos);
      // The newline keeps R1 from matching R10 to R19 in the laid-out text.
      EXPECT_NE(text.find("R1\n"), std::string::npos);
    }
  }
  const std::string last = CommandOutput("pdftotext -layout -f " + std::to_string(pages) + " -l " + std::to_string(pages) +
                               " '" + pdf + "' -");
  EXPECT_NE(last.find("R80"), std::string::npos);

  const std::string png = Dir() + "page";
  CommandOutput("pdftoppm -r 150 -f 1 -l 1 -png '" + pdf + "' '" + png + "'");
  QImage page1(QString::fromStdString(png + "-1.png"));
  ASSERT_FALSE(page1.isNull());
  // Report pixels count 96 per inch and the page is rendered at 150, so s is 1.5625; left0 and
  // top0 place x and y at offsets of 5 mm and 10 mm, about 29.5 and 59.1 rendered pixels.
  const double s = 150.0 / 96.0;
  const double left0 = 5 / 25.4 * 150, top0 = 10 / 25.4 * 150;
  auto at = [&](int x, int y) { return page1.pixelColor(int(left0 + x * s), int(top0 + y * s)); };
  auto near = [](QColor c, int red, int green, int blue) {
    return std::abs(c.red() - red) < 16 && std::abs(c.green() - green) < 16 && std::abs(c.blue() - blue) < 16;
  };
  EXPECT_TRUE(near(at(630, 30), 0, 0, 255));  // the shape's blue filling
  // (720, 25) lies inside the picture placed at 700, 5 with a size of 40.
  EXPECT_TRUE(near(at(720, 25), 255, 0, 0));  // the red picture
  const std::string decoded = CommandOutput("zbarimg -q '" + png + "-1.png'");
  for (const auto& [type, text] : codes) EXPECT_NE(decoded.find(":" + text + "\n"), std::string::npos) << decoded;
  // The invalid barcode left its frame and drew no bars inside.
  EXPECT_TRUE(near(at(630, 110), 255, 255, 255));
  int darkest = 255;
  // The frame's left edge is at x 580; scanning 578 to 582 allows for the rounding of the scaled
  // position.
  for (int x = 578; x <= 582; ++x) darkest = std::min(darkest, at(x, 110).lightness());
  EXPECT_LT(darkest, 128);
  if (std::getenv("VORDA_KEEP_PAGES")) CommandOutput("cp '" + png + "-1.png' '" + std::getenv("VORDA_KEEP_PAGES") + "'");
}

TEST_F(PrintTest, InvalidTextsMakeNoBarcodePicture) {
  std::string png;
  // Each invalid text must return false, and the output string stays empty through all four calls.
  EXPECT_FALSE(QRBarcodeImage(bcEAN13, "12345", true, 0, png));
  EXPECT_FALSE(QRBarcodeImage(bcEAN8, "ABCDEFG", true, 0, png));
  EXPECT_FALSE(QRBarcodeImage(bcEAN13, "4006381333932", true, 0, png));  // wrong check digit
  EXPECT_FALSE(QRBarcodeImage(bcCode128, "", true, 0, png));
  EXPECT_TRUE(png.empty());
  EXPECT_TRUE(QRBarcodeImage(bcEAN8, "9638507", false, 0, png));
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

// Linear bars are drawn in the shape of their control, so stretching them there
// does not squeeze the text under them; a QR code keeps its square.
TEST_F(PrintTest, LinearBarcodesTakeTheShapeOfTheirControl) {
  // Aspect is the height-to-width ratio asked for and Expected the ratio the PNG must have within
  // 0.05; the QR code comes back square whatever is asked.
  struct TCase { TQRBarcodeType Type; const char* Text; float Aspect; float Expected; };
  const TCase cases[] = {
      {bcCode128, "10042", 0.25f, 0.25f}, {bcCode128, "10042", 0.6f, 0.6f},
      {bcEAN13, "4006381333931", 0.5f, 0.5f}, {bcQRCode, "10042", 0.25f, 1.0f}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " aspect " + std::to_string(c.Aspect));
    std::string png;
    ASSERT_TRUE(QRBarcodeImage(c.Type, c.Text, true, c.Aspect, png));
    QImage image;
    ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG"));
    EXPECT_NEAR(float(image.height()) / float(image.width()), c.Expected, 0.05f);
  }
}

TEST_F(PrintTest, NamedPrinterThatDoesNotExistGivesAClearError) {
  // Printing must throw EPrinter naming the missing printer; reaching the FAIL means it printed
  // instead.
  Report->PrinterSettings()->PrinterName = "No such printer";
  try {
    Report->Print();
    FAIL() << "printed";
  } catch (const EPrinter& e) {
    EXPECT_EQ(e.Message, "Printer not found: No such printer");
  }
}

}  // namespace
