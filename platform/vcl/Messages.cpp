// Posted messages ride on Qt's posted-event queue, so they keep their order
// with every other queued event and run only when the current handler returned.
#include "Messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <deque>

#include "Forms.h"
#include "QtBridge.h"

namespace {

struct TPosted {
  TControl* Target;
  std::weak_ptr<bool> Alive;
  TMessage Message;
};

void Deliver(TPosted& p) {
  if (p.Alive.expired()) return;
  p.Target->WndProc(p.Message);
}

const QEvent::Type PostedType = QEvent::Type(QEvent::registerEventType());

class TPostedEvent : public QEvent {
public:
  explicit TPostedEvent(TPosted posted) : QEvent(PostedType), Posted(std::move(posted)) {}
  TPosted Posted;
};

// Receives the posted events on the GUI thread.
class TPostOffice : public QObject {
public:
  bool event(QEvent* e) override {
    if (e->type() != PostedType) return QObject::event(e);
    Deliver(static_cast<TPostedEvent*>(e)->Posted);
    return true;
  }
};

TPostOffice* PostOffice() {
  static TPostOffice* office = new TPostOffice;  // lives as long as the process
  return office;
}

std::deque<TPosted>& WaitingWithoutQt() {
  static std::deque<TPosted> queue;
  return queue;
}

}  // namespace

void PostMessage(TControl* target, uint32_t msg, intptr_t wParam, intptr_t lParam) {
  if (!target) return;
  TPosted posted{target, target->LifeToken(), TMessage{msg, wParam, lParam, 0}};
  if (QtApplicationExists()) QCoreApplication::postEvent(PostOffice(), new TPostedEvent(std::move(posted)));
  else WaitingWithoutQt().push_back(std::move(posted));
}

intptr_t SendMessage(TControl* target, uint32_t msg, intptr_t wParam, intptr_t lParam) {
  if (!target) return 0;
  TMessage m{msg, wParam, lParam, 0};
  target->WndProc(m);
  return m.Result;
}

TForm* FindWindow(const AnsiString& className) {
  for (int i = 0; i < Screen()->FormCount(); ++i)
    if (SameText(Screen()->Forms(i)->ClassName(), className)) return Screen()->Forms(i);
  return nullptr;
}

bool DeliverPostedMessages() {
  auto& queue = WaitingWithoutQt();
  if (queue.empty()) return false;
  // Messages posted by these handlers wait for the next pass.
  std::deque<TPosted> batch;
  batch.swap(queue);
  for (TPosted& p : batch) Deliver(p);
  return true;
}
