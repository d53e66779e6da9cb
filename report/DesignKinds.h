// What the designer can place on a report: the kinds of its tool bar (class,
// name prefix, parent and first settings) and its own printable classes,
// which differ from the engine's only in being the designer's.
#pragma once

#include "QuickRpt.h"

class TA_ReportForm;

// The designer's printable classes. The mouse press and release events they
// publish come from TControl; the classes exist so report files name them.
class TAQRLabel : public TQRLabel {
  DECLARE_CLASS(TAQRLabel, TQRLabel)
public:
  using TQRLabel::TQRLabel;
};

class TAQRMemo : public TQRMemo {
  DECLARE_CLASS(TAQRMemo, TQRMemo)
public:
  using TQRMemo::TQRMemo;
};

class TAQRShape : public TQRShape {
  DECLARE_CLASS(TAQRShape, TQRShape)
public:
  using TQRShape::TQRShape;
};

class TAQRImage : public TQRImage {
  DECLARE_CLASS(TAQRImage, TQRImage)
public:
  using TQRImage::TQRImage;
};

class TAQRDBImage : public TQRDBImage {
  DECLARE_CLASS(TAQRDBImage, TQRDBImage)
public:
  using TQRDBImage::TQRDBImage;
};

// Kind numbers of the tool bar; 1 is the arrow (select, place nothing).
namespace DesignKind {
inline constexpr int Select = 1;
inline constexpr int Label = 2, Memo = 3, Shape = 4, Image = 5, DBImage = 6, Chart = 7, Barcode = 8,
                     RichText = 9, DBRichText = 10;
inline constexpr int Band = 11, ChildBand = 12, SubDetail = 13, Group = 14, StringsBand = 15;
inline constexpr int First = Label, Last = StringsBand;
}  // namespace DesignKind

// One row of the kinds table.
struct TDesignKindInfo {
  int Kind;
  const char* Hint;         // the tool bar button's hint
  const char* ClassName;    // the class created
  const char* NamePrefix;   // FirstFreeName's prefix
  bool OnBand;              // parent is the band under the point (else QuickRep1)
};

// The row of a kind, nullptr for a kind that creates nothing.
const TDesignKindInfo* DesignKindInfo(int kind);

// Bands and the report itself: the controls new printable controls go on.
bool IsBandLike(const TComponent* component);

// Registers the designer classes for streaming.
void RegisterDesignClasses();
