// Panels, bevels, images, shapes, radio groups, bit and speed buttons.
#pragma once

#include <memory>

#include "StdCtrls.h"

class TCanvas;
class QPainter;

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };
enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };
DECLARE_ENUM_TYPE(TBevelCut);
DECLARE_ENUM_TYPE(TBevelShape);
DECLARE_ENUM_TYPE(TBevelStyle);
DECLARE_ENUM_TYPE(TShapeType);

class TPanel : public TWinControl {
  DECLARE_CLASS(TPanel, TWinControl)
public:
  explicit TPanel(TComponent* owner);
  AnsiString Caption() const { return GetText(); }
  void SetCaption(const AnsiString& caption) { SetText(caption); }
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut cut);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment alignment);

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;

private:
  TBevelCut FBevelOuter = bvRaised;
  TAlignment FAlignment = taCenter;
};

// A surface the program paints: OnPaint draws on Canvas whenever the
// window system (or Invalidate, Repaint) asks for the picture.
class TPaintBox : public TControl {
  DECLARE_CLASS(TPaintBox, TControl)
public:
  explicit TPaintBox(TComponent* owner);
  ~TPaintBox() override;
  // The canvas of the paint in progress; outside OnPaint one that only measures.
  TCanvas* Canvas() const;
  TEvent<TObject*> OnPaint;
  // Called by the widget: paints through the painter.
  void PaintWith(QPainter* painter);

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;

private:
  std::unique_ptr<TCanvas> FIdleCanvas;
  TCanvas* FPaintCanvas = nullptr;
};

// Fires OnTimer every Interval milliseconds while Enabled, from the event
// loop (never while a handler runs). Without a widget layer it never fires.
class TTimer : public TComponent {
  DECLARE_CLASS(TTimer, TComponent)
public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);
  int32_t Interval() const { return FInterval; }
  void SetInterval(int32_t interval);
  TEvent<TObject*> OnTimer;
  // Starts or stops the timer for Enabled, Interval and OnTimer as they are now.
  void UpdateTimer();

protected:
  void Loaded() override;

private:
  struct TQtTimer;
  std::unique_ptr<TQtTimer> FQt;
  bool FEnabled = true;
  int32_t FInterval = 1000;
};

class TBevel : public TControl {
  DECLARE_CLASS(TBevel, TControl)
public:
  explicit TBevel(TComponent* owner);
  TBevelShape Shape() const { return FShape; }
  void SetShape(TBevelShape shape);
  TBevelStyle Style() const { return FStyle; }
  void SetStyle(TBevelStyle style);

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;

private:
  TBevelShape FShape = bsBox;
  TBevelStyle FStyle = bsLowered;
};

class TImage : public TControl {
  DECLARE_CLASS(TImage, TControl)
public:
  explicit TImage(TComponent* owner);
  ~TImage() override;
  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(TPicture* picture);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool stretch);
  bool Center() const { return FCenter; }
  void SetCenter(bool center);

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;

private:
  std::unique_ptr<TPicture> FPicture;
  bool FStretch = false, FCenter = false;
};

class TShape : public TControl {
  DECLARE_CLASS(TShape, TControl)
public:
  explicit TShape(TComponent* owner);
  ~TShape() override;
  TShapeType Shape() const { return FShape; }
  void SetShape(TShapeType shape);
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* pen);
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TBrush* brush);
  // Draws the shape on a canvas in the control's own coordinates.
  void PaintOn(class TCanvas& canvas) const;

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;

private:
  TShapeType FShape = stRectangle;
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
};

// A group box of radio buttons made from Items; ItemIndex is the chosen one.
class TRadioGroup : public TWinControl {
  DECLARE_CLASS(TRadioGroup, TWinControl)
public:
  explicit TRadioGroup(TComponent* owner);
  ~TRadioGroup() override;
  AnsiString Caption() const { return GetText(); }
  void SetCaption(const AnsiString& caption) { SetText(caption); }
  TStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* items);
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int index);
  int32_t Columns() const { return FColumns; }
  void SetColumns(int32_t columns);
  void UserChose(int index);

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;

private:
  std::unique_ptr<TStringList> FItems;
  int FItemIndex = -1;
  int32_t FColumns = 1;
};

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
DECLARE_ENUM_TYPE(TBitBtnKind);

// A button with a glyph: a bitmap of NumGlyphs images side by side (up,
// disabled, clicked, stays down); the image of the button's state is shown.
class TBitBtn : public TButton {
  DECLARE_CLASS(TBitBtn, TButton)
public:
  explicit TBitBtn(TComponent* owner);
  ~TBitBtn() override;
  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(TBitmap* glyph);
  int32_t NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int32_t count);
  TBitBtnKind Kind() const { return FKind; }
  void SetKind(TBitBtnKind kind);

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;

private:
  std::unique_ptr<TBitmap> FGlyph;
  int32_t FNumGlyphs = 1;
  TBitBtnKind FKind = bkCustom;
};

// A flat tool button. With a GroupIndex it stays Down, and the buttons of
// one group on one parent exclude each other.
class TSpeedButton : public TControl {
  DECLARE_CLASS(TSpeedButton, TControl)
public:
  explicit TSpeedButton(TComponent* owner);
  ~TSpeedButton() override;
  AnsiString Caption() const { return GetText(); }
  void SetCaption(const AnsiString& caption) { SetText(caption); }
  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(TBitmap* glyph);
  int32_t NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int32_t count);
  int32_t GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int32_t index);
  bool Down() const { return FDown; }
  void SetDown(bool down);
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool allow) { FAllowAllUp = allow; }
  bool Flat() const { return FFlat; }
  void SetFlat(bool flat);
  void UserPressed();

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;

private:
  std::unique_ptr<TBitmap> FGlyph;
  int32_t FNumGlyphs = 1, FGroupIndex = 0;
  bool FDown = false, FAllowAllUp = false, FFlat = true;
};
