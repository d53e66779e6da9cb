// Menus: the main menu of a form, pop-up menus and their items, with
// shortcuts in the virtual-key form ("F9", "Ctrl+F1", "Ctrl+E").
#pragma once

#include <memory>
#include <vector>

#include "Controls.h"

class TForm;
class QAction;
class QMenu;

using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
TShortCut ShortCut(int virtualKey, TShiftState shift);
// "Ctrl+F1", "Shift+Del", "F9"; empty for 0.
AnsiString ShortCutToText(TShortCut shortCut);
// The inverse of ShortCutToText; 0 for a text it does not know.
TShortCut TextToShortCut(const AnsiString& text);
const TTypeInfo* ShortCutType();

class TMenu;
struct TMenuItemQt;

class TMenuItem : public TComponent {
  DECLARE_CLASS(TMenuItem, TComponent)
public:
  explicit TMenuItem(TComponent* owner);
  // Sub-items still in it are freed with it.
  ~TMenuItem() override;

  const AnsiString& Caption() const { return FCaption; }
  void SetCaption(const AnsiString& caption);
  bool Checked() const { return FChecked; }
  void SetChecked(bool checked);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);
  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut shortCut);
  // A caption of "-" makes a separator.
  bool IsLine() const { return FCaption == "-"; }

  int Count() const { return int(FItems.size()); }
  TMenuItem* Items(int index) const;
  int IndexOf(const TMenuItem* item) const;
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  void Remove(TMenuItem* item);
  // Frees the sub-items.
  void Clear();
  TMenuItem* Parent() const { return FParent; }
  TMenu* Menu() const;
  // The item of this name at any depth below, or nullptr.
  TMenuItem* Find(const AnsiString& name) const;

  // Fires OnClick (for an item with sub-items: just before they open).
  virtual void Click();
  TEvent<TObject*> OnClick;

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;
  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;

  // The widget side (the action or sub-menu), nullptr without Qt.
  QAction* Action() const;
  QMenu* SubMenu() const;
  TMenuItemQt& QtSide() const { return *FQt; }

private:
  friend class TMenu;
  friend struct TMenuItemQt;
  void Changed();
  AnsiString FCaption;
  bool FChecked = false, FEnabled = true, FVisible = true;
  TShortCut FShortCut = 0;
  std::vector<TMenuItem*> FItems;
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;  // set on the root item only
  std::unique_ptr<TMenuItemQt> FQt;
};

class TMenu : public TComponent {
  DECLARE_CLASS(TMenu, TComponent)
public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;
  // The invisible root whose sub-items are the menu's items.
  TMenuItem* Items() const { return FItems.get(); }
  // The enabled, visible item with this shortcut, or nullptr.
  TMenuItem* FindShortCut(TShortCut shortCut) const;
  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
  // Rebuilds the widgets after an item changed (coalesced).
  virtual void ItemsChanged() {}

private:
  std::unique_ptr<TMenuItem> FItems;
};

// The menu bar of the form it is assigned to (TForm::SetMenu).
class TMainMenu : public TMenu {
  DECLARE_CLASS(TMainMenu, TMenu)
public:
  explicit TMainMenu(TComponent* owner);
  ~TMainMenu() override;
  void ItemsChanged() override;
  // Builds the menu bar into the form's window.
  void AttachTo(TForm* form);

private:
  struct TBar;
  std::unique_ptr<TBar> FBar;
};

class TPopupMenu : public TMenu {
  DECLARE_CLASS(TPopupMenu, TMenu)
public:
  explicit TPopupMenu(TComponent* owner);
  ~TPopupMenu() override;
  // Opens the menu with its top-left corner at the screen point; returns at once.
  void Popup(int32_t x, int32_t y);
  void ItemsChanged() override;
  // The menu's window while open (for tests), else nullptr.
  QMenu* Window() const;
  // The control the menu was last opened over (set before OnPopup).
  TComponent* PopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(TComponent* component);
  TEvent<TObject*> OnPopup;

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  TComponent* FPopupComponent = nullptr;
  struct TWindow;
  std::unique_ptr<TWindow> FWindow;
};

// Fires the item of the form's menus bound to this shortcut; false when none.
bool DispatchShortCut(TForm* form, TShortCut shortCut);
