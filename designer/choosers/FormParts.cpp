// The few steps every form of the designer repeats when it builds itself.
#include "FormParts.h"

// The height is set before the alignment; a panel aligned to alBottom then spans the form's width
// at that height.
TPanel* NewBarePanel(TWinControl* form, const AnsiString& name, TAlign align, int32_t height) {
  auto* panel = NewControl<TPanel>(form, form, name);
  panel->SetCaption("");
  panel->SetBevelOuter(bvNone);
  panel->SetHeight(height);
  panel->SetAlign(align);
  return panel;
}

TButton* NewButton(TComponent* owner, TWinControl* parent, const AnsiString& name, const AnsiString& caption,
                   int32_t left, int32_t top, int32_t width, int32_t height) {
  auto* button = NewControl<TButton>(owner, parent, name);
  button->SetCaption(caption);
  button->SetBounds(left, top, width, height);
  return button;
}

// In the VCL font model a negative height gives the character height in pixels rather than the
// cell height.
void SetFixedPitch(TControl* control) {
  control->Font()->SetName("Courier New");
  control->Font()->SetHeight(-13);
}
