// Input as a design surface and the designer's dialogs receive it: the
// application filter's messages with their modifier keys, the controls' key,
// focus, mouse and wheel events, Tab order, popup menus opened by a real
// context-menu request, mouse capture, paint boxes and timers. Mouse input
// goes through the window, as the window system delivers it, so Qt's own
// routing (implicit capture, context-menu requests) takes part.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QTextDocumentFragment>
#include <QWheelEvent>
#include <QWindow>

#include "AppEvnts.h"
#include "Canvas.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "VclTesting.h"

namespace {

using namespace VclTest;

// Maps a point in the control's own coordinates into its top-level window's coordinates, which is
// what QTest's QWindow-based mouse functions take. For example, if the control's widget sits at
// (20,80) inside the window, the point (30,40) becomes (50,120).
QPoint InWindow(TControl* c, QPoint p) { return c->Widget()->mapTo(c->Widget()->window(), p); }
// QTest sends mouse events to this QWindow, so they enter Qt the way the window system's would.
// windowHandle() is null until the top-level widget has a native window, so the mouse helpers
// below need the form to be shown first.
QWindow* WindowOf(TControl* c) { return c->Widget()->window()->windowHandle(); }

// Each test gets a fresh 420x300 form at (60,60). The form is freed in TearDown before the final
// Pump, so whatever its destruction leaves queued runs inside this test and not in the next one.
class InputTest : public ::testing::Test {
protected:
  void SetUp() override {
    StartApplication();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(60, 60, 420, 300);
  }
  void TearDown() override {
    form.reset();
    Pump();
  }
  // Both waits are needed because the key tests send input to the focus widget. A window can be
  // exposed without yet being the active window, and until it is active no control on it has
  // keyboard focus.
  void ShowActive() {
    form->Show();
    form->Activate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
    ASSERT_TRUE(WaitFor([&] { return form->Widget()->isActiveWindow(); }));
  }
  // Modifiers given to Press are not remembered: Release needs them again if its message should
  // carry them, as the "left up" case does with Ctrl. Each helper calls Pump, so the handlers have
  // run by the time it returns.
  void Press(TControl* c, Qt::MouseButton b, QPoint p, Qt::KeyboardModifiers m = {}) {
    QTest::mousePress(WindowOf(c), b, m, InWindow(c, p));
    Pump();
  }
  void Release(TControl* c, Qt::MouseButton b, QPoint p, Qt::KeyboardModifiers m = {}) {
    QTest::mouseRelease(WindowOf(c), b, m, InWindow(c, p));
    Pump();
  }
  void Move(TControl* c, QPoint p) {
    QTest::mouseMove(WindowOf(c), InWindow(c, p));
    Pump();
  }
  // Creates a control with the form as both of the first two NewControl arguments and places it.
  // The default size is 120x24, enough for an edit's text.
  template <class C> C* Make(const char* name, int left, int top, int width = 120, int height = 24) {
    auto* c = NewControl<C>(form.get(), form.get(), name);
    c->SetBounds(left, top, width, height);
    return c;
  }
  // A unique_ptr, so TearDown can free the form, and with it the controls Make created on it, at a
  // chosen point.
  std::unique_ptr<TForm> form;
};

TEST_F(InputTest, TheFilterSeesEveryMessageWithItsModifiers) {
  auto* edit = Make<TEdit>("Edit", 20, 20);
  auto* box = Make<TPaintBox>("Box", 20, 80, 200, 100);
  auto* events = new TApplicationEvents(form.get());
  std::vector<TMsg> seen;
  // The modifier keys' own messages (QTest presses them first) are left out.
  events->OnMessage = [&](TMsg& m, bool&) {
    // VK_SHIFT through VK_MENU are Shift, Ctrl and Alt. QTest presses these before the key itself
    // and releases them after it, so they would wrap every case's expected list. Mouse moves are
    // dropped as well, since their number depends on how the pointer travels.
    bool modifierKey = (m.Message == WM_KEYDOWN || m.Message == WM_KEYUP) && m.WParam >= VK_SHIFT && m.WParam <= VK_MENU;
    if (m.Message != WM_MOUSEMOVE && !modifierKey) seen.push_back(m);
  };
  ShowActive();

  // Messages is the expected order of message kinds. Vk is the WParam of the first one, the key
  // down. Typed is the character expected in the WM_CHAR's WParam, or 0 where no character message
  // should come. Shift is the modifier set reported on the key down.
  struct TKeyCase {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    std::vector<uint32_t> Messages;
    int Vk;
    char Typed;
    TShiftState Shift;
  };
  // For example, "ctrl arrow types nothing" expects only down and up with VK_RIGHT, because an
  // arrow produces no text even with Ctrl held.
  const TKeyCase keys[] = {
      {"plain letter", Qt::Key_Q, {}, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, 'Q', 'q', {}},
      {"shifted letter", Qt::Key_A, Qt::ShiftModifier, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, 'A', 'A', {ssShift}},
      {"ctrl arrow types nothing", Qt::Key_Right, Qt::ControlModifier, {WM_KEYDOWN, WM_KEYUP}, VK_RIGHT, 0, {ssCtrl}},
      {"alt and shift", Qt::Key_Delete, Qt::AltModifier | Qt::ShiftModifier, {WM_KEYDOWN, WM_KEYUP}, VK_DELETE, 0, {ssAlt, ssShift}},
      {"backspace types #8", Qt::Key_Backspace, {}, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, VK_BACK, '\b', {}},
  };
  for (const TKeyCase& k : keys) {
    SCOPED_TRACE(k.Name);
    seen.clear();
    // A shifted letter as a keyboard gives it: the key with the capital as its text.
    if (k.Typed >= 'A' && k.Typed <= 'Z') QTest::keyClick(edit->Widget(), k.Typed, k.Mods);
    else QTest::keyClick(edit->Widget(), k.Key, k.Mods);
    Pump();
    // The kinds are compared as a whole first, so a missing or extra WM_CHAR shows up as a list
    // difference before the individual fields are checked.
    std::vector<uint32_t> kinds;
    for (const TMsg& m : seen) kinds.push_back(m.Message);
    EXPECT_EQ(kinds, k.Messages);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].WParam, k.Vk);
    EXPECT_EQ(seen[0].Shift, k.Shift);
    EXPECT_EQ(seen[0].Control, edit);
    if (k.Typed) {
      // Going through uint8_t keeps a character above 127 in the range 0..255 instead of making it
      // negative. For '\b' this gives 8, the WParam the backspace's WM_CHAR must carry.
      EXPECT_EQ(seen[1].WParam, intptr_t(uint8_t(k.Typed)));
    }
  }

  struct TMouseCase {
    const char* Name;
    std::function<void()> Act;
    uint32_t Message;
    intptr_t Keys;
    TShiftState Shift;
  };
  // The same point is used for every mouse case, so each message's Pt can be checked against the
  // box's screen position of that point.
  const QPoint at(30, 40);
  // Each press is followed by its release, so no button stays down into the next case. "left up"
  // still holds Ctrl, so its WParam is MK_CONTROL without MK_LBUTTON because the button is no
  // longer down. "right up" has no modifiers and gives 0.
  const TMouseCase mice[] = {
      {"left down with ctrl", [&] { Press(box, Qt::LeftButton, at, Qt::ControlModifier); }, WM_LBUTTONDOWN,
       MK_LBUTTON | MK_CONTROL, {ssCtrl, ssLeft}},
      {"left up", [&] { Release(box, Qt::LeftButton, at, Qt::ControlModifier); }, WM_LBUTTONUP, MK_CONTROL, {ssCtrl}},
      {"right down with shift", [&] { Press(box, Qt::RightButton, at, Qt::ShiftModifier); }, WM_RBUTTONDOWN,
       MK_RBUTTON | MK_SHIFT, {ssShift, ssRight}},
      {"right up", [&] { Release(box, Qt::RightButton, at); }, WM_RBUTTONUP, 0, {}},
  };
  for (const TMouseCase& m : mice) {
    SCOPED_TRACE(m.Name);
    seen.clear();
    m.Act();
    // The first message of the expected kind is searched for instead of taking seen[0], because
    // one action can bring more than one message; a right release, for instance, can also produce
    // a context-menu request.
    auto it = std::find_if(seen.begin(), seen.end(), [&](const TMsg& s) { return s.Message == m.Message; });
    ASSERT_NE(it, seen.end());
    EXPECT_EQ(it->WParam, m.Keys);
    EXPECT_EQ(it->Shift, m.Shift);
    EXPECT_EQ(it->Control, box);
    EXPECT_EQ(it->Pt, box->ClientToScreen(TPoint{at.x(), at.y()}));
  }

  // The second press of a double click, the wheel and the context-menu request.
  seen.clear();
  // A double click produces several messages. The loop only requires that one of them is
  // WM_LBUTTONDBLCLK carrying ssDouble.
  QTest::mouseDClick(WindowOf(box), Qt::LeftButton, {}, InWindow(box, at));
  Pump();
  bool dbl = false;
  for (const TMsg& m : seen) dbl |= m.Message == WM_LBUTTONDBLCLK && m.Shift.Contains(ssDouble);
  EXPECT_TRUE(dbl);
  seen.clear();
  // The wheel event is sent straight to the widget rather than through the window. Its angle delta
  // is two notches toward the user, -2*WHEEL_DELTA, with Ctrl held.
  QWheelEvent wheel(QPointF(at), QPointF(box->Widget()->mapToGlobal(at)), QPoint(), QPoint(0, -2 * WHEEL_DELTA),
                    Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(box->Widget(), &wheel);
  // sendEvent is synchronous, so the filter has already run and no Pump is needed. The WParam is
  // checked to pack the signed delta in its high 16 bits and the key flags in its low 16; the
  // int16_t cast restores the negative sign.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Message, WM_MOUSEWHEEL);
  EXPECT_EQ(int16_t(seen[0].WParam >> 16), -2 * WHEEL_DELTA);
  EXPECT_EQ(seen[0].WParam & 0xFFFF, MK_CONTROL);
  seen.clear();
  // Here the test produces no context-menu event itself. The WM_CONTEXTMENU can only come from Qt
  // turning the real right button into a context-menu request and that request reaching the box.
  Press(box, Qt::RightButton, at);
  Release(box, Qt::RightButton, at);
  bool menuRequest = false;
  for (const TMsg& m : seen) menuRequest |= m.Message == WM_CONTEXTMENU && m.Control == box;
  EXPECT_TRUE(menuRequest);
}

TEST_F(InputTest, ControlKeyEventsComeFirstAndCanSwallowOrReplace) {
  auto* edit = Make<TEdit>("Edit", 20, 20);
  std::vector<AnsiString> log;
  edit->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState shift) {
    log.push_back("down " + IntToStr(key) + (shift.Contains(ssCtrl) ? " ctrl" : ""));
    // Function keys are consecutive codes, so VK_F1 + 4 is F5. Setting the key to 0 in OnKeyDown
    // ends it there.
    if (key == VK_F1 + 4) key = 0;  // F5 goes no further
  };
  edit->OnKeyPress = [&](TObject*, char& key) {
    log.push_back(AnsiString("press ") + key);
    if (key == 'x') key = 0;
    if (key == 'a') key = 'b';
  };
  edit->OnKeyUp = [&](TObject*, uint16_t& key, TShiftState) { log.push_back("up " + IntToStr(key)); };
  ShowActive();
  // "axc" traces the three handlers: 'a' is changed to 'b' in OnKeyPress, 'x' is zeroed there and
  // so never typed, and 'c' passes unchanged, giving "bc". The log shows OnKeyDown getting the
  // virtual key 65 while OnKeyPress gets the character 'a' as typed.
  TypeText(form.get(), "Edit", "axc");
  EXPECT_EQ(edit->Text(), "bc") << "x swallowed, a replaced by b";
  EXPECT_EQ(log[0], "down 65");
  EXPECT_EQ(log[1], "press a");
  EXPECT_EQ(log[2], "up 65");
  log.clear();
  // Ctrl's own key down is logged too (as 17), so the entry for 'S' (83) is searched for rather
  // than read at a fixed index.
  Key(form.get(), "Edit", Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(std::find(log.begin(), log.end(), "down 83 ctrl") != log.end());

  // A form that previews keys hears them first and may keep them from the control.
  form->SetKeyPreview(true);
  // With key preview on, this handler runs before the edit's handlers. Zeroing 'Z' (90) keeps the
  // edit's OnKeyDown and OnKeyPress from running and keeps the character out of the text. The
  // edit's OnKeyUp still logs "up 90", because only the key down was cancelled.
  form->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
    log.push_back("form " + IntToStr(key));
    if (key == 'Z') key = 0;
  };
  log.clear();
  TypeText(form.get(), "Edit", "z");
  EXPECT_EQ(log, (std::vector<AnsiString>{"form 90", "up 90"})) << "the key still goes up";
  EXPECT_EQ(edit->Text(), "bc");
}

TEST_F(InputTest, FocusMovesWithSetFocusAndTellsEnterAndExitWithinAForm) {
  auto* a = Make<TEdit>("A", 20, 20);
  auto* b = Make<TEdit>("B", 20, 60);
  std::vector<AnsiString> log;
  for (TEdit* e : {a, b}) {
    // e is captured by value, so each handler names its own edit; log is shared by reference.
    e->OnEnter = [&log, e](TObject*) { log.push_back("enter " + e->Name()); };
    e->OnExit = [&log, e](TObject*) { log.push_back("exit " + e->Name()); };
  }
  form->SetActiveControl(b);  // not on show yet: b gets the focus when it is
  ShowActive();
  // Focus only arrives after the window has been activated, so the test waits for it instead of
  // checking at once.
  ASSERT_TRUE(WaitFor([&] { return b->Focused(); }));
  EXPECT_EQ(form->ActiveControl(), b);
  log.clear();
  // SetFocus is checked to take effect before it returns, and the old control's exit to come
  // before the new control's enter.
  a->SetFocus();
  EXPECT_TRUE(a->Focused());
  EXPECT_FALSE(b->Focused());
  EXPECT_EQ(form->ActiveControl(), a);
  EXPECT_EQ(log, (std::vector<AnsiString>{"exit B", "enter A"}));
  // A click focuses as well.
  log.clear();
  // A real click through the window also moves focus. The test waits for it because the focus
  // change follows the press's processing.
  QTest::mouseClick(WindowOf(b), Qt::LeftButton, {}, InWindow(b, QPoint(5, 5)));
  ASSERT_TRUE(WaitFor([&] { return b->Focused(); }));
  EXPECT_EQ(log, (std::vector<AnsiString>{"exit A", "enter B"}));

  // Another window taking the focus is no exit: the form keeps its control.
  TForm other(nullptr);
  // C sits on a second, separate form, so focusing it takes focus away from this form's window
  // altogether.
  auto* c = NewControl<TEdit>(&other, &other, "C");
  other.Show();
  log.clear();
  c->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return c->Focused(); }));
  EXPECT_TRUE(log.empty());
  // The form keeps b as its ActiveControl while another window has the focus. When the form is
  // activated again, b gets the focus back with no new OnEnter.
  EXPECT_EQ(form->ActiveControl(), b);
  form->Activate();
  ASSERT_TRUE(WaitFor([&] { return b->Focused(); }));
  EXPECT_TRUE(log.empty());
}

TEST_F(InputTest, TabFollowsTabOrderIntoContainersAndSkipsNoTabStops) {
  auto* first = Make<TEdit>("First", 20, 20);
  auto* group = Make<TGroupBox>("Group", 20, 60, 300, 100);
  auto* inner1 = NewControl<TEdit>(form.get(), group, "Inner1");
  inner1->SetBounds(10, 20, 100, 24);
  auto* inner2 = NewControl<TEdit>(form.get(), group, "Inner2");
  inner2->SetBounds(10, 60, 100, 24);
  auto* skipped = Make<TButton>("Skipped", 20, 180);
  auto* last = Make<TCheckBox>("Last", 20, 220);
  skipped->SetTabStop(false);
  // Tab order counts within one parent. Moving inner2 to 0 pushes inner1 to 1 inside the group. On
  // the form, Last is 3 after First, Group and Skipped, so a control with TabStop off keeps its
  // place in the numbering.
  inner2->SetTabOrder(0);  // inner2 before inner1
  EXPECT_EQ(inner1->TabOrder(), 1);
  EXPECT_EQ(last->TabOrder(), 3);
  ShowActive();
  first->SetFocus();
  std::vector<AnsiString> order;
  // Five Tabs starting from First: into the group at inner2 (its tab order 0), then inner1, then
  // out past Skipped to Last, wrapping to First, and back to Inner2. The group box itself is not
  // among the expected stops.
  for (int i = 0; i < 5; ++i) {
    // Each Tab goes to whatever widget currently has focus, as a real key press would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Pump();
    order.push_back(form->ActiveControl() ? form->ActiveControl()->Name() : "-");
  }
  EXPECT_EQ(order, (std::vector<AnsiString>{"Inner2", "Inner1", "Last", "First", "Inner2"}));
  // Shift+Tab from Inner2 goes backwards, leaving the group for First.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
  Pump();
  EXPECT_EQ(form->ActiveControl(), first);
  // A hidden or disabled control is passed over too.
  inner2->SetVisible(false);
  inner1->SetEnabled(false);
  // With inner2 hidden and inner1 disabled, the whole group has nothing to stop on, and Skipped
  // has TabStop off, so Tab from First lands on Last.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  Pump();
  EXPECT_EQ(form->ActiveControl(), last);
}

TEST_F(InputTest, TabInAMemoMovesOnAndKeepsTheTextUnlessItWantsTabs) {
  auto* memo = Make<TMemo>("Memo", 20, 20, 200, 80);
  auto* next = Make<TEdit>("Next", 20, 120);
  memo->Lines()->SetText("one\r\ntwo\r\n");
  ShowActive();
  memo->SetFocus();
  // With WantTabs off, Tab only moves focus to Next. The CRLF line breaks must come back unchanged
  // from Text.
  Key(form.get(), "Memo", Qt::Key_Tab);
  EXPECT_EQ(memo->Text(), "one\r\ntwo\r\n") << "navigation changes no text";
  EXPECT_TRUE(next->Focused());
  memo->SetWantTabs(true);
  memo->SetFocus();
  // The caret is put at the start, so the tab character is inserted before "one".
  memo->SetSelStart(0);
  Key(form.get(), "Memo", Qt::Key_Tab);
  EXPECT_EQ(memo->Text(), "\tone\r\ntwo\r\n");
  EXPECT_TRUE(memo->Focused());
}

TEST_F(InputTest, ARightClickOpensThePopupMenuInsteadOfQtsOwn) {
  auto* memo = Make<TMemo>("Memo", 20, 20, 200, 80);
  auto* label = Make<TLabel>("Label", 20, 120);
  label->SetCaption("no menu of its own");
  auto* memoMenu = new TPopupMenu(form.get());
  auto* formMenu = new TPopupMenu(form.get());
  // Each item is created with the form as its owner but is added to one menu's Items.
  for (TPopupMenu* m : {memoMenu, formMenu}) {
    auto* item = new TMenuItem(form.get());
    item->SetCaption(m == memoMenu ? "Memo item" : "Form item");
    m->Items()->Add(item);
  }
  memo->SetPopupMenu(memoMenu);
  form->SetPopupMenu(formMenu);
  ShowActive();
  // Any menu that is not ours (Qt's cut/copy/paste menu, which may run a
  // loop of its own) is counted and closed.
  int foreign = 0;
  // Every 5 ms the timer looks at the active popup. A popup that is neither of the test's menus is
  // counted and closed, so a menu running its own event loop cannot block the waits below.
  // memoMenu is tested first because it becomes null once it has been freed.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* popup = QApplication::activePopupWidget();
    if (popup && !(memoMenu && popup == memoMenu->Window()) && popup != formMenu->Window()) {
      ++foreign;
      popup->close();
    }
  });
  watch.start(5);

  // A right click through the window: Qt turns it into a context-menu request.
  Press(memo, Qt::RightButton, QPoint(30, 30));
  Release(memo, Qt::RightButton, QPoint(30, 30));
  // A non-null Window() is how the test sees that the menu opened. The menu is expected at the
  // global position of the click point.
  ASSERT_TRUE(WaitFor([&] { return memoMenu->Window() != nullptr; }));
  EXPECT_EQ(foreign, 0);
  EXPECT_EQ(memoMenu->PopupComponent(), memo);
  EXPECT_EQ(memoMenu->Window()->pos(), memo->Widget()->mapToGlobal(QPoint(30, 30)));
  // Each menu is closed and the loop pumped before the next right click, so the previous popup is
  // gone when the next one opens.
  memoMenu->Window()->close();
  Pump();
  // A label has no menu: its parent's opens, for the label.
  Press(label, Qt::RightButton, QPoint(5, 5));
  Release(label, Qt::RightButton, QPoint(5, 5));
  ASSERT_TRUE(WaitFor([&] { return formMenu->Window() != nullptr; }));
  // PopupComponent names the label that was clicked, not the form whose menu opened.
  EXPECT_EQ(formMenu->PopupComponent(), label);
  formMenu->Window()->close();
  Pump();
  // The menu freed: the memo's own menu again, not the form's.
  delete memoMenu;
  memoMenu = nullptr;
  // Freeing the menu clears the memo's PopupMenu property. After that, a right click opens the
  // memo's own Qt menu, which the watch timer counts as foreign (1) and closes; the form's menu
  // must stay closed.
  EXPECT_EQ(memo->PopupMenu(), nullptr);
  Press(memo, Qt::RightButton, QPoint(30, 30));
  Release(memo, Qt::RightButton, QPoint(30, 30));
  EXPECT_TRUE(WaitFor([&] { return foreign == 1; }));
  EXPECT_EQ(formMenu->Window(), nullptr);
}

TEST_F(InputTest, APressedButtonCapturesTheMouseUntilReleased) {
  auto* box = Make<TPaintBox>("Box", 20, 20, 100, 60);
  auto* other = Make<TPaintBox>("Other", 200, 20, 100, 60);
  std::vector<std::tuple<AnsiString, int, int>> log;
  box->OnMouseMove = [&](TObject*, TShiftState s, int32_t x, int32_t y) {
    // Only moves with the left button held are logged, so hover moves before the press don't
    // count.
    if (s.Contains(ssLeft)) log.emplace_back("move", x, y);
  };
  box->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int32_t x, int32_t y) { log.emplace_back("up", x, y); };
  // Other logs any move it receives. While box holds the capture, none should reach it, which is
  // why exactly two entries are expected.
  other->OnMouseMove = [&](TObject*, TShiftState, int32_t, int32_t) { log.emplace_back("other", 0, 0); };
  ShowActive();
  Press(box, Qt::LeftButton, QPoint(10, 10));
  EXPECT_EQ(GetCaptureControl(), box);
  Move(other, QPoint(10, 10));  // over the other box, 190 pixels right of the pressed one's origin
  Release(other, Qt::LeftButton, QPoint(10, 10));
  ASSERT_EQ(log.size(), 2u);
  // Other is at x=200 and box at x=20, so other's point (10,10) is (190,10) in box coordinates.
  // The captured control gets coordinates relative to itself even outside its bounds.
  EXPECT_EQ(log[0], std::make_tuple(AnsiString("move"), 190, 10));
  EXPECT_EQ(log[1], std::make_tuple(AnsiString("up"), 190, 10));
  // Releasing the button ends the capture the press took.
  EXPECT_EQ(GetCaptureControl(), nullptr);

  // An explicit capture holds the mouse with no button down.
  log.clear();
  // No button is held now, so this handler logs every move.
  box->OnMouseMove = [&](TObject*, TShiftState, int32_t x, int32_t y) { log.emplace_back("move", x, y); };
  box->SetMouseCapture(true);
  EXPECT_TRUE(box->MouseCapture());
  Move(other, QPoint(20, 30));
  EXPECT_FALSE(log.empty());
  // Other's (20,30) is (200,30) in box coordinates. The entry is searched for because one Move can
  // deliver more than one move event.
  EXPECT_TRUE(std::find(log.begin(), log.end(), std::make_tuple(AnsiString("move"), 200, 30)) != log.end());
  box->SetMouseCapture(false);
  EXPECT_EQ(GetCaptureControl(), nullptr);
}

TEST_F(InputTest, DoubleClickAndWheelReachTheControlEvents) {
  auto* box = Make<TPaintBox>("Box", 20, 20, 100, 60);
  std::vector<AnsiString> log;
  box->OnMouseDown = [&](TObject*, TMouseButton, TShiftState s, int32_t, int32_t) {
    log.push_back(s.Contains(ssDouble) ? "down double" : "down");
  };
  box->OnDblClick = [&](TObject*) { log.push_back("dblclick"); };
  int wheel = 0;
  box->OnMouseWheel = [&](TObject*, TShiftState s, int32_t delta, TPoint, bool& handled) {
    wheel = s.Contains(ssCtrl) ? delta : -1;
    handled = true;
  };
  ShowActive();
  QTest::mouseDClick(WindowOf(box), Qt::LeftButton, {}, InWindow(box, QPoint(5, 5)));
  Pump();
  // A double click reports the first press plain and the second press with ssDouble, followed by
  // OnDblClick. Code in OnMouseDown can tell the second press apart by ssDouble.
  EXPECT_EQ(log, (std::vector<AnsiString>{"down", "down double", "dblclick"}));
  // One notch with Ctrl held. The handler stores the delta only when it sees ssCtrl and -1
  // otherwise, so reading WHEEL_DELTA proves both the delta and the modifier arrived. Setting
  // handled is expected to leave the Qt event accepted.
  QWheelEvent e(QPointF(5, 5), QPointF(box->Widget()->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, WHEEL_DELTA),
                Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(box->Widget(), &e);
  EXPECT_EQ(wheel, WHEEL_DELTA);
  EXPECT_TRUE(e.isAccepted());
}

TEST_F(InputTest, APaintBoxPaintsOnTheCanvasWhenAskedAgain) {
  auto* box = Make<TPaintBox>("Box", 20, 20, 80, 50);
  int paints = 0;
  TColor fill = clRed;
  box->OnPaint = [&](TObject*) {
    ++paints;
    TCanvas* c = box->Canvas();
    // The canvas has a drawing surface only inside OnPaint.
    ASSERT_TRUE(c->HasSurface());
    c->Brush()->SetColor(fill);
    // The filled square covers pixel (20,20) but not (40,40), which the checks below use.
    c->FillRect(TRect{10, 10, 30, 30});
  };
  EXPECT_FALSE(box->Canvas()->HasSurface()) << "outside a paint the canvas only measures";
  ShowActive();
  ASSERT_TRUE(WaitFor([&] { return paints > 0; }));
  // grab() renders the widget and so runs OnPaint again; the counters are read only after it.
  QImage shot = box->Widget()->grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(20, 20)), QColor(Qt::red));
  EXPECT_NE(QColor(shot.pixel(40, 40)), QColor(Qt::red));
  fill = clBlue;
  int before = paints;
  // Repaint runs OnPaint before it returns, while Invalidate only schedules a paint, so the count
  // stays the same until the loop runs.
  box->Repaint();  // at once
  EXPECT_GT(paints, before);
  before = paints;
  box->Invalidate();  // later
  EXPECT_EQ(paints, before);
  EXPECT_TRUE(WaitFor([&] { return paints > before; }));
  EXPECT_EQ(QColor(box->Widget()->grab().toImage().pixel(20, 20)), QColor(Qt::blue));
}

TEST_F(InputTest, ATimerFiresWhileEnabled) {
  auto* timer = new TTimer(form.get());
  int ticks = 0;
  // The timer is never enabled explicitly here; the test expects it to tick as soon as it exists
  // with an OnTimer.
  timer->SetInterval(5);
  timer->OnTimer = [&](TObject*) {
    // Disabling the timer inside its own OnTimer stops it at exactly 3 ticks.
    if (++ticks == 3) timer->SetEnabled(false);
  };
  EXPECT_TRUE(WaitFor([&] { return ticks >= 3; }));
  // About 50 ms of waiting spans roughly ten 5 ms intervals, enough for stray ticks to show if
  // disabling did not stop the timer.
  for (int i = 0; i < 5; ++i) QTest::qWait(10);
  EXPECT_EQ(ticks, 3) << "disabled: no more ticks";
  timer->SetEnabled(true);
  EXPECT_TRUE(WaitFor([&] { return ticks > 3; }));
  delete timer;  // freed while running: nothing fires afterwards
  Pump();
}

TEST_F(InputTest, LabelAcceleratorsFocusTheirControlAndShowNoAmpersand) {
  auto* label = Make<TLabel>("NameLabel", 20, 20);
  // A single & marks N as the accelerator, and && shows a literal &.
  label->SetCaption("&Name && more");
  auto* edit = Make<TEdit>("NameEdit", 120, 20);
  auto* other = Make<TEdit>("Other", 120, 60);
  label->SetFocusControl(edit);
  ShowActive();
  auto* ql = static_cast<QLabel*>(label->Widget());
  // What shows: "Name & more", N underlined.
  EXPECT_EQ(QTextDocumentFragment::fromHtml(ql->text()).toPlainText(), "Name & more");
  EXPECT_NE(ql->text().indexOf("<u>N</u>"), -1);
  other->SetFocus();
  // Alt+N pressed in another edit moves focus to the label's FocusControl and types no 'n'.
  Key(form.get(), "Other", Qt::Key_N, Qt::AltModifier);
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(other->Text(), "") << "the accelerator types nothing";
  // Without ShowAccelChar the caption shows as it is.
  label->SetShowAccelChar(false);
  EXPECT_EQ(ql->text(), "&Name && more");
  // Freeing the edit is expected to clear the label's reference to it.
  delete edit;
  EXPECT_EQ(label->FocusControl(), nullptr);
}

}  // namespace
