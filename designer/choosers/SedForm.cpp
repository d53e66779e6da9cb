// The string list editor: a memo without word wrap, so that every line of
// the list stays one line on the screen.
#include "SedForm.h"

#include "ExtCtrls.h"

TF_N_SedForm* F_N_SedForm = nullptr;

BEGIN_CLASS(TF_N_SedForm) {}

TF_N_SedForm::TF_N_SedForm(TComponent* owner) : TForm(owner) {
  SetCaption("String List Editor");
  SetBounds(120, 120, 440, 320);
  auto* panel = NewControl<TPanel>(this, this, "Panel1");
  panel->SetCaption("");
  panel->SetBevelOuter(bvNone);
  panel->SetHeight(42);
  panel->SetAlign(alBottom);
  FMemo = NewControl<TMemo>(this, this, "Memo1");
  FMemo->SetAlign(alClient);
  FMemo->Font()->SetName("Arial");
  FMemo->Font()->SetHeight(-13);
  FMemo->SetScrollBars(ssVertical);
  FMemo->SetWordWrap(false);
  struct TButtonRow {
    const char* Name;
    const char* Caption;
    TModalResult Result;
    int Left;
  };
  for (const TButtonRow& r : {TButtonRow{"OKBtn", "&OK", mrOk, 252}, TButtonRow{"CancelBtn", "&Cancel", mrCancel, 344}}) {
    auto* b = NewControl<TButton>(this, panel, r.Name);
    b->SetCaption(r.Caption);
    b->SetModalResult(r.Result);
    b->SetCancel(r.Result == mrCancel);
    b->SetBounds(r.Left, 8, 84, 28);
  }
}

TF_N_SedForm::~TF_N_SedForm() {
  if (F_N_SedForm == this) F_N_SedForm = nullptr;
}

TModalResult TF_N_SedForm::EditLines(TStrings& lines) {
  FMemo->Lines()->Assign(lines);
  const TModalResult result = ShowModal();
  if (result == mrOk) lines.Assign(*FMemo->Lines());
  return result;
}
