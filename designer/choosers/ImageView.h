// The image viewer's full-size view: a picture at its own size on a window
// that scrolls over it.
#pragma once

#include "ExtCtrls.h"
#include "Forms.h"

// The full-size view (caption "View Form"); Image1 shows the picture.
class TF_ViewImage : public TForm {
  DECLARE_CLASS(TF_ViewImage, TForm)
public:
  explicit TF_ViewImage(TComponent* owner);
  ~TF_ViewImage() override;

  TImage* Image1() const { return FImage; }
  // Makes the scrolled area as large as the picture and the window as large
  // as the picture allows on a screen.
  void SetScrollRanges(int32_t width, int32_t height);

private:
  TImage* FImage = nullptr;
};

// The view while it exists; nullptr otherwise.
extern TF_ViewImage* F_ViewImage;
