// The image viewer: file controls that find a picture, a preview with its
// stretch switch, a glyph preview on four buttons and the full-size view.
#include "ImageViewer.h"

#include "ControlKeys.h"
#include "FormParts.h"
#include "ImageView.h"

namespace {

// The extensions a click loads; any other file is left alone.
constexpr const char* LoadableExtensions = ";.GIF;.JPG;.JPEG;.BMP;.ICO;.WMF;.EMF;";

}  // namespace

// 64×16 gives 4; 80×16 gives 5, which is over 4, so 1; 50×16 does not divide evenly, so 1; a zero
// height returns 1 before any division.
int32_t GlyphCountOf(const TBitmap& bitmap) {
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  if (w <= 0 || h <= 0 || w % h != 0) return 1;
  return w / h <= 4 ? w / h : 1;
}

TFF_N_Image* FF_N_Image = nullptr;

BEGIN_CLASS(TFF_N_Image) {}

// The prefix is read only after the caption is set; the full-size view is created up front, and a
// refresh with no file yet leaves the glyph count disabled.
TFF_N_Image::TFF_N_Image(TComponent* owner) : TForm(owner) {
  SetCaption("Image Viewer");
  SetBorderStyle(bsDialog);
  SetBounds(100, 100, 572, 414);
  BuildFileControls();
  BuildPreviewControls();
  BuildGlyphControls();
  auto* ok = NewControl<TBitBtn>(this, this, "OKBtn");
  ok->SetKind(bkOK);
  ok->SetBounds(392, 372, 82, 28);
  auto* cancel = NewControl<TBitBtn>(this, this, "CancelBtn");
  cancel->SetKind(bkCancel);
  cancel->SetBounds(480, 372, 82, 28);
  // Every hide restores the general masks and frees the full-size view, so each showing starts
  // from the same state.
  OnHide = [this](TObject*) { ResetOnHide(); };
  FCaptionPrefix = Caption() + " - ";
  ViewForm();
  RefreshGlyphPreview();
}

TFF_N_Image::~TFF_N_Image() {
  if (FF_N_Image == this) FF_N_Image = nullptr;
}

void TFF_N_Image::BuildFileControls() {
  FFileEdit = NewControl<TEdit>(this, this, "FileEdit");
  FFileEdit->SetBounds(8, 8, 200, 24);
  FFileList = NewControl<TFileListBox>(this, this, "FileListBox1");
  FFileList->SetBounds(8, 36, 200, 226);
  FFileList->OnClick = [this](TObject*) { FileClick(); };
  FFilter = NewControl<TFilterComboBox>(this, this, "FilterComboBox1");
  FFilter->SetBounds(8, 268, 376, 24);
  FFilter->SetFileList(FFileList);
  FDirList = NewControl<TDirectoryListBox>(this, this, "DirectoryListBox1");
  FDirList->SetBounds(216, 8, 168, 254);
  FDirList->SetFileList(FFileList);
  SetMasks(AllFilters, AllMasks);
  // Enter in the mask edit applies the typed mask to the file list instead of reaching the edit.
  OnControlKey(this, FFileEdit, VK_RETURN, [this] { FFileList->SetMask(FFileEdit->Text()); });
}

void TFF_N_Image::BuildPreviewControls() {
  auto* frame = NewControl<TPanel>(this, this, "ImagePanel");
  frame->SetCaption("");
  frame->SetBevelOuter(bvLowered);
  frame->SetBounds(392, 8, 170, 170);
  FImage = NewControl<TImage>(this, frame, "Image1");
  FImage->SetBounds(2, 2, 166, 166);
  FImage->SetCenter(true);
  FStretch = NewControl<TCheckBox>(this, this, "StretchCheck");
  FStretch->SetCaption("&Stretch");
  FStretch->SetBounds(392, 186, 170, 22);
  FStretch->OnClick = [this](TObject*) { FImage->SetStretch(FStretch->Checked()); };
  FViewBtn = NewButton(this, this, "ViewBtn", "&Full View", 392, 214, 100, 28);
  FViewBtn->SetEnabled(false);
  FViewBtn->OnClick = [this](TObject*) { FullView(); };
}

void TFF_N_Image::BuildGlyphControls() {
  FGlyphCheck = NewControl<TCheckBox>(this, this, "GlyphCheck");
  FGlyphCheck->SetCaption("&View as Glyph");
  FGlyphCheck->SetBounds(8, 302, 150, 22);
  FGlyphCheck->OnClick = [this](TObject*) { RefreshGlyphPreview(); };
  FNumLabel = NewControl<TLabel>(this, this, "NumGlyphsLabel");
  FNumLabel->SetCaption("&Number of Glyphs - ");
  FNumLabel->SetBounds(170, 305, 140, 20);
  FNumGlyphs = NewControl<TSpinEdit>(this, this, "NumGlyphs");
  FNumGlyphs->SetMinValue(1);
  FNumGlyphs->SetMaxValue(4);
  FNumGlyphs->SetValue(1);
  FNumGlyphs->SetBounds(312, 301, 56, 24);
  // Only the speed buttons follow the spin edit; the bit buttons get their count only from
  // RefreshGlyphPreview.
  FNumGlyphs->OnChange = [this](TObject*) {
    for (TSpeedButton* b : FSpeed) b->SetNumGlyphs(FNumGlyphs->Value());
  };
  const char* groups[] = {"UpDownGroup", "DisabledGroup"};
  const char* captions[] = {"Up / Down", "Disabled"};
  for (int i = 0; i < 2; ++i) {
    auto* group = NewControl<TGroupBox>(this, this, groups[i]);
    group->SetCaption(captions[i]);
    group->SetBounds(8 + i * 188, 330, 180, 70);
    FSpeed[i] = NewControl<TSpeedButton>(this, group, "SpeedButton" + IntToStr(i + 1));
    FSpeed[i]->SetBounds(10, 24, 40, 36);
    FSpeed[i]->SetFlat(false);
    FBitBtn[i] = NewControl<TBitBtn>(this, group, "BitBtn" + IntToStr(i + 1));
    FBitBtn[i]->SetCaption("Button");
    FBitBtn[i]->SetBounds(58, 24, 112, 36);
  }
  // The up / down pair stays down once pressed, to show the down image.
  FSpeed[0]->SetGroupIndex(1);
  FSpeed[0]->SetAllowAllUp(true);
  FSpeed[1]->SetEnabled(false);
  FBitBtn[1]->SetEnabled(false);
}

// Needs the filter box, mask edit and file list to exist, so it runs only once BuildFileControls
// has made them.
void TFF_N_Image::SetMasks(const AnsiString& filter, const AnsiString& mask) {
  FFilter->SetFilter(filter);
  FFileEdit->SetText(mask);
  FFileList->SetMask(mask);
}

TF_ViewImage* TFF_N_Image::ViewForm() {
  // ResetOnHide deletes the view, and the view's destructor clears F_ViewImage, so the next call
  // here builds a fresh one.
  if (!F_ViewImage) F_ViewImage = new TF_ViewImage(Application());  // freed on hiding or by its owner
  return F_ViewImage;
}

void TFF_N_Image::FileClick() {
  const AnsiString fileName = FFileList->FileName();
  const AnsiString ext = UpperCase(ExtractFileExt(fileName));
  // Wrapping the extension in semicolons makes only whole entries match: ".JP" becomes ";.JP;",
  // which is not found, although ".JP" occurs inside ".JPG".
  if (ext.empty() || Pos(";" + ext + ";", LoadableExtensions) == 0) return;
  try {
    Picture()->LoadFromFile(fileName);
  } catch (const Exception& e) {
    Application()->ShowException(e);
    return;
  }
  FFileName = fileName;
  SetCaption(FCaptionPrefix + ExtractFileName(fileName));
  // For a 32×16 bitmap "a.bmp" this gives "Image Viewer - a.bmp (32 x 16)".
  if (ext == ".BMP") SetCaption(Caption() + Format(" (%d x %d)", {Picture()->Width(), Picture()->Height()}));
  if (ext == ".ICO") Icon()->Assign(*Picture()->Icon());
  // Every loaded picture goes to the full-size view, so that it never shows
  // the one before.
  ViewForm()->Image1()->Picture()->Assign(*Picture());
  ViewForm()->SetCaption(Caption());
  // The full view stays off in icon mode even after an icon loads.
  FViewBtn->SetEnabled(!FIconMode);
  if (ext == ".BMP" && FGlyphCheck->Checked()) RefreshGlyphPreview();
}

void TFF_N_Image::RefreshGlyphPreview() {
  // The preview is on only when the last loaded file is a .BMP; otherwise a null glyph clears all
  // four buttons.
  const bool on = FGlyphCheck->Checked() && UpperCase(ExtractFileExt(FFileName)) == ".BMP";
  TBitmap* glyph = on ? Picture()->Bitmap() : nullptr;
  for (int i = 0; i < 2; ++i) {
    FSpeed[i]->SetGlyph(glyph);
    FBitBtn[i]->SetGlyph(glyph);
  }
  if (on) {
    // The bit buttons and the spin edit take the count first; the speed buttons are then set
    // directly as well.
    const int32_t count = GlyphCountOf(*glyph);
    for (TBitBtn* b : FBitBtn) b->SetNumGlyphs(count);
    FNumGlyphs->SetValue(count);
    for (TSpeedButton* b : FSpeed) b->SetNumGlyphs(count);
  }
  FNumGlyphs->SetEnabled(on);
  FNumLabel->SetEnabled(on);
}

void TFF_N_Image::FullView() {
  TF_ViewImage* view = ViewForm();
  // The view is resized to the current picture each time, since another file may have loaded since
  // the last full view.
  view->SetScrollRanges(Picture()->Width(), Picture()->Height());
  view->SetCaption(Caption());
  view->ShowModal();
}

void TFF_N_Image::PrepareForIcons() {
  FIconMode = true;
  SetMasks("Icon Files(*.ico)*.ico|*.ico", "*.ico");
  // The glyph check is disabled here and unchecked just below, so the glyph preview is off as
  // well.
  for (TControl* c : std::initializer_list<TControl*>{FFileEdit, FFilter, FViewBtn, FGlyphCheck, FStretch})
    c->SetEnabled(false);
  FGlyphCheck->SetChecked(false);
  RefreshGlyphPreview();
}

void TFF_N_Image::PrepareForBitmaps(bool glyph) {
  FIconMode = false;
  // Unlike in icon mode, the glyph check, stretch and full view stay usable.
  SetMasks("Bitmap Files(*.bmp)*.bmp|*.bmp", "*.bmp");
  FFileEdit->SetEnabled(false);
  FFilter->SetEnabled(false);
  FGlyphCheck->SetChecked(glyph);
  RefreshGlyphPreview();
}

void TFF_N_Image::ResetOnHide() {
  FIconMode = false;
  SetMasks(AllFilters, AllMasks);
  FGlyphCheck->SetChecked(false);
  RefreshGlyphPreview();
  for (TControl* c : std::initializer_list<TControl*>{FFileEdit, FFilter, FGlyphCheck, FStretch, FNumGlyphs})
    c->SetEnabled(true);
  FViewBtn->SetEnabled(false);
  // Closing the viewer frees its full-size view; the next use makes a new one.
  delete F_ViewImage;
}
