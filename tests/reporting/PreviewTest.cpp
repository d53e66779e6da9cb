// The preview window driven as a user would: pages, zoom, saving, loading,
// closing while pages are prepared, and the design view's painting.
#include <QCoreApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <QPainter>

#include "QRPFile.h"
#include "QRPaint.h"
#include "QRPreview.h"
#include "QtBridge.h"
#include "ReportFixture.h"
#include "prExpr.h"

namespace {

class PreviewTest : public ReportTest {
protected:
  void SetUp() override {
    ReportTest::SetUp();
    EnsureQtApplication();
    RegisterQRPreview();
    MakeRows(120);
    Q1 = Query("Q1", "select * from rows order by N");
    Report->SetDataSet(Q1);
    Report->SetReportTitle("Preview test");
    Label(Band("PageHeader", rbPageHeader, 30), "lPH", "Header of the list");
    Detail = Band("Detail", rbDetail, 20);
    DBText(Detail, "tName", Q1, "NAME");
    auto* shape = new TQRShape(Form);
    shape->SetParent(Detail);
    shape->SetBounds(200, 2, 100, 14);
    shape->Brush()->SetColor(clYellow);
  }
  TQuery* Q1 = nullptr;
  TQRBand* Detail = nullptr;
};

TEST_F(PreviewTest, NavigatesZoomsAndShowsPageNOfM) {
  Report->Prepare();
  TQRStandardPreview preview(nullptr);
  preview.SetReport(Report);
  const int m = preview.PageCount();
  ASSERT_GE(m, 3);
  EXPECT_EQ(preview.PageCaption(), "Page 1 of " + std::to_string(m));
  preview.NextPage();
  preview.NextPage();
  EXPECT_EQ(preview.PageIndex(), 2);
  preview.LastPage();
  preview.NextPage();  // stays on the last page
  EXPECT_EQ(preview.PageCaption(), "Page " + std::to_string(m) + " of " + std::to_string(m));
  preview.FirstPage();
  preview.PriorPage();
  EXPECT_EQ(preview.PageIndex(), 0);
  EXPECT_DOUBLE_EQ(preview.Zoom(), 1.0);
  preview.SetZoomMode(qzWholePage);
  EXPECT_LT(preview.Zoom(), 1.0);
  preview.SetZoomMode(qzPageWidth);
  EXPECT_GT(preview.Zoom(), 1.0);  // the window is wider than a page
  preview.SetZoomMode(qzWholePage);
  preview.Show();
  QImage shot = preview.Widget()->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  if (const char* keep = std::getenv("VORDA_KEEP_PAGES")) shot.save(QString(keep) + "/preview.png");
  // Somewhere the yellow shapes of the details are painted.
  int yellow = 0;
  for (int y = 0; y < shot.height(); y += 2)
    for (int x = 0; x < shot.width(); x += 2) yellow += shot.pixelColor(x, y) == QColor(255, 255, 0);
  EXPECT_GT(yellow, 100);
}

TEST_F(PreviewTest, SavesAndLoadsPagesAndExports) {
  Report->Prepare();
  TQRStandardPreview preview(nullptr);
  preview.SetReport(Report);
  preview.SaveToFile(Dir() + "saved.qrp");
  preview.SaveToFile(Dir() + "saved.csv");
  EXPECT_TRUE(std::filesystem::exists(Dir() + "saved.csv"));
  TQRStandardPreview loaded(nullptr);
  loaded.LoadFromFile(Dir() + "saved.qrp");
  EXPECT_EQ(loaded.PageCount(), preview.PageCount());
  EXPECT_THROW(loaded.SaveToFile(Dir() + "saved.nope"), EQRError);
}

TEST_F(PreviewTest, CloseWhilePreparingCancelsAndNoPreviewOpens) {
  bool opened = false;
  Detail->AfterPrint = [this](TObject*, bool) {
    if (Q1->FieldByName("N")->AsInteger() == 5) QRClosePreview();
  };
  QTimer::singleShot(0, [&] {
    opened = QRActivePreview() != nullptr;
    if (opened) QRActivePreview()->Close();
  });
  Report->Preview();
  EXPECT_TRUE(Report->Cancelled());
  EXPECT_EQ(QRActivePreview(), nullptr);
  QCoreApplication::processEvents();
  EXPECT_FALSE(opened);
}

TEST_F(PreviewTest, PreviewIsModalAndClosePreviewEndsIt) {
  int shownPages = 0;
  QTimer::singleShot(0, [&] {
    if (QRActivePreview()) shownPages = QRActivePreview()->PageCount();
    QRClosePreview();
  });
  Report->Preview();
  EXPECT_GE(shownPages, 3);
  EXPECT_EQ(QRActivePreview(), nullptr);
}

// A stopped script closes the preview by its window class, posting the close or
// waiting for it; while the pages are still prepared it cancels them instead.
TEST_F(PreviewTest, TheScriptsClosePreviewWindowFindsAndClosesThePreview) {
  for (bool wait : {false, true}) {
    SCOPED_TRACE(wait ? "sent" : "posted");
    bool found = false;
    QTimer::singleShot(0, [&] {
      found = QRActivePreview() != nullptr;
      ClosePreviewWindow(wait);
    });
    Report->Preview();
    EXPECT_TRUE(found);
    EXPECT_EQ(QRActivePreview(), nullptr);
  }
  Detail->AfterPrint = [this](TObject*, bool) {
    if (Q1->FieldByName("N")->AsInteger() == 5) ClosePreviewWindow(false);
  };
  Report->Preview();
  EXPECT_TRUE(Report->Cancelled());
}

}  // namespace

namespace {

// The design view paints the page, the bands in print order with their
// names and every control as it prints (texts as stored, no events).
TEST_F(PreviewTest, DesignViewPaintsBandsAndControls) {
  auto* title = Band("TitleBand", rbTitle, 50);
  auto* caption = Label(title, "lCaption", "{{ template }}", 10);
  caption->Font()->SetColor(clRed);
  caption->Font()->SetHeight(-20);
  bool fired = false;
  caption->OnPrint = [&](TObject*, AnsiString&) { fired = true; };
  QImage image(int(Report->Width()), int(Report->Height()), QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    QPainter painter(&image);
    TCanvas canvas(&painter);
    QRPaintDesign(Report, canvas);
  }
  if (const char* keep = std::getenv("VORDA_KEEP_PAGES")) image.save(QString(keep) + "/design.png");
  EXPECT_FALSE(fired);
  EXPECT_EQ(image.pixelColor(2, 2), QColor(255, 255, 255));  // the white page
  // Bands in print order: page header, title, detail.
  auto bands = Report->BandsInPrintOrder();
  ASSERT_EQ(bands.size(), 3u);
  EXPECT_EQ(bands[1], title);
  EXPECT_LT(bands[0]->Top(), bands[1]->Top());
  EXPECT_LT(bands[1]->Top(), bands[2]->Top());
  // The red caption shows inside the title band; the yellow shape inside the detail band.
  auto countColour = [&](TQRCustomBand* band, QColor colour) {
    int n = 0;
    for (int y = band->Top(); y < band->Top() + band->Height(); ++y)
      for (int x = band->Left(); x < band->Left() + band->Width(); ++x) n += image.pixelColor(x, y) == colour;
    return n;
  };
  EXPECT_GT(countColour(title, QColor(255, 0, 0)), 20);
  EXPECT_GT(countColour(bands[2], QColor(255, 255, 0)), 200);
}

}  // namespace
