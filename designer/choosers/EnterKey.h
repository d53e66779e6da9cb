// Enter in one control as a command of its form: a list's entry is taken, an
// edit's text applied, an expression evaluated.
#pragma once

#include <functional>

#include "Controls.h"

// Runs the action when Enter is pressed in the control (while it is enabled
// and no drop-down list is open); the control never sees that key. The
// watcher is a component of owner, so it ends with the form.
void OnEnterKey(TComponent* owner, TControl* control, std::function<void()> action);
