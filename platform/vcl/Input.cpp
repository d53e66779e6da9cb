// Keyboard, focus, context-menu and mouse-capture routing: the rules that
// decide which control hears a key, where Tab goes, what a label's
// accelerator focuses and which popup menu a right click opens. The
// application's single dispatch point (QtBridge) calls in here before any
// widget sees the event.
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>

#include "AppEvnts.h"
#include "CodePage.h"
#include "Forms.h"
#include "Menus.h"
#include "QtBridge.h"
#include "QtPeer.h"
#include "StdCtrls.h"

namespace {

// The control that pressed a mouse button, holding the mouse until every
// button is up again.
struct TPressed {
  TControl* Control = nullptr;
  std::weak_ptr<bool> Alive;
};
TPressed& Pressed() {
  static TPressed pressed;
  return pressed;
}

TWinControl* WinControlOf(const QObject* object) {
  for (TControl* c = TQtPeer::ControlOf(object); c; c = c->Parent())
    if (auto* w = dynamic_cast<TWinControl*>(c)) return w;
  return nullptr;
}

TForm* FormOf(TControl* control) {
  for (TControl* c = control; c; c = c->Parent())
    if (auto* f = dynamic_cast<TForm*>(c)) return f;
  return nullptr;
}

// Every windowed control of the container, depth first, each parent's
// children in tab order.
void TabSequence(const TWinControl* container, std::vector<TWinControl*>& out) {
  for (TWinControl* c : container->TabList()) {
    out.push_back(c);
    TabSequence(c, out);
  }
}

// The next (or previous) tab stop of the form after the control, round the end.
TWinControl* NextTabStop(TForm* form, TWinControl* from, bool forward) {
  std::vector<TWinControl*> all;
  TabSequence(form, all);
  if (all.empty()) return nullptr;
  auto at = std::find(all.begin(), all.end(), from);
  const int n = int(all.size());
  int start = at == all.end() ? (forward ? n - 1 : 0) : int(at - all.begin());
  for (int step = 1; step <= n; ++step) {
    TWinControl* c = all[size_t(((start + (forward ? step : -step)) % n + n) % n)];
    if (c != from && c->TabStop() && c->CanFocus()) return c;
  }
  return nullptr;
}

// The accelerator of a caption: the character after a single '&'.
char AccelOf(const AnsiString& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i)
    if (caption[i] == '&') {
      if (caption[i + 1] != '&') return caption[i + 1];
      ++i;
    }
  return 0;
}

// A label whose accelerator is the key hands the focus to its FocusControl.
bool DialogChar(const TWinControl* container, int vk) {
  for (int i = 0; i < container->ControlCount(); ++i) {
    TControl* c = container->Controls(i);
    if (!c->Visible() || !c->Enabled()) continue;
    if (auto* label = dynamic_cast<TLabel*>(c); label && label->ShowAccelChar()) {
      char accel = AccelOf(label->Caption());
      TWinControl* target = label->FocusControl();
      if (accel && UpperCase(AnsiString(1, accel)) == AnsiString(1, char(vk)) && target && target->CanFocus()) {
        target->SetFocus();
        return true;
      }
    }
    if (auto* w = dynamic_cast<TWinControl*>(c); w && DialogChar(w, vk)) return true;
  }
  return false;
}

// The focus moved to the control (nullptr: nowhere in its form): the form
// remembers it, the control it left hears OnExit, the new one OnEnter.
void ChangeFocus(TForm* form, TWinControl* control) {
  if (!form || form->ActiveControl() == control) return;
  TWinControl* old = form->ActiveControl();
  std::weak_ptr<bool> oldAlive = old ? old->LifeToken() : std::weak_ptr<bool>();
  std::weak_ptr<bool> alive = control ? control->LifeToken() : std::weak_ptr<bool>();
  form->RememberActiveControl(control);
  if (old && !oldAlive.expired()) old->OnExit(old);
  if (control && !alive.expired()) control->OnEnter(control);
}

// Keeps the form's ActiveControl in step with the widget that has the focus.
// A window losing activation keeps its control: no OnExit for switching windows.
void FocusWidgetChanged(QWidget*, QWidget* now) {
  if (!now) return;
  TWinControl* control = WinControlOf(now);
  if (control && control != FormOf(control)) ChangeFocus(FormOf(control), control);
}

}  // namespace

char KeyChar(const QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Backspace: return '\b';
    case Qt::Key_Tab: return '\t';
    case Qt::Key_Return: case Qt::Key_Enter: return '\r';
    case Qt::Key_Escape: return '\x1b';
    default: break;
  }
  QString text = event->text();
  if (text.size() != 1) return 0;
  AnsiString ansi = FromQString(text);
  return ansi.size() == 1 ? ansi[0] : 0;
}

bool DispatchControlKey(QObject* receiver, QKeyEvent* event) {
  static bool resending = false;
  if (resending) return false;
  TWinControl* control = WinControlOf(receiver);
  if (!control) return false;
  TForm* form = FormOf(control);
  TForm* preview = form && form != control && form->KeyPreview() ? form : nullptr;
  std::weak_ptr<bool> alive = control->LifeToken();
  const TShiftState shift = ShiftStateOf(event->modifiers(), Qt::NoButton);
  const int vk = VirtualKeyOf(event->key());
  // The form first when it previews keys, then the control; a key set to 0 stops.
  auto keyEvent = [&](auto member) {
    uint16_t key = uint16_t(vk);
    if (preview) (preview->*member)(preview, key, shift);
    if (key && !alive.expired()) (control->*member)(control, key, shift);
    return key == 0 || alive.expired();
  };
  if (event->type() == QEvent::KeyRelease) return vk && keyEvent(&TWinControl::OnKeyUp);
  if (vk && keyEvent(&TWinControl::OnKeyDown)) return true;

  const Qt::KeyboardModifiers mods = event->modifiers();
  if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && !(mods & (Qt::ControlModifier | Qt::AltModifier)) &&
      form && !(control->Peer() && control->Peer()->WantsTab())) {
    bool forward = event->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier);
    if (TWinControl* next = NextTabStop(form, control, forward)) next->SetFocus();
    return true;
  }
  if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && form &&
      ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) && DialogChar(form, vk))
    return true;

  const char typed = KeyChar(event);
  if (!typed) return false;
  char ch = typed;
  if (preview) preview->OnKeyPress(preview, ch);
  if (ch && !alive.expired()) control->OnKeyPress(control, ch);
  if (alive.expired() || ch == 0) return true;
  if (ch == typed) return false;
  // Another character replaces the typed one.
  QKeyEvent replaced(event->type(), event->key(), event->modifiers(), ToQString(AnsiString(1, ch)), event->isAutoRepeat());
  resending = true;
  QCoreApplication::sendEvent(receiver, &replaced);
  resending = false;
  return true;
}

bool ShowControlPopup(QObject* receiver, const QContextMenuEvent* event) {
  TControl* clicked = TQtPeer::ControlOf(receiver);
  for (TControl* c = clicked; c; c = c->Parent()) {
    if (TPopupMenu* menu = c->PopupMenu()) {
      menu->SetPopupComponent(clicked);
      menu->Popup(event->globalPos().x(), event->globalPos().y());
      return true;
    }
    // An edit's own menu (cut, copy, paste) serves a control without one.
    if (c->Peer() && c->Peer()->NativeContextMenu()) return false;
  }
  return false;
}

void InstallFocusTracking() {
  QObject::connect(qApp, &QApplication::focusChanged, qApp, &FocusWidgetChanged);
}

void FocusControl(TWinControl* control) {
  TForm* form = FormOf(control);
  if (!control->CanFocus()) {
    // A form not yet on show focuses it when shown.
    if (form && !form->Visible()) form->RememberActiveControl(control);
    return;
  }
  QWidget* w = control->Peer()->FocusWidget();
  if (w->window() && !w->window()->isActiveWindow()) w->window()->activateWindow();
  w->setFocus(Qt::OtherFocusReason);
  if (form != control) ChangeFocus(form, control);
}

TWinControl* FocusedControl() {
  if (QtApplicationExists())
    if (QWidget* w = QApplication::focusWidget()) return WinControlOf(w);
  TForm* form = Screen()->ActiveForm();
  return form ? form->ActiveControl() : nullptr;
}

void ForgetFocus(TWinControl* control) {
  for (int i = 0; i < Screen()->FormCount(); ++i)
    if (Screen()->Forms(i)->ActiveControl() == control) Screen()->Forms(i)->RememberActiveControl(nullptr);
}

void NoteMouseButtons(TControl* control, Qt::MouseButtons down) {
  TPressed& p = Pressed();
  if (down == Qt::NoButton) p = TPressed{};
  else if (!p.Control || p.Alive.expired()) p = TPressed{control, control->LifeToken()};
}

TControl* GetCaptureControl() {
  if (QtApplicationExists())
    if (QWidget* grabber = QWidget::mouseGrabber())
      if (TControl* c = TQtPeer::ControlOf(grabber)) return c;
  const TPressed& p = Pressed();
  return p.Alive.expired() ? nullptr : p.Control;
}

void SetCaptureControl(TControl* control) {
  if (!QtApplicationExists()) return;
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  if (QWidget* w = control ? control->Widget() : nullptr) w->grabMouse();
}
