// The base widget peer: what every control shares with its Qt widget, so
// that each control class only adds its own properties and signals.
#include "QtPeer.h"

#include <QMouseEvent>
#include <QResizeEvent>
#include <QVariant>

#include "QtBridge.h"

namespace {

const char* const ControlProperty = "vclControl";

class TPeerFilter : public QObject {
public:
  explicit TPeerFilter(TQtPeer* peer) : FPeer(peer) {}
  bool eventFilter(QObject* watched, QEvent* event) override { return FPeer->WidgetEvent(watched, event); }

private:
  TQtPeer* FPeer;
};

TMouseButton ButtonOf(Qt::MouseButton b) {
  return b == Qt::RightButton ? mbRight : b == Qt::MiddleButton ? mbMiddle : mbLeft;
}

}  // namespace

QCursor ToQCursor(TCursor cursor) {
  switch (cursor) {
    case crNone: return QCursor(Qt::BlankCursor);
    case crCross: return QCursor(Qt::CrossCursor);
    case crIBeam: return QCursor(Qt::IBeamCursor);
    case crSize: return QCursor(Qt::SizeAllCursor);
    case crSizeNESW: return QCursor(Qt::SizeBDiagCursor);
    case crSizeNS: case crVSplit: return QCursor(Qt::SizeVerCursor);
    case crSizeNWSE: return QCursor(Qt::SizeFDiagCursor);
    case crSizeWE: case crHSplit: return QCursor(Qt::SizeHorCursor);
    case crUpArrow: return QCursor(Qt::UpArrowCursor);
    case crHourGlass: case crSQLWait: return QCursor(Qt::WaitCursor);
    case crDrag: case crMultiDrag: return QCursor(Qt::DragCopyCursor);
    case crNoDrop: case crNo: return QCursor(Qt::ForbiddenCursor);
    case crAppStart: return QCursor(Qt::BusyCursor);
    case crHelp: return QCursor(Qt::WhatsThisCursor);
    default: return QCursor(Qt::ArrowCursor);
  }
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
  TShiftState s;
  if (m & Qt::ShiftModifier) s << ssShift;
  if (m & Qt::AltModifier) s << ssAlt;
  if (m & Qt::ControlModifier) s << ssCtrl;
  if (b & Qt::LeftButton) s << ssLeft;
  if (b & Qt::RightButton) s << ssRight;
  if (b & Qt::MiddleButton) s << ssMiddle;
  return s;
}

TQtPeer::TQtPeer(TControl* control, QWidget* widget)
    : FControl(control), FWidget(widget), FFilter(std::make_unique<TPeerFilter>(this)) {
  widget->setProperty(ControlProperty, QVariant::fromValue(static_cast<void*>(control)));
  widget->installEventFilter(FFilter.get());
}

TQtPeer::~TQtPeer() {
  if (FWidget) {
    FWidget->removeEventFilter(FFilter.get());
    FWidget->setProperty(ControlProperty, QVariant());
    FWidget->hide();
    // A control may be freed from inside one of its widget's own events.
    FWidget->deleteLater();
  }
}

void TQtPeer::Watch(QObject* object) {
  object->setProperty(ControlProperty, QVariant::fromValue(static_cast<void*>(FControl)));
  object->installEventFilter(FFilter.get());
}

TControl* TQtPeer::ControlOf(const QObject* object) {
  for (; object; object = object->parent()) {
    QVariant v = object->property(ControlProperty);
    if (v.isValid()) return static_cast<TControl*>(v.value<void*>());
  }
  return nullptr;
}

void TQtPeer::PropertyChanged(const AnsiString& name) {
  if (!FWidget) return;
  TSyncScope sync(*this);
  Apply(name);
}

void TQtPeer::Apply(const AnsiString& name) {
  QWidget* w = FWidget;
  if (Is(name, "Bounds")) {
    const TRect& r = FControl->ModelBounds();
    w->setGeometry(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
  }
  if (Is(name, "Visible") || Is(name, "Parent")) {
    if (!FControl->Parent() && !w->isWindow()) w->setVisible(false);
    else w->setVisible(FControl->Visible());
  }
  if (Is(name, "Enabled")) w->setEnabled(FControl->Enabled());
  if (Is(name, "Hint")) w->setToolTip(ToQString(FControl->Hint()));
  if (Is(name, "Cursor")) {
    if (FControl->Cursor() == crDefault) w->unsetCursor();
    else w->setCursor(ToQCursor(FControl->Cursor()));
  }
  if (Is(name, "Color") || Is(name, "Font")) {
    QPalette p = w->palette();
    p.setColor(BackgroundRole(), ToQColor(FControl->Color()));
    QColor text = ToQColor(FControl->Font()->Color());
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    w->setPalette(p);
    w->setAutoFillBackground(BackgroundRole() == QPalette::Window && FControl->Color() != clNone);
  }
  if (Is(name, "Font")) w->setFont(FontToQFont(*FControl->Font()));
  if (Is(name, "ZOrder") && FControl->Parent()) {
    TWinControl* parent = FControl->Parent();
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (TControlPeer* p = parent->Controls(i)->Peer(); p && p->Widget()) p->Widget()->raise();
  }
}

bool TQtPeer::LiveBounds(TRect& bounds) const {
  if (!FWidget) return false;
  QRect g = FWidget->isWindow() ? QRect(FWidget->pos(), FWidget->size()) : FWidget->geometry();
  bounds = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  return true;
}

bool TQtPeer::LiveClientOrigin(TPoint& origin) const {
  QWidget* client = ClientWidget();
  if (!client) return false;
  QPoint p = client->mapToGlobal(QPoint(0, 0));
  origin = {p.x(), p.y()};
  return true;
}

void TQtPeer::InsertChild(TControlPeer* child) {
  QWidget* w = child->Widget();
  if (!w || !ClientWidget()) return;
  w->setParent(ClientWidget());
  child->PropertyChanged("Bounds");
  child->PropertyChanged("Visible");
  child->PropertyChanged("ZOrder");
}

bool TQtPeer::WidgetEvent(QObject* watched, QEvent* event) {
  if (Syncing()) return false;
  std::weak_ptr<bool> alive = FControl->LifeToken();
  switch (event->type()) {
    case QEvent::Resize:
      if (watched == ClientWidget() || watched == FWidget)
        if (auto* wc = dynamic_cast<TWinControl*>(FControl)) wc->AlignControls();
      break;
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(event);
      QPoint p = m->position().toPoint();
      FControl->OnMouseDown(FControl, ButtonOf(m->button()), ShiftStateOf(m->modifiers(), m->buttons()), p.x(), p.y());
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* m = static_cast<QMouseEvent*>(event);
      QPoint p = m->position().toPoint();
      FControl->OnMouseUp(FControl, ButtonOf(m->button()), ShiftStateOf(m->modifiers(), m->buttons()), p.x(), p.y());
      if (alive.expired()) return true;
      if (FClickOnRelease && m->button() == Qt::LeftButton && watched == FWidget && FWidget->rect().contains(p))
        FControl->Click();
      break;
    }
    case QEvent::MouseButtonDblClick:
      FControl->OnDblClick(FControl);
      break;
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(event);
      QPoint p = m->position().toPoint();
      FControl->OnMouseMove(FControl, ShiftStateOf(m->modifiers(), m->buttons()), p.x(), p.y());
      break;
    }
    default:
      break;
  }
  return alive.expired();
}
