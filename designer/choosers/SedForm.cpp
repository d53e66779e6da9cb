// The string list editor: a memo without word wrap, so that every line of
// the list stays one line on the screen.
#include "SedForm.h"

#include "FormParts.h"

TF_N_SedForm* F_N_SedForm = nullptr;

BEGIN_CLASS(TF_N_SedForm) {}

TF_N_SedForm::TF_N_SedForm(TComponent* owner) : TForm(owner) {
  SetCaption("String List Editor");
  SetBounds(120, 120, 440, 320);
  TPanel* panel = NewBarePanel(this, "Panel1", alBottom, 42);
  FMemo = NewControl<TMemo>(this, this, "Memo1");
  FMemo->SetAlign(alClient);
  FMemo->Font()->SetName("Arial");
  FMemo->Font()->SetHeight(-13);
  FMemo->SetScrollBars(ssVertical);
  FMemo->SetWordWrap(false);
  NewButton(this, panel, "OKBtn", "&OK", 252, 8, 84, 28)->SetModalResult(mrOk);
  TButton* cancel = NewButton(this, panel, "CancelBtn", "&Cancel", 344, 8, 84, 28);
  cancel->SetModalResult(mrCancel);
  cancel->SetCancel(true);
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
