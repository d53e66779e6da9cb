// Controls: visual components with a parent (containment) besides their
// owner (memory and naming). Every setter reports the change to the
// control's peer, and geometry and text getters ask the peer for the live
// state first, so that a widget toolkit can be attached without changing
// the model.
#pragma once

#include <memory>
#include <vector>

#include "Classes.h"
#include "Graphics.h"

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
DECLARE_ENUM_TYPE(TAlign);

class TControl;
class TWinControl;
class TPopupMenu;
class QWidget;
class QAbstractScrollArea;

// A window message: the number, its two parameters and the handler's answer.
struct TMessage {
  uint32_t Msg = 0;
  intptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
};

constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_CONTEXTMENU = 0x007B;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_USER = 0x0400;
// The button and modifier flags of a mouse message's WParam.
constexpr intptr_t MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008,
                   MK_MBUTTON = 0x0010;
// One notch of a mouse wheel.
constexpr int32_t WHEEL_DELTA = 120;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag>;
DECLARE_ENUM_TYPE(TMouseButton);
DECLARE_ENUM_TYPE(TShiftStateFlag);
DECLARE_SET_TYPE(TShiftState);

// The widget side of a control. The model calls PropertyChanged after every
// change of a published property; the Live* calls let getters read what the
// user did to the widget (moved, resized, typed). Answering false means the
// model's own value holds.
class TControlPeer {
public:
  virtual ~TControlPeer() = default;
  virtual void PropertyChanged(const AnsiString& propName) = 0;
  virtual bool LiveBounds(TRect& /*bounds*/) const { return false; }
  virtual bool LiveText(AnsiString& /*text*/) const { return false; }
  // Screen position of the client area's top-left corner.
  virtual bool LiveClientOrigin(TPoint& /*origin*/) const { return false; }
  // The Qt widget of the control, and the one its child controls go into.
  virtual QWidget* Widget() const { return nullptr; }
  virtual QWidget* ClientWidget() const { return Widget(); }
  // The size of the client area; a scrolled client widget is larger than
  // what shows of it.
  virtual bool LiveClientSize(int32_t& /*width*/, int32_t& /*height*/) const { return false; }
  // The scroll area of a scrolling control.
  virtual QAbstractScrollArea* ScrollArea() const { return nullptr; }
  // Places a child control's widget inside this one.
  virtual void InsertChild(TControlPeer* /*child*/) {}
  // The widget that takes the keyboard focus for the control.
  virtual QWidget* FocusWidget() const { return Widget(); }
  // The control answers Tab itself (a memo that wants tabs, a grid that moves by cells).
  virtual bool WantsTab() const { return false; }
  // The widget brings its own context menu (edits), shown when the control has no PopupMenu.
  virtual bool NativeContextMenu() const { return false; }
  // Repaints the widget: at the next pass of the event loop, or at once.
  virtual void Invalidate() {}
  virtual void Repaint() {}
};

class TControl : public TComponent {
  DECLARE_CLASS(TControl, TComponent)
public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  int32_t Left() const { return BoundsRect().Left; }
  int32_t Top() const { return BoundsRect().Top; }
  int32_t Width() const { return BoundsRect().Width(); }
  int32_t Height() const { return BoundsRect().Height(); }
  void SetLeft(int32_t v) { SetBounds(v, Top(), Width(), Height()); }
  void SetTop(int32_t v) { SetBounds(Left(), v, Width(), Height()); }
  void SetWidth(int32_t v) { SetBounds(Left(), Top(), v, Height()); }
  void SetHeight(int32_t v) { SetBounds(Left(), Top(), Width(), v); }
  // Relative to the parent's client area (to the screen for a form).
  TRect BoundsRect() const;
  virtual void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  virtual int32_t ClientWidth() const { return Width(); }
  virtual int32_t ClientHeight() const { return Height(); }
  // The values last set through the model (what the peer shows when made).
  const TRect& ModelBounds() const { return FBounds; }
  const AnsiString& ModelText() const { return FText; }

  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool enabled);
  const AnsiString& Hint() const { return FHint; }
  void SetHint(const AnsiString& hint);
  TColor Color() const { return FColor; }
  virtual void SetColor(TColor color);
  TFont* Font() const { return FFont.get(); }
  // Copies the font's values; the control keeps its own font object.
  void SetFont(TFont* font);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor cursor);
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign align);
  // True until the control's own Color or Font is set: until then its widget
  // shows the colours and the font of the desktop, or of the parent that set its own.
  bool ParentColor() const { return FParentColor; }
  bool ParentFont() const { return FParentFont; }
  // The menu a right click (or the menu key) opens over the control; a
  // control without one passes the click to its parent, unless its widget
  // has a menu of its own (edits).
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* menu);

  // Caption or edit text, published by the descendants that have one.
  AnsiString GetText() const;
  virtual void SetText(const AnsiString& text);

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* parent);
  // Screen coordinates of the client area's top-left corner.
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;
  // Z-order within the parent.
  void BringToFront();
  void SendToBack();
  // Paints again: at the next pass of the event loop, or before returning.
  void Invalidate();
  void Repaint();
  // While set, every mouse message goes to this control, wherever the mouse is.
  // A pressed button captures the mouse for the pressed control until released.
  bool MouseCapture() const;
  void SetMouseCapture(bool capture);

  TControlPeer* Peer() const { return FPeer.get(); }
  void AttachPeer(std::unique_ptr<TControlPeer> peer) { FPeer = std::move(peer); }
  std::unique_ptr<TControlPeer> DetachPeer() { return std::move(FPeer); }
  // Makes the control's widget (and its children's) once a Qt application
  // exists; without one the model works alone.
  void HandleNeeded();
  bool HandleAllocated() const { return FPeer != nullptr; }
  // The control's widget, made on demand; nullptr without a Qt application.
  QWidget* Widget();
  // Expires when the control is freed; posted messages hold it weakly.
  std::weak_ptr<bool> LifeToken() const { return FAlive; }

  // Handles a sent or posted message; the default answers 0.
  virtual void WndProc(TMessage& message);

  TEvent<TObject*> OnClick;
  TEvent<TObject*> OnDblClick;
  TEvent<TObject*, TMouseButton, TShiftState, int32_t, int32_t> OnMouseDown;
  TEvent<TObject*, TMouseButton, TShiftState, int32_t, int32_t> OnMouseUp;
  TEvent<TObject*, TShiftState, int32_t, int32_t> OnMouseMove;
  // The wheel turned by Delta (WHEEL_DELTA a notch, positive away from the
  // user) at the screen point; Handled keeps it from the widget.
  TEvent<TObject*, TShiftState, int32_t, TPoint, bool&> OnMouseWheel;
  virtual void Click() { OnClick(this); }

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;

protected:
  // The widget side of this class; the base gives a plain widget.
  virtual std::unique_ptr<TControlPeer> CreatePeer();
  // Tells the peer that the named property changed.
  void Changed(const char* propName) const;
  virtual void FontChanged();
  void Notification(TComponent* component, TOperation operation) override;
  TColor FColor = clBtnFace;

private:
  friend class TWinControl;
  TRect FBounds;
  bool FVisible = true;
  bool FEnabled = true;
  AnsiString FHint;
  AnsiString FText;
  std::unique_ptr<TFont> FFont;
  TCursor FCursor = crDefault;
  TAlign FAlign = alNone;
  TWinControl* FParent = nullptr;
  TPopupMenu* FPopupMenu = nullptr;
  bool FParentColor = true, FParentFont = true;
  std::unique_ptr<TControlPeer> FPeer;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// A control that contains other controls, kept bottom first.
class TWinControl : public TControl {
  DECLARE_CLASS(TWinControl, TControl)
public:
  explicit TWinControl(TComponent* owner);
  // Frees the controls still parented on it, last first; each leaves its owner.
  ~TWinControl() override;

  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  // Places the aligned children (top, bottom, left, right, then client) in
  // the client area.
  virtual void AlignControls();
  // A child control moved, resized, showed, hid, came or left.
  virtual void ChildChanged(TControl* child);
  // The client area's size (the widget's when it has one).
  int32_t ClientWidth() const override;
  int32_t ClientHeight() const override;

  int ControlCount() const { return int(FControls.size()); }
  TControl* Controls(int index) const;
  int IndexOfControl(const TControl* control) const;
  bool ContainsControl(const TControl* control) const;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  void SetChildOrder(TControl* control, int order);
  // The first control, at any depth, whose Name matches without case.
  TControl* FindChildControl(const AnsiString& name) const;

  // Child controls owned by the root, in z-order.
  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;

  // Tab moves the focus to the next control of its form that is a tab stop,
  // in TabOrder within each parent, into a container before its next sibling.
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool tabStop) { FTabStop = tabStop; }
  // The place among the parent's windowed controls; -1 without a parent.
  int32_t TabOrder() const;
  void SetTabOrder(int32_t order);
  // The children in tab order.
  std::vector<TWinControl*> TabList() const;
  // Visible and enabled, with every parent, and has a widget to focus.
  bool CanFocus() const;
  // Gives the control the keyboard focus (and makes it its form's ActiveControl).
  void SetFocus();
  bool Focused() const;

  // Key went down (Key a virtual key, 0 keeps it from the control), a
  // character was typed (Key the character, 0 swallows it, another one
  // replaces it), a key went up.
  TEvent<TObject*, uint16_t&, TShiftState> OnKeyDown;
  TEvent<TObject*, char&> OnKeyPress;
  TEvent<TObject*, uint16_t&, TShiftState> OnKeyUp;
  // The focus came to the control from another control of its form, or left it for one.
  TEvent<TObject*> OnEnter;
  TEvent<TObject*> OnExit;

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;
  bool FTabStop = false;

private:
  std::vector<TControl*> FControls;
  std::vector<TWinControl*> FTabList;
  bool FAligning = false;
};

// Points a component reference at a component, moving the free
// notification (which clears the reference when the component goes) with it.
template <class T> void SetReference(TComponent* self, T*& reference, T* component) {
  if (component == reference) return;
  if (reference) reference->RemoveFreeNotification(self);
  reference = component;
  if (reference) reference->FreeNotification(self);
}

// The control that holds the mouse: an explicit capture, or the control
// under a pressed button; nullptr when none.
TControl* GetCaptureControl();
void SetCaptureControl(TControl* control);

// Publishes the keyboard and focus members that the windowed control classes
// offer to form files and scripts (not every windowed control: report bands
// and printable controls keep the properties they have).
template <class C> void PublishInput(TClassBuilder<C>& b, bool tabStop) {
  b.Property("PopupMenu", &C::PopupMenu, &C::SetPopupMenu);
  b.Property("TabOrder", &C::TabOrder, &C::SetTabOrder).NotStored();
  b.Property("TabStop", &C::TabStop, &C::SetTabStop).Default(tabStop);
  b.Property("OnEnter", &C::OnEnter, &C::OnEnter);
  b.Property("OnExit", &C::OnExit, &C::OnExit);
  b.Property("OnKeyDown", &C::OnKeyDown, &C::OnKeyDown);
  b.Property("OnKeyPress", &C::OnKeyPress, &C::OnKeyPress);
  b.Property("OnKeyUp", &C::OnKeyUp, &C::OnKeyUp);
}

// A control class that the designer may create by name.
template <class C> C* NewControl(TComponent* owner, TWinControl* parent, const AnsiString& name) {
  auto* c = new C(owner);  // freed by its owner
  if (!name.empty()) c->SetName(name);
  if (parent) c->SetParent(parent);
  return c;
}
