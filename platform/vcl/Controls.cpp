// Controls and windowed controls: bounds, parents and the published properties
// the designer, streaming and scripts reach by name.
#include "Controls.h"

#include <QWidget>
#include <algorithm>

#include "Forms.h"
#include "Menus.h"
#include "QtBridge.h"
#include "QtPeer.h"

// These name lists follow the enum declarations in Controls.h value for value and in the same
// order, so a change to either side has to be made to both.
DEFINE_ENUM_TYPE(TAlign, "alNone,alTop,alBottom,alLeft,alRight,alClient")
DEFINE_ENUM_TYPE(TMouseButton, "mbLeft,mbRight,mbMiddle")
DEFINE_ENUM_TYPE(TShiftStateFlag, "ssShift,ssAlt,ssCtrl,ssLeft,ssRight,ssMiddle,ssDouble")
DEFINE_SET_TYPE(TShiftState, TShiftStateFlag)

BEGIN_CLASS(TControl) {
  // Each Default here equals the initial value of the matching field in Controls.h (FAlign,
  // FColor, FCursor, FEnabled, FVisible), so a freshly made control already holds its published
  // defaults.
  b.Property("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
  b.Property("Color", &TControl::Color, &TControl::SetColor).Default(clBtnFace);
  b.Property("Cursor", &TControl::Cursor, &TControl::SetCursor).Default(crDefault);
  b.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
  // Font goes through SetFont, which copies values into the control's own TFont instead of
  // replacing the object, so the OnChange handler set in the constructor stays attached.
  b.Property("Font", &TControl::Font, &TControl::SetFont);
  // Left, Top, Width and Height each call SetBounds with the other three read back through
  // BoundsRect, so setting all four runs SetBounds four times.
  b.Property("Height", &TControl::Height, &TControl::SetHeight);
  b.Property("Hint", &TControl::Hint, &TControl::SetHint);
  b.Property("Left", &TControl::Left, &TControl::SetLeft);
  b.Property("Top", &TControl::Top, &TControl::SetTop);
  b.Property("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
  b.Property("Width", &TControl::Width, &TControl::SetWidth);
  // An event is published with the same member as getter and setter, so the binding reads and
  // assigns the event object itself.
  b.Property("OnClick", &TControl::OnClick, &TControl::OnClick);
  b.Property("OnDblClick", &TControl::OnDblClick, &TControl::OnDblClick);
  b.Property("OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
  b.Property("OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
  b.Property("OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
}

// The font's OnChange calls FontChanged, so any change to the control's font clears ParentFont and
// reports "Font" to the peer.
TControl::TControl(TComponent* owner) : TComponent(owner), FFont(std::make_unique<TFont>()) {
  FFont->OnChange.Handler = [this](TObject*) { FontChanged(); };
}

// FAlive is reset first, so every weak pointer handed out by LifeToken expires before the control
// leaves its parent's lists.
TControl::~TControl() {
  FAlive.reset();
  if (FParent) FParent->RemoveControl(this);
  // At process end Qt's own statics may be gone: the widget is left to the system.
  if (ProcessEnding()) (void)FPeer.release();
}

std::unique_ptr<TControlPeer> TControl::CreatePeer() { return std::make_unique<TQtPeer>(this, new QWidget); }

// Returns at once when a peer already exists or no Qt application does, so repeated calls are
// cheap and without Qt nothing is ever made.
void TControl::HandleNeeded() {
  if (FPeer || !QtApplicationExists()) return;
  // The parent's widget comes first; making it makes this one too.
  if (FParent && !FParent->FPeer) {
    FParent->HandleNeeded();
    // The parent's HandleNeeded walks its children at the end and so may already have made this
    // control's peer.
    if (FPeer) return;
  }
  FPeer = CreatePeer();
  if (!FPeer) return;
  if (FParent && FParent->FPeer) FParent->FPeer->InsertChild(FPeer.get());
  // "*" asks the peer to take over every property at once, since the model may have changed them
  // all before the widget existed.
  FPeer->PropertyChanged("*");
  if (auto* w = dynamic_cast<TWinControl*>(this))
    for (int i = 0; i < w->ControlCount(); ++i) w->Controls(i)->HandleNeeded();
}

QWidget* TControl::Widget() {
  HandleNeeded();
  return FPeer ? FPeer->Widget() : nullptr;
}

void TControl::WndProc(TMessage& message) { message.Result = 0; }

// Reads the widget's live geometry first, so Left, Top, Width and Height follow a user's move or
// resize; without a peer, the model's FBounds stands.
TRect TControl::BoundsRect() const {
  TRect live;
  if (FPeer && FPeer->LiveBounds(live)) return live;
  return FBounds;
}

// The rectangle keeps the right and bottom edges: (10, 20, 100, 50) becomes {10, 20, 110, 70}. An
// unchanged rectangle returns early only without a peer, because the widget may have drifted from
// FBounds.
void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  TRect r{left, top, left + width, top + height};
  if (r == FBounds && !FPeer) return;
  FBounds = r;
  Changed("Bounds");
  if (FParent) FParent->ChildChanged(this);
}

// The parent hears of the change because AlignControls skips hidden children, so showing or hiding
// one reflows its aligned siblings.
void TControl::SetVisible(bool visible) {
  if (visible == FVisible) return;
  FVisible = visible;
  Changed("Visible");
  if (FParent) FParent->ChildChanged(this);
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  Changed("Enabled");
}

void TControl::SetHint(const AnsiString& hint) {
  if (hint == FHint) return;
  FHint = hint;
  Changed("Hint");
}

// Setting the same colour still goes through while ParentColor is true, so assigning clBtnFace
// explicitly still clears ParentColor and reaches the peer.
void TControl::SetColor(TColor color) {
  if (color == FColor && !FParentColor) return;
  FColor = color;
  FParentColor = false;
  Changed("Color");
}

void TControl::FontChanged() {
  FParentFont = false;
  Changed("Font");
}

void TControl::SetPopupMenu(TPopupMenu* menu) { SetReference(this, FPopupMenu, menu); }

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FPopupMenu) FPopupMenu = nullptr;
}

void TControl::Invalidate() {
  if (FPeer) FPeer->Invalidate();
}

void TControl::Repaint() {
  if (FPeer) FPeer->Repaint();
}

bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

// Releasing only clears the capture if this control holds it, so it never takes the capture away
// from another control.
void TControl::SetMouseCapture(bool capture) {
  if (capture) SetCaptureControl(this);
  else if (MouseCapture()) SetCaptureControl(nullptr);
}

// A null font is ignored.
void TControl::SetFont(TFont* font) {
  if (font) FFont->Assign(*font);
}

void TControl::SetCursor(TCursor cursor) {
  if (cursor == FCursor) return;
  FCursor = cursor;
  Changed("Cursor");
}

// Calls AlignControls directly instead of ChildChanged, because ChildChanged skips a child whose
// new Align is alNone and the siblings would keep their old places.
void TControl::SetAlign(TAlign align) {
  if (align == FAlign) return;
  FAlign = align;
  Changed("Align");
  if (FParent) FParent->AlignControls();
}

AnsiString TControl::GetText() const {
  AnsiString live;
  if (FPeer && FPeer->LiveText(live)) return live;
  return FText;
}

// Like SetBounds, an unchanged text returns early only without a peer, since the widget's live
// text may differ from FText.
void TControl::SetText(const AnsiString& text) {
  if (text == FText && !FPeer) return;
  FText = text;
  Changed("Text");
}

// When parent is null, FParent cannot also be null here, because equal values returned above.
void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (parent == this) throw EComponentError("A control cannot have itself as its parent");
  TWinControl* old = FParent;
  if (parent) parent->InsertControl(this);  // checks for cycles before moving
  else FParent->RemoveControl(this);
  // An existing widget moves into the new parent's widget. Without a widget, one is made only when
  // the new parent already has one.
  if (FPeer && FParent && FParent->FPeer) FParent->FPeer->InsertChild(FPeer.get());
  else if (!FPeer && FParent && FParent->FPeer) HandleNeeded();
  Changed("Parent");
  // Both the old and the new parent are told, so each realigns its remaining aligned children.
  if (old) old->ChildChanged(this);
  if (FParent) FParent->ChildChanged(this);
}

// Without a live origin, this adds Left and Top up the parent chain: a control at (5, 7) whose
// parent's origin is (100, 200) gets (105, 207).
TPoint TControl::ClientOrigin() const {
  TPoint live;
  if (FPeer && FPeer->LiveClientOrigin(live)) return live;
  TPoint p{Left(), Top()};
  if (FParent) {
    TPoint o = FParent->ClientOrigin();
    p.X += o.X;
    p.Y += o.Y;
  }
  return p;
}

TPoint TControl::ClientToScreen(TPoint p) const {
  TPoint o = ClientOrigin();
  return {p.X + o.X, p.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint p) const {
  TPoint o = ClientOrigin();
  return {p.X - o.X, p.Y - o.Y};
}

// FControls is kept bottom first, so the last index is the top of the z-order.
void TControl::BringToFront() {
  if (FParent) FParent->SetChildOrder(this, FParent->ControlCount() - 1);
}

void TControl::SendToBack() {
  if (FParent) FParent->SetChildOrder(this, 0);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

// A parent that is not a TWinControl is ignored.
void TControl::SetParentComponent(TComponent* parent) {
  if (auto* w = dynamic_cast<TWinControl*>(parent)) SetParent(w);
}

void TControl::Changed(const char* propName) const {
  if (FPeer) FPeer->PropertyChanged(propName);
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TWinControl) {}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // Each child leaves this list (and its owner's) as it goes.
  while (!FControls.empty()) delete FControls.back();
  ForgetFocus(this);
}

// The position in the parent's FTabList, which InsertControl fills in arrival order.
int32_t TWinControl::TabOrder() const {
  if (!Parent()) return -1;
  const auto& list = Parent()->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : int32_t(it - list.begin());
}

void TWinControl::SetTabOrder(int32_t order) {
  if (!Parent()) return;
  auto& list = Parent()->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // The clamp runs after the erase: with three entries, order 10 is clamped to 2, the end of the
  // shortened list, and a negative order goes to the front.
  list.insert(list.begin() + std::clamp<int32_t>(order, 0, int32_t(list.size())), this);
}

std::vector<TWinControl*> TWinControl::TabList() const { return FTabList; }

// Walks from this control up through every parent; then needs an existing peer with a focus
// widget, and does not make one.
bool TWinControl::CanFocus() const {
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return Peer() && Peer()->FocusWidget();
}

void TWinControl::SetFocus() { FocusControl(this); }

bool TWinControl::Focused() const { return FocusedControl() == this; }

std::unique_ptr<TControlPeer> TWinControl::CreatePeer() { return std::make_unique<TQtPeer>(this, new QWidget); }

void TWinControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  TControl::SetBounds(left, top, width, height);
  AlignControls();
}

// w and h are read only when LiveClientSize answers true; otherwise Width and Height stand in for
// the client size.
int32_t TWinControl::ClientWidth() const {
  int32_t w, h;
  return Peer() && Peer()->LiveClientSize(w, h) ? w : Width();
}

int32_t TWinControl::ClientHeight() const {
  int32_t w, h;
  return Peer() && Peer()->LiveClientSize(w, h) ? h : Height();
}

void TWinControl::ChildChanged(TControl* child) {
  if (child->Align() != alNone) AlignControls();
}

// FAligning stops re-entry, since each child's SetBounds calls ChildChanged, which calls back
// here. Example: client 200x100, an alTop child 20 high gets (0, 0, 200, 20); then an alLeft child
// 50 wide gets (0, 20, 50, 80); an alClient child gets (50, 20, 150, 80).
void TWinControl::AlignControls() {
  if (FAligning) return;
  FAligning = true;
  TRect r{0, 0, ClientWidth(), ClientHeight()};
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient})
    for (TControl* c : FControls) {
      if (c->Align() != a || !c->Visible()) continue;
      // The child's current size is read before placing it, so it keeps its height when on top or
      // bottom and its width when left or right.
      int32_t w = c->Width(), h = c->Height();
      switch (a) {
        case alTop: c->SetBounds(r.Left, r.Top, r.Width(), h); r.Top += h; break;
        case alBottom: c->SetBounds(r.Left, r.Bottom - h, r.Width(), h); r.Bottom -= h; break;
        case alLeft: c->SetBounds(r.Left, r.Top, w, r.Height()); r.Left += w; break;
        case alRight: c->SetBounds(r.Right - w, r.Top, w, r.Height()); r.Right -= w; break;
        default: c->SetBounds(r.Left, r.Top, r.Width(), r.Height()); break;
      }
    }
  FAligning = false;
}

TControl* TWinControl::Controls(int index) const {
  CheckListIndex(index, ControlCount());
  return FControls[size_t(index)];
}

int TWinControl::IndexOfControl(const TControl* control) const {
  auto it = std::find(FControls.begin(), FControls.end(), control);
  return it == FControls.end() ? -1 : int(it - FControls.begin());
}

// Also true when control is this control itself, since the walk starts at control.
bool TWinControl::ContainsControl(const TControl* control) const {
  for (const TControl* p = control; p; p = p->Parent())
    if (p == this) return true;
  return false;
}

// Null and existing children are ignored. The control goes to the top of the z-order and, when
// windowed, to the end of the tab list.
void TWinControl::InsertControl(TControl* control) {
  if (!control || control->FParent == this) return;
  // A control inside this one may not become its ancestor.
  if (auto* w = dynamic_cast<TWinControl*>(control); w && w->ContainsControl(this))
    throw EComponentError("Control '" + control->Name() + "' cannot be its own container");
  if (control->FParent) control->FParent->RemoveControl(control);
  FControls.push_back(control);
  control->FParent = this;
  if (auto* w = dynamic_cast<TWinControl*>(control)) FTabList.push_back(w);
}

void TWinControl::RemoveControl(TControl* control) {
  int i = IndexOfControl(control);
  if (i < 0) return;
  FControls.erase(FControls.begin() + i);
  FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), control), FTabList.end());
  control->FParent = nullptr;
}

// The clamp follows the erase, so order equal to the new ControlCount puts the control on top.
void TWinControl::SetChildOrder(TControl* control, int order) {
  int i = IndexOfControl(control);
  if (i < 0) return;
  FControls.erase(FControls.begin() + i);
  order = std::clamp(order, 0, ControlCount());
  FControls.insert(FControls.begin() + order, control);
  control->Changed("ZOrder");
}

// Depth first: each child is tested before its descendants, and an empty name never matches.
TControl* TWinControl::FindChildControl(const AnsiString& name) const {
  for (TControl* c : FControls) {
    if (SameText(c->Name(), name) && !name.empty()) return c;
    if (auto* w = dynamic_cast<TWinControl*>(c))
      if (TControl* found = w->FindChildControl(name)) return found;
  }
  return nullptr;
}

// Only direct children are visited, and only those owned by root.
void TWinControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  for (TControl* c : FControls)
    if (c->Owner() == root) proc(c);
}
