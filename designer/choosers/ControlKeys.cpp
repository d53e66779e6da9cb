// Keys caught at the application's input filter, before the focused widget
// turns them into its own reaction (an editable drop-down list would add
// its text as an item on Enter).
#include "ControlKeys.h"

#include <QApplication>

#include "AppEvnts.h"

void OnControlKey(TComponent* owner, TControl* control, int virtualKey, std::function<void()> action) {
  auto* events = new TApplicationEvents(owner);  // freed by its owner
  events->OnMessage = [control, virtualKey, action = std::move(action)](TMsg& msg, bool& handled) {
    if (handled || msg.Message != WM_KEYDOWN || msg.WParam != virtualKey || msg.Control != control) return;
    // A key in an open drop-down list belongs to the list.
    if (!control->Enabled() || QApplication::activePopupWidget()) return;
    handled = true;
    // The action may free the form and with it this watcher: run a copy.
    std::function<void()> run = action;
    run();
  };
}
