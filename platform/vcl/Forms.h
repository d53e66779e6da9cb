// Forms, the application object that owns them and the screen that knows
// which one is active.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Controls.h"
#include "ScopeGuard.h"

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
DECLARE_ENUM_TYPE(TFormBorderStyle);
DECLARE_ENUM_TYPE(TPosition);
DECLARE_ENUM_TYPE(TFormStyle);
DECLARE_ENUM_TYPE(TWindowState);
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
DECLARE_ENUM_TYPE(TBorderIcon);
DECLARE_SET_TYPE(TBorderIcons);
class QEventLoop;
class TMainMenu;

// Modal results, an integer type of its own ("TModalResult").
using TModalResult = int32_t;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                       mrYes = 6, mrNo = 7, mrAll = 8;
const TTypeInfo* ModalResultType();

class TForm;
class TScrollingWinControl;

// One scroll bar of a scrolling control: where the client area stands over
// the controls (Position) and how far the controls reach (Range).
class TControlScrollBar : public TPersistent {
  DECLARE_CLASS(TControlScrollBar, TPersistent)
public:
  TControlScrollBar(TScrollingWinControl* control, bool horizontal);
  int32_t Position() const;
  // Kept within 0 and what the bar can reach.
  void SetPosition(int32_t position);
  int32_t Range() const;
  // False keeps the bar away even when the controls reach beyond the client area.
  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);
  // Whether the bar shows now.
  bool IsScrollBarVisible() const;
  void Assign(const TPersistent& source) override;

private:
  TScrollingWinControl* FControl;
  bool FHorizontal;
  bool FVisible = true;
  int32_t FPosition = 0;
};

// A windowed control whose controls may lie beyond its client area. With
// AutoScroll it shows scroll bars then, and scrolling moves the controls on
// the screen while their Left and Top stay where they were placed.
class TScrollingWinControl : public TWinControl {
  DECLARE_CLASS(TScrollingWinControl, TWinControl)
public:
  explicit TScrollingWinControl(TComponent* owner);
  ~TScrollingWinControl() override;
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool autoScroll);
  TControlScrollBar* HorzScrollBar() const { return FHorzScrollBar.get(); }
  void SetHorzScrollBar(TControlScrollBar* bar);
  TControlScrollBar* VertScrollBar() const { return FVertScrollBar.get(); }
  void SetVertScrollBar(TControlScrollBar* bar);
  // Right and bottom edge of the visible controls that are not aligned.
  TPoint ControlsExtent() const;
  // Makes the scrolled area fit the controls again.
  void UpdateScrollRange();
  void AlignControls() override;
  void ChildChanged(TControl* child) override;

protected:
  void Loaded() override;

private:
  std::unique_ptr<TControlScrollBar> FHorzScrollBar, FVertScrollBar;
  bool FAutoScroll = true;
};

// The screen: every form in activation order (active first), the active
// form and the global cursor.
class TScreen : public TComponent {
  DECLARE_CLASS(TScreen, TComponent)
public:
  explicit TScreen(TComponent* owner);
  int FormCount() const { return int(FForms.size()); }
  TForm* Forms(int index) const;
  TForm* ActiveForm() const { return FActiveForm; }
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor cursor);
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  // The display's size, set by the widget layer when it knows it.
  void SetSize(int32_t width, int32_t height);
  int32_t PixelsPerInch() const { return ScreenPixelsPerInch; }
  // Called by the widget layer when the cursor must be shown.
  std::function<void(TCursor)> OnCursorChange;

private:
  friend class TForm;
  void AddForm(TForm* form);
  void RemoveForm(TForm* form);
  void Activate(TForm* form);
  std::vector<TForm*> FForms;
  TForm* FActiveForm = nullptr;
  TCursor FCursor = crDefault;
  int32_t FWidth = 1024;
  int32_t FHeight = 768;
};

class TForm : public TScrollingWinControl {
  DECLARE_CLASS(TForm, TScrollingWinControl)
public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  AnsiString Caption() const { return GetText(); }
  void SetCaption(const AnsiString& caption) { SetText(caption); }
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle style);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition position);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons icons);
  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* menu);
  // The window's icon: an icon file's bytes (".ico", or another picture
  // such as ".png"); empty gives the application's.
  TIcon* Icon() const { return FIcon.get(); }
  void SetIcon(TIcon* icon);
  TModalResult ModalResult() const { return FModalResult; }
  // A result other than mrNone ends the modal loop.
  void SetModalResult(TModalResult result);
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle style);
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState state);
  bool Active() const;
  // Sizes the form so that its client area gets the size.
  void SetClientWidth(int32_t width) { SetWidth(Width() - ClientWidth() + width); }
  void SetClientHeight(int32_t height) { SetHeight(Height() - ClientHeight() + height); }
  // The control of the form that has (or, while the form is inactive or
  // hidden, gets back) the focus; setting it focuses the control.
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* control);
  // Called by the focus tracking: the focus is on this control now.
  void RememberActiveControl(TWinControl* control) { FActiveControl = control; }
  // The form hears the keys of its controls first.
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool preview) { FKeyPreview = preview; }

  void SetVisible(bool visible) override;
  // Makes this the active form (shows it first) and fires OnActivate; the
  // previously active form gets OnDeactivate.
  void Activate();
  // The window system activated the form's window: the model follows
  // without asking the window system again.
  void WindowActivated();
  // Shows the form modal (other windows take no input) and runs an event
  // loop until ModalResult is set; the close box gives mrCancel. Without a
  // widget layer the loop ends as soon as no more messages can be processed.
  virtual TModalResult ShowModal();
  // Asks OnCloseQuery and OnClose; hides the form (or ends its modal loop),
  // frees it for caFree, and ends the application for the main form.
  void Close();
  // Handles WM_CLOSE as Close.
  void WndProc(TMessage& message) override;
  // Called once the form is built (CreateForm does it).
  void DoCreate() { OnCreate(this); }
  bool Modal() const { return FModal; }

  // The client origin is the form's own position unless the widget knows better.
  TPoint ClientOrigin() const override;

  // Owned components without a parent first, then the child controls.
  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;

  TEvent<TObject*> OnCreate;
  TEvent<TObject*> OnShow;
  TEvent<TObject*> OnHide;
  TEvent<TObject*> OnActivate;
  TEvent<TObject*> OnDeactivate;
  TEvent<TObject*, TCloseAction&> OnClose;
  TEvent<TObject*, bool&> OnCloseQuery;
  TEvent<TObject*> OnResize;

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TScreen;
  TMainMenu* FMenu = nullptr;
  TWinControl* FActiveControl = nullptr;
  bool FKeyPreview = false;
  std::unique_ptr<TIcon> FIcon;
  TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
  QEventLoop* FModalLoop = nullptr;
  TFormBorderStyle FBorderStyle = bsSizeable;
  TPosition FPosition = poDesigned;
  TModalResult FModalResult = mrNone;
  TFormStyle FFormStyle = fsNormal;
  TWindowState FWindowState = wsNormal;
  bool FModal = false;
};

// The application: owner of the forms, its title and help file, and the
// hook that lets the widget layer process pending events.
class TApplication : public TComponent {
  DECLARE_CLASS(TApplication, TComponent)
public:
  explicit TApplication(TComponent* owner);

  const AnsiString& Title() const { return FTitle; }
  void SetTitle(const AnsiString& title) { FTitle = title; }
  const AnsiString& HelpFile() const { return FHelpFile; }
  void SetHelpFile(const AnsiString& file) { FHelpFile = file; }
  const AnsiString& ExeName() const { return FExeName; }
  void SetExeName(const AnsiString& exeName) { FExeName = exeName; }
  TForm* MainForm() const { return FMainForm; }
  TForm* ActiveForm() const;

  // Creates a form of class F owned by the application; the first one
  // becomes the main form.
  template <class F> F* CreateForm() {
    auto* f = new F(this);  // owned and freed by the application
    if (!FMainForm) FMainForm = f;
    f->DoCreate();
    return f;
  }
  // Creates the one Qt application (offscreen without a display) and keeps
  // the command line for ParamStr. Forms made afterwards get widgets.
  void Initialize(int argc = 0, char** argv = nullptr);
  // Shows the main form and runs the event loop until Terminate (closing
  // the main form terminates).
  void Run();
  // Runs one pass of the pending events; returns false when there is no
  // Qt application and no hook to run.
  bool ProcessMessages();
  // Replaces the event pass (model-only runs and tests without Qt) and gives
  // back the previous replacement; an empty one restores the event pass.
  std::function<void()> SetProcessMessagesHook(std::function<void()> hook);
  bool HasProcessMessagesHook() const { return static_cast<bool>(FProcessMessagesHook); }
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Command-line arguments after the program name; ParamStr(0) is the program.
  int ParamCount() const;
  AnsiString ParamStr(int index) const;
  // Reports an exception's message through the dialog service.
  void ShowException(const std::exception& e);

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  AnsiString FTitle;
  AnsiString FHelpFile;
  AnsiString FExeName;
  TForm* FMainForm = nullptr;
  bool FTerminated = false;
  bool FRunning = false;
  std::vector<AnsiString> FParams;
  std::function<void()> FProcessMessagesHook;
};

// Replaces the application's event pass for the lifetime of the scope.
using TProcessMessagesHookScope =
    TObjectHookScope<TApplication, std::function<void()>, &TApplication::SetProcessMessagesHook>;

// Registers every class of the user-interface layer for streaming (once).
void RegisterVclClasses();

// The process-wide application and screen, made on first use.
TApplication* Application();
TScreen* Screen();
