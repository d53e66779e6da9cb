// The common widget side of every control: geometry, visibility, colours,
// font, cursor and hint written through, mouse events read back.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <memory>

#include "Controls.h"

class TQtPeer : public TControlPeer {
public:
  // Takes the widget; it is deleted with the peer.
  TQtPeer(TControl* control, QWidget* widget);
  ~TQtPeer() override;
  TQtPeer(const TQtPeer&) = delete;
  TQtPeer& operator=(const TQtPeer&) = delete;

  void PropertyChanged(const AnsiString& name) final;
  bool LiveBounds(TRect& bounds) const override;
  bool LiveClientOrigin(TPoint& origin) const override;
  bool LiveClientSize(int32_t& width, int32_t& height) const override;
  QWidget* Widget() const override { return FWidget; }
  void InsertChild(TControlPeer* child) override;
  void Invalidate() override;
  void Repaint() override;
  TControl* Control() const { return FControl; }

  // The control a widget belongs to, looking up through its parents.
  static TControl* ControlOf(const QObject* object);
  // Called by the widget's event filter; true stops the event.
  virtual bool WidgetEvent(QObject* watched, QEvent* event);

protected:
  // Mirrors one property ("*" means all) into the widget.
  virtual void Apply(const AnsiString& name);
  static bool Is(const AnsiString& name, const char* prop) { return name == "*" || name == prop; }
  // The context of every signal connection of the peer: the connections end
  // with the peer, though its widget may live on until deleted later.
  QObject* Context() const { return FFilter.get(); }
  // Watches another object (an inner widget) with the same filter.
  void Watch(QObject* object);
  // The palette role the control's Color paints.
  virtual QPalette::ColorRole BackgroundRole() const { return QPalette::Window; }
  // True while the model writes into the widget: its signals are no user action.
  bool Syncing() const { return FSyncing > 0; }

  struct TSyncScope {
    explicit TSyncScope(TQtPeer& p) : Peer(p) { ++Peer.FSyncing; }
    ~TSyncScope() { --Peer.FSyncing; }
    TQtPeer& Peer;
  };

  TControl* FControl;
  QPointer<QWidget> FWidget;
  // Fires OnClick on a left-button release inside the widget (controls
  // without a click signal of their own).
  bool FClickOnRelease = true;

private:
  int FSyncing = 0;
  std::unique_ptr<QObject> FFilter;
};

class TScrollingWinControl;

// The scrolled client area of forms and scroll boxes. The controls' widgets
// live on an inner widget that the area moves, so that their geometry
// (Left, Top) stays as placed while their place on the screen follows the
// scroll bars.
class TScrollClient : public QScrollArea {
public:
  TScrollClient(TScrollingWinControl* control, bool framed);
  QWidget* Client() const { return widget(); }
  // Chooses the scroll bars for the controls' extent and sizes the inner
  // widget to that extent, at least to what shows of it.
  void Fit();
  // What shows of the inner widget, with the scroll bars last chosen.
  QSize ClientSize() const;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  TScrollingWinControl* FControl;
  std::weak_ptr<bool> FAlive;  // the area may outlive its control a little
  bool FFitting = false;
};

QCursor ToQCursor(TCursor cursor);
// The font the control's widget shows: its own once set, else the parent's, else the desktop's.
QFont ShownFont(const TControl* control);

// Input routing (Input.cpp), called from the application's dispatch point.
class QKeyEvent;
class QContextMenuEvent;
// The control's (and a previewing form's) key events, Tab between tab stops
// and label accelerators; true when the event went no further.
bool DispatchControlKey(QObject* receiver, QKeyEvent* event);
// Opens the PopupMenu of the control under a context-menu request (or of
// its nearest parent with one); true when one opened.
bool ShowControlPopup(QObject* receiver, const QContextMenuEvent* event);
// The character a key types in the code page (Backspace, Tab, Enter and
// Escape included); 0 when none.
char KeyChar(const QKeyEvent* event);
void InstallFocusTracking();
void FocusControl(TWinControl* control);
TWinControl* FocusedControl();
// The control is going: no form keeps it as its ActiveControl.
void ForgetFocus(TWinControl* control);
// A mouse button went down or up over the control; down holds what is still pressed.
void NoteMouseButtons(TControl* control, Qt::MouseButtons down);
// The states of a glyph button, in the order of the images of its glyph.
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
// The image of a state from a glyph bitmap of numGlyphs images side by side
// (up, disabled, clicked, stays down). Without its own image, a disabled
// button shows the up image embossed in grey, a clicked one the up image,
// one that stays down the clicked image.
QPixmap GlyphPixmap(const TBitmap* glyph, int32_t numGlyphs, TButtonState state = bsUp);
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
