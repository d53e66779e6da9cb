// The string list editor: the lines of a list property in a plain text box,
// confirmed with OK or left with Cancel.
#pragma once

#include "Forms.h"
#include "StdCtrls.h"

// The editor (caption "String List Editor"): Memo1 with "&OK" and "&Cancel".
class TF_N_SedForm : public TForm {
  DECLARE_CLASS(TF_N_SedForm, TForm)
public:
  explicit TF_N_SedForm(TComponent* owner);
  ~TF_N_SedForm() override;

  // The lines being edited; the caller reads them on OK.
  TStrings* Lines() const { return FMemo->Lines(); }
  // Shows the lines modally; on OK they are written back. The modal result.
  TModalResult EditLines(TStrings& lines);

private:
  TMemo* FMemo = nullptr;
};

// The editor while it exists; nullptr otherwise.
extern TF_N_SedForm* F_N_SedForm;
