// The base widget peer: what every control shares with its Qt widget, so
// that each control class only adds its own properties and signals.
#include "QtPeer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QVariant>
#include <QWheelEvent>
#include <algorithm>

#include <QScrollBar>
#include <QStyle>

#include "Forms.h"
#include "QtBridge.h"

namespace {

// The name under which each peer widget, and each watched object, stores its control's pointer;
// ControlOf reads it back.
const char* const ControlProperty = "vclControl";

// Forwards every event of the watched objects to the peer; an answer of true stops the event
// there.
class TPeerFilter : public QObject {
public:
  explicit TPeerFilter(TQtPeer* peer) : FPeer(peer) {}
  bool eventFilter(QObject* watched, QEvent* event) override { return FPeer->WidgetEvent(watched, event); }

private:
  TQtPeer* FPeer;
};

TMouseButton ButtonOf(Qt::MouseButton b) {
  // Any other button, extra buttons and NoButton included, is reported as mbLeft.
  return b == Qt::RightButton ? mbRight : b == Qt::MiddleButton ? mbMiddle : mbLeft;
}

}  // namespace

// Several model cursors share one Qt shape; any cursor not listed, crDefault included, is the
// arrow, though Apply unsets the cursor for crDefault instead.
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

namespace {

// The disabled look of an image: its shape in the shadow colour over the
// same shape in the highlight colour, one pixel down and right.
QImage Embossed(const QImage& image) {
  // Starts fully transparent, so only pixels under the image's shape are drawn.
  QImage out(image.size(), QImage::Format_ARGB32);
  out.fill(Qt::transparent);
  const QRgb light = ToQColor(clBtnHighlight).rgb(), shadow = ToQColor(clBtnShadow).rgb();
  // The highlight pass comes first and the shadow pass overwrites it where they overlap: one
  // opaque pixel at (2,3) gives shadow at (2,3) and highlight at (3,4).
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) {
        // An offset pixel that would fall outside the image is dropped.
        if (x + 1 < out.width() && y + 1 < out.height()) out.setPixel(x + 1, y + 1, light);
      }
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) out.setPixel(x, y, shadow);
  return out;
}

}  // namespace

QPixmap GlyphPixmap(const TBitmap* glyph, int32_t numGlyphs, TButtonState state) {
  // The glyph is a strip of up to four equal images side by side: up, disabled, down, exclusive.
  if (!glyph) return QPixmap();
  QImage image = GraphicToImage(*glyph).convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) return QPixmap();
  const int n = std::clamp(numGlyphs, 1, 4);
  // A 64-pixel strip with four glyphs gives 16 pixels each; a strip narrower than its count gives
  // nothing.
  const int width = image.width() / n;
  if (width <= 0) return QPixmap();
  int index = 0;
  switch (state) {
    // Without a disabled image, -1 marks that the first image is embossed instead.
    case bsDisabled: index = n >= 2 ? 1 : -1; break;
    case bsDown: index = n >= 3 ? 2 : 0; break;
    // Exclusive falls back to the down image, then to the first.
    case bsExclusive: index = n >= 4 ? 3 : n >= 3 ? 2 : 0; break;
    default: break;
  }
  QImage one = image.copy(std::max(index, 0) * width, 0, width, image.height());
  // The bitmap's bottom-left pixel names its transparent colour.
  const QRgb clear = image.pixel(0, image.height() - 1);
  for (int y = 0; y < one.height(); ++y)
    for (int x = 0; x < one.width(); ++x)
      if (one.pixel(x, y) == clear) one.setPixel(x, y, qRgba(0, 0, 0, 0));
  // Transparency is set before embossing, since Embossed draws from the alpha.
  return QPixmap::fromImage(index < 0 ? Embossed(one) : one);
}

// Modifiers and buttons merge into one set, the form mouse and key events carry.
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
  // Stored as void*, the form ControlOf reads back.
  widget->setProperty(ControlProperty, QVariant::fromValue(static_cast<void*>(control)));
  widget->installEventFilter(FFilter.get());
  // OnMouseMove hears the mouse over the control, not only while a button is down.
  widget->setMouseTracking(true);
}

// An existing widget's font is the one it shows; without a widget, the nearest control up the
// parent chain with its own font decides, and the application's font when every one inherits.
QFont ShownFont(const TControl* control) {
  if (control->Peer() && control->Peer()->Widget()) return control->Peer()->Widget()->font();
  for (const TControl* c = control; c; c = c->Parent())
    if (!c->ParentFont()) return FontToQFont(*c->Font());
  return QtApplicationExists() ? QApplication::font() : FontToQFont(*control->Font());
}

TQtPeer::~TQtPeer() {
  // Hiding a focused view moves its current item: no user action either.
  ++FSyncing;
  if (FWidget) {
    // The filter and property go first so that no later event reaches this peer and ControlOf no
    // longer finds the control.
    FWidget->removeEventFilter(FFilter.get());
    FWidget->setProperty(ControlProperty, QVariant());
    FWidget->hide();
    // A control may be freed from inside one of its widget's own events.
    FWidget->deleteLater();
  }
}

// Extra objects, such as inner widgets, send their events to this peer and map to the same
// control.
void TQtPeer::Watch(QObject* object) {
  object->setProperty(ControlProperty, QVariant::fromValue(static_cast<void*>(FControl)));
  object->installEventFilter(FFilter.get());
  if (object->isWidgetType()) static_cast<QWidget*>(object)->setMouseTracking(true);
}

TControl* TQtPeer::ControlOf(const QObject* object) {
  // The nearest object up the parent chain with the property wins, so an inner widget without a
  // peer maps to its enclosing control.
  for (; object; object = object->parent()) {
    QVariant v = object->property(ControlProperty);
    if (v.isValid()) return static_cast<TControl*>(v.value<void*>());
  }
  return nullptr;
}

void TQtPeer::PropertyChanged(const AnsiString& name) {
  if (!FWidget) return;
  // sync spans Apply, so the widget events the changes raise are not reported as user actions.
  TSyncScope sync(*this);
  Apply(name);
}

// A name may match several blocks below; each matching block applies its part.
void TQtPeer::Apply(const AnsiString& name) {
  QWidget* w = FWidget;
  if (Is(name, "Bounds")) {
    const TRect& r = FControl->ModelBounds();
    // A negative width or height from the model becomes 0.
    w->setGeometry(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
  }
  if (Is(name, "Visible") || Is(name, "Parent")) {
    // A widget that has neither a parent control nor a window of its own stays hidden whatever
    // Visible says.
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
    // A palette that sets nothing inherits everything: what the control
    // has not set itself comes from its parent and, at the top, the desktop.
    QPalette p;
    // Only the background role gets the colour, and only when the control has its own colour.
    if (!FControl->ParentColor()) p.setColor(BackgroundRole(), ToQColor(FControl->Color()));
    if (!FControl->ParentFont()) {
      const QColor text = ToQColor(FControl->Font()->Color());
      // The disabled text keeps the style's grey, so that a disabled control looks disabled.
      for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) p.setColor(g, r, text);
    }
    w->setPalette(p);
    // Filling the background only for a colour of the control's own, on the window role and not
    // clNone, lets the parent show through otherwise.
    w->setAutoFillBackground(!FControl->ParentColor() && BackgroundRole() == QPalette::Window && FControl->Color() != clNone);
  }
  // A default QFont makes the widget take its parent's font.
  if (Is(name, "Font")) w->setFont(FControl->ParentFont() ? QFont() : FontToQFont(*FControl->Font()));
  if (Is(name, "ZOrder") && FControl->Parent()) {
    TWinControl* parent = FControl->Parent();
    // Raising every sibling in the parent's control order leaves the last one on top, so the
    // widgets stack as the controls list does.
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (TControlPeer* p = parent->Controls(i)->Peer(); p && p->Widget()) p->Widget()->raise();
  }
}

// A scrolling widget paints its contents on its viewport.
static QWidget* PaintedWidget(QWidget* w) {
  // A scroll area's own widget is only the frame; updates must go to the viewport.
  auto* area = qobject_cast<QAbstractScrollArea*>(w);
  return area ? area->viewport() : w;
}

void TQtPeer::Invalidate() {
  if (FWidget) PaintedWidget(FWidget)->update();
}

void TQtPeer::Repaint() {
  if (FWidget) PaintedWidget(FWidget)->repaint();
}

bool TQtPeer::LiveBounds(TRect& bounds) const {
  if (!FWidget) return false;
  // A window reports its frame position with its client size; a child widget reports its geometry
  // in the parent.
  QRect g = FWidget->isWindow() ? QRect(FWidget->pos(), FWidget->size()) : FWidget->geometry();
  bounds = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  return true;
}

bool TQtPeer::LiveClientOrigin(TPoint& origin) const {
  QWidget* client = ClientWidget();
  if (!client) return false;
  // The client's top-left corner in screen coordinates.
  QPoint p = client->mapToGlobal(QPoint(0, 0));
  origin = {p.x(), p.y()};
  return true;
}

bool TQtPeer::LiveClientSize(int32_t& width, int32_t& height) const {
  // A scroll client subtracts the bars it has turned on.
  if (auto* area = dynamic_cast<TScrollClient*>(ScrollArea())) {
    QSize s = area->ClientSize();
    width = s.width();
    height = s.height();
    return true;
  }
  QWidget* client = ClientWidget();
  if (!client) return false;
  width = client->width();
  height = client->height();
  return true;
}

void TQtPeer::InsertChild(TControlPeer* child) {
  QWidget* w = child->Widget();
  if (!w || !ClientWidget()) return;
  // setParent hides the widget, which is why Visible is applied again after Bounds; ZOrder
  // restores its place among the siblings.
  w->setParent(ClientWidget());
  child->PropertyChanged("Bounds");
  child->PropertyChanged("Visible");
  child->PropertyChanged("ZOrder");
}

bool TQtPeer::WidgetEvent(QObject* watched, QEvent* event) {
  // While the peer is syncing, events come from the code, not the user, and go on to the widget
  // unreported.
  if (Syncing()) return false;
  // Any handler may free the control; the token tells whether it still exists.
  std::weak_ptr<bool> alive = FControl->LifeToken();
  switch (event->type()) {
    case QEvent::Resize:
      // Events of the client and of the outer widget both re-align the children.
      if (watched == ClientWidget() || watched == FWidget)
        if (auto* wc = dynamic_cast<TWinControl*>(FControl)) wc->AlignControls();
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      // The second press of a double click is a press with ssDouble, then the double click.
      auto* m = static_cast<QMouseEvent*>(event);
      QPoint p = m->position().toPoint();
      // Notes the buttons held now for the control, before its handler runs.
      NoteMouseButtons(FControl, m->buttons());
      TShiftState shift = ShiftStateOf(m->modifiers(), m->buttons());
      if (event->type() == QEvent::MouseButtonDblClick) shift << ssDouble;
      FControl->OnMouseDown(FControl, ButtonOf(m->button()), shift, p.x(), p.y());
      // OnDblClick is skipped when OnMouseDown freed the control.
      if (!alive.expired() && event->type() == QEvent::MouseButtonDblClick) FControl->OnDblClick(FControl);
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* m = static_cast<QMouseEvent*>(event);
      QPoint p = m->position().toPoint();
      NoteMouseButtons(FControl, m->buttons());
      FControl->OnMouseUp(FControl, ButtonOf(m->button()), ShiftStateOf(m->modifiers(), m->buttons()), p.x(), p.y());
      // The control is gone, so the event goes no further.
      if (alive.expired()) return true;
      // Only a left release on the peer's own widget and inside it clicks; releasing outside
      // cancels the click.
      if (FClickOnRelease && m->button() == Qt::LeftButton && watched == FWidget && FWidget->rect().contains(p))
        FControl->Click();
      break;
    }
    case QEvent::Wheel: {
      auto* wh = static_cast<QWheelEvent*>(event);
      bool handled = false;
      QPoint g = wh->globalPosition().toPoint();
      // The vertical angle delta is passed, 120 per wheel notch in Qt's units, with the point in
      // screen coordinates.
      FControl->OnMouseWheel(FControl, ShiftStateOf(wh->modifiers(), wh->buttons()), wh->angleDelta().y(), TPoint{g.x(), g.y()},
                             handled);
      if (handled) return true;
      break;
    }
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(event);
      QPoint p = m->position().toPoint();
      FControl->OnMouseMove(FControl, ShiftStateOf(m->modifiers(), m->buttons()), p.x(), p.y());
      break;
    }
    default:
      break;
  }
  // Events are passed on to the widget unless the control was freed meanwhile.
  return alive.expired();
}

// ---------------------------------------------------------------------------

TScrollClient::TScrollClient(TScrollingWinControl* control, bool framed)
    : FControl(control), FAlive(control->LifeToken()) {
  if (!framed) {
    setFrameShape(QFrame::NoFrame);
    // Without a frame the viewport margins are zero as well.
    setViewportMargins(0, 0, 0, 0);  // places the viewport where the frame was, even while hidden
  }
  // The inner widget is sized by Fit, not by the area.
  setWidgetResizable(false);
  setWidget(new QWidget);
  // Both bars start off; Fit turns them on as the contents need.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QSize TScrollClient::ClientSize() const {
  // Example: a 200x100 content area with 16-pixel bars and the vertical one on gives 184x100;
  // never below zero.
  QSize s = contentsRect().size();
  int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) s.rwidth() -= bar;
  if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) s.rheight() -= bar;
  return s.expandedTo(QSize(0, 0));
}

void TScrollClient::Fit() {
  // Changing bar policies and sizes can lead back here through layout; the flag stops a nested
  // fit.
  if (FFitting) return;
  FFitting = true;
  TPoint extent = FControl->ControlsExtent();
  const bool autoScroll = FControl->AutoScroll();
  const bool horz = autoScroll && FControl->HorzScrollBar()->Visible();
  const bool vert = autoScroll && FControl->VertScrollBar()->Visible();
  const QSize area = contentsRect().size();
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // A bar that shows takes room from the other direction: decide twice.
  bool needH = false, needV = false;
  // Area 200x100, bar 16, extent 210x95: pass 1 gives no vertical bar (95 <= 100) but a horizontal
  // one (210 > 200); pass 2 gives a vertical one too (95 > 84) and keeps the horizontal (210 >
  // 184).
  for (int pass = 0; pass < 2; ++pass) {
    needV = vert && extent.Y > area.height() - (needH ? bar : 0);
    needH = horz && extent.X > area.width() - (needV ? bar : 0);
  }
  setHorizontalScrollBarPolicy(needH ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(needV ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  QSize shown = ClientSize();
  // The inner widget is at least the client size, and larger only in a direction that has a bar.
  widget()->resize(needH ? std::max(extent.X, shown.width()) : shown.width(),
                   needV ? std::max(extent.Y, shown.height()) : shown.height());
  // The ranges at once, not when the area next lays itself out: a position
  // set before the window shows must hold.
  horizontalScrollBar()->setRange(0, widget()->width() - shown.width());
  horizontalScrollBar()->setPageStep(shown.width());
  verticalScrollBar()->setRange(0, widget()->height() - shown.height());
  verticalScrollBar()->setPageStep(shown.height());
  FFitting = false;
}

void TScrollClient::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  // The scroll area may outlive its control, so alignment runs only while the control exists.
  if (!FAlive.expired()) FControl->AlignControls();
}
