// Forms, the application object and the screen: the owners of every window and
// the objects scripts reach as APPLICATION and SCREEN.
#include "Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QEventLoop>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "CodePage.h"
#include "Dialogs.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "Messages.h"
#include "QtBridge.h"
#include "QtPeer.h"

DEFINE_ENUM_TYPE(TFormBorderStyle, "bsNone,bsSingle,bsSizeable,bsDialog,bsToolWindow,bsSizeToolWin")
DEFINE_ENUM_TYPE(TPosition, "poDesigned,poDefault,poDefaultPosOnly,poDefaultSizeOnly,poScreenCenter,poDesktopCenter")
DEFINE_ENUM_TYPE(TFormStyle, "fsNormal,fsMDIChild,fsMDIForm,fsStayOnTop")
DEFINE_ENUM_TYPE(TWindowState, "wsNormal,wsMinimized,wsMaximized")
DEFINE_ENUM_TYPE(TBorderIcon, "biSystemMenu,biMinimize,biMaximize,biHelp")
DEFINE_SET_TYPE(TBorderIcons, TBorderIcon)

const TTypeInfo* ModalResultType() {
  // Created once, on the first call, as the signed 32-bit integer type the ModalResult property is
  // registered with.
  static const TTypeInfo* t = MakeIntegerType("TModalResult", otSLong, INT32_MIN, INT32_MAX);
  return t;
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TControlScrollBar) {
  // Position is read and set live but not stored; Range has no setter, so it is read-only.
  b.Property("Position", &TControlScrollBar::Position, &TControlScrollBar::SetPosition).NotStored();
  b.Property("Range", &TControlScrollBar::Range, nullptr);
  b.Property("Visible", &TControlScrollBar::Visible, &TControlScrollBar::SetVisible).Default(true);
}

// The bar keeps a pointer to its control and reaches the live scroll bar through it.
TControlScrollBar::TControlScrollBar(TScrollingWinControl* control, bool horizontal)
    : FControl(control), FHorizontal(horizontal) {}

namespace {
// Null when the control has no peer yet or its peer has no scroll area.
QScrollBar* BarOf(const TScrollingWinControl* control, bool horizontal) {
  QAbstractScrollArea* area = control->Peer() ? control->Peer()->ScrollArea() : nullptr;
  if (!area) return nullptr;
  return horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
}
}  // namespace

int32_t TControlScrollBar::Position() const {
  QScrollBar* bar = BarOf(FControl, FHorizontal);
  // Without a live bar the last position set is reported.
  return bar ? bar->value() : FPosition;
}

void TControlScrollBar::SetPosition(int32_t position) {
  // Negative positions become 0; a live bar then clamps to its own range and the stored value is
  // read back from it, so setting 500 on a bar whose maximum is 200 stores 200.
  FPosition = std::max(0, position);
  if (QScrollBar* bar = BarOf(FControl, FHorizontal)) {
    bar->setValue(FPosition);
    FPosition = bar->value();
  }
}

int32_t TControlScrollBar::Range() const {
  // The far edge of the freely placed children, as ControlsExtent finds it.
  TPoint extent = FControl->ControlsExtent();
  return FHorizontal ? extent.X : extent.Y;
}

void TControlScrollBar::SetVisible(bool visible) {
  // Unchanged visibility does nothing; a change makes the control recompute its range.
  if (visible == FVisible) return;
  FVisible = visible;
  FControl->UpdateScrollRange();
}

bool TControlScrollBar::IsScrollBarVisible() const {
  QAbstractScrollArea* area = FControl->Peer() ? FControl->Peer()->ScrollArea() : nullptr;
  if (!area) return false;
  // True only when the policy forces the bar on, not when an as-needed bar happens to show.
  return (FHorizontal ? area->horizontalScrollBarPolicy() : area->verticalScrollBarPolicy()) == Qt::ScrollBarAlwaysOn;
}

void TControlScrollBar::Assign(const TPersistent& source) {
  // From another scroll bar only Visible is copied; any other source goes to TPersistent::Assign.
  if (auto* other = dynamic_cast<const TControlScrollBar*>(&source)) {
    SetVisible(other->FVisible);
    return;
  }
  TPersistent::Assign(source);
}

BEGIN_CLASS(TScrollingWinControl) {
  b.Property("AutoScroll", &TScrollingWinControl::AutoScroll, &TScrollingWinControl::SetAutoScroll).Default(true);
  b.Property("HorzScrollBar", &TScrollingWinControl::HorzScrollBar, &TScrollingWinControl::SetHorzScrollBar);
  b.Property("VertScrollBar", &TScrollingWinControl::VertScrollBar, &TScrollingWinControl::SetVertScrollBar);
}

TScrollingWinControl::TScrollingWinControl(TComponent* owner)
    : TWinControl(owner),
      FHorzScrollBar(std::make_unique<TControlScrollBar>(this, true)),
      FVertScrollBar(std::make_unique<TControlScrollBar>(this, false)) {}

TScrollingWinControl::~TScrollingWinControl() = default;

void TScrollingWinControl::SetAutoScroll(bool autoScroll) {
  if (autoScroll == FAutoScroll) return;
  FAutoScroll = autoScroll;
  UpdateScrollRange();
}

void TScrollingWinControl::SetHorzScrollBar(TControlScrollBar* bar) {
  // The given bar is copied from, not adopted, and null is ignored; the control keeps its own two
  // bars.
  if (bar) FHorzScrollBar->Assign(*bar);
}

void TScrollingWinControl::SetVertScrollBar(TControlScrollBar* bar) {
  if (bar) FVertScrollBar->Assign(*bar);
}

TPoint TScrollingWinControl::ControlsExtent() const {
  // Hidden and aligned children are left out, since aligned ones follow the client area instead of
  // extending it; unaligned children with right edges 100 and 250 give X of 250.
  TPoint extent;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible() || c->Align() != alNone) continue;
    TRect r = c->BoundsRect();
    extent.X = std::max(extent.X, r.Right);
    extent.Y = std::max(extent.Y, r.Bottom);
  }
  return extent;
}

void TScrollingWinControl::UpdateScrollRange() {
  // Nothing happens while loading or before a scroll area exists; otherwise the "ScrollRange"
  // change reaches the peer, whose Apply fits the scroll area for a form.
  if (HasState(csLoading) || !Peer() || !Peer()->ScrollArea()) return;
  Changed("ScrollRange");
}

// The scroll bars first: they decide how much client area the aligned
// controls get.
void TScrollingWinControl::AlignControls() {
  UpdateScrollRange();
  TWinControl::AlignControls();
}

void TScrollingWinControl::ChildChanged(TControl* child) {
  // An aligned child can move the others, so all are aligned again; a free child only changes the
  // scroll range.
  if (child->Align() != alNone) AlignControls();
  else UpdateScrollRange();
}

void TScrollingWinControl::Loaded() {
  TWinControl::Loaded();
  // The range skipped while csLoading was set is worked out now.
  UpdateScrollRange();
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TScreen) {
  b.Property("ActiveForm", &TScreen::ActiveForm, nullptr);
  b.Property("Cursor", &TScreen::Cursor, &TScreen::SetCursor).Default(crDefault);
  b.Property("FormCount", &TScreen::FormCount, nullptr);
  b.Property("Height", &TScreen::Height, nullptr);
  b.Property("PixelsPerInch", &TScreen::PixelsPerInch, nullptr);
  b.Property("Width", &TScreen::Width, nullptr);
}

TScreen::TScreen(TComponent* owner) : TComponent(owner) {}

TForm* TScreen::Forms(int index) const {
  // CheckListIndex rejects an index outside 0 to FormCount() - 1 before the vector is read.
  CheckListIndex(index, FormCount());
  return FForms[size_t(index)];
}

void TScreen::SetCursor(TCursor cursor) {
  if (cursor == FCursor) return;
  FCursor = cursor;
  // Setting the same cursor again does nothing; otherwise the hook that Application()->Initialize
  // installs, if any, applies it.
  if (OnCursorChange) OnCursorChange(cursor);
}

void TScreen::SetSize(int32_t width, int32_t height) {
  FWidth = width;
  FHeight = height;
}

// Each form adds itself in its constructor and removes itself in its destructor.
void TScreen::AddForm(TForm* form) { FForms.push_back(form); }

void TScreen::RemoveForm(TForm* form) {
  // Removes every occurrence and forgets the form as active, so no stale pointer stays in either.
  FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
  if (FActiveForm == form) FActiveForm = nullptr;
}

void TScreen::Activate(TForm* form) {
  auto it = std::find(FForms.begin(), FForms.end(), form);
  // Moves the form to the front and keeps the others in order: activating C in [A, B, C] gives [C,
  // A, B]. A form not in the list still becomes active.
  if (it != FForms.end()) std::rotate(FForms.begin(), it, it + 1);
  FActiveForm = form;
}

TScreen* Screen() {
  // One screen for the process, made on the first call.
  static TScreen screen(nullptr);
  return &screen;
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TForm) {
  b.Property("BorderIcons", &TForm::BorderIcons, &TForm::SetBorderIcons)
      .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
  b.Property("BorderStyle", &TForm::BorderStyle, &TForm::SetBorderStyle).Default(bsSizeable);
  b.Property("Caption", &TForm::Caption, &TForm::SetCaption);
  b.Property("FormStyle", &TForm::FormStyle, &TForm::SetFormStyle).Default(fsNormal);
  b.Property("Icon", &TForm::Icon, &TForm::SetIcon);
  b.Property("Menu", &TForm::Menu, &TForm::SetMenu);
  b.Property("ModalResult", &TForm::ModalResult, &TForm::SetModalResult, ModalResultType()).NotStored();
  b.Property("Position", &TForm::Position, &TForm::SetPosition).Default(poDesigned);
  b.Property("WindowState", &TForm::WindowState, &TForm::SetWindowState).Default(wsNormal);
  b.Property("OnActivate", &TForm::OnActivate, &TForm::OnActivate);
  b.Property("OnClose", &TForm::OnClose, &TForm::OnClose);
  b.Property("OnCloseQuery", &TForm::OnCloseQuery, &TForm::OnCloseQuery);
  b.Property("OnCreate", &TForm::OnCreate, &TForm::OnCreate);
  b.Property("OnDeactivate", &TForm::OnDeactivate, &TForm::OnDeactivate);
  b.Property("OnHide", &TForm::OnHide, &TForm::OnHide);
  b.Property("OnResize", &TForm::OnResize, &TForm::OnResize);
  b.Property("OnShow", &TForm::OnShow, &TForm::OnShow);
}

TForm::TForm(TComponent* owner) : TScrollingWinControl(owner), FIcon(std::make_unique<TIcon>()) {
  // An icon change reaches the peer as "Icon", which sets the window icon.
  FIcon->OnChange.Handler = [this](TObject*) { Changed("Icon"); };
  FColor = clBtnFace;
  // A new form starts hidden at 320 by 240 and joins the screen's list before its window is made.
  TControl::SetVisible(false);
  SetBounds(0, 0, 320, 240);
  Screen()->AddForm(this);
  // With a Qt application the window exists from the start, so that
  // controls parented on it get their widgets at once.
  HandleNeeded();
}

namespace {

// The top-level window of a form: the close box asks the form, activation
// by the window system activates the form.
class TFormWidget : public QWidget {
public:
  explicit TFormWidget(TForm* form) : FForm(form) {}

protected:
  // The window system must not close the window itself; Close lets the form's handlers refuse,
  // hide, minimize or free it.
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    FForm->Close();
  }
  void changeEvent(QEvent* event) override {
    // Only changes that leave this window active and shown count as activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) FForm->WindowActivated();
    QWidget::changeEvent(event);
  }

private:
  TForm* FForm;
};

// The visible, enabled default (or cancel) button at any depth.
TButton* FindButton(TWinControl* parent, bool isDefault) {
  // Depth first in control order, the first match wins; a hidden or disabled container hides its
  // buttons too.
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (!c->Visible() || !c->Enabled()) continue;
    if (auto* b = dynamic_cast<TButton*>(c); b && (isDefault ? b->Default() : b->Cancel())) return b;
    if (auto* w = dynamic_cast<TWinControl*>(c))
      if (TButton* b = FindButton(w, isDefault)) return b;
  }
  return nullptr;
}

class TFormPeer : public TQtPeer {
public:
  // The top-level widget holds a zero-margin vertical layout whose only item is the scroll client;
  // the client is watched so its key presses reach WidgetEvent.
  explicit TFormPeer(TForm* form) : TQtPeer(form, new TFormWidget(form)), FForm(form) {
    auto* layout = new QVBoxLayout(FWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FArea = new TScrollClient(form, false);
    layout->addWidget(FArea, 1);
    FClient = FArea->Client();
    Watch(FClient);
    FClickOnRelease = false;
  }
  QWidget* ClientWidget() const override { return FClient; }
  QAbstractScrollArea* ScrollArea() const override { return FArea; }
  // The form's menu bar goes above the client area.
  void SetMenuBar(QWidget* bar) {
    // The layout is the QVBoxLayout the constructor made; a null bar changes nothing.
    if (auto* layout = static_cast<QVBoxLayout*>(FWidget->layout()); layout && bar) {
      layout->setMenuBar(bar);
      layout->activate();
      FForm->AlignControls();  // the bar took its height from the client area
    }
  }

protected:
  // Each Is test handles one property; the shared ones at the end show that "*" stands for all of
  // them at once.
  void Apply(const AnsiString& name) override {
    QWidget* w = FWidget;
    if (Is(name, "Text")) w->setWindowTitle(ToQString(FForm->ModelText()));
    if (Is(name, "Icon")) w->setWindowIcon(GraphicToIcon(*FForm->Icon()));
    if (Is(name, "ScrollRange")) FArea->Fit();
    if (Is(name, "BorderStyle") || Is(name, "BorderIcons") || Is(name, "FormStyle")) ApplyFlags();
    if (Is(name, "Bounds")) {
      const TRect& r = FForm->ModelBounds();
      w->move(r.Left, r.Top);
      // Sizeable styles and bsNone can be resized by the user; the other styles get a fixed size.
      if (FForm->BorderStyle() == bsSizeable || FForm->BorderStyle() == bsSizeToolWin || FForm->BorderStyle() == bsNone)
        w->resize(std::max(0, r.Width()), std::max(0, r.Height()));
      else
        w->setFixedSize(std::max(0, r.Width()), std::max(0, r.Height()));
      // The client area takes its size now, so aligned children fit at once.
      if (w->layout()) w->layout()->activate();
    }
    if (Is(name, "WindowState")) {
      Qt::WindowStates s = FForm->WindowState() == wsMaximized   ? Qt::WindowMaximized
                           : FForm->WindowState() == wsMinimized ? Qt::WindowMinimized
                                                                 : Qt::WindowNoState;
      w->setWindowState(s);
    }
    if (Is(name, "Visible")) {
      // Centering happens only when the form goes from hidden to shown with a centered Position;
      // with no screen a 1024 by 768 area is assumed. A 320 by 240 window on an available area of
      // 1920 by 1080 at the origin moves to (800, 420).
      if (FForm->Visible() && !w->isVisible() &&
          (FForm->Position() == poScreenCenter || FForm->Position() == poDesktopCenter)) {
        QRect screen = w->screen() ? w->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
        w->move(screen.center() - QPoint(w->width() / 2, w->height() / 2));
      }
      w->setVisible(FForm->Visible());
    }
    if (Is(name, "Enabled")) w->setEnabled(FForm->Enabled());
    if (Is(name, "Color") || Is(name, "Font") || Is(name, "Cursor") || Is(name, "Hint")) {
      // The base peer handles these four; for "*" it is called once for each of them.
      TQtPeer::Apply(name == "*" ? AnsiString("Color") : name);
      if (name == "*") {
        TQtPeer::Apply("Font");
        TQtPeer::Apply("Cursor");
        TQtPeer::Apply("Hint");
      }
    }
  }

  bool WidgetEvent(QObject* watched, QEvent* event) override {
    // Once the window is shown its client area has its real size, so the controls are aligned
    // against it.
    if (event->type() == QEvent::Show && watched == FWidget) FForm->AlignControls();
    // Enter and Escape that no control took press the default and cancel buttons.
    if (event->type() == QEvent::KeyPress && watched == FClient) {
      int key = static_cast<QKeyEvent*>(event)->key();
      bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
      if (enter || key == Qt::Key_Escape)
        if (TButton* b = FindButton(FForm, enter)) {
          b->Click();
          return true;
        }
    }
    if (event->type() == QEvent::Resize && watched == FWidget && !Syncing()) {
      // OnResize may free the form; the life token shows that, and the event is then reported
      // handled without touching the form again.
      std::weak_ptr<bool> alive = FForm->LifeToken();
      FForm->OnResize(FForm);
      if (alive.expired()) return true;
    }
    return TQtPeer::WidgetEvent(watched, event);
  }

private:
  // Builds the flags from BorderStyle, BorderIcons and FormStyle; only bsSingle and bsSizeable
  // honour BorderIcons, and only bsSizeable gets a maximize button.
  void ApplyFlags() {
    QWidget* w = FWidget;
    bool wasVisible = w->isVisible();
    Qt::WindowFlags f = Qt::Window;
    switch (FForm->BorderStyle()) {
      case bsNone: f |= Qt::FramelessWindowHint; break;
      case bsDialog: f = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
      case bsToolWindow: case bsSizeToolWin: f = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
      default: {
        f |= Qt::WindowTitleHint | Qt::CustomizeWindowHint;
        TBorderIcons icons = FForm->BorderIcons();
        if (icons.Contains(biSystemMenu)) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (icons.Contains(biMinimize)) f |= Qt::WindowMinimizeButtonHint;
        if (icons.Contains(biMaximize) && FForm->BorderStyle() == bsSizeable) f |= Qt::WindowMaximizeButtonHint;
        if (icons.Contains(biHelp)) f |= Qt::WindowContextHelpButtonHint;
      }
    }
    if (FForm->FormStyle() == fsStayOnTop) f |= Qt::WindowStaysOnTopHint;
    if (FForm->BorderStyle() == bsSizeable || FForm->BorderStyle() == bsSizeToolWin || FForm->BorderStyle() == bsNone) {
      // Resizable styles drop any fixed size an earlier style set.
      w->setMinimumSize(0, 0);
      w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    // Flags are set only when they differ, since Qt hides a shown window whose flags change; it is
    // shown again afterwards.
    if (w->windowFlags() != f) {
      w->setWindowFlags(f);
      if (wasVisible) w->show();
    }
  }

  TForm* FForm;
  TScrollClient* FArea;
  QWidget* FClient;
};

}  // namespace

std::unique_ptr<TControlPeer> TForm::CreatePeer() { return std::make_unique<TFormPeer>(this); }

void SetFormMenuBar(TForm* form, QWidget* bar) {
  // Does nothing when the form has no peer or a different kind of peer.
  if (auto* p = dynamic_cast<TFormPeer*>(form->Peer())) p->SetMenuBar(bar);
}

void TForm::SetMenu(TMainMenu* menu) {
  if (menu == FMenu) return;
  // The free notification lets Notification clear FMenu if the menu is freed first.
  if (FMenu) FMenu->RemoveFreeNotification(this);
  FMenu = menu;
  if (FMenu) {
    FMenu->FreeNotification(this);
    FMenu->AttachTo(this);
  }
}

void TForm::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation == opRemove && component == FMenu) FMenu = nullptr;
}

void TForm::SetIcon(TIcon* icon) {
  // The icon is copied into the form's own; null clears it.
  if (icon) FIcon->Assign(*icon);
  else FIcon->Clear();
}

void TForm::SetBorderIcons(TBorderIcons icons) {
  if (icons == FBorderIcons) return;
  FBorderIcons = icons;
  Changed("BorderIcons");
}

void TForm::SetModalResult(TModalResult result) {
  FModalResult = result;
  // A result other than mrNone ends a running Qt modal loop; ShowModal's polling loop checks the
  // field itself.
  if (FModalLoop && result != mrNone) FModalLoop->quit();
}

void TForm::WndProc(TMessage& message) {
  // WM_CLOSE goes through Close and its handlers; CM_RELEASE, posted by Close for caFree, frees
  // the form.
  if (message.Msg == WM_CLOSE) {
    Close();
    return;
  }
  if (message.Msg == CM_RELEASE) {
    delete this;
    return;
  }
  TWinControl::WndProc(message);
}

TForm::~TForm() { Screen()->RemoveForm(this); }

void TForm::SetBorderStyle(TFormBorderStyle style) {
  if (style == FBorderStyle) return;
  FBorderStyle = style;
  Changed("BorderStyle");
}
void TForm::SetPosition(TPosition position) {
  if (position == FPosition) return;
  FPosition = position;
  Changed("Position");
}
void TForm::SetFormStyle(TFormStyle style) {
  if (style == FFormStyle) return;
  FFormStyle = style;
  Changed("FormStyle");
}
void TForm::SetWindowState(TWindowState state) {
  if (state == FWindowState) return;
  FWindowState = state;
  Changed("WindowState");
}

bool TForm::Active() const { return Screen()->ActiveForm() == this; }

void TForm::SetVisible(bool visible) {
  // Showing makes the window first; OnShow and OnHide run after the change and the focus restore.
  if (visible == Visible()) return;
  if (visible) HandleNeeded();
  TWinControl::SetVisible(visible);
  // The control that had the focus (or was chosen before the form showed) gets it.
  if (visible && FActiveControl && FActiveControl->CanFocus()) FActiveControl->Peer()->FocusWidget()->setFocus();
  if (visible) OnShow(this);
  else OnHide(this);
}

void TForm::SetActiveControl(TWinControl* control) {
  // A control that cannot take focus yet is remembered and focused when the form shows.
  if (control && control->CanFocus() && Visible()) control->SetFocus();
  else FActiveControl = control;
}

void TForm::Activate() {
  // A hidden form is shown first; the previous active form gets OnDeactivate before this one gets
  // OnActivate.
  if (!Visible()) SetVisible(true);
  TForm* previous = Screen()->ActiveForm();
  if (previous == this) return;
  Screen()->Activate(this);
  if (QWidget* w = Peer() ? Peer()->Widget() : nullptr) w->activateWindow();
  if (previous) previous->OnDeactivate(previous);
  OnActivate(this);
}

// Activation reported by the window system: unlike Activate it neither shows the form nor asks for
// the window to be raised.
void TForm::WindowActivated() {
  TForm* previous = Screen()->ActiveForm();
  if (previous == this || !Visible()) return;
  Screen()->Activate(this);
  if (previous) previous->OnDeactivate(previous);
  OnActivate(this);
}

TModalResult TForm::ShowModal() {
  FModalResult = mrNone;
  FModal = true;
  TForm* previous = Screen()->ActiveForm();
  // With a process-messages hook installed, the form is run by polling ProcessMessages instead of
  // a Qt event loop.
  QWidget* w = Application()->HasProcessMessagesHook() ? nullptr : Widget();
  if (w) {
    // Input goes to this window only until its loop ends.
    w->setWindowModality(Qt::ApplicationModal);
    Activate();
    QEventLoop loop;
    FModalLoop = &loop;
    // A handler run by Activate may already have set a result, and then the loop is not entered.
    if (FModalResult == mrNone) loop.exec(QEventLoop::DialogExec);
    FModalLoop = nullptr;
    SetVisible(false);
    w->setWindowModality(Qt::NonModal);
  } else {
    Activate();
    // Polls until a result is set or ProcessMessages returns false.
    while (FModalResult == mrNone && Application()->ProcessMessages()) {
    }
    SetVisible(false);
  }
  FModal = false;
  // The window that opened this one gets the input back, if it still exists.
  for (int i = 0; previous && i < Screen()->FormCount(); ++i)
    if (Screen()->Forms(i) == previous && previous->Visible()) {
      previous->Activate();
      break;
    }
  return FModalResult;
}

void TForm::Close() {
  // OnCloseQuery can veto; OnClose then picks the action, caHide by default, and caNone stops
  // here.
  bool canClose = true;
  OnCloseQuery(this, canClose);
  if (!canClose) return;
  TCloseAction action = caHide;
  OnClose(this, action);
  if (action == caNone) return;
  // A modal form only gets mrCancel, unless it already has a result, and returns here whatever the
  // action; ShowModal hides it when its loop ends.
  if (FModal) {
    if (FModalResult == mrNone) SetModalResult(mrCancel);
    return;
  }
  if (action == caMinimize) {
    SetWindowState(wsMinimized);
    return;
  }
  SetVisible(false);
  // Closing the main form ends Application()->Run.
  if (Application()->MainForm() == this) Application()->Terminate();
  // Freed once the current event has been handled, not under its own handler.
  if (action == caFree) PostMessage(this, CM_RELEASE);
}

TPoint TForm::ClientOrigin() const {
  // The live client origin when the peer reports one, else the form's own Left and Top.
  TPoint live;
  if (Peer() && Peer()->LiveClientOrigin(live)) return live;
  return {Left(), Top()};
}

void TForm::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  if (root == this) TComponent::GetChildren(proc, root);
  TWinControl::GetChildren(proc, root);
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TApplication) {
  b.Property("ExeName", &TApplication::ExeName, nullptr);
  b.Property("HelpFile", &TApplication::HelpFile, &TApplication::SetHelpFile);
  b.Property("MainForm", &TApplication::MainForm, nullptr);
  b.Property("Title", &TApplication::Title, &TApplication::SetTitle);
}

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

TForm* TApplication::ActiveForm() const { return Screen()->ActiveForm(); }

void TApplication::Initialize(int argc, char** argv) {
  // Arguments are stored converted from UTF-8; a null argv stores none, and argv[0] becomes
  // ExeName unless one was set.
  FParams.clear();
  for (int i = 0; i < argc && argv; ++i) FParams.push_back(Utf8ToAnsi(argv[i]));
  if (FExeName.empty() && !FParams.empty()) FExeName = FParams[0];
  EnsureQtApplication(argc, argv);
  QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
  // Without a primary screen the screen keeps its earlier size.
  if (!screen.isEmpty()) Screen()->SetSize(screen.width(), screen.height());
  // The screen cursor overrides every window's own until set back to crDefault.
  Screen()->OnCursorChange = [](TCursor cursor) {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    // Qt stacks override cursors, so all are popped first; crDefault then leaves none, and the
    // windows' own cursors show again.
    if (cursor != crDefault) QApplication::setOverrideCursor(ToQCursor(cursor));
  };
  // With a display the user answers real dialogs; offscreen runs keep the
  // batch handler (or the one a test installed).
  QString platform = QGuiApplication::platformName();
  // A real dialog handler replaces only the batch one, and only on a platform other than offscreen
  // or minimal.
  if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal") &&
      dynamic_cast<TBatchDialogHandler*>(&DialogHandler()))
    SetDialogHandler(std::make_unique<TQtDialogHandler>());
}

void TApplication::Run() {
  // Initializes first when no Qt application exists yet.
  if (!QtApplicationExists()) Initialize();
  if (FMainForm) FMainForm->Show();
  // The loop ends when Terminate is called or the main form is freed, which Notification turns
  // into a null MainForm; WaitForMoreEvents blocks between events.
  FRunning = true;
  while (!FTerminated && FMainForm) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  FRunning = false;
}

// Returns the previous hook so the caller can put it back.
std::function<void()> TApplication::SetProcessMessagesHook(std::function<void()> hook) {
  return std::exchange(FProcessMessagesHook, std::move(hook));
}

bool TApplication::ProcessMessages() {
  // An installed hook replaces event processing and always lets a polling loop go on.
  if (FProcessMessagesHook) {
    FProcessMessagesHook();
    return true;
  }
  // Without a Qt application only posted messages are delivered, and DeliverPostedMessages decides
  // the return value.
  if (!QtApplicationExists()) return DeliverPostedMessages();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return true;
}

void TApplication::Terminate() {
  FTerminated = true;
  // Wakes a Run loop that waits for events.
  if (FRunning && QCoreApplication::instance()) QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::User));
}

int TApplication::ParamCount() const {
  // Counts arguments after the program name, from Initialize's copy or else from Qt.
  if (!FParams.empty()) return int(FParams.size()) - 1;
  return QCoreApplication::instance() ? int(QCoreApplication::arguments().size()) - 1 : 0;
}

AnsiString TApplication::ParamStr(int index) const {
  // An index out of range gives an empty string.
  if (!FParams.empty()) return index >= 0 && size_t(index) < FParams.size() ? FParams[size_t(index)] : AnsiString();
  if (!QCoreApplication::instance()) return AnsiString();
  QStringList args = QCoreApplication::arguments();
  return index >= 0 && index < args.size() ? FromQString(args[index]) : AnsiString();
}

void TApplication::ShowException(const std::exception& e) {
  MessageDlg(AnsiString(e.what()), mtError, TMsgDlgButtons{mbOK});
}

void TApplication::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FMainForm) FMainForm = nullptr;
}

namespace {
// The application object of the process, freed at exit: from then on its
// forms leave their widgets to the system (Qt's own statics may be gone).
struct TApplicationHolder {
  // The destructor body runs before App is destroyed, so the forms already see the process as
  // ending.
  ~TApplicationHolder() { MarkProcessEnding(); }
  TApplication App{nullptr};
};
}  // namespace

TApplication* Application() {
  // The screen must outlive the application, whose forms leave it when freed.
  static TScreen* screen = Screen();
  // Made after the screen above, so destroyed before it at exit.
  static TApplicationHolder holder;
  (void)screen;
  return &holder.App;
}
