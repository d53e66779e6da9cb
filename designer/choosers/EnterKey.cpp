// Enter keys caught at the application's input filter, before the focused
// widget turns them into its own reaction (an editable drop-down list would
// add its text as an item).
#include "EnterKey.h"

#include <QApplication>

#include "AppEvnts.h"

void OnEnterKey(TComponent* owner, TControl* control, std::function<void()> action) {
  auto* events = new TApplicationEvents(owner);  // freed by its owner
  events->OnMessage = [control, action = std::move(action)](TMsg& msg, bool& handled) {
    if (handled || msg.Message != WM_KEYDOWN || msg.WParam != VK_RETURN || msg.Control != control) return;
    // Enter in an open drop-down list chooses its item, as the list expects.
    if (!control->Enabled() || QApplication::activePopupWidget()) return;
    handled = true;
    // The action may free the form and with it this watcher: run a copy.
    std::function<void()> run = action;
    run();
  };
}
