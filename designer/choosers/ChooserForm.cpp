// The list, its selection on activation and the three ways of taking an
// entry (double click, Enter, a button of the form) or leaving without one
// (Escape, the close box), shared by the field and function choosers.
#include "ChooserForm.h"

#include "ControlKeys.h"
#include "FormParts.h"

AnsiString EntryInsertText(const AnsiString& line) { return Trim(line.substr(0, line.find(':'))); }

AnsiString ChosenText(const AnsiString& insertText) {
  return !insertText.empty() && insertText[0] == '.' ? insertText : " " + insertText;
}

BEGIN_CLASS(TChooserForm) {}

TChooserForm::TChooserForm(TComponent* owner) : TForm(owner) {
  SetBorderStyle(bsSizeable);
  SetBorderIcons(TBorderIcons{biSystemMenu});
  FList = NewControl<TListBox>(this, this, "ListBox1");
  SetFixedPitch(FList);
  FList->SetAlign(alClient);
  FList->OnDblClick = [this](TObject*) { TakeEntry(); };
  OnControlKey(this, FList, VK_RETURN, [this] { TakeEntry(); });
  OnControlKey(this, FList, VK_ESCAPE, [this] { Close(); });
  OnActivate = [this](TObject*) {
    RebuildEntries();
    if (FList->ItemIndex() < 0 && FList->Items()->Count() > 0) FList->SetItemIndex(0);
  };
}

void TChooserForm::AddEntry(const AnsiString& line) { AddEntry(line, EntryInsertText(line)); }

void TChooserForm::AddEntry(const AnsiString& line, const AnsiString& insertText) {
  FList->Items()->Add(line);
  FInsertTexts.push_back(insertText);
}

void TChooserForm::ClearEntries() {
  FList->Items()->Clear();
  FInsertTexts.clear();
}

void TChooserForm::TakeEntry() {
  const int i = FList->ItemIndex();
  if (i < 0 || i >= EntryCount()) return;
  CloseWith(ChosenText(FInsertTexts[size_t(i)]));
}

void TChooserForm::CloseWith(const AnsiString& text) {
  FResult = text;
  SetModalResult(mrOk);
}

AnsiString TChooserForm::Choose(int left, int top) {
  FResult.clear();
  SetBounds(left, top, Width(), Height());
  return ShowModal() == mrOk ? FResult : AnsiString();
}
