// A key in one control as a command of its form: Enter takes a list's
// entry, applies an edit's text or evaluates an expression; Escape leaves a
// chooser.
#pragma once

#include <functional>

#include "AppEvnts.h"
#include "Controls.h"

// Runs the action when the key (a virtual key code, VK_RETURN …) is pressed
// in the control while it is enabled and no drop-down list is open; the
// control never sees that key. The watcher is a component of owner, so it
// ends with the form.
void OnControlKey(TComponent* owner, TControl* control, int virtualKey, std::function<void()> action);
