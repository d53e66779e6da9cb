// Input filtering at the application's single dispatch point, so every
// widget's keys and mouse reach TApplicationEvents once, before the widget.
#include "AppEvnts.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "QtBridge.h"
#include "QtPeer.h"

namespace {

// Never freed: components that the application object frees at exit still
// leave this list then.
std::vector<TApplicationEvents*>& Filters() {
  static auto* filters = new std::vector<TApplicationEvents*>;
  return *filters;
}

struct TKeyPair {
  int Qt;
  int Vk;
};
const TKeyPair KeyTable[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT}, {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU}, {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE}, {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME}, {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP}, {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN}, {Qt::Key_Insert, VK_INSERT}, {Qt::Key_Delete, VK_DELETE},
};

}  // namespace

// Letters and digits pass through unchanged. Function keys keep their distance from F1, so
// Qt::Key_F5 becomes VK_F1 + 4 = 0x74. Any other key is looked up in KeyTable, and a key found
// nowhere gives 0.
int VirtualKeyOf(int qtKey) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;  // same codes as the letters
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;
  // Key_F1 to Key_F24 form one run, so one subtraction covers all 24 function keys.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + (qtKey - Qt::Key_F1);
  for (const TKeyPair& k : KeyTable)
    if (k.Qt == qtKey) return k.Vk;
  return 0;
}

// The reverse lookup scans KeyTable in order and returns the first match. VK_RETURN therefore
// always gives Qt::Key_Return, never Qt::Key_Enter.
int QtKeyOf(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  // The range stops before VK_F1 + 24, matching the 24 function keys VirtualKeyOf produces.
  if (vk >= VK_F1 && vk < VK_F1 + 24) return Qt::Key_F1 + (vk - VK_F1);
  for (const TKeyPair& k : KeyTable)
    if (k.Vk == vk) return k.Qt;
  return 0;
}

BEGIN_CLASS(TApplicationEvents) { b.Property("OnMessage", &TApplicationEvents::OnMessage, &TApplicationEvents::OnMessage); }

// Each component adds itself on creation, so filters are asked in the order they were made.
TApplicationEvents::TApplicationEvents(TComponent* owner) : TComponent(owner) { Filters().push_back(this); }

TApplicationEvents::~TApplicationEvents() {
  auto& f = Filters();
  // Erase-remove drops every entry for this component, so a freed component is never called again.
  f.erase(std::remove(f.begin(), f.end(), this), f.end());
}

namespace {

// Builds the MK_ flags of WParam. It sets no flag for Alt.
intptr_t MouseKeys(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
  intptr_t k = 0;
  if (b & Qt::LeftButton) k |= MK_LBUTTON;
  if (b & Qt::RightButton) k |= MK_RBUTTON;
  if (b & Qt::MiddleButton) k |= MK_MBUTTON;
  if (m & Qt::ShiftModifier) k |= MK_SHIFT;
  if (m & Qt::ControlModifier) k |= MK_CONTROL;
  return k;
}

// The message of a button press, release or double click; 0 for other buttons.
uint32_t ButtonMessage(QEvent::Type type, Qt::MouseButton button) {
  // This works because each button's DOWN, UP and DBLCLK messages are consecutive. A right-button
  // release gives WM_RBUTTONDOWN + 1, which is WM_RBUTTONUP; a double click gives + 2.
  const int column = type == QEvent::MouseButtonPress ? 0 : type == QEvent::MouseButtonRelease ? 1 : 2;
  switch (button) {
    case Qt::LeftButton: return WM_LBUTTONDOWN + uint32_t(column);
    case Qt::RightButton: return WM_RBUTTONDOWN + uint32_t(column);
    case Qt::MiddleButton: return WM_MBUTTONDOWN + uint32_t(column);
    // Other buttons give 0, and the caller then lets the event through unfiltered.
    default: return 0;
  }
}

// Runs the message past every filter; true when one handled it.
bool PassFilters(TMsg& msg) {
  // One Handled flag is shared by all filters, and the first filter that sets it stops the rest.
  bool handled = false;
  // A handler may free filters: walk a copy and skip the ones gone.
  std::vector<TApplicationEvents*> filters = Filters();
  for (TApplicationEvents* f : filters) {
    // The live list is checked, so a filter freed by an earlier handler during this same pass is
    // skipped rather than called.
    if (std::find(Filters().begin(), Filters().end(), f) == Filters().end()) continue;
    f->OnMessage(msg, handled);
    if (handled) break;
  }
  return handled;
}

}  // namespace

// Called once per event at the application's dispatch, before any widget.
bool FilterApplicationMessage(QObject* receiver, QEvent* event) {
  // With no filters, or a receiver that is not a widget, the event goes on untouched.
  if (Filters().empty() || !receiver->isWidgetType()) return false;
  TMsg msg;
  msg.Control = TQtPeer::ControlOf(receiver);
  auto* widget = static_cast<QWidget*>(receiver);
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* k = static_cast<QKeyEvent*>(event);
      msg.Shift = ShiftStateOf(k->modifiers(), QGuiApplication::mouseButtons());
      // A key has no position of its own, so the mouse cursor's screen point is reported instead.
      QPoint p = QCursor::pos();
      msg.Pt = {p.x(), p.y()};
      msg.Message = event->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
      msg.WParam = VirtualKeyOf(k->key());
      if (PassFilters(msg)) return true;
      // A handled WM_KEYDOWN gets no WM_CHAR. A release never types a character.
      if (event->type() == QEvent::KeyRelease) return false;
      const char ch = KeyChar(k);
      if (!ch) return false;
      msg.Message = WM_CHAR;
      // The character goes through uint8_t so that bytes above 0x7F stay positive: a char of -23
      // gives 233.
      msg.WParam = intptr_t(uint8_t(ch));
      return PassFilters(msg);
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(event);
      msg.Message = event->type() == QEvent::MouseMove ? WM_MOUSEMOVE : ButtonMessage(event->type(), m->button());
      // A button with no message, such as a side button, leaves the event to the widget.
      if (!msg.Message) return false;
      msg.WParam = MouseKeys(m->modifiers(), m->buttons());
      msg.Shift = ShiftStateOf(m->modifiers(), m->buttons());
      if (event->type() == QEvent::MouseButtonDblClick) msg.Shift << ssDouble;
      // The screen point of the position in the receiving widget.
      QPoint p = widget->mapToGlobal(m->position().toPoint());
      msg.Pt = {p.x(), p.y()};
      return PassFilters(msg);
    }
    case QEvent::Wheel: {
      auto* w = static_cast<QWheelEvent*>(event);
      msg.Message = WM_MOUSEWHEEL;
      // angleDelta is in eighths of a degree, so one notch gives 120. It goes through int16_t
      // before the shift so that a turn towards the user (-120) keeps its sign in the high word.
      msg.WParam = MouseKeys(w->modifiers(), w->buttons()) | (intptr_t(int16_t(w->angleDelta().y())) << 16);
      msg.Shift = ShiftStateOf(w->modifiers(), w->buttons());
      // A wheel event carries its own screen point, so no mapping from widget coordinates is
      // needed.
      QPoint p = w->globalPosition().toPoint();
      msg.Pt = {p.x(), p.y()};
      return PassFilters(msg);
    }
    case QEvent::ContextMenu: {
      auto* c = static_cast<QContextMenuEvent*>(event);
      msg.Message = WM_CONTEXTMENU;
      msg.Shift = ShiftStateOf(c->modifiers(), QGuiApplication::mouseButtons());
      msg.Pt = {c->globalPos().x(), c->globalPos().y()};
      return PassFilters(msg);
    }
    default:
      // Every other event type reaches the widget without passing any filter.
      return false;
  }
}
