// Menu items are models; the menu bar and pop-ups are rebuilt from them
// whenever an item changes, and shortcuts are matched here rather than by
// Qt so that only the active form's menus answer them.
#include "Menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "AppEvnts.h"
#include "Forms.h"
#include "QtBridge.h"

// ---------------------------------------------------------------------------
// Shortcuts

namespace {

// Pairs a virtual-key code with the text that ShortCutToText writes and TextToShortCut reads back.
struct TKeyName {
  int Vk;
  const char* Name;
};
// Only keys that are neither letters, digits nor function keys; KeyName scans it in order and
// takes the first match.
const TKeyName KeyNames[] = {
    {VK_BACK, "BkSp"}, {VK_TAB, "Tab"}, {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"}, {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"}, {VK_HOME, "Home"}, {VK_LEFT, "Left"},
    {VK_UP, "Up"}, {VK_RIGHT, "Right"}, {VK_DOWN, "Down"}, {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};

// Letters and digits name themselves and VK_F1 to VK_F1 + 23 become "F1" to "F24" (VK_F1 + 4 gives
// "F5"); anything else must be in KeyNames. An empty result means the key has no text form.
AnsiString KeyName(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return AnsiString(1, char(vk));
  if (vk >= VK_F1 && vk < VK_F1 + 24) return "F" + IntToStr(vk - VK_F1 + 1);
  for (const TKeyName& k : KeyNames)
    if (k.Vk == vk) return k.Name;
  return AnsiString();
}

}  // namespace

// The low byte holds vk & 0xFF, so a code above 255 loses its high bits; scShift, scCtrl and scAlt
// are ORed in above that byte.
TShortCut ShortCut(int vk, TShiftState shift) {
  int s = vk & 0xFF;
  if (shift.Contains(ssShift)) s |= scShift;
  if (shift.Contains(ssCtrl)) s |= scCtrl;
  if (shift.Contains(ssAlt)) s |= scAlt;
  return TShortCut(s);
}

// Modifiers are always written in Shift, Ctrl, Alt order. A key with no name gives an empty string
// even when modifiers are set.
AnsiString ShortCutToText(TShortCut sc) {
  AnsiString name = KeyName(sc & 0xFF);
  if (name.empty()) return AnsiString();
  AnsiString prefix;
  if (sc & scShift) prefix += "Shift+";
  if (sc & scCtrl) prefix += "Ctrl+";
  if (sc & scAlt) prefix += "Alt+";
  return prefix + name;
}

TShortCut TextToShortCut(const AnsiString& text) {
  AnsiString rest = text;
  int mods = 0;
  for (;;) {
    // Prefixes are peeled in any order and case, so "ctrl+Shift+A" collects scCtrl | scShift
    // before the key. A repeated prefix just ORs the same bit again. substr of a shorter string is
    // shorter still, so SameText fails and the loop ends.
    if (SameText(rest.substr(0, 6), "Shift+")) mods |= scShift, rest = rest.substr(6);
    else if (SameText(rest.substr(0, 5), "Ctrl+")) mods |= scCtrl, rest = rest.substr(5);
    else if (SameText(rest.substr(0, 4), "Alt+")) mods |= scAlt, rest = rest.substr(4);
    else break;
  }
  // The rest must equal, ignoring case, the name of some code from 1 to 255: "a" matches
  // KeyName(65) "A". No match, as with empty text or a bare "Ctrl+", returns 0, which means no
  // shortcut.
  for (int vk = 1; vk < 256; ++vk)
    if (!KeyName(vk).empty() && SameText(KeyName(vk), rest)) return TShortCut(vk | mods);
  return 0;
}

// Built once, on the first call, as an unsigned 16-bit integer type, so the ShortCut property
// streams as a number from 0 to 65535.
const TTypeInfo* ShortCutType() {
  static const TTypeInfo* t = MakeIntegerType("TShortCut", otUWord, 0, 65535);
  return t;
}

// ---------------------------------------------------------------------------
// The widget side of an item: its action in the parent menu and, with
// sub-items, its own QMenu (kept across rebuilds so an open menu survives).

struct TMenuItemQt {
  // A QPointer reads as null once the action is deleted, whether by Populate, by its menu or by
  // its item.
  QPointer<QAction> Action;
  // Owned by the item and created only on demand by SubMenuOf.
  std::unique_ptr<QMenu> SubMenu;
};

namespace {

// Qt shows the text after the tab as the shortcut hint; no QKeySequence is set, so Qt itself never
// matches the key.
QString ActionText(const TMenuItem* item) {
  QString text = ToQString(item->Caption());
  if (item->ShortCut()) text += QLatin1Char('\t') + ToQString(ShortCutToText(item->ShortCut()));
  return text;
}

// Declared ahead because SubMenuOf and Populate call each other.
void Populate(QWidget* target, TMenuItem* parent);

// The lambda holds the raw item, which is sound only because this QMenu is owned through the
// item's own TMenuItemQt. The menu is made once per item and kept.
QMenu* SubMenuOf(TMenuItem* item, TMenuItemQt& qt) {
  if (!qt.SubMenu) {
    qt.SubMenu = std::make_unique<QMenu>();
    QMenu* menu = qt.SubMenu.get();
    // The item's own click runs before its sub-items are shown, and may change them.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [item, menu] {
      item->Click();
      Populate(menu, item);
    });
  }
  return qt.SubMenu.get();
}

// Each rebuild starts by dropping every action. Only actions parented to the target are deleted; a
// sub-menu's menuAction belongs to its QMenu, which lives on in the item.
void Populate(QWidget* target, TMenuItem* parent) {
  for (QAction* a : target->actions()) {
    target->removeAction(a);
    if (a->parent() == target) delete a;
  }
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem* item = parent->Items(i);
    QAction* action = nullptr;
    if (item->IsLine()) {
      action = new QAction(target);
      action->setSeparator(true);
      target->addAction(action);
    } else if (item->Count() > 0) {
      QMenu* sub = item->SubMenu();
      sub->setTitle(ToQString(item->Caption()));
      Populate(sub, item);
      action = sub->menuAction();
      target->addAction(action);
    } else {
      // Only a checked item is made checkable, so an unchecked one shows no check mark.
      action = new QAction(ActionText(item), target);
      action->setCheckable(item->Checked());
      action->setChecked(item->Checked());
      // Queued: the handler may rebuild the menu that holds this action.
      QObject::connect(action, &QAction::triggered, action, [item] { item->Click(); }, Qt::QueuedConnection);
      target->addAction(action);
    }
    // Enabled and Visible apply to separators, sub-menus and plain items alike.
    action->setEnabled(item->Enabled());
    action->setVisible(item->Visible());
    // Lets code that holds only a QAction reach its TMenuItem.
    action->setProperty("vclMenuItem", QVariant::fromValue(static_cast<void*>(item)));
    // Replaces the pointer to the action that the previous Populate of this target deleted.
    item->QtSide().Action = action;
  }
}

}  // namespace

// ---------------------------------------------------------------------------

BEGIN_CLASS(TMenuItem) {
  b.Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
  b.Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(false);
  b.Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(true);
  b.Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut, ShortCutType()).Default(0);
  b.Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(true);
  b.Property("OnClick", &TMenuItem::OnClick, &TMenuItem::OnClick);
}

// Every item gets a TMenuItemQt, shown or not.
TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), FQt(std::make_unique<TMenuItemQt>()) {}

// Each child's destructor calls Remove on this item, which takes it out of FItems, so the loop
// shrinks the list. A leaf deletes its own action; an item with a sub-menu leaves the action to
// the QMenu that unique_ptr deletes.
TMenuItem::~TMenuItem() {
  while (!FItems.empty()) delete FItems.back();
  if (FParent) FParent->Remove(this);
  // At process end the widgets are left to the system, as the controls' are.
  if (ProcessEnding()) (void)FQt->SubMenu.release();
  else if (FQt->Action && !FQt->SubMenu) delete FQt->Action.data();
}

// Changes reach only the menu at the root; an item in no menu notifies nobody.
void TMenuItem::Changed() {
  if (TMenu* m = Menu()) m->ItemsChanged();
}

// Setting the value already held returns at once, so no rebuild is scheduled; the next four
// setters do the same.
void TMenuItem::SetCaption(const AnsiString& caption) {
  if (caption == FCaption) return;
  FCaption = caption;
  Changed();
}
void TMenuItem::SetChecked(bool checked) {
  if (checked == FChecked) return;
  FChecked = checked;
  Changed();
}
void TMenuItem::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  Changed();
}
void TMenuItem::SetVisible(bool visible) {
  if (visible == FVisible) return;
  FVisible = visible;
  Changed();
}
void TMenuItem::SetShortCut(TShortCut shortCut) {
  if (shortCut == FShortCut) return;
  FShortCut = shortCut;
  Changed();
}

// Raises EListError for a bad index, for example Items(3) with three items.
TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", {index}));
  return FItems[size_t(index)];
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

// Null or this is ignored. An item is first taken from its current parent, even when that is this
// one, so the index refers to the list after that removal. The index is clamped: -5 inserts first
// and 99 appends.
void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item || item == this) return;
  if (item->FParent) item->FParent->Remove(item);
  index = std::clamp(index, 0, Count());
  FItems.insert(FItems.begin() + index, item);
  item->FParent = this;
  Changed();
}

// Only unlinks the item; it is not deleted. An item that is not a child is ignored without
// notification.
void TMenuItem::Remove(TMenuItem* item) {
  int i = IndexOf(item);
  if (i < 0) return;
  FItems.erase(FItems.begin() + i);
  item->FParent = nullptr;
  Changed();
}

// Each deleted child removes itself through Remove.
void TMenuItem::Clear() {
  while (!FItems.empty()) delete FItems.back();
}

// Only the root item that a TMenu creates has FMenu set, so detached trees return null.
TMenu* TMenuItem::Menu() const {
  const TMenuItem* root = this;
  while (root->FParent) root = root->FParent;
  return root->FMenu;
}

// Depth-first, the first match at any depth wins. An empty name matches nothing.
TMenuItem* TMenuItem::Find(const AnsiString& name) const {
  for (TMenuItem* i : FItems) {
    if (!name.empty() && SameText(i->Name(), name)) return i;
    if (TMenuItem* found = i->Find(name)) return found;
  }
  return nullptr;
}

void TMenuItem::Click() { OnClick(this); }

// Top-level items report the TMenu as their parent, deeper items their parent item.
TComponent* TMenuItem::GetParentComponent() const {
  if (FParent && FParent->FMenu) return FParent->FMenu;
  return FParent;
}

// A parent of another kind is ignored and the item stays unattached.
void TMenuItem::SetParentComponent(TComponent* parent) {
  if (auto* item = dynamic_cast<TMenuItem*>(parent)) item->Add(this);
  else if (auto* menu = dynamic_cast<TMenu*>(parent)) menu->Items()->Add(this);
}

// Reports only direct children owned by root.
void TMenuItem::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  for (TMenuItem* i : FItems)
    if (i->Owner() == root) proc(i);
}

QAction* TMenuItem::Action() const { return FQt->Action; }

// The sub-menu is made lazily, hence the const_cast.
QMenu* TMenuItem::SubMenu() const { return SubMenuOf(const_cast<TMenuItem*>(this), *FQt); }

// ---------------------------------------------------------------------------

BEGIN_CLASS(TMenu) {}

// The root item has no owner; its FMenu link is how Menu() finds this menu from any descendant.
TMenu::TMenu(TComponent* owner) : TComponent(owner), FItems(std::make_unique<TMenuItem>(nullptr)) {
  FItems->FMenu = this;
}

TMenu::~TMenu() {
  // Cleared first, so the children that die with the root cannot reach this menu through
  // ItemsChanged.
  FItems->FMenu = nullptr;
  FItems.reset();
}

namespace {
TMenuItem* FindShortCutIn(const TMenuItem* parent, TShortCut sc) {
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem* item = parent->Items(i);
    // A disabled or hidden item hides its whole subtree from shortcut matching.
    if (!item->Enabled() || !item->Visible()) continue;
    // Only leaves match; the first in depth-first order wins.
    if (item->ShortCut() == sc && item->Count() == 0) return item;
    if (TMenuItem* found = FindShortCutIn(item, sc)) return found;
  }
  return nullptr;
}
}  // namespace

// Shortcut 0 means none and never matches.
TMenuItem* TMenu::FindShortCut(TShortCut sc) const { return sc ? FindShortCutIn(FItems.get(), sc) : nullptr; }

void TMenu::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  FItems->GetChildren(proc, root);
}

// ---------------------------------------------------------------------------

struct TMainMenu::TBar {
  // A QPointer, since the bar can be deleted outside this menu.
  QPointer<QMenuBar> Bar;
  // Set while a rebuild is queued, so a burst of changes costs one Populate.
  bool Pending = false;
};

BEGIN_CLASS(TMainMenu) {}

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner), FBar(std::make_unique<TBar>()) {}

TMainMenu::~TMainMenu() {
  // Deleted through the event loop, not at once.
  if (FBar->Bar && !ProcessEnding()) FBar->Bar->deleteLater();
}

void SetFormMenuBar(TForm* form, QWidget* bar);

// A form without a widget is skipped. The bar is made once and reused for later attachments.
void TMainMenu::AttachTo(TForm* form) {
  QWidget* window = form ? form->Widget() : nullptr;
  if (!window) return;
  if (!FBar->Bar) FBar->Bar = new QMenuBar;
  SetFormMenuBar(form, FBar->Bar);
  Populate(FBar->Bar, Items());
}

// Before AttachTo there is no bar and changes are ignored. The bar is the timer's context, so if
// it is destroyed first the queued rebuild never runs.
void TMainMenu::ItemsChanged() {
  if (!FBar->Bar || FBar->Pending) return;
  FBar->Pending = true;
  TBar* bar = FBar.get();
  QTimer::singleShot(0, FBar->Bar, [this, bar] {
    bar->Pending = false;
    Populate(bar->Bar, Items());
  });
}

// ---------------------------------------------------------------------------

struct TPopupMenu::TWindow {
  // Made on the first Popup.
  std::unique_ptr<QMenu> Menu;
};

BEGIN_CLASS(TPopupMenu) { b.Property("OnPopup", &TPopupMenu::OnPopup, &TPopupMenu::OnPopup); }

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner), FWindow(std::make_unique<TWindow>()) {}

TPopupMenu::~TPopupMenu() {
  // At process end the QMenu is released unfreed, like the items' widgets.
  if (ProcessEnding()) (void)FWindow->Menu.release();
}

void TPopupMenu::SetPopupComponent(TComponent* component) { SetReference<TComponent>(this, FPopupComponent, component); }

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
  TMenu::Notification(component, operation);
  // Keeps FPopupComponent from pointing at a removed component.
  if (operation == opRemove && component == FPopupComponent) FPopupComponent = nullptr;
}

// OnPopup runs before the rebuild, so its handler can change the items, and runs even without a Qt
// application. popup returns at once without waiting for a choice.
void TPopupMenu::Popup(int32_t x, int32_t y) {
  OnPopup(this);
  if (!QtApplicationExists()) return;
  if (!FWindow->Menu) FWindow->Menu = std::make_unique<QMenu>();
  Populate(FWindow->Menu.get(), Items());
  FWindow->Menu->popup(QPoint(x, y));
}

// A closed menu is left alone; the next Popup rebuilds it anyway.
void TPopupMenu::ItemsChanged() {
  if (FWindow->Menu && FWindow->Menu->isVisible()) Populate(FWindow->Menu.get(), Items());
}

// Null unless the menu is showing.
QMenu* TPopupMenu::Window() const { return FWindow->Menu && FWindow->Menu->isVisible() ? FWindow->Menu.get() : nullptr; }

// ---------------------------------------------------------------------------

bool DispatchShortCut(TForm* form, TShortCut sc) {
  // The main menu is searched first, then each popup menu among the form's components in order;
  // the first match is clicked.
  if (!form || !sc) return false;
  TMenuItem* item = form->Menu() ? form->Menu()->FindShortCut(sc) : nullptr;
  for (int i = 0; !item && i < form->ComponentCount(); ++i)
    if (auto* popup = dynamic_cast<TPopupMenu*>(form->Components(i))) item = popup->FindShortCut(sc);
  if (!item) return false;
  item->Click();
  return true;
}
