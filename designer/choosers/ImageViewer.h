// The image viewer: chooses a picture, icon or bitmap file for the object
// inspector, previews it (also as a button glyph) and shows it at full size.
#pragma once

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "FileCtrl.h"
#include "Forms.h"

class TF_ViewImage;

// The number of images a glyph bitmap holds side by side, as a button
// counts them: the width over the height when it divides evenly and gives
// at most 4, else 1.
int32_t GlyphCountOf(const TBitmap& bitmap);

// The viewer (caption "Image Viewer"): folder and file lists with a mask
// edit and a filter box, the preview, "&Stretch", "&Full View", "&View as
// Glyph" with its four preview buttons and glyph count, OK and Cancel.
class TFF_N_Image : public TForm {
  DECLARE_CLASS(TFF_N_Image, TForm)
public:
  static constexpr const char* AllMasks = "*.bmp;*.ico;*.wmf;*.emf";
  static constexpr const char* AllFilters =
      "Image Files (*.bmp, *.ico, *.wmf, *.emf)|*.bmp;*.ico;*.wmf;*.emf|Bitmap Files (*.bmp)|*.bmp|"
      "Icons (*.ico)|*.ico|Metafiles (*.wmf, *.emf)|*.wmf;*.emf|All files (*.*)|*.*";

  explicit TFF_N_Image(TComponent* owner);
  ~TFF_N_Image() override;

  // Icons only: the icon filter and mask, and nothing to view or stretch.
  void PrepareForIcons();
  // Bitmaps only; glyph: previewed as a button glyph with its image count.
  void PrepareForBitmaps(bool glyph);

  // What the caller reads on OK (and may load before showing): the
  // picture, and through it the icon or the bitmap.
  TPicture* Picture() const { return FImage->Picture(); }
  // The number field's value.
  int32_t GlyphCount() const { return FNumGlyphs->Value(); }
  // The file last clicked, with its folder; empty before the first.
  const AnsiString& FileName() const { return FFileName; }

private:
  void BuildFileControls();
  void BuildPreviewControls();
  void BuildGlyphControls();
  void FileClick();
  void RefreshGlyphPreview();
  void FullView();
  void ResetOnHide();
  void SetMasks(const AnsiString& filter, const AnsiString& mask);
  // The full-size view, made again when a closing freed it.
  TF_ViewImage* ViewForm();

  AnsiString FCaptionPrefix;
  AnsiString FFileName;
  bool FIconMode = false;
  TEdit* FFileEdit = nullptr;
  TFileListBox* FFileList = nullptr;
  TDirectoryListBox* FDirList = nullptr;
  TFilterComboBox* FFilter = nullptr;
  TImage* FImage = nullptr;
  TCheckBox* FStretch = nullptr;
  TCheckBox* FGlyphCheck = nullptr;
  TButton* FViewBtn = nullptr;
  TSpeedButton* FSpeed[2] = {};
  TBitBtn* FBitBtn[2] = {};
  TLabel* FNumLabel = nullptr;
  TSpinEdit* FNumGlyphs = nullptr;
};

// The viewer while it exists; nullptr otherwise.
extern TFF_N_Image* FF_N_Image;
