// Standard controls: labels, edits, memos, buttons, check and radio
// buttons, list and combo boxes, group boxes. Each keeps its state in the
// model and mirrors it into its Qt widget once one exists.
#pragma once

#include <memory>

#include "Controls.h"
#include "TStringList.h"

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
DECLARE_ENUM_TYPE(TAlignment);
DECLARE_ENUM_TYPE(TScrollStyle);
DECLARE_ENUM_TYPE(TCheckBoxState);
DECLARE_ENUM_TYPE(TComboBoxStyle);

// A label. With ShowAccelChar a '&' in the caption underlines the next
// character, "&&" shows one '&', and Alt with that character focuses the
// FocusControl.
class TLabel : public TControl {
  DECLARE_CLASS(TLabel, TControl)
public:
  explicit TLabel(TComponent* owner);
  AnsiString Caption() const { return GetText(); }
  void SetCaption(const AnsiString& caption) { SetText(caption); }
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool show);
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* control);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment alignment);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool wrap);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool transparent);

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  TAlignment FAlignment = taLeftJustify;
  bool FWordWrap = false;
  bool FTransparent = false;
  bool FShowAccelChar = true;
  TWinControl* FFocusControl = nullptr;
};

// A one-line edit. OnChange fires for every change of the text, typed or set.
class TEdit : public TWinControl {
  DECLARE_CLASS(TEdit, TWinControl)
public:
  explicit TEdit(TComponent* owner);
  AnsiString Text() const { return GetText(); }
  void SetText(const AnsiString& text) override;
  int32_t MaxLength() const { return FMaxLength; }
  void SetMaxLength(int32_t length);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool readOnly);
  char PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(char c);
  int32_t SelStart() const;
  void SetSelStart(int32_t start);
  int32_t SelLength() const;
  void SetSelLength(int32_t length);
  AnsiString SelText() const;
  void SelectAll();
  TEvent<TObject*> OnChange;
  // Called by the widget for a change the user made.
  void UserChanged() { OnChange(this); }

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;

private:
  int32_t FMaxLength = 0;
  bool FReadOnly = false;
  char FPasswordChar = 0;
  int32_t FSelStart = 0, FSelLength = 0;
};

// A multi-line edit; Lines and Text (lines joined by CR LF) are one content.
class TMemo : public TWinControl {
  DECLARE_CLASS(TMemo, TWinControl)
public:
  explicit TMemo(TComponent* owner);
  ~TMemo() override;
  TStrings* Lines() const;
  void SetLines(TStrings* lines);
  AnsiString Text() const { return Lines()->Text(); }
  void SetText(const AnsiString& text) override { FLines->SetText(text); }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool readOnly);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool wrap);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle style);
  // Tab types a tab character instead of moving to the next control.
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool want);
  // Positions in Text, where a line break counts two.
  int32_t SelStart() const;
  void SetSelStart(int32_t start);
  int32_t SelLength() const;
  void SetSelLength(int32_t length);
  TEvent<TObject*> OnChange;
  // The widget's text after the user changed it.
  void UserChanged(const AnsiString& text);

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;

private:
  void LinesChanged();
  std::unique_ptr<TStringList> FLines;
  bool FReadOnly = false, FWordWrap = true, FFromWidget = false, FWantTabs = false;
  int32_t FSelStart = 0, FSelLength = 0;
  TScrollStyle FScrollBars = ssNone;
};

class TButton : public TWinControl {
  DECLARE_CLASS(TButton, TWinControl)
public:
  explicit TButton(TComponent* owner);
  AnsiString Caption() const { return GetText(); }
  void SetCaption(const AnsiString& caption) { SetText(caption); }
  // Pressing the button sets the form's ModalResult to this.
  int32_t ModalResult() const { return FModalResult; }
  void SetModalResult(int32_t result) { FModalResult = result; }
  // Enter presses the default button, Escape the cancel button.
  bool Default() const { return FDefault; }
  void SetDefault(bool value);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool value) { FCancel = value; }
  void Click() override;

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;

private:
  int32_t FModalResult = 0;
  bool FDefault = false, FCancel = false;
};

// Check boxes fire OnClick when the user toggles them and when Checked is set.
class TCheckBox : public TWinControl {
  DECLARE_CLASS(TCheckBox, TWinControl)
public:
  explicit TCheckBox(TComponent* owner);
  AnsiString Caption() const { return GetText(); }
  void SetCaption(const AnsiString& caption) { SetText(caption); }
  bool Checked() const { return State() == cbChecked; }
  void SetChecked(bool checked) { SetState(checked ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const;
  void SetState(TCheckBoxState state);
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool allow);
  // The user set the state.
  void UserToggled(TCheckBoxState state);

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;

private:
  TCheckBoxState FState = cbUnchecked;
  bool FAllowGrayed = false;
};

// Radio buttons with the same parent exclude each other.
class TRadioButton : public TWinControl {
  DECLARE_CLASS(TRadioButton, TWinControl)
public:
  explicit TRadioButton(TComponent* owner);
  AnsiString Caption() const { return GetText(); }
  void SetCaption(const AnsiString& caption) { SetText(caption); }
  bool Checked() const;
  void SetChecked(bool checked);
  void UserChecked();

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;

private:
  bool FChecked = false;
};

class TListBox : public TWinControl {
  DECLARE_CLASS(TListBox, TWinControl)
public:
  explicit TListBox(TComponent* owner);
  ~TListBox() override;
  TStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* items);
  // The focused item; -1 for none.
  int ItemIndex() const;
  void SetItemIndex(int index);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool multi);
  bool Selected(int index) const;
  void SetSelected(int index, bool selected);
  int SelCount() const;
  bool Sorted() const { return FItems->Sorted(); }
  void SetSorted(bool sorted) { FItems->SetSorted(sorted); }
  // The user changed the selection.
  void UserSelected();

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;

private:
  std::unique_ptr<TStringList> FItems;
  std::vector<bool> FSelected;
  int FItemIndex = -1;
  bool FMultiSelect = false;
};

// A combo box: a list of items and an edit text. In the drop-down-list style
// the text is always one of the items (or empty). The style may change at
// run time.
class TComboBox : public TWinControl {
  DECLARE_CLASS(TComboBox, TWinControl)
public:
  explicit TComboBox(TComponent* owner);
  ~TComboBox() override;

  TStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* items);
  AnsiString Text() const { return GetText(); }
  void SetText(const AnsiString& text) override;
  // -1 when the text is no item.
  int ItemIndex() const;
  void SetItemIndex(int index);
  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle style);
  bool Sorted() const { return FItems->Sorted(); }
  void SetSorted(bool sorted);
  int32_t DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int32_t count) { FDropDownCount = count; }
  // The list is open below the box.
  bool DroppedDown() const;
  void SetDroppedDown(bool dropped);

  TEvent<TObject*> OnChange;
  // The user chose an item or typed.
  void UserChose();
  void UserTyped();

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;

private:
  void ItemsChanged();
  std::unique_ptr<TStringList> FItems;
  TComboBoxStyle FStyle = csDropDown;
  int32_t FDropDownCount = 8;
  int FItemIndex = -1;
};

class TGroupBox : public TWinControl {
  DECLARE_CLASS(TGroupBox, TWinControl)
public:
  explicit TGroupBox(TComponent* owner);
  AnsiString Caption() const { return GetText(); }
  void SetCaption(const AnsiString& caption) { SetText(caption); }

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;
};
