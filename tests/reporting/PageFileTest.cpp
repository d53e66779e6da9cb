// Saved page files: write, read and write again give identical bytes; damaged
// and foreign files are refused with a clear error.
#include <QBuffer>
#include <QImage>

#include "QRPFile.h"
#include "ReportFixture.h"

namespace {

class PageFileTest : public ReportTest {
protected:
  // A prepared report with texts in two fonts, shapes, lines and a picture
  // that is not PNG (a BMP): the file keeps it as PNG.
  void PrepareSample() {
    MakeRows(90);
    TQuery* q1 = Query("Q1", "select * from rows order by N");
    Report->SetDataSet(q1);
    auto* title = Band("Title", rbTitle, 60);
    auto* l = Label(title, "lTitle", "Saved pages");
    // Bold and a height of -16 make the title's font differ from the detail's, so the font table
    // holds more than one entry for the round trip to compare.
    l->Font()->SetStyle({fsBold});
    l->Font()->SetHeight(-16);
    auto* shape = new TQRShape(Form);
    shape->SetParent(title);
    shape->SetShape(qrsCircle);
    auto* image = new TQRImage(Form);
    image->SetParent(title);
    image->SetLeft(200);
    // The picture is encoded as BMP on purpose: after reading back, the one stored image must
    // start with the PNG signature, so the writer has to convert it.
    QImage bmp(8, 8, QImage::Format_RGB32);
    bmp.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bmp.save(&buffer, "BMP");
    TBitmap g;
    g.SetData(std::string(bytes.constData(), size_t(bytes.size())));
    image->Picture()->SetGraphic(&g);
    auto* detail = Band("Detail", rbDetail, 20);
    detail->Frame()->DrawBottom = true;
    DBText(detail, "tName", q1, "NAME");
    Report->Prepare();
  }
};

TEST_F(PageFileTest, WriteReadWriteGivesIdenticalBytesAndTheSamePages) {
  PrepareSample();
  const std::string first = QRPagesToBytes(Report->Pages());
  TQRPageModel read;
  QRPagesFromBytes(read, first);
  // Writing what was read must give the first bytes back exactly, so reading loses and reorders
  // nothing.
  EXPECT_EQ(QRPagesToBytes(read), first);
  ASSERT_EQ(read.PageCount(), Report->Pages().PageCount());
  EXPECT_EQ(PageTexts(read).size(), PageTexts(Report->Pages()).size());
  for (size_t p = 0; p < PageTexts(read).size(); ++p) {
    const auto a = PageTexts(read)[p], b = PageTexts(Report->Pages())[p];
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].Text, b[i].Text);
      // Positions are compared exactly, with no tolerance, so the file must keep the float values
      // unchanged.
      EXPECT_EQ(a[i].Y, b[i].Y);
    }
  }
  EXPECT_EQ(read.Page(0).Ops.size(), Report->Pages().Page(0).Ops.size());
  ASSERT_EQ(read.ImageCount(), 1);
  // Bytes 1 to 3 of a PNG file are the letters PNG, after the leading signature byte.
  EXPECT_EQ(read.Image(0).substr(1, 3), "PNG");
  EXPECT_TRUE(*read.Font(1) == *Report->Pages().Font(1));
  // Through a file as well.
  QRSavePages(read, Dir() + "pages.qrp");
  TQRPageModel fromFile;
  QRLoadPages(fromFile, Dir() + "pages.qrp");
  EXPECT_EQ(QRPagesToBytes(fromFile), first);
}

TEST_F(PageFileTest, DamagedOrForeignFilesGiveClearErrors) {
  PrepareSample();
  const std::string good = QRPagesToBytes(Report->Pages());
  auto message = [](const std::string& bytes) {
    TQRPageModel m;
    try {
      // The name passed here is the one that appears in every expected error message.
      QRPagesFromBytes(m, bytes, "x.qrp");
    } catch (const EReadError& e) {
      // A refused file must leave the model with no pages rather than a partly read one.
      EXPECT_EQ(m.PageCount(), 0);
      return e.Message;
    }
    return AnsiString("no error");
  };
  EXPECT_EQ(message("%PDF-1.4 not ours"), "x.qrp is not a saved report page file");
  EXPECT_EQ(message(""), "x.qrp is not a saved report page file");
  std::string newer = good;
  // Raising byte 8 to 9 must be reported as a newer version, not as damage.
  newer[8] = 9;
  EXPECT_EQ(message(newer), "x.qrp is a saved page file of version 9, which this program cannot read");
  const std::string damaged = "The saved page file x.qrp is damaged";
  // Cutting ten bytes off the end must count as damage, not as a shorter valid file.
  EXPECT_EQ(message(good.substr(0, good.size() - 10)), damaged);
  std::string flipped = good;
  // One flipped bit in the middle keeps the length right, so the reader must notice changed
  // content as well.
  flipped[good.size() / 2] ^= 0x40;
  EXPECT_EQ(message(flipped), damaged);
  std::string huge = good;
  huge[12] = '\xff', huge[13] = '\xff', huge[14] = '\xff', huge[15] = '\x7f';  // claims 2 GB of body
  EXPECT_EQ(message(huge), damaged);
  // Every cut of the file is refused, never crashes.
  for (size_t n = 0; n < good.size(); n += 97) EXPECT_NE(message(good.substr(0, n)), "no error") << n;
}

}  // namespace
