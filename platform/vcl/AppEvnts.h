// The application-wide input filter: every key, character and mouse message
// of any window passes OnMessage first, with Windows virtual key codes,
// screen points and the modifier keys held.
#pragma once

#include "Controls.h"

// A message as the filter sees it: the control it is for, the number
// (WM_KEYDOWN, WM_CHAR, WM_LBUTTONDOWN ...), the screen point of the mouse
// (of the cursor for keys) and the Shift, Ctrl and Alt keys and mouse
// buttons held. WParam: the virtual key (WM_KEYDOWN, WM_KEYUP), the
// character in the code page (WM_CHAR), the MK_ flags of the buttons and
// keys held (mouse messages) with the wheel's turn in the high word
// (WM_MOUSEWHEEL, WHEEL_DELTA a notch, positive away from the user).
// A pressed key gives WM_KEYDOWN, then WM_CHAR when it types a character;
// a double click's second press gives WM_LBUTTONDBLCLK (or R, M).
struct TMsg {
  TControl* Control = nullptr;
  uint32_t Message = 0;
  intptr_t WParam = 0;
  intptr_t LParam = 0;
  TPoint Pt;
  TShiftState Shift;
};

// Virtual key codes.
constexpr int VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18,
              VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36,
              VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46,
              VK_F1 = 0x70;

// The virtual key of a Qt key; 0 when it has none.
int VirtualKeyOf(int qtKey);
// The Qt key of a virtual key (letters, digits, F-keys, the keys above).
int QtKeyOf(int virtualKey);

class TApplicationEvents : public TComponent {
  DECLARE_CLASS(TApplicationEvents, TComponent)
public:
  explicit TApplicationEvents(TComponent* owner);
  ~TApplicationEvents() override;
  // Setting Handled stops the message before the widget sees it.
  TEvent<TMsg&, bool&> OnMessage;
};
