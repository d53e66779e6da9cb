// The image viewer: what a click on a file loads, the glyph preview, the
// preparations for icons and bitmaps, the reset on hiding and the
// full-size view.
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <fstream>

#include "DesignerTesting.h"
#include "ImageView.h"
#include "ImageViewer.h"
#include "QtBridge.h"
#include "TestDirs.h"

namespace {

using namespace VclTest;

// SetUp writes four files into a temporary directory: a 64 by 32 bitmap strip of two 32-pixel
// squares, a 16 by 16 icon, a JPEG of the strip, and a text file. It then points the viewer's
// directory list at that directory.
class ImageViewerTest : public DesignerTest {
protected:
  void SetUp() override {
    DesignerTest::SetUp();
    // A two-image glyph strip: red then blue, 32 pixels square each.
    QImage strip(64, 32, QImage::Format_RGB32);
    // Each temporary QPainter ends at its semicolon, so the two fills never have two painters open
    // on the strip at once.
    QPainter(&strip).fillRect(0, 0, 32, 32, Qt::red);
    QPainter(&strip).fillRect(32, 0, 32, 32, Qt::blue);
    ASSERT_TRUE(strip.save(Path("a.bmp"), "BMP"));
    QImage square(16, 16, QImage::Format_ARGB32);
    square.fill(Qt::green);
    ASSERT_TRUE(square.save(Path("i.ico"), "ICO"));
    // The JPEG is the same strip, which is why its width reads 64 later on.
    ASSERT_TRUE(strip.save(Path("p.jpg"), "JPEG"));
    std::ofstream(Temp / "t.txt") << "not a picture";
    Viewer = std::make_unique<TFF_N_Image>(nullptr);
    FF_N_Image = Viewer.get();
    // The directory is set after the files are written, so the file list reads all four.
    Dirs()->SetDirectory(Temp.Path().string());
  }
  void TearDown() override {
    // The viewer goes first. F_ViewImage is deleted afterwards, which does nothing when it is
    // already null.
    Viewer.reset();
    delete F_ViewImage;
    DesignerTest::TearDown();
  }

  QString Path(const char* name) const { return QString::fromStdString((Temp / name).string()); }
  TDirectoryListBox* Dirs() { return static_cast<TDirectoryListBox*>(Control(Viewer.get(), "DirectoryListBox1")); }
  TFileListBox* Files() { return static_cast<TFileListBox*>(Control(Viewer.get(), "FileListBox1")); }
  TFilterComboBox* Filter() { return static_cast<TFilterComboBox*>(Control(Viewer.get(), "FilterComboBox1")); }
  TCheckBox* Check(const char* name) { return static_cast<TCheckBox*>(Control(Viewer.get(), name)); }
  bool Enabled(const char* name) { return Control(Viewer.get(), name)->Enabled(); }
  TImage* Image() { return static_cast<TImage*>(Control(Viewer.get(), "Image1")); }
  template <class B> B* Button(const char* name) { return static_cast<B*>(Control(Viewer.get(), name)); }

  // Selects the last filter entry and calls OnChange directly with the filter as sender; under
  // that entry t.txt is listed too.
  void ShowAllFiles() {
    Filter()->SetItemIndex(Filter()->Items()->Count() - 1);
    Filter()->OnChange(Filter());
  }
  void ClickFile(const char* name) {
    // EntryIndex matches by beginning, so a name also picks a longer entry that starts with it. A
    // failed ASSERT leaves only this helper.
    const int i = EntryIndex(Files(), name);
    ASSERT_GE(i, 0) << name;
    ClickEntry(Files(), i);
  }

  vorda::test::TTempDir Temp{"designer-images"};
  std::unique_ptr<TFF_N_Image> Viewer;
};

// A text file leaves everything as it was. The bitmap caption adds the size, as in "(64 x 32)",
// while the icon and JPEG captions do not. Each step also checks that the full-size view exists
// with the same width.
TEST_F(ImageViewerTest, ClickingAFileLoadsOnlyPictures) {
  Viewer->Show();
  ShowAllFiles();
  EXPECT_EQ(Files()->Items()->CommaText(), "a.bmp,i.ico,p.jpg,t.txt");
  struct {
    const char* File;
    const char* Caption;
    // Compared with the viewer's picture and with the full-size view's picture.
    int32_t Width;   // of the picture, in the viewer and in its full-size view
    bool Viewable;
  } steps[] = {
      // A file of another kind changes nothing, before or after a picture.
      {"t.txt", "Image Viewer", 0, false},
      {"a.bmp", "Image Viewer - a.bmp (64 x 32)", 64, true},
      {"t.txt", "Image Viewer - a.bmp (64 x 32)", 64, true},
      {"i.ico", "Image Viewer - i.ico", 16, true},
      {"p.jpg", "Image Viewer - p.jpg", 64, true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.File);
    ClickFile(s.File);
    EXPECT_EQ(Viewer->Caption(), s.Caption);
    EXPECT_EQ(Viewer->Picture()->Width(), s.Width);
    ASSERT_TRUE(F_ViewImage);
    EXPECT_EQ(F_ViewImage->Image1()->Picture()->Width(), s.Width);
    EXPECT_EQ(Enabled("ViewBtn"), s.Viewable);
  }
  EXPECT_EQ(Viewer->FileName(), (Temp / "p.jpg").string());
  // The icon file became the viewer's own window icon.
  EXPECT_EQ(GraphicToIcon(*Viewer->Icon()).availableSizes().value(0), QSize(16, 16));
}

// A file that cannot be read is reported, and the viewer stays as it was.
TEST_F(ImageViewerTest, AFileGoneSinceTheListWasReadIsReported) {
  Viewer->Show();
  // The copy is listed by Update and then removed, so the entry stays listed while its file is
  // gone.
  std::filesystem::copy_file(Temp / "a.bmp", Temp / "gone.bmp");
  Files()->Update();
  std::filesystem::remove(Temp / "gone.bmp");
  ClickFile("gone.bmp");
  // Exactly one dialog, naming the file; caption, file name and view button stay as before.
  ASSERT_EQ(Dialogs->Records.size(), 1u);
  EXPECT_NE(Dialogs->Records[0].Text.find("gone.bmp"), AnsiString::npos) << Dialogs->Records[0].Text;
  EXPECT_EQ(Viewer->Caption(), "Image Viewer");
  EXPECT_EQ(Viewer->FileName(), "");
  EXPECT_FALSE(Enabled("ViewBtn"));
}

TEST_F(ImageViewerTest, GlyphPreviewShowsABitmapOnTheFourButtonsWithItsImageCount) {
  Viewer->Show();
  // The glyph count field is disabled until a bitmap is previewed with the glyph box ticked.
  EXPECT_FALSE(Enabled("NumGlyphs"));
  Check("GlyphCheck")->SetChecked(true);
  ClickFile("a.bmp");
  auto* number = Button<TSpinEdit>("NumGlyphs");
  // The 64 by 32 strip holds two 32-pixel squares, so the count is 2.
  EXPECT_EQ(number->Value(), 2);
  EXPECT_TRUE(Enabled("NumGlyphs"));
  EXPECT_TRUE(Enabled("NumGlyphsLabel"));
  for (const char* name : {"SpeedButton1", "SpeedButton2"}) {
    EXPECT_FALSE(Button<TSpeedButton>(name)->Glyph()->Empty()) << name;
    EXPECT_EQ(Button<TSpeedButton>(name)->NumGlyphs(), 2) << name;
  }
  for (const char* name : {"BitBtn1", "BitBtn2"}) {
    EXPECT_FALSE(Button<TBitBtn>(name)->Glyph()->Empty()) << name;
    EXPECT_EQ(Button<TBitBtn>(name)->NumGlyphs(), 2) << name;
  }
  // The number field drives the speed buttons only.
  number->SetValue(1);
  EXPECT_EQ(Button<TSpeedButton>("SpeedButton1")->NumGlyphs(), 1);
  EXPECT_EQ(Button<TSpeedButton>("SpeedButton2")->NumGlyphs(), 1);
  EXPECT_EQ(Button<TBitBtn>("BitBtn1")->NumGlyphs(), 2);
  // Unticking removes the glyphs; so does a picture that is no bitmap.
  Click(Viewer.get(), "GlyphCheck");
  EXPECT_TRUE(Button<TSpeedButton>("SpeedButton1")->Glyph()->Empty());
  EXPECT_FALSE(Enabled("NumGlyphs"));
  Click(Viewer.get(), "GlyphCheck");
  EXPECT_FALSE(Button<TBitBtn>("BitBtn2")->Glyph()->Empty());
  // After the icon loads, ticking the box again gives no glyph, since the picture is not a bitmap.
  ClickFile("i.ico");
  Click(Viewer.get(), "GlyphCheck");
  Click(Viewer.get(), "GlyphCheck");
  EXPECT_TRUE(Button<TBitBtn>("BitBtn2")->Glyph()->Empty());
  EXPECT_FALSE(Enabled("NumGlyphs"));
}

TEST(GlyphCountTest, ABitmapHoldsSquareImagesSideBySide) {
  struct {
    int W, H, Count;
  } cases[] = {{64, 32, 2}, {16, 16, 1}, {64, 16, 4}, {80, 16, 1}, {30, 20, 1}, {16, 32, 1}};
  for (const auto& c : cases) {
    // The size reader needs the header only.
    std::string header(54, '\0');
    header[0] = 'B', header[1] = 'M';
    header[18] = char(c.W), header[22] = char(c.H);
    TBitmap bitmap;
    bitmap.SetData(header);
    EXPECT_EQ(GlyphCountOf(bitmap), c.Count) << c.W << "x" << c.H;
  }
}

// Each preparation leaves one filter entry and a fixed mask, and disables the mask edit and the
// filter. Hiding restores five filter entries, AllMasks and enabled controls, and frees the full
// view. The cases run in turn on one viewer, so each one starts from the state the previous hide
// restored.
TEST_F(ImageViewerTest, PreparationsNarrowTheViewerAndHidingWidensItAgain) {
  struct {
    const char* Name;
    std::function<void(TFF_N_Image&)> Prepare;
    const char* FilterEntry;
    const char* Mask;
    bool MaskEdit, FullView, GlyphBox, Stretch, GlyphTicked;
  } cases[] = {
      {"icons", [](TFF_N_Image& v) { v.PrepareForIcons(); }, "Icon Files(*.ico)*.ico", "*.ico", false, false, false,
       false, false},
      {"bitmaps", [](TFF_N_Image& v) { v.PrepareForBitmaps(false); }, "Bitmap Files(*.bmp)*.bmp", "*.bmp", false,
       true, true, true, false},
      {"glyphs", [](TFF_N_Image& v) { v.PrepareForBitmaps(true); }, "Bitmap Files(*.bmp)*.bmp", "*.bmp", false, true,
       true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Prepare(*Viewer);
    Viewer->Show();
    EXPECT_EQ(Filter()->Items()->CommaText(), AnsiString("\"") + c.FilterEntry + "\"");
    EXPECT_EQ(Control(Viewer.get(), "FileEdit")->GetText(), c.Mask);
    EXPECT_EQ(Files()->Mask(), c.Mask);
    EXPECT_FALSE(Enabled("FileEdit"));
    EXPECT_FALSE(Enabled("FilterComboBox1"));
    EXPECT_EQ(Enabled("GlyphCheck"), c.GlyphBox);
    EXPECT_EQ(Enabled("StretchCheck"), c.Stretch);
    EXPECT_EQ(Check("GlyphCheck")->Checked(), c.GlyphTicked);
    // A picture makes the full view possible unless icons are being chosen.
    ClickFile(c.Mask[2] == 'i' ? "i.ico" : "a.bmp");
    EXPECT_EQ(Enabled("ViewBtn"), c.FullView);
    // The glyph count field is enabled only when the preparation ticked the glyph box.
    EXPECT_EQ(Enabled("NumGlyphs"), c.GlyphTicked);

    Viewer->Hide();
    EXPECT_EQ(Filter()->Items()->Count(), 5);
    EXPECT_EQ(Filter()->Text(), "Image Files (*.bmp, *.ico, *.wmf, *.emf)");
    EXPECT_EQ(Control(Viewer.get(), "FileEdit")->GetText(), TFF_N_Image::AllMasks);
    EXPECT_EQ(Files()->Mask(), TFF_N_Image::AllMasks);
    EXPECT_FALSE(Check("GlyphCheck")->Checked());
    for (const char* name : {"FileEdit", "FilterComboBox1", "GlyphCheck", "StretchCheck", "NumGlyphs"})
      EXPECT_TRUE(Enabled(name)) << name;
    EXPECT_FALSE(Enabled("ViewBtn"));
    EXPECT_EQ(F_ViewImage, nullptr);
  }
}

// Closing the viewer frees its full-size view; using the viewer again must
// find a view to show, not a freed one.
TEST_F(ImageViewerTest, FullViewShowsThePictureAtItsSizeAlsoAfterTheViewerWasClosed) {
  // The second round runs after hiding freed the full view, so clicking the bitmap must create a
  // new view.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Viewer->Show();
    ClickFile("a.bmp");
    TRect imageBounds;
    AnsiString caption;
    auto ran = WhenModal("TF_ViewImage", [&](TForm* view) {
      caption = view->Caption();
      imageBounds = Control(view, "Image1")->BoundsRect();
      // Closing from inside the handler ends the modal view.
      view->Close();
    });
    Click(Viewer.get(), "ViewBtn");
    EXPECT_TRUE(WaitFor([&] { return *ran; }));
    EXPECT_EQ(caption, "Image Viewer - a.bmp (64 x 32)");
    // The image sits at the view's origin at the picture's own size, 64 by 32.
    EXPECT_EQ(imageBounds, (TRect{0, 0, 64, 32}));
    Viewer->Hide();
    EXPECT_EQ(F_ViewImage, nullptr);
  }
}

TEST_F(ImageViewerTest, EnterInTheMaskEditAppliesItAndStretchStretchesThePreview) {
  Viewer->Show();
  auto* edit = static_cast<TEdit*>(Control(Viewer.get(), "FileEdit"));
  // Emptied first so the typed mask replaces the old one.
  edit->SetText("");
  TypeText(Viewer.get(), "FileEdit", "*.txt;*.jpg");
  // Typing alone does not apply the mask: the list still shows the earlier a.bmp and i.ico.
  EXPECT_EQ(Files()->Items()->CommaText(), "a.bmp,i.ico");
  Key(Viewer.get(), "FileEdit", Qt::Key_Return);
  EXPECT_EQ(Files()->Items()->CommaText(), "p.jpg,t.txt");
  EXPECT_TRUE(Viewer->Visible());  // Enter did not press OK
  EXPECT_FALSE(Image()->Stretch());
  // The click lands at 8,11, on the box itself.
  Click(Viewer.get(), "StretchCheck", Qt::LeftButton, QPoint(8, 11));  // on the box itself
  EXPECT_TRUE(Image()->Stretch());
}

TEST_F(ImageViewerTest, OkGivesTheCallerTheChosenPicture) {
  Viewer->PrepareForBitmaps(false);
  auto ran = WhenModal("TFF_N_Image", [&](TForm* form) {
    ClickFile("a.bmp");
    Click(form, "OKBtn");
  });
  // ShowModal returns only after the handler has clicked the bitmap and then OK.
  EXPECT_EQ(Viewer->ShowModal(), mrOk);
  EXPECT_TRUE(*ran);
  EXPECT_EQ(Viewer->Picture()->Height(), 32);
  // The chosen picture is kept as a TBitmap with the strip's height, 32.
  EXPECT_EQ(Viewer->Picture()->Graphic()->ClassName(), "TBitmap");
}

}  // namespace
