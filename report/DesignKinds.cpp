// The designer's kinds table and printable classes.
#include "DesignKinds.h"

#include <array>

#include "QRChart.h"

// Each of these five class definitions goes with a class of DesignKinds.h, and
// RegisterDesignClasses registers the same five through StaticClass.
BEGIN_CLASS(TAQRLabel) {}
BEGIN_CLASS(TAQRMemo) {}
BEGIN_CLASS(TAQRShape) {}
BEGIN_CLASS(TAQRImage) {}
BEGIN_CLASS(TAQRDBImage) {}

namespace {

// Rows are in kind-number order, so row index is kind minus First: Label (2) is row 0 and
// StringsBand (15) is row 13, which gives the 14 rows. OnBand is true for the nine printable
// controls and false for the five bands.
constexpr std::array<TDesignKindInfo, 14> Kinds{{
    {DesignKind::Label, "QRLabel", "TAQRLabel", "qrLabel", true},
    {DesignKind::Memo, "QRMemo", "TAQRMemo", "qrMemo", true},
    {DesignKind::Shape, "QRShape", "TAQRShape", "qrShape", true},
    {DesignKind::Image, "QRImage", "TAQRImage", "qrImage", true},
    {DesignKind::DBImage, "QRDBImage", "TAQRDBImage", "qrDbImage", true},
    {DesignKind::Chart, "QRGraph", "TQRChart", "qrChart", true},
    {DesignKind::Barcode, "QRBarcode", "TQRBarcode", "qrBarcode", true},
    {DesignKind::RichText, "QRRichText", "TQRRichText", "qrRichText", true},
    {DesignKind::DBRichText, "QRDBRichText", "TQRDBRichText", "qrDbRichText", true},
    {DesignKind::Band, "QRBand", "TQRBand", "QRBand", false},
    {DesignKind::ChildBand, "QRChildBand", "TQRChildBand", "QRChildBand", false},
    {DesignKind::SubDetail, "QRSubDetail", "TQRSubDetail", "QRSubDetail", false},
    {DesignKind::Group, "QRGroup", "TQRGroup", "QRGroup", false},
    {DesignKind::StringsBand, "QRStringsBand", "TQRStringsBand", "QRStringsBand", false},
}};

// The table lists every kind from the first to the last in order.
constexpr bool KindsInOrder() {
  // Row i must hold First + i. Together with the last-row test this makes a missing, extra or
  // misplaced row fail the static_assert below at compile time.
  for (size_t i = 0; i < Kinds.size(); ++i)
    if (Kinds[i].Kind != DesignKind::First + int(i)) return false;
  return Kinds.back().Kind == DesignKind::Last;
}
static_assert(KindsInOrder());

}  // namespace

const TDesignKindInfo* DesignKindInfo(int kind) {
  // Select (1) and any number outside First..Last give nullptr. For example, Chart (7) gives row 7
  // - 2 = 5.
  if (kind < DesignKind::First || kind > DesignKind::Last) return nullptr;
  return &Kinds[size_t(kind - DesignKind::First)];
}

bool IsBandLike(const TComponent* component) {
  return dynamic_cast<const TQRCustomBand*>(component) || dynamic_cast<const TQuickRep*>(component);
}

void RegisterDesignClasses() {
  RegisterClasses({&TAQRLabel::StaticClass(), &TAQRMemo::StaticClass(), &TAQRShape::StaticClass(),
                   &TAQRImage::StaticClass(), &TAQRDBImage::StaticClass()});
  // Chart classes are registered by QRChart.h, apart from the five above.
  RegisterQRChartClasses();
}
