// Messages, the application-wide input filter and menus, driven through real
// Qt events as a user's keys and clicks arrive.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "AppEvnts.h"
#include "Forms.h"
#include "Menus.h"
#include "Messages.h"
#include "StdCtrls.h"
#include "Streaming.h"
#include "VclTesting.h"

namespace {

using namespace VclTest;

// Private message numbers start at WM_USER, so this one does not collide with predefined messages.
constexpr uint32_t WM_TEST = WM_USER + 7;

// A form that logs the messages it handles.
class TLogForm : public TForm {
  DECLARE_CLASS(TLogForm, TForm)
public:
  using TForm::TForm;
  // WM_TEST is answered here: WParam is logged and its double returned in Result, without calling
  // the inherited WndProc. Every other message goes on to TForm.
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_TEST) {
      Log.push_back(int(m.WParam));
      m.Result = m.WParam * 2;
      return;
    }
    TForm::WndProc(m);
  }
  // Records WM_TEST deliveries in the order they arrive.
  std::vector<int> Log;
};
BEGIN_CLASS(TLogForm) {}

class InteractionTest : public ::testing::Test {
protected:
  void SetUp() override { StartApplication(); }
  void TearDown() override { Pump(); }
};

TEST_F(InteractionTest, PostedMessagesRunAfterTheHandlerInOrderAndSkipFreedForms) {
  auto form = std::make_unique<TLogForm>(nullptr);
  auto* button = NewControl<TButton>(form.get(), form.get(), "Post");
  std::vector<int> seenInHandler;
  button->OnClick = [&](TObject*) {
    // The two posts are queued, while SendMessage runs WndProc at once and returns 10*2. The copy
    // taken in the handler therefore holds only 10. The posted 1 and 2 follow, in order, after the
    // click handler returns.
    PostMessage(form.get(), WM_TEST, 1);
    PostMessage(form.get(), WM_TEST, 2);
    EXPECT_EQ(SendMessage(form.get(), WM_TEST, 10), 20);  // sent: at once
    seenInHandler = form->Log;
  };
  form->Show();
  Click(form.get(), "Post");
  EXPECT_EQ(seenInHandler, (std::vector<int>{10}));
  EXPECT_EQ(form->Log, (std::vector<int>{10, 1, 2}));

  // A message posted to a form freed before it is delivered does nothing.
  auto* doomed = new TLogForm(nullptr);
  PostMessage(doomed, WM_TEST, 3);
  delete doomed;
  Pump();
  EXPECT_EQ(form->Log, (std::vector<int>{10, 1, 2}));
}

TEST_F(InteractionTest, ACloseRequestFindsTheWindowByClassName) {
  auto* form = new TLogForm(nullptr);
  form->Show();
  // The class-name lookup ignores case, so "tlogform" finds the TLogForm.
  EXPECT_EQ(FindWindow("tlogform"), form);
  EXPECT_EQ(FindWindow("TNoSuchForm"), nullptr);
  // Sending WM_CLOSE closes the form before the call returns. Posting it, below, only takes effect
  // when the loop runs.
  SendMessage(FindWindow("TLogForm"), WM_CLOSE);
  EXPECT_FALSE(form->Visible());  // closed when the call returns
  EXPECT_FALSE(form->Widget()->isVisible());
  form->Show();
  PostMessage(FindWindow("TLogForm"), WM_CLOSE);
  EXPECT_TRUE(form->Visible());
  Pump();
  EXPECT_FALSE(form->Visible());
  // caFree: the form is freed after the close handler returned.
  form->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
  form->Show();
  form->Close();
  EXPECT_EQ(FindWindow("TLogForm"), form);
  Pump();
  EXPECT_EQ(FindWindow("TLogForm"), nullptr);
}

TEST_F(InteractionTest, InputFilterSeesKeysAndMouseWithVirtualKeysAndScreenPoints) {
  TForm form(nullptr);
  form.SetBounds(50, 60, 300, 200);
  auto* edit = NewControl<TEdit>(&form, &form, "Edit");
  edit->SetBounds(20, 30, 150, 24);
  auto* events = new TApplicationEvents(&form);
  std::vector<TMsg> seen;
  bool swallow = false;
  // Character messages are InputTest's.
  events->OnMessage = [&](TMsg& m, bool& handled) {
    if (m.Message != WM_CHAR) seen.push_back(m);
    // swallow lets the test decide whether the filter consumes each message.
    handled = swallow;
  };
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()));

  struct {
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    // Unlike InputTest, this table includes the modifier keys themselves. The values are the
    // Windows virtual-key codes: arrows 37 to 40, F5 0x74, Shift 16, Ctrl 17. The letter Q reports
    // 'Q' although it types a lowercase q.
    int Vk;
  } keys[] = {{Qt::Key_Delete, {}, VK_DELETE}, {Qt::Key_Left, {}, 37}, {Qt::Key_Up, {}, 38},
              {Qt::Key_Right, {}, 39}, {Qt::Key_Down, {}, 40}, {Qt::Key_F5, {}, 0x74},
              {Qt::Key_Shift, {}, 16}, {Qt::Key_Control, {}, 17}, {Qt::Key_Q, {}, 'Q'}};
  for (const auto& k : keys) {
    seen.clear();
    Key(&form, "Edit", k.Key, k.Mods);
    // Each key must give exactly a down and an up; the code is streamed so a failure names the
    // key.
    ASSERT_EQ(seen.size(), 2u) << k.Vk;
    EXPECT_EQ(seen[0].Message, WM_KEYDOWN);
    EXPECT_EQ(seen[1].Message, WM_KEYUP);
    EXPECT_EQ(seen[0].WParam, k.Vk);
    EXPECT_EQ(seen[0].Control, edit);
  }

  seen.clear();
  Click(&form, "Edit", Qt::LeftButton, QPoint(7, 5));
  ASSERT_GE(seen.size(), 2u);
  std::vector<uint32_t> kinds;
  for (const TMsg& m : seen)
    if (m.Message != WM_MOUSEMOVE) kinds.push_back(m.Message);
  EXPECT_EQ(kinds, (std::vector<uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  // The last message is the button up, and its Pt is the click point in screen coordinates.
  EXPECT_EQ(seen.back().Pt, edit->ClientToScreen(TPoint{7, 5}));
  TPoint client = form.ClientOrigin();
  // ClientOrigin is the form's client area on screen, and the edit sits 20,30 inside it.
  EXPECT_EQ(edit->ClientToScreen(TPoint{0, 0}), (TPoint{client.X + 20, client.Y + 30}));

  seen.clear();
  Click(&form, "Edit", Qt::RightButton, QPoint(9, 9));
  bool right = false;
  // A right click can bring other messages too, so the matching right-button down is searched for.
  for (const TMsg& m : seen) right |= m.Message == WM_RBUTTONDOWN && m.Pt == edit->ClientToScreen(TPoint{9, 9});
  EXPECT_TRUE(right);

  seen.clear();
  MouseMove(&form, "Edit", QPoint(11, 12));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().Message, WM_MOUSEMOVE);
  EXPECT_EQ(seen.back().Pt, edit->ClientToScreen(TPoint{11, 12}));

  // Handled keeps the key from the widget.
  edit->SetText("");
  swallow = true;
  // With swallow on, neither character reaches the edit; with it off, the same typing goes
  // through.
  TypeText(&form, "Edit", "ab");
  EXPECT_EQ(edit->Text(), "");
  swallow = false;
  TypeText(&form, "Edit", "ab");
  EXPECT_EQ(edit->Text(), "ab");
}

// A form whose stored input filter binding names one of its methods.
class TFilterForm : public TForm {
  DECLARE_CLASS(TFilterForm, TForm)
public:
  using TForm::TForm;
  // Bound by name from the stored text. It logs every key down, but marks only F2 as handled, so
  // F2 never reaches the edit while 'A' does.
  void ApplicationEvents1Message(TMsg& msg, bool& handled) {
    if (msg.Message == WM_KEYDOWN) Keys.push_back(int(msg.WParam));
    handled = msg.WParam == VK_F1 + 1;  // F2 is the form's own
  }
  std::vector<int> Keys;
};
// Registering the method under its name lets "OnMessage = ApplicationEvents1Message" in stored
// text resolve to this member.
BEGIN_CLASS(TFilterForm) { b.Method("ApplicationEvents1Message", &TFilterForm::ApplicationEvents1Message); }

TEST_F(InteractionTest, AStoredInputFilterBindingIsRestored) {
  // Registers the library's classes so that reading the text can create TApplicationEvents and
  // TEdit by class name.
  RegisterVclClasses();
  TFilterForm form(nullptr);
  ReadComponentFromText(
      "object FilterForm: TFilterForm\n"
      "  object ApplicationEvents1: TApplicationEvents\n"
      "    OnMessage = ApplicationEvents1Message\n"
      "  end\n"
      "  object Edit1: TEdit\n"
      "    Left = 8\n"
      "    Top = 8\n"
      "  end\n"
      "end\n",
      &form);
  ASSERT_NE(form.FindComponent("ApplicationEvents1"), nullptr);
  Key(&form, "Edit1", Qt::Key_A);
  Key(&form, "Edit1", Qt::Key_F2);
  // The filter saw 'A' and F2 while only the letter reached the edit. Writing the form back out
  // must keep the OnMessage binding by name.
  EXPECT_EQ(form.Keys, (std::vector<int>{'A', VK_F1 + 1}));
  EXPECT_EQ(static_cast<TEdit*>(form.FindComponent("Edit1"))->Text(), "a");
  EXPECT_TRUE(ComponentToText(&form).find("OnMessage = ApplicationEvents1Message") != AnsiString::npos);
}

TEST_F(InteractionTest, MenuShortcutsFireTheActiveFormsItemOnly) {
  TForm a(nullptr), b(nullptr);
  int clicksA = 0, clicksB = 0, ctrlF3 = 0;
  for (TForm* f : {&a, &b}) {
    auto* menu = new TMainMenu(f);
    auto* file = new TMenuItem(f);
    file->SetCaption("&File");
    menu->Items()->Add(file);
    auto* run = new TMenuItem(f);
    run->SetName("Run");
    run->SetCaption("&Run");
    run->SetShortCut(TextToShortCut("F9"));
    // f is captured by value, so each form's Run increments its own counter.
    run->OnClick = [&, f](TObject*) { ++(f == &a ? clicksA : clicksB); };
    file->Add(run);
    auto* tool = new TMenuItem(f);
    tool->SetCaption("Tool");
    // VK_F1 + 2 is F3; the expected text below is "Ctrl+F3".
    tool->SetShortCut(ShortCut(VK_F1 + 2, TShiftState{ssCtrl}));
    tool->OnClick = [&](TObject*) { ++ctrlF3; };
    file->Add(tool);
    f->SetMenu(menu);
    NewControl<TEdit>(f, f, "Edit");
  }
  EXPECT_EQ(ShortCutToText(ShortCut(VK_F1 + 2, TShiftState{ssCtrl})), "Ctrl+F3");
  // A shortcut is the key code combined with modifier flags, so "Ctrl+E" is scCtrl | 'E'.
  EXPECT_EQ(TextToShortCut("Ctrl+E"), TShortCut(scCtrl | 'E'));
  a.Show();
  b.Show();
  b.Activate();
  // Both forms have an F9 item; only the one on the active form b fires.
  Key(&b, "Edit", Qt::Key_F9);
  EXPECT_EQ(clicksB, 1);
  EXPECT_EQ(clicksA, 0);
  Key(&b, "Edit", Qt::Key_F3, Qt::ControlModifier);
  EXPECT_EQ(ctrlF3, 1);
  Key(&b, "Edit", Qt::Key_F3);  // without Ctrl: no item
  EXPECT_EQ(ctrlF3, 1);
  a.Activate();
  Key(&a, "Edit", Qt::Key_F9);
  EXPECT_EQ(clicksA, 1);
  EXPECT_EQ(clicksB, 1);
  // A disabled item does not answer its shortcut.
  static_cast<TMenuItem*>(a.FindComponent("Run"))->SetEnabled(false);
  Key(&a, "Edit", Qt::Key_F9);
  EXPECT_EQ(clicksA, 1);
  // The menu bar shows the items with their shortcut texts.
  Pump();
  auto* bar = a.Widget()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 1);
  EXPECT_EQ(bar->actions()[0]->text(), "&File");
  QMenu* fileMenu = bar->actions()[0]->menu();
  ASSERT_NE(fileMenu, nullptr);
  EXPECT_EQ(fileMenu->actions()[0]->text(), "&Run\tF9");
  EXPECT_FALSE(fileMenu->actions()[0]->isEnabled());
}

TEST_F(InteractionTest, SubMenuClickFiresBeforeItOpensAndPopupItemsSeeTheirTag) {
  TForm form(nullptr);
  auto* menu = new TMainMenu(&form);
  auto* recent = new TMenuItem(&form);
  recent->SetName("Recent");
  recent->SetCaption("Recent");
  menu->Items()->Add(recent);
  auto* placeholder = new TMenuItem(&form);
  placeholder->SetCaption("(none)");
  recent->Add(placeholder);
  std::vector<AnsiString> log;
  // The sub-menu's own click fills it just before it opens.
  recent->OnClick = [&](TObject*) {
    log.push_back("click");
    // Clear removes the placeholder first, so exactly the two new items are there when the menu
    // opens.
    recent->Clear();
    for (const char* name : {"a.rp", "b.rp"}) {
      auto* item = new TMenuItem(&form);
      item->SetCaption(name);
      recent->Add(item);
    }
  };
  form.SetMenu(menu);
  form.Show();
  Pump();
  QMenu* sub = recent->SubMenu();
  // This slot is connected after the menu model's own hookup. The expected order "click", "open"
  // shows OnClick ran before this aboutToShow slot.
  QObject::connect(sub, &QMenu::aboutToShow, sub, [&] { log.push_back("open"); });
  // The sub-menu is opened directly at (10,10), without going through the menu bar.
  sub->popup(QPoint(10, 10));
  ASSERT_TRUE(WaitFor([&] { return sub->isVisible(); }));
  EXPECT_EQ(log, (std::vector<AnsiString>{"click", "open"}));
  ASSERT_EQ(sub->actions().size(), 2);
  EXPECT_EQ(sub->actions()[1]->text(), "b.rp");
  sub->hide();

  // A pop-up menu built at run time: the clicked item knows its Tag.
  auto* popup = new TPopupMenu(&form);
  int seenTag = -1;
  for (int i = 0; i < 3; ++i) {
    auto* item = new TMenuItem(&form);
    item->SetName("Pick" + IntToStr(i));
    item->SetCaption("Pick " + IntToStr(i));
    item->SetTag(100 + i);
    // Reading the Tag through sender lets one handler serve all three items.
    item->OnClick = [&](TObject* sender) { seenTag = static_cast<TMenuItem*>(sender)->Tag(); };
    popup->Items()->Add(item);
  }
  // The coordinates are screen coordinates, and the menu window is expected at exactly that
  // position.
  popup->Popup(120, 140);
  ASSERT_TRUE(WaitFor([&] { return popup->Window() != nullptr; }));
  EXPECT_EQ(popup->Window()->pos(), QPoint(120, 140));
  QMenu* window = popup->Window();
  // Clicks the centre of the third item's area, so the Tag seen must be 102.
  QTest::mouseClick(window, Qt::LeftButton, {}, window->actionGeometry(window->actions()[2]).center());
  ASSERT_TRUE(WaitFor([&] { return seenTag != -1; }));
  EXPECT_EQ(seenTag, 102);
  seenTag = -1;
  // The item is found by name and fired without opening a window, and the call returns true.
  EXPECT_TRUE(PressMenuItem(&form, "Pick1"));
  EXPECT_EQ(seenTag, 101);
}

TEST_F(InteractionTest, WindowActivationAndCursorsReachTheModel) {
  TForm a(nullptr), b(nullptr);
  int activated = 0, deactivated = 0;
  b.OnActivate = [&](TObject*) { ++activated; };
  b.OnDeactivate = [&](TObject*) { ++deactivated; };
  a.Show();
  b.Show();
  a.Activate();
  ASSERT_TRUE(WaitFor([&] { return a.Widget()->isActiveWindow(); }));
  // The counters are reset after the initial showing and activation, so only the switches below
  // are counted.
  activated = deactivated = 0;
  // The window system activates b: the model follows once.
  b.Widget()->activateWindow();
  // Activation is requested through Qt, not through the model, and the model is expected to follow
  // with exactly one OnActivate.
  ASSERT_TRUE(WaitFor([&] { return Screen()->ActiveForm() == &b; }));
  Pump();
  EXPECT_EQ(activated, 1);
  a.Widget()->activateWindow();
  ASSERT_TRUE(WaitFor([&] { return Screen()->ActiveForm() == &a; }));
  EXPECT_EQ(deactivated, 1);

  auto* edit = NewControl<TEdit>(&a, &a, "Edit");
  // crHourGlass maps to Qt's wait cursor on the control. The screen cursor instead sets an
  // application override cursor, which crDefault removes completely, so overrideCursor returns
  // null.
  edit->SetCursor(crHourGlass);
  EXPECT_EQ(edit->Widget()->cursor().shape(), Qt::WaitCursor);
  Screen()->SetCursor(crHourGlass);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  Screen()->SetCursor(crDefault);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A dialog that opens another dialog from its button.
class TOuterDialog : public TForm {
  // The two dialog classes exist so that WhenModal can tell the outer dialog from the inner one by
  // class name.
  DECLARE_CLASS(TOuterDialog, TForm)
public:
  using TForm::TForm;
};
BEGIN_CLASS(TOuterDialog) {}
class TInnerDialog : public TForm {
  DECLARE_CLASS(TInnerDialog, TForm)
public:
  using TForm::TForm;
};
BEGIN_CLASS(TInnerDialog) {}

TEST_F(InteractionTest, ShowModalReturnsTheButtonsResultAndNests) {
  TOuterDialog outer(nullptr);
  auto* ok = NewControl<TButton>(&outer, &outer, "OK");
  // Clicking a button with a ModalResult ends ShowModal with that value.
  ok->SetModalResult(mrOk);
  auto* more = NewControl<TButton>(&outer, &outer, "More");
  more->SetLeft(100);
  TModalResult innerResult = mrNone;
  more->OnClick = [&](TObject*) {
    TInnerDialog inner(nullptr);
    auto* yes = NewControl<TButton>(&inner, &inner, "Yes");
    yes->SetModalResult(mrYes);
    // Armed inside the handler, just before the inner ShowModal, which runs its own loop nested
    // inside the outer one. *armed being true afterwards shows the action actually ran.
    auto armed = WhenModal("TInnerDialog", [](TForm* f) { Click(f, "Yes"); });
    innerResult = inner.ShowModal();
    EXPECT_TRUE(*armed);
  };

  // WhenModal must be armed before ShowModal, because ShowModal does not return until the action
  // has ended the dialog.
  auto armed = WhenModal("TOuterDialog", [](TForm* f) { Click(f, "OK"); });
  EXPECT_EQ(outer.ShowModal(), mrOk);
  EXPECT_TRUE(*armed);
  EXPECT_FALSE(outer.Widget()->isVisible());

  // Enter in an edit presses the default button, Escape the cancel button.
  auto* edit = NewControl<TEdit>(&outer, &outer, "Name");
  edit->SetTop(40);
  // With the default and cancel buttons set, Enter in the edit gives ok's mrOk and Escape gives
  // cancel's mrCancel.
  ok->SetDefault(true);
  auto* cancel = NewControl<TButton>(&outer, &outer, "Cancel");
  cancel->SetBounds(200, 0, 75, 25);
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  armed = WhenModal("TOuterDialog", [](TForm* f) { Key(f, "Name", Qt::Key_Return); });
  EXPECT_EQ(outer.ShowModal(), mrOk);
  armed = WhenModal("TOuterDialog", [](TForm* f) { Key(f, "Name", Qt::Key_Escape); });
  EXPECT_EQ(outer.ShowModal(), mrCancel);
  // Cancel is turned off so that the mrCancel from the close box below comes from closing itself,
  // not from a cancel button.
  cancel->SetCancel(false);

  // The close box gives mrCancel.
  armed = WhenModal("TOuterDialog", [](TForm* f) { f->Widget()->close(); });
  EXPECT_EQ(outer.ShowModal(), mrCancel);

  // A modal dialog opened from a modal dialog; the outer one still ends normally.
  armed = WhenModal("TOuterDialog", [](TForm* f) {
    Click(f, "More");
    Click(f, "OK");
  });
  EXPECT_EQ(outer.ShowModal(), mrOk);
  EXPECT_EQ(innerResult, mrYes);
}

}  // namespace
