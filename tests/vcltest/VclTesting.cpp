// Drives windows the way a user does, through Qt's test input, so tests
// exercise the same paths as real clicks and keys.
#include "VclTesting.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "Dialogs.h"
#include "Menus.h"
#include "QtBridge.h"

namespace VclTest {

void StartApplication() {
  if (QtApplicationExists()) return;
  Application()->Initialize();
  // On a real display the application would answer with real dialogs; a test
  // answers through the handler it installs, and the batch handler otherwise.
  if (dynamic_cast<TQtDialogHandler*>(&DialogHandler())) SetDialogHandler(std::make_unique<TBatchDialogHandler>());
}

void Pump() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

std::shared_ptr<bool> WhenModal(const AnsiString& className, std::function<void(TForm*)> action, int timeoutMs) {
  auto done = std::make_shared<bool>(false);
  auto* timer = new QTimer;
  auto elapsed = std::make_shared<QElapsedTimer>();
  elapsed->start();
  QObject::connect(timer, &QTimer::timeout, timer, [=] {
    TForm* form = Screen()->ActiveForm();
    if (form && form->Modal() && SameText(form->ClassName(), className) && form->Visible()) {
      timer->stop();
      timer->deleteLater();
      *done = true;
      action(form);
    } else if (elapsed->elapsed() > timeoutMs) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(5);
  return done;
}

namespace {

TComponent* FindDeep(TComponent* root, const AnsiString& name) {
  if (TComponent* c = root->FindComponent(name)) return c;
  for (int i = 0; i < root->ComponentCount(); ++i)
    if (TComponent* c = FindDeep(root->Components(i), name)) return c;
  return nullptr;
}

QWidget* WidgetNamed(TComponent* root, const AnsiString& name) {
  QWidget* w = Control(root, name)->Widget();
  if (!w) throw std::runtime_error("control without a widget: " + name);
  return w;
}

QPoint Centre(QWidget* w, QPoint pos) { return pos.x() < 0 ? w->rect().center() : pos; }

}  // namespace

TControl* Control(TComponent* root, const AnsiString& name) {
  auto* c = dynamic_cast<TControl*>(FindDeep(root, name));
  if (!c) throw std::runtime_error("no control named " + name);
  return c;
}

bool PressMenuItem(TComponent* root, const AnsiString& name) {
  auto* item = dynamic_cast<TMenuItem*>(FindDeep(root, name));
  if (!item || !item->Enabled() || !item->Visible()) return false;
  for (TMenuItem* p = item->Parent(); p; p = p->Parent())
    if (!p->Enabled() || !p->Visible()) return false;
  QAction* action = item->Action();
  if (!action) {
    item->Click();
    return true;
  }
  if (!action->isEnabled()) return false;
  action->trigger();
  Pump();
  return true;
}

void Click(TComponent* root, const AnsiString& name, Qt::MouseButton button, QPoint pos, Qt::KeyboardModifiers modifiers) {
  QWidget* w = WidgetNamed(root, name);
  QTest::mouseClick(w, button, modifiers, Centre(w, pos));
  Pump();
}

void DoubleClick(TComponent* root, const AnsiString& name, QPoint pos) {
  QWidget* w = WidgetNamed(root, name);
  QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, Centre(w, pos));
  Pump();
}

void MouseMove(TComponent* root, const AnsiString& name, QPoint pos) {
  QWidget* w = WidgetNamed(root, name);
  // Through the window, as the window system moves the mouse (a real display
  // would move the pointer itself, and tell later).
  QTest::mouseMove(w->window()->windowHandle(), w->mapTo(w->window(), pos));
  Pump();
}

void TypeText(TComponent* root, const AnsiString& name, const QString& text) {
  QWidget* w = WidgetNamed(root, name);
  w->setFocus();
  for (QChar ch : text) {
    if (ch.unicode() < 0x80) {
      QTest::keyClick(w, ch.toLatin1());
      continue;
    }
    // Qt's test keys know ASCII only; Latin-1 letters have key codes of their own.
    auto key = Qt::Key(ch.toUpper().unicode());
    QTest::sendKeyEvent(QTest::Press, w, key, QString(ch), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, w, key, QString(ch), Qt::NoModifier);
  }
  Pump();
}

void Key(TComponent* root, const AnsiString& name, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWidget* w = WidgetNamed(root, name);
  QTest::keyClick(w, key, modifiers);
  Pump();
}

}  // namespace VclTest
