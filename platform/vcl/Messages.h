// Sent and posted window messages between forms and controls.
#pragma once

#include "Controls.h"

class TForm;

// Frees a form once the current event has been handled (caFree, Release).
constexpr uint32_t CM_RELEASE = 0xB000 + 33;

// Handled by the target's WndProc after the current event handler returns,
// in posting order. A message to a control freed meanwhile is dropped.
// Without a Qt application the messages wait for ProcessMessages.
void PostMessage(TControl* target, uint32_t msg, intptr_t wParam = 0, intptr_t lParam = 0);
// Calls the target's WndProc at once and answers its Result; 0 without a target.
intptr_t SendMessage(TControl* target, uint32_t msg, intptr_t wParam = 0, intptr_t lParam = 0);
// The first top-level form of the class (name without case), or nullptr.
TForm* FindWindow(const AnsiString& className);
// Delivers the posted messages waiting without a Qt application; true when any ran.
bool DeliverPostedMessages();
