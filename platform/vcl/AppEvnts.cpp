// Input filtering at the application's single dispatch point, so every
// widget's keys and mouse reach TApplicationEvents once, before the widget.
#include "AppEvnts.h"

#include <QKeyEvent>
#include <QMouseEvent>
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

int VirtualKeyOf(int qtKey) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;  // same codes as the letters
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + (qtKey - Qt::Key_F1);
  for (const TKeyPair& k : KeyTable)
    if (k.Qt == qtKey) return k.Vk;
  return 0;
}

int QtKeyOf(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  if (vk >= VK_F1 && vk < VK_F1 + 24) return Qt::Key_F1 + (vk - VK_F1);
  for (const TKeyPair& k : KeyTable)
    if (k.Vk == vk) return k.Qt;
  return 0;
}

BEGIN_CLASS(TApplicationEvents) { b.Property("OnMessage", &TApplicationEvents::OnMessage, &TApplicationEvents::OnMessage); }

TApplicationEvents::TApplicationEvents(TComponent* owner) : TComponent(owner) { Filters().push_back(this); }

TApplicationEvents::~TApplicationEvents() {
  auto& f = Filters();
  f.erase(std::remove(f.begin(), f.end(), this), f.end());
}

// Called once per event at the application's dispatch, before any widget.
bool FilterApplicationMessage(QObject* receiver, QEvent* event) {
  if (Filters().empty() || !receiver->isWidgetType()) return false;
  TMsg msg;
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* k = static_cast<QKeyEvent*>(event);
      msg.Message = event->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
      msg.WParam = VirtualKeyOf(k->key());
      QPoint p = QCursor::pos();
      msg.Pt = {p.x(), p.y()};
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(event);
      if (event->type() == QEvent::MouseMove) msg.Message = WM_MOUSEMOVE;
      else if (m->button() == Qt::LeftButton)
        msg.Message = event->type() == QEvent::MouseButtonPress ? WM_LBUTTONDOWN : WM_LBUTTONUP;
      else if (m->button() == Qt::RightButton && event->type() == QEvent::MouseButtonPress) msg.Message = WM_RBUTTONDOWN;
      else return false;
      // The screen point of the position in the receiving widget.
      QPoint p = static_cast<QWidget*>(receiver)->mapToGlobal(m->position().toPoint());
      msg.Pt = {p.x(), p.y()};
      break;
    }
    default:
      return false;
  }
  msg.Control = TQtPeer::ControlOf(receiver);
  bool handled = false;
  // A handler may free filters: walk a copy and skip the ones gone.
  std::vector<TApplicationEvents*> filters = Filters();
  for (TApplicationEvents* f : filters) {
    if (std::find(Filters().begin(), Filters().end(), f) == Filters().end()) continue;
    f->OnMessage(msg, handled);
    if (handled) break;
  }
  return handled;
}
