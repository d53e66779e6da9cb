// Evaluation by hand: the text goes through the script's statement entry,
// so "X := 5" modifies X, and the value is shown with its type name.
#include "Evaluate.h"

#include "ControlKeys.h"
#include "FormParts.h"
#include "SelFunc.h"
#include "prExpr.h"

namespace {

// The function chooser opens this far right of and below the window's corner.
constexpr int ChooserOffsetX = 60, ChooserOffsetY = 67;

}  // namespace

TF_N_Evaluate* F_N_Evaluate = nullptr;

BEGIN_CLASS(TF_N_Evaluate) {}

TF_N_Evaluate::TF_N_Evaluate(TComponent* owner) : TForm(owner) {
  SetCaption("Evaluate / Modify");
  SetBounds(200, 200, 480, 320);
  TPanel* panel = NewBarePanel(this, "Panel1", alTop, 84);
  auto* label1 = NewControl<TLabel>(this, panel, "Label1");
  label1->SetCaption("Expression");
  label1->SetBounds(8, 6, 120, 18);
  FExpression = NewControl<TComboBox>(this, panel, "ComboBox1");
  SetFixedPitch(FExpression);
  FExpression->SetBounds(8, 26, 328, 26);
  FExpression->SetDropDownCount(10);
  FExpression->OnDblClick = [this](TObject*) { Evaluate(); };
  OnControlKey(this, FExpression, VK_RETURN, [this] { Evaluate(); });
  NewButton(this, panel, "Button1", "Evaluate", 344, 25, 88, 28)->OnClick = [this](TObject*) { Evaluate(); };
  auto* speed = NewControl<TSpeedButton>(this, panel, "SpeedButton1");
  speed->SetCaption("...");
  speed->SetFlat(false);
  speed->SetHint("Operators and functions");
  speed->SetBounds(438, 26, 30, 26);
  speed->OnClick = [this](TObject*) { ChooseFunctionClick(); };
  auto* label2 = NewControl<TLabel>(this, panel, "Label2");
  label2->SetCaption("Result");
  label2->SetBounds(8, 60, 60, 18);
  FType = NewControl<TLabel>(this, panel, "Label3");
  FType->SetCaption("");
  FType->SetBounds(80, 60, 388, 18);
  FResult = NewControl<TMemo>(this, this, "Memo1");
  SetFixedPitch(FResult);
  FResult->SetAlign(alClient);
  FResult->SetScrollBars(ssBoth);
  FResult->SetWordWrap(false);
  OnShow = [this](TObject*) {
    FResult->Lines()->Clear();
    FType->SetCaption("");
  };
  // The chooser opened from here goes with the window.
  OnClose = [](TObject*, TCloseAction&) {
    if (F_SelFunc) F_SelFunc->Close();
  };
}

TF_N_Evaluate::~TF_N_Evaluate() {
  if (F_N_Evaluate == this) F_N_Evaluate = nullptr;
}

void TF_N_Evaluate::Evaluate() {
  FResult->Lines()->Clear();
  FType->SetCaption("");
  AnsiString text = Trim(FExpression->Text());
  if (!text.empty() && text.back() == ';') text = TrimRight(text.substr(0, text.size() - 1));
  if (text.empty()) return;
  // The expression may run anything, closing this window among it.
  std::weak_ptr<bool> alive = LifeToken();
  try {
    if (IValuePtr value = ParseScriptText(text)) {
      const AnsiString shown = value->ReadString();
      if (alive.expired()) return;
      if (shown.find('\r') == AnsiString::npos) FResult->Lines()->Add(shown);
      else FResult->SetText(shown);
      FType->SetCaption("type:" + value->ValueTypeName());
    }
    TStrings* history = FExpression->Items();
    if (history->Count() > HistoryLimit) history->Delete(0);
    if (history->IndexOf(text) < 0) history->Add(text);
  } catch (const std::exception&) {
    // What was shown stays; the history keeps only expressions that worked.
  }
}

void TF_N_Evaluate::ChooseFunctionClick() {
  std::weak_ptr<bool> alive = LifeToken();
  const AnsiString chosen = ChooseFunction(Left() + ChooserOffsetX, Top() + ChooserOffsetY);
  if (alive.expired() || chosen.empty()) return;
  FExpression->SetText(FExpression->Text() + chosen);
}
