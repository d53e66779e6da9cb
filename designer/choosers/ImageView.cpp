// The full-size view: the image is as large as its picture, and the form's
// scroll bars reach as far as the image does.
#include "ImageView.h"

#include <algorithm>

TF_ViewImage* F_ViewImage = nullptr;

BEGIN_CLASS(TF_ViewImage) {}

TF_ViewImage::TF_ViewImage(TComponent* owner) : TForm(owner) {
  SetCaption("View Form");
  SetBounds(60, 60, 400, 300);
  SetAutoScroll(true);
  FImage = NewControl<TImage>(this, this, "Image1");
  FImage->SetBounds(0, 0, 0, 0);
}

TF_ViewImage::~TF_ViewImage() {
  if (F_ViewImage == this) F_ViewImage = nullptr;
}

void TF_ViewImage::SetScrollRanges(int32_t width, int32_t height) {
  // The window shows the whole picture when the screen has room for it
  // (measured before the picture may bring scroll bars).
  FImage->SetBounds(0, 0, 0, 0);
  const int32_t frame = Width() - ClientWidth(), caption = Height() - ClientHeight();
  FImage->SetBounds(0, 0, std::max(width, 0), std::max(height, 0));
  SetBounds(Left(), Top(), std::clamp(width + frame, 200, Screen()->Width() - 40),
            std::clamp(height + caption, 150, Screen()->Height() - 80));
  UpdateScrollRange();
}
