// Panels, bevels, images, shapes, radio groups and the glyph buttons with
// their widget peers.
#include "ExtCtrls.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include "Canvas.h"
#include "Forms.h"
#include "Menus.h"
#include "QtBridge.h"
#include "QtPeer.h"

// Defines the model side of several controls and the Qt peers that show them. Each setter stores
// its field and calls Changed with the property name; the peer made by CreatePeer receives that
// name in Apply, lets TQtPeer::Apply handle the shared properties, then refreshes only the widget
// parts tied to that name. Custom-painted widgets read the model at paint time (TPaintBox through
// PaintWith, TShape through PaintOn, TBevel and TImage through their getters), so their peers only
// request a repaint. User input flows back through button and group signals that call UserChose,
// UserPressed or Click; the radio group and speed button drop those while Syncing() is true.
DEFINE_ENUM_TYPE(TBevelCut, "bvNone,bvLowered,bvRaised,bvSpace")
DEFINE_ENUM_TYPE(TBevelShape, "bsBox,bsFrame,bsTopLine,bsBottomLine,bsLeftLine,bsRightLine,bsSpacer")
DEFINE_ENUM_TYPE(TBevelStyle, "bsLowered,bsRaised")
DEFINE_ENUM_TYPE(TShapeType, "stRectangle,stSquare,stRoundRect,stRoundSquare,stEllipse,stCircle")
DEFINE_ENUM_TYPE(TBitBtnKind, "bkCustom,bkOK,bkCancel,bkHelp,bkYes,bkNo,bkClose,bkAbort,bkRetry,bkIgnore,bkAll")

namespace {

// bvNone and bvSpace both give a plain shadow; the frame shape decides whether anything shows.
QFrame::Shadow ShadowOf(TBevelCut cut) {
  return cut == bvLowered ? QFrame::Sunken : cut == bvRaised ? QFrame::Raised : QFrame::Plain;
}

class TPanelPeer : public TQtPeer {
public:
  // A QLabel serves as the panel's widget, so caption, frame and alignment all live on one widget.
  explicit TPanelPeer(TPanel* panel) : TQtPeer(panel, new QLabel), FPanel(panel) {}

protected:
  void Apply(const AnsiString& name) override {
    // The base Apply runs first; each test below reacts only to its own property name.
    TQtPeer::Apply(name);
    auto* w = static_cast<QLabel*>(Widget());
    if (Is(name, "Text")) w->setText(ToQString(FPanel->ModelText()));
    if (Is(name, "BevelOuter")) {
      // Any cut except bvNone draws a panel frame, whose shadow is then sunken, raised or plain.
      w->setFrameShape(FPanel->BevelOuter() == bvNone ? QFrame::NoFrame : QFrame::Panel);
      w->setFrameShadow(ShadowOf(FPanel->BevelOuter()));
    }
    // Horizontal placement follows the model, with taCenter or any other value giving centre; the
    // text is always centred vertically.
    if (Is(name, "Alignment"))
      w->setAlignment((FPanel->Alignment() == taLeftJustify    ? Qt::AlignLeft
                       : FPanel->Alignment() == taRightJustify ? Qt::AlignRight
                                                               : Qt::AlignHCenter) |
                      Qt::AlignVCenter);
  }

private:
  TPanel* FPanel;
};

class TPaintBoxWidget : public QWidget {
public:
  explicit TPaintBoxWidget(TPaintBox* box) : FBox(box) {}

protected:
  // Each Qt paint event hands its painter to the model, which runs OnPaint against it.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    FBox->PaintWith(&p);
  }

private:
  TPaintBox* FBox;
};

class TBevelWidget : public QWidget {
public:
  explicit TBevelWidget(TBevel* bevel) : FBevel(bevel) {}

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Dark is drawn first and light one pixel further in; a raised bevel swaps the two colours.
    QColor dark = palette().color(QPalette::Dark), light = palette().color(QPalette::Light);
    if (FBevel->Style() == bsRaised) std::swap(dark, light);
    // w and h are the last pixel coordinates, not sizes.
    int w = width() - 1, h = height() - 1;
    // Draws a dark line and a light one shifted one pixel across it: a horizontal line moves down,
    // a vertical one moves right. Example: the top line (0,0)-(w,0) gets its light twin at
    // (0,1)-(w,1).
    auto line = [&](int x1, int y1, int x2, int y2) {
      p.setPen(dark);
      p.drawLine(x1, y1, x2, y2);
      p.setPen(light);
      p.drawLine(x1 + (x1 == x2), y1 + (y1 == y2), x2 + (x1 == x2), y2 + (y1 == y2));
    };
    switch (FBevel->Shape()) {
      // Box and frame look the same: two rectangles offset by one pixel give the two-tone edge.
      case bsBox: case bsFrame:
        p.setPen(dark);
        p.drawRect(0, 0, w - 1, h - 1);
        p.setPen(light);
        p.drawRect(1, 1, w - 1, h - 1);
        break;
      case bsTopLine: line(0, 0, w, 0); break;
      // Bottom and right lines start one pixel in so their light twin lands on the last row or
      // column.
      case bsBottomLine: line(0, h - 1, w, h - 1); break;
      case bsLeftLine: line(0, 0, 0, h); break;
      case bsRightLine: line(w - 1, 0, w - 1, h); break;
      // bsSpacer draws nothing.
      default: break;
    }
  }

private:
  TBevel* FBevel;
};

class TBevelPeer : public TQtPeer {
public:
  explicit TBevelPeer(TBevel* bevel) : TQtPeer(bevel, new TBevelWidget(bevel)) {}

protected:
  void Apply(const AnsiString& name) override {
    TQtPeer::Apply(name);
    // The widget reads Shape and Style while painting, so a repaint is enough.
    if (Is(name, "Shape") || Is(name, "Style")) Widget()->update();
  }
};

class TImageWidget : public QWidget {
public:
  explicit TImageWidget(TImage* image) : FImage(image) {}
  // Converts the graphic once per Picture change instead of on every paint; no graphic gives a
  // null pixmap, which paintEvent skips.
  void Reload() {
    FPixmap = FImage->Picture()->Graphic() ? QPixmap::fromImage(GraphicToImage(*FImage->Picture()->Graphic())) : QPixmap();
    update();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    if (FPixmap.isNull()) return;
    QPainter p(this);
    // Stretch wins over Center. Centring can give negative offsets: a 140-pixel-wide image in a
    // 100-pixel widget is drawn at x = -20, cropping both sides evenly.
    if (FImage->Stretch()) p.drawPixmap(rect(), FPixmap);
    else if (FImage->Center()) p.drawPixmap((width() - FPixmap.width()) / 2, (height() - FPixmap.height()) / 2, FPixmap);
    else p.drawPixmap(0, 0, FPixmap);
  }

private:
  TImage* FImage;
  QPixmap FPixmap;
};

class TImagePeer : public TQtPeer {
public:
  explicit TImagePeer(TImage* image) : TQtPeer(image, new TImageWidget(image)) {}

protected:
  void Apply(const AnsiString& name) override {
    TQtPeer::Apply(name);
    // A new picture needs a reload; Stretch and Center only change where the cached pixmap is
    // drawn.
    if (Is(name, "Picture")) static_cast<TImageWidget*>(Widget())->Reload();
    if (Is(name, "Stretch") || Is(name, "Center")) Widget()->update();
  }
};

class TShapeWidget : public QWidget {
public:
  explicit TShapeWidget(TShape* shape) : FShape(shape) {}

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Wraps the Qt painter in a TCanvas so TShape draws with its own pen and brush.
    TCanvas canvas(&p);
    FShape->PaintOn(canvas);
  }

private:
  TShape* FShape;
};

class TShapePeer : public TQtPeer {
public:
  explicit TShapePeer(TShape* shape) : TQtPeer(shape, new TShapeWidget(shape)) {}

protected:
  void Apply(const AnsiString& name) override {
    TQtPeer::Apply(name);
    if (Is(name, "Shape") || Is(name, "Pen") || Is(name, "Brush")) Widget()->update();
  }
};

class TRadioGroupPeer : public TQtPeer {
public:
  // The button group is parented to the box and deleted with it; the grid layout installs itself
  // on the box by taking it as parent.
  explicit TRadioGroupPeer(TRadioGroup* group) : TQtPeer(group, new QGroupBox), FGroup(group) {
    FClickOnRelease = false;
    FButtons = new QButtonGroup(Widget());
    new QGridLayout(Widget());
    // Button ids are item indexes, so the clicked id goes straight to UserChose; clicks while
    // Syncing() is true are dropped.
    QObject::connect(FButtons, &QButtonGroup::idClicked, Context(), [this](int id) {
      if (!Syncing()) FGroup->UserChose(id);
    });
  }
  QButtonGroup* Buttons() const { return FButtons; }

protected:
  void Apply(const AnsiString& name) override {
    TQtPeer::Apply(name);
    auto* box = static_cast<QGroupBox*>(Widget());
    if (Is(name, "Text")) box->setTitle(ToQString(FGroup->ModelText()));
    if (Is(name, "Items") || Is(name, "Columns")) {
      // Deleting a button also takes it out of the group and the layout before the rebuild.
      for (QAbstractButton* b : FButtons->buttons()) delete b;
      auto* grid = static_cast<QGridLayout*>(box->layout());
      int n = FGroup->Items()->Count(), cols = std::max(1, FGroup->Columns());
      // Items fill column by column. Example: 5 items in 2 columns gives 3 rows, items 0-2 in
      // column 0 and 3-4 in column 1; with no items rows is 0 and the loop adds nothing.
      int rows = (n + cols - 1) / cols;
      for (int i = 0; i < n; ++i) {
        auto* b = new QRadioButton(ToQString(FGroup->Items()->Strings(i)));
        Watch(b);
        FButtons->addButton(b, i);
        grid->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
      }
    }
    if (Is(name, "Items") || Is(name, "ItemIndex") || Is(name, "Columns")) {
      // A valid ItemIndex checks its button. For -1 the checked button has to be cleared, which an
      // exclusive group refuses, so exclusivity is switched off around the uncheck.
      if (QAbstractButton* b = FButtons->button(FGroup->ItemIndex())) b->setChecked(true);
      else if (FButtons->checkedButton()) {
        FButtons->setExclusive(false);
        FButtons->checkedButton()->setChecked(false);
        FButtons->setExclusive(true);
      }
    }
  }

private:
  TRadioGroup* FGroup;
  QButtonGroup* FButtons;
};

// Shows the image of the button's state in every icon mode, so that the
// style neither greys nor tints it on its own.
void ShowGlyph(QAbstractButton* b, const TControl* c, const TBitmap* glyph, int32_t numGlyphs, bool stayDown) {
  // Priority: disabled, then held down, then staying down, then up.
  TButtonState state = !c->Enabled() ? bsDisabled : b->isDown() ? bsDown : stayDown ? bsExclusive : bsUp;
  QPixmap pm = GlyphPixmap(glyph, numGlyphs, state);
  QIcon icon;
  if (!pm.isNull())
    for (QIcon::Mode m : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
      for (QIcon::State st : {QIcon::Off, QIcon::On}) icon.addPixmap(pm, m, st);
  b->setIcon(icon);
  // A null pixmap clears the icon but leaves the previous icon size.
  if (!pm.isNull()) b->setIconSize(pm.size());
}

// Names after which the glyph is redrawn, "*" included; Enabled, Down and GroupIndex are here
// because they pick the disabled, down or exclusive image.
bool ChangesGlyph(const AnsiString& name) {
  return name == "*" || name == "Glyph" || name == "NumGlyphs" || name == "Enabled" || name == "Down" ||
         name == "GroupIndex";
}

class TBitBtnPeer : public TQtPeer {
public:
  explicit TBitBtnPeer(TBitBtn* button) : TQtPeer(button, new QPushButton), FButton(button) {
    FClickOnRelease = false;
    auto* b = static_cast<QPushButton*>(Widget());
    // Qt's clicked goes straight to the model's Click, with no Syncing() check.
    QObject::connect(b, &QPushButton::clicked, Context(), [this] { FButton->Click(); });
    // The clicked image shows while the mouse holds the button.
    QObject::connect(b, &QPushButton::pressed, Context(), [this] { UpdateGlyph(); });
    QObject::connect(b, &QPushButton::released, Context(), [this] { UpdateGlyph(); });
  }

protected:
  void Apply(const AnsiString& name) override {
    TQtPeer::Apply(name);
    auto* b = static_cast<QPushButton*>(Widget());
    if (Is(name, "Text")) b->setText(ToQString(FButton->ModelText()));
    if (Is(name, "Default")) b->setDefault(FButton->Default());
    if (ChangesGlyph(name)) UpdateGlyph();
  }

private:
  // A bit button never stays down, so stayDown is always false here.
  void UpdateGlyph() { ShowGlyph(static_cast<QPushButton*>(Widget()), FButton, FButton->Glyph(), FButton->NumGlyphs(), false); }
  TBitBtn* FButton;
};

class TSpeedButtonPeer : public TQtPeer {
public:
  explicit TSpeedButtonPeer(TSpeedButton* button) : TQtPeer(button, new QToolButton), FButton(button) {
    FClickOnRelease = false;
    // A click becomes UserPressed, which applies the group rules before Click.
    QObject::connect(Tool(), &QToolButton::clicked, Context(), [this] {
      if (!Syncing()) FButton->UserPressed();
    });
    QObject::connect(Tool(), &QToolButton::pressed, Context(), [this] { UpdateGlyph(); });
    QObject::connect(Tool(), &QToolButton::released, Context(), [this] { UpdateGlyph(); });
  }
  QToolButton* Tool() const { return static_cast<QToolButton*>(Widget()); }

protected:
  void Apply(const AnsiString& name) override {
    TQtPeer::Apply(name);
    if (Is(name, "Text")) Tool()->setText(ToQString(FButton->ModelText()));
    if (Is(name, "Flat")) Tool()->setAutoRaise(FButton->Flat());
    if (Is(name, "GroupIndex") || Is(name, "Down")) {
      // Only grouped buttons are checkable, and the checked state mirrors Down so the widget
      // matches the model even after it toggled itself.
      Tool()->setCheckable(FButton->GroupIndex() != 0);
      Tool()->setChecked(FButton->Down());
    }
    // Text matters here because UpdateGlyph picks the button style from whether the caption is
    // empty.
    if (ChangesGlyph(name) || Is(name, "Text")) UpdateGlyph();
  }

private:
  // Passes Down as stayDown so a down group member shows its exclusive image.
  void UpdateGlyph() {
    ShowGlyph(Tool(), FButton, FButton->Glyph(), FButton->NumGlyphs(), FButton->Down());
    // No glyph shows text only; a glyph with an empty caption shows the icon only; both show text
    // beside the icon.
    Tool()->setToolButtonStyle(FButton->Glyph()->Empty() ? Qt::ToolButtonTextOnly
                               : FButton->ModelText().empty() ? Qt::ToolButtonIconOnly
                                                              : Qt::ToolButtonTextBesideIcon);
  }
  TSpeedButton* FButton;
};

}  // namespace

// ---------------------------------------------------------------------------

BEGIN_CLASS(TPanel) {
  b.Property("Alignment", &TPanel::Alignment, &TPanel::SetAlignment).Default(taCenter);
  b.Property("BevelOuter", &TPanel::BevelOuter, &TPanel::SetBevelOuter).Default(bvRaised);
  b.Property("Caption", &TPanel::Caption, &TPanel::SetCaption);
  PublishInput(b, false);
}
TPanel::TPanel(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 185, 41); }
std::unique_ptr<TControlPeer> TPanel::CreatePeer() { return std::make_unique<TPanelPeer>(this); }
void TPanel::SetBevelOuter(TBevelCut cut) {
  FBevelOuter = cut;
  Changed("BevelOuter");
}
void TPanel::SetAlignment(TAlignment alignment) {
  FAlignment = alignment;
  Changed("Alignment");
}

BEGIN_CLASS(TPaintBox) {
  b.Property("Color", &TPaintBox::Color, &TPaintBox::SetColor).Default(clBtnFace);
  b.Property("OnPaint", &TPaintBox::OnPaint, &TPaintBox::OnPaint);
}
TPaintBox::TPaintBox(TComponent* owner) : TControl(owner), FIdleCanvas(std::make_unique<TCanvas>()) {
  SetBounds(0, 0, 105, 105);
}
TPaintBox::~TPaintBox() = default;
std::unique_ptr<TControlPeer> TPaintBox::CreatePeer() {
  return std::make_unique<TQtPeer>(this, new TPaintBoxWidget(this));
}
// During OnPaint this is the canvas bound to the Qt painter; at any other time drawing goes to the
// idle canvas.
TCanvas* TPaintBox::Canvas() const { return FPaintCanvas ? FPaintCanvas : FIdleCanvas.get(); }
void TPaintBox::PaintWith(QPainter* painter) {
  // The canvas lives in this stack frame, so FPaintCanvas may point to it only while OnPaint runs.
  TCanvas canvas(painter);
  TFont font;
  // The font comes from ShownFont, but its colour is taken from the model's Font, since a QFont
  // carries no colour.
  QFontToFont(ShownFont(this), font);
  font.SetColor(Font()->Color());
  canvas.SetFont(&font);
  // With ParentColor the brush takes the window colour from the widget's palette instead of Color.
  canvas.Brush()->SetColor(ParentColor() ? FromQColor(Widget()->palette().color(QPalette::Window)) : Color());
  FPaintCanvas = &canvas;
  // FPaintCanvas is cleared only when the life token has not expired during OnPaint; once it has,
  // no member is written.
  std::weak_ptr<bool> alive = LifeToken();
  OnPaint(this);
  if (!alive.expired()) FPaintCanvas = nullptr;
}

// ---------------------------------------------------------------------------

struct TTimer::TQtTimer {
  // The QTimer is held behind this struct and created only once a Qt application exists.
  std::unique_ptr<QTimer> Timer = std::make_unique<QTimer>();
};

BEGIN_CLASS(TTimer) {
  b.Property("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(true);
  b.Property("Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000);
  b.Property("OnTimer", &TTimer::OnTimer, &TTimer::OnTimer);
}
TTimer::TTimer(TComponent* owner) : TComponent(owner) { UpdateTimer(); }
TTimer::~TTimer() {
  // At process end the QTimer is released from its owner instead of being deleted.
  if (ProcessEnding() && FQt) (void)FQt->Timer.release();
}
void TTimer::SetEnabled(bool enabled) {
  FEnabled = enabled;
  UpdateTimer();
}
void TTimer::SetInterval(int32_t interval) {
  // Negative intervals become 0, and UpdateTimer keeps the timer stopped for 0 rather than letting
  // it fire continuously.
  FInterval = std::max(0, interval);
  UpdateTimer();
}
void TTimer::Loaded() {
  // While csLoading is set UpdateTimer keeps the timer stopped; this call re-evaluates it with the
  // loaded Enabled and Interval.
  TComponent::Loaded();
  UpdateTimer();
}
void TTimer::UpdateTimer() {
  // Without a Qt application nothing is created; a later setter or Loaded call creates the timer
  // then.
  if (!QtApplicationExists()) return;
  if (!FQt) {
    FQt = std::make_unique<TQtTimer>();
    // The connection's context is the QTimer itself, so it ends when that timer is deleted.
    QObject::connect(FQt->Timer.get(), &QTimer::timeout, FQt->Timer.get(), [this] { OnTimer(this); });
  }
  // start restarts the countdown, so every setter call resets the wait to a full interval.
  if (FEnabled && FInterval > 0 && !HasState(csLoading)) FQt->Timer->start(FInterval);
  else FQt->Timer->stop();
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TBevel) {
  b.Property("Shape", &TBevel::Shape, &TBevel::SetShape).Default(bsBox);
  b.Property("Style", &TBevel::Style, &TBevel::SetStyle).Default(bsLowered);
}
TBevel::TBevel(TComponent* owner) : TControl(owner) { SetBounds(0, 0, 50, 50); }
std::unique_ptr<TControlPeer> TBevel::CreatePeer() { return std::make_unique<TBevelPeer>(this); }
void TBevel::SetShape(TBevelShape shape) {
  FShape = shape;
  Changed("Shape");
}
void TBevel::SetStyle(TBevelStyle style) {
  FStyle = style;
  Changed("Style");
}

BEGIN_CLASS(TImage) {
  b.Property("Center", &TImage::Center, &TImage::SetCenter).Default(false);
  b.Property("Picture", &TImage::Picture, &TImage::SetPicture);
  b.Property("Stretch", &TImage::Stretch, &TImage::SetStretch).Default(false);
}
TImage::TImage(TComponent* owner) : TControl(owner), FPicture(std::make_unique<TPicture>()) {
  SetBounds(0, 0, 105, 105);
  // Any change to the picture reports Picture, including the Assign in SetPicture and edits made
  // through Picture() in place, so the widget reloads.
  FPicture->OnChange.Handler = [this](TObject*) { Changed("Picture"); };
}
TImage::~TImage() = default;
std::unique_ptr<TControlPeer> TImage::CreatePeer() { return std::make_unique<TImagePeer>(this); }
void TImage::SetPicture(TPicture* picture) {
  // A null picture is ignored and the current one kept.
  if (picture) FPicture->Assign(*picture);
}
void TImage::SetStretch(bool stretch) {
  FStretch = stretch;
  Changed("Stretch");
}
void TImage::SetCenter(bool center) {
  FCenter = center;
  Changed("Center");
}

BEGIN_CLASS(TShape) {
  b.Property("Brush", &TShape::Brush, &TShape::SetBrush);
  b.Property("Pen", &TShape::Pen, &TShape::SetPen);
  b.Property("Shape", &TShape::Shape, &TShape::SetShape).Default(stRectangle);
}
TShape::TShape(TComponent* owner)
    : TControl(owner), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
  SetBounds(0, 0, 65, 65);
  // Changes made through Pen() or Brush() directly also trigger a repaint.
  FPen->OnChange.Handler = [this](TObject*) { Changed("Pen"); };
  FBrush->OnChange.Handler = [this](TObject*) { Changed("Brush"); };
}
TShape::~TShape() = default;
std::unique_ptr<TControlPeer> TShape::CreatePeer() { return std::make_unique<TShapePeer>(this); }
void TShape::SetShape(TShapeType shape) {
  FShape = shape;
  Changed("Shape");
}
void TShape::SetPen(TPen* pen) {
  if (pen) FPen->Assign(*pen);
}
void TShape::SetBrush(TBrush* brush) {
  if (brush) FBrush->Assign(*brush);
}
void TShape::PaintOn(TCanvas& canvas) const {
  canvas.SetPen(FPen.get());
  canvas.SetBrush(FBrush.get());
  int32_t w = Width(), h = Height(), x = 0, y = 0;
  // Square and circle variants use the shorter side, centred. Example: 100 by 60 gives side 60 at
  // x 20, y 0.
  if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
    int32_t side = std::min(w, h);
    x = (w - side) / 2;
    y = (h - side) / 2;
    w = h = side;
  }
  // Only stEllipse and stCircle take the ellipse path; every other type goes to Rectangle.
  if (FShape == stEllipse || FShape == stCircle) canvas.Ellipse(x, y, x + w, y + h);
  else canvas.Rectangle(x, y, x + w, y + h);
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TRadioGroup) {
  b.Property("Caption", &TRadioGroup::Caption, &TRadioGroup::SetCaption);
  b.Property("Columns", &TRadioGroup::Columns, &TRadioGroup::SetColumns).Default(1);
  b.Property("ItemIndex", &TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex).Default(-1);
  b.Property("Items", &TRadioGroup::Items, &TRadioGroup::SetItems);
  PublishInput(b, true);
}
TRadioGroup::TRadioGroup(TComponent* owner) : TWinControl(owner), FItems(std::make_unique<TStringList>()) {
  // Takes part in tab focus by default.
  FTabStop = true;
  SetBounds(0, 0, 185, 105);
  FItems->OnChange.Handler = [this](TObject*) {
    // Shrinking the list below the selected item resets the selection to -1 directly, without
    // Click.
    if (FItemIndex >= FItems->Count()) FItemIndex = -1;
    Changed("Items");
  };
}
TRadioGroup::~TRadioGroup() = default;
std::unique_ptr<TControlPeer> TRadioGroup::CreatePeer() { return std::make_unique<TRadioGroupPeer>(this); }
void TRadioGroup::SetItems(TStrings* items) {
  if (items) FItems->Assign(*items);
}
void TRadioGroup::SetItemIndex(int index) {
  // Any index outside -1..Count-1 becomes -1. An unchanged index returns before Changed and Click,
  // so setting the same value never fires Click.
  if (index < -1 || index >= FItems->Count()) index = -1;
  if (index == FItemIndex) return;
  FItemIndex = index;
  Changed("ItemIndex");
  Click();
}
void TRadioGroup::SetColumns(int32_t columns) {
  // At least one column.
  FColumns = std::max(1, columns);
  Changed("Columns");
}
// Called from the peer after a user click, when Qt has already checked the button, so only the
// field and Click change and no Changed is sent. The index is not range-checked, since it comes
// from a button id.
void TRadioGroup::UserChose(int index) {
  if (index == FItemIndex) return;
  FItemIndex = index;
  Click();
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TBitBtn) {
  b.Property("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph);
  b.Property("Kind", &TBitBtn::Kind, &TBitBtn::SetKind).Default(bkCustom);
  b.Property("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs).Default(1);
}
TBitBtn::TBitBtn(TComponent* owner) : TButton(owner), FGlyph(std::make_unique<TBitmap>()) {
  FGlyph->OnChange.Handler = [this](TObject*) { Changed("Glyph"); };
}
TBitBtn::~TBitBtn() = default;
std::unique_ptr<TControlPeer> TBitBtn::CreatePeer() { return std::make_unique<TBitBtnPeer>(this); }
void TBitBtn::SetGlyph(TBitmap* glyph) {
  // Null clears the glyph instead of being ignored.
  if (glyph) FGlyph->Assign(*glyph);
  else FGlyph->Clear();
}
void TBitBtn::SetNumGlyphs(int32_t count) {
  // Keeps the count within 1 to 4: 0 becomes 1 and 6 becomes 4.
  FNumGlyphs = std::clamp(count, 1, 4);
  Changed("NumGlyphs");
}
void TBitBtn::SetKind(TBitBtnKind kind) {
  // Both tables are indexed by TBitBtnKind order. Example: bkRetry gives the caption "&Retry" and
  // mrRetry.
  static const char* const captions[] = {"", "OK", "Cancel", "&Help", "&Yes", "&No", "&Close", "Abort", "&Retry", "&Ignore", "&All"};
  static const TModalResult results[] = {mrNone, mrOk, mrCancel, mrNone, mrYes, mrNo, mrNone, mrAbort, mrRetry, mrIgnore, mrAll};
  FKind = kind;
  // bkCustom keeps the current caption and modal result.
  if (kind == bkCustom) return;
  SetCaption(captions[kind]);
  SetModalResult(results[kind]);
  // OK and Yes make the button the default and Cancel and No the cancel button; neither flag is
  // switched off here for other kinds.
  if (kind == bkOK || kind == bkYes) SetDefault(true);
  if (kind == bkCancel || kind == bkNo) SetCancel(true);
}

BEGIN_CLASS(TSpeedButton) {
  b.Property("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).Default(false);
  b.Property("Caption", &TSpeedButton::Caption, &TSpeedButton::SetCaption);
  b.Property("Down", &TSpeedButton::Down, &TSpeedButton::SetDown).Default(false);
  b.Property("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(true);
  b.Property("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
  b.Property("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0);
  b.Property("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs).Default(1);
}
TSpeedButton::TSpeedButton(TComponent* owner) : TControl(owner), FGlyph(std::make_unique<TBitmap>()) {
  SetBounds(0, 0, 23, 22);
  FGlyph->OnChange.Handler = [this](TObject*) { Changed("Glyph"); };
}
TSpeedButton::~TSpeedButton() = default;
std::unique_ptr<TControlPeer> TSpeedButton::CreatePeer() { return std::make_unique<TSpeedButtonPeer>(this); }
void TSpeedButton::SetGlyph(TBitmap* glyph) {
  if (glyph) FGlyph->Assign(*glyph);
  else FGlyph->Clear();
}
void TSpeedButton::SetNumGlyphs(int32_t count) {
  FNumGlyphs = std::clamp(count, 1, 4);
  Changed("NumGlyphs");
}
void TSpeedButton::SetGroupIndex(int32_t index) {
  FGroupIndex = index;
  Changed("GroupIndex");
}
void TSpeedButton::SetFlat(bool flat) {
  FFlat = flat;
  Changed("Flat");
}
void TSpeedButton::SetDown(bool down) {
  // Only grouped buttons can stay down; with GroupIndex 0 any request becomes up.
  if (FGroupIndex == 0) down = false;
  if (down == FDown) {
    Changed("Down");  // the widget may have toggled itself
    return;
  }
  FDown = down;
  Changed("Down");
  // Going down releases every other speed button of the same parent and group; their
  // SetDown(false) does not scan further, since only a change to down scans.
  if (down && Parent())
    for (int i = 0; i < Parent()->ControlCount(); ++i)
      if (auto* s = dynamic_cast<TSpeedButton*>(Parent()->Controls(i)); s && s != this && s->FGroupIndex == FGroupIndex)
        s->SetDown(false);
}
void TSpeedButton::UserPressed() {
  // Example: in group 1 with AllowAllUp false, pressing the down button calls SetDown(true); the
  // value is unchanged, so only Changed runs and re-checks the widget Qt had unchecked. Ungrouped
  // buttons go straight to Click.
  if (FGroupIndex != 0) {
    // Pressing the down button of a group lets it up only when all may be up.
    if (FDown && !FAllowAllUp) SetDown(true);
    else SetDown(!FDown);
  }
  Click();
}
