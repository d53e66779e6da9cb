// Test helpers for forms built from the control classes: pump events, act on
// a modal form once it runs, press menu items and send input by name.
#pragma once

#include <QPoint>
#include <QString>
#include <Qt>
#include <functional>

#include "Forms.h"

namespace VclTest {

// Starts the Qt application (offscreen) once.
void StartApplication();
// Runs the pending events, posted messages and deferred deletions.
void Pump();
// Pumps until the condition holds; false when it still fails after the timeout.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000);

// Arms a one-shot watcher: once a modal form of the class (name without
// case) runs its loop, the action runs inside that loop. Returns a flag that
// becomes true when the action ran; it gives up after the timeout.
std::shared_ptr<bool> WhenModal(const AnsiString& className, std::function<void(TForm*)> action,
                                int timeoutMs = 5000);

// The control of this name owned (at any depth) by the root; throws when none.
TControl* Control(TComponent* root, const AnsiString& name);
// Triggers the menu item of this name in the root's menus as a user would
// (through its action); false when absent, hidden or disabled.
bool PressMenuItem(TComponent* root, const AnsiString& name);

// Input sent to the named control's widget (the form must be showing for mouse input).
void Click(TComponent* root, const AnsiString& name, Qt::MouseButton button = Qt::LeftButton,
           QPoint pos = QPoint(-1, -1), Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void DoubleClick(TComponent* root, const AnsiString& name, QPoint pos = QPoint(-1, -1));
void MouseMove(TComponent* root, const AnsiString& name, QPoint pos);
void TypeText(TComponent* root, const AnsiString& name, const QString& text);
void Key(TComponent* root, const AnsiString& name, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

}  // namespace VclTest
