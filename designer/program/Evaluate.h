// The Evaluate / Modify window: one expression evaluated by hand, its value
// and type shown, the expressions kept as a history in the drop-down list.
#pragma once

#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

// The window (caption "Evaluate / Modify"): ComboBox1 with the expression
// and its history, Button1 "Evaluate", SpeedButton1 "..." for the function
// chooser, Label3 with the type and Memo1 with the value.
class TF_N_Evaluate : public TForm {
  DECLARE_CLASS(TF_N_Evaluate, TForm)
public:
  // More entries than this make the oldest one leave the history.
  static constexpr int HistoryLimit = 30;

  explicit TF_N_Evaluate(TComponent* owner);
  ~TF_N_Evaluate() override;

  // Evaluates the expression box's text (what the button, a double click
  // and Enter do). An assignment (name := expression) modifies the variable
  // or property. Errors end it silently.
  void Evaluate();
  // Opens the function chooser beside the window and appends its choice to
  // the expression.
  void ChooseFunctionClick();

private:
  TComboBox* FExpression = nullptr;
  TLabel* FType = nullptr;
  TMemo* FResult = nullptr;
};

// The window while it exists; nullptr otherwise.
extern TF_N_Evaluate* F_N_Evaluate;
