// The common widget side of every control: geometry, visibility, colours,
// font, cursor and hint written through, mouse events read back.
#pragma once

#include <QObject>
#include <QPointer>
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
  QWidget* Widget() const override { return FWidget; }
  void InsertChild(TControlPeer* child) override;
  TControl* Control() const { return FControl; }

  // The control a widget belongs to, looking up through its parents.
  static TControl* ControlOf(const QObject* object);
  // Called by the widget's event filter; true stops the event.
  virtual bool WidgetEvent(QObject* watched, QEvent* event);

protected:
  // Mirrors one property ("*" means all) into the widget.
  virtual void Apply(const AnsiString& name);
  static bool Is(const AnsiString& name, const char* prop) { return name == "*" || name == prop; }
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

QCursor ToQCursor(TCursor cursor);
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
