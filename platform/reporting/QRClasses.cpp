// The engine's classes as report files see them: published properties,
// defaults, references that clear themselves when their target is freed,
// and the report's page geometry and band arrangement.
#include <algorithm>
#include <cmath>

#include "DBTables.h"
#include "QRChart.h"
#include "QuickRpt.h"

DEFINE_ENUM_TYPE(TQRPaperSize, "A4,Letter,Legal,A3,A5,Custom")
DEFINE_ENUM_TYPE(TPrinterOrientation, "poPortrait,poLandscape")
DEFINE_ENUM_TYPE(TQuickRepOption, "FirstPageHeader,LastPageFooter,Compression")
DEFINE_SET_TYPE(TQuickRepOptions, TQuickRepOption)
DEFINE_ENUM_TYPE(TQRBandType,
                 "rbTitle,rbPageHeader,rbDetail,rbPageFooter,rbSummary,rbGroupHeader,rbGroupFooter,rbSubDetail,"
                 "rbColumnHeader,rbOverlay,rbChild")
DEFINE_ENUM_TYPE(TQRShapeType, "qrsRectangle,qrsCircle,qrsHorLine,qrsVertLine,qrsTopAndBottom,qrsRightAndLeft")
DEFINE_ENUM_TYPE(TQRBarcodeType, "Code128,Code39,EAN13,EAN8,UPCA,QRCode")

namespace {

// A reference to another component: the target tells us when it is freed.
template <class T> void SetRef(TComponent* self, T*& field, T* value) {
  // A repeated value returns before FreeNotification is asked for again, and a null value asks for
  // nothing. The previous target is never told to stop notifying; if it is freed later, ClearRef
  // compares it with the field's current value and leaves the field alone.
  if (field == value) return;
  field = value;
  if (value) self->FreeNotification(value);
}

// The field is cast to TComponent before comparing, so a field of a derived type matches the freed
// component handed over as its base. The field is cleared only when it still holds that very
// object.
template <class T> void ClearRef(T*& field, const TComponent* freed) {
  if (field && static_cast<const TComponent*>(field) == freed) field = nullptr;
}

struct TPaperDims {
  double Width, Length;
};
// Millimetres, portrait.
TPaperDims PaperDims(TQRPaperSize size) {
  switch (size) {
    case qpLetter: return {215.9, 279.4};
    case qpLegal: return {215.9, 355.6};
    case qpA3: return {297, 420};
    case qpA5: return {148, 210};
    default: return {210, 297};
  }
}

}  // namespace

// ---------------------------------------------------------------------------

BEGIN_CLASS(TQRFrame) {
  // Each property names the same member as getter and setter, so reading and writing go straight
  // to the field with no setter logic.
  b.Property("Color", &TQRFrame::Color, &TQRFrame::Color).Default(clBlack);
  b.Property("DrawBottom", &TQRFrame::DrawBottom, &TQRFrame::DrawBottom).Default(false);
  b.Property("DrawLeft", &TQRFrame::DrawLeft, &TQRFrame::DrawLeft).Default(false);
  b.Property("DrawRight", &TQRFrame::DrawRight, &TQRFrame::DrawRight).Default(false);
  b.Property("DrawTop", &TQRFrame::DrawTop, &TQRFrame::DrawTop).Default(false);
  b.Property("Width", &TQRFrame::Width, &TQRFrame::Width).Default(1);
}

// All six frame values are copied from another frame; any other source goes to the base Assign.
void TQRFrame::Assign(const TPersistent& source) {
  if (auto* f = dynamic_cast<const TQRFrame*>(&source)) {
    DrawTop = f->DrawTop, DrawBottom = f->DrawBottom, DrawLeft = f->DrawLeft, DrawRight = f->DrawRight;
    Color = f->Color, Width = f->Width;
    return;
  }
  TPersistent::Assign(source);
}

// ---------------------------------------------------------------------------
// Page: the paper size is stored only when it is Custom; the margins always.

BEGIN_CLASS(TQRPage) {
  // The margins have no Default, so they are always written; Width and Length are written only
  // when SizeStored allows it.
  b.Property("BottomMargin", &TQRPage::BottomMargin, &TQRPage::SetBottomMargin);
  b.Property("LeftMargin", &TQRPage::LeftMargin, &TQRPage::SetLeftMargin);
  b.Property("Length", &TQRPage::Length, &TQRPage::SetLength).StoredIf(&TQRPage::SizeStored);
  b.Property("Orientation", &TQRPage::Orientation, &TQRPage::SetOrientation).Default(poPortrait);
  b.Property("PaperSize", &TQRPage::PaperSize, &TQRPage::SetPaperSize).Default(qpA4);
  b.Property("RightMargin", &TQRPage::RightMargin, &TQRPage::SetRightMargin);
  b.Property("TopMargin", &TQRPage::TopMargin, &TQRPage::SetTopMargin);
  b.Property("Width", &TQRPage::Width, &TQRPage::SetWidth).StoredIf(&TQRPage::SizeStored);
}

// A page with no report measures in millimetres.
TQRUnit TQRPage::Units() const { return FReport ? FReport->Units() : quMM; }

// The report resizes itself to the paper and arranges its bands again.
void TQRPage::Changed() {
  if (FReport) FReport->PageChanged();
}

// A named size recomputes width and length from millimetres into the report's current units.
// Custom keeps whatever width and length the page already has.
void TQRPage::SetPaperSize(TQRPaperSize size) {
  FPaperSize = size;
  if (size != qpCustom) {
    TPaperDims d = PaperDims(size);
    FWidth = QRUnits::FromMM(d.Width, Units());
    FLength = QRUnits::FromMM(d.Length, Units());
  }
  Changed();
}

// The stored width and length are not swapped here; PaperWidthMM and PaperHeightMM swap them when
// they read.
void TQRPage::SetOrientation(TPrinterOrientation o) {
  FOrientation = o;
  Changed();
}

// A size of its own makes the paper Custom.
void TQRPage::SetWidth(double v) {
  // Setting a width makes the paper Custom, so it is then written to the file.
  FWidth = v;
  FPaperSize = qpCustom;
  Changed();
}

void TQRPage::SetLength(double v) {
  FLength = v;
  FPaperSize = qpCustom;
  Changed();
}

// Converts a margin from the report's units to millimetres.
double TQRPage::MarginMM(double value) const { return QRUnits::ToMM(value, Units()); }

// In landscape the paper's width is the stored length. For example, A4 landscape is 297 mm wide
// and 210 mm high.
double TQRPage::PaperWidthMM() const {
  return QRUnits::ToMM(FOrientation == poLandscape ? FLength : FWidth, Units());
}

double TQRPage::PaperHeightMM() const {
  return QRUnits::ToMM(FOrientation == poLandscape ? FWidth : FLength, Units());
}

// All six values go through millimetres from the old unit to the new one. The paper size stays as
// it was, so a named size keeps its name.
void TQRPage::ConvertUnits(TQRUnit from, TQRUnit to) {
  auto conv = [&](double& v) { v = QRUnits::FromMM(QRUnits::ToMM(v, from), to); };
  conv(FWidth), conv(FLength), conv(FTopMargin), conv(FBottomMargin), conv(FLeftMargin), conv(FRightMargin);
}

// The other page's stored numbers are copied as they are, with no change of units, and then the
// report is notified once.
void TQRPage::Assign(const TPersistent& source) {
  if (auto* p = dynamic_cast<const TQRPage*>(&source)) {
    FPaperSize = p->FPaperSize, FOrientation = p->FOrientation;
    FWidth = p->FWidth, FLength = p->FLength;
    FTopMargin = p->FTopMargin, FBottomMargin = p->FBottomMargin;
    FLeftMargin = p->FLeftMargin, FRightMargin = p->FRightMargin;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

BEGIN_CLASS(TQRPrinterSettings) {
  b.Property("Copies", &TQRPrinterSettings::Copies, &TQRPrinterSettings::Copies).Default(1);
  b.Property("PrinterName", &TQRPrinterSettings::PrinterName, &TQRPrinterSettings::PrinterName).Default("");
}

// ---------------------------------------------------------------------------
// Bands

BEGIN_CLASS(TQRCustomBand) {
  b.Property("AfterPrint", &TQRCustomBand::AfterPrint, &TQRCustomBand::AfterPrint);
  b.Property("BeforePrint", &TQRCustomBand::BeforePrint, &TQRCustomBand::BeforePrint);
  b.Property("ForceNewPage", &TQRCustomBand::ForceNewPage, &TQRCustomBand::SetForceNewPage).Default(false);
  b.Property("Frame", &TQRCustomBand::Frame, &TQRCustomBand::SetFrame);
  b.Property("HasChild", &TQRCustomBand::HasChild, &TQRCustomBand::SetHasChild).Default(false);
}

// The band starts white at 200 by QRDefaults::BandHeight. ArrangeBands replaces its left, top and
// width once it sits in a report.
TQRCustomBand::TQRCustomBand(TComponent* owner) : TWinControl(owner), FFrame(std::make_unique<TQRFrame>()) {
  FColor = clWhite;
  SetBounds(0, 0, 200, QRDefaults::BandHeight);
}

TQRCustomBand::~TQRCustomBand() {
  // The child band loses its link to this band; the child itself is not freed here.
  if (FChildBand) FChildBand->FParentBand = nullptr;
}

// Null when the parent is not a report.
TQuickRep* TQRCustomBand::ParentReport() const { return dynamic_cast<TQuickRep*>(Parent()); }

void TQRCustomBand::SetParent(TWinControl* parent) {
  // The old report is saved before reparenting. This lets both the report the band leaves and the
  // one it joins rearrange. The check against the new parent keeps the same report from arranging
  // twice.
  TQuickRep* old = ParentReport();
  TWinControl::SetParent(parent);
  if (old && old != parent) old->ArrangeBands();
  if (TQuickRep* r = ParentReport()) r->ArrangeBands();
}

void TQRCustomBand::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  // Only a change of height rearranges the report. ArrangeBands itself sets each band's left, top
  // and width with its unchanged height, so its own calls here do not start another arrangement.
  const bool heightChanged = height != Height();
  TWinControl::SetBounds(left, top, width, height);
  if (heightChanged)
    if (TQuickRep* r = ParentReport()) r->ArrangeBands();
}

// Reading a report file restores the child band from its own object; only a
// change made at design time creates or frees one.
void TQRCustomBand::SetHasChild(bool v) {
  // This is a no-op while loading or when the value does not change.
  if (HasState(csLoading) || v == HasChild()) return;
  if (!v) {
    delete FChildBand;  // owned by our owner, who is told by its destructor
    return;
  }
  TComponent* owner = Owner();
  auto* child = new TQRChildBand(owner);  // freed by its owner
  if (owner) {
    // Picks the first free name counting from 1. If QRChildBand1 already exists, the child is
    // named QRChildBand2. Without an owner the child stays unnamed.
    for (int n = 1;; ++n) {
      AnsiString name = "QRChildBand" + IntToStr(n);
      if (!owner->FindComponent(name)) {
        child->SetName(name);
        break;
      }
    }
  }
  // The two bands are linked before the child gets its parent. SetParent then arranges the report
  // and places the child right after this band.
  child->SetParentBand(this);
  if (Parent()) child->SetParent(Parent());
}

void TQRCustomBand::Notification(TComponent* component, TOperation operation) {
  // A freed child band clears the link before the base class sees the notification.
  if (operation == opRemove && component && static_cast<TComponent*>(FChildBand) == component)
    FChildBand = nullptr;
  TWinControl::Notification(component, operation);
}

BEGIN_CLASS(TQRBand) { b.Property("BandType", &TQRBand::BandType, &TQRBand::SetBandType).Default(rbTitle); }

// Setting the same type does nothing. A new type changes the band's rank, so the report is
// arranged again.
void TQRBand::SetBandType(TQRBandType t) {
  if (t == FBandType) return;
  FBandType = t;
  if (TQuickRep* r = ParentReport()) r->ArrangeBands();
}

BEGIN_CLASS(TQRChildBand) {
  b.Property("ParentBand", &TQRChildBand::ParentBand, &TQRChildBand::SetParentBand);
}

TQRChildBand::~TQRChildBand() {
  // The parent band's link is cleared only if it still points at this child.
  if (FParentBand && FParentBand->FChildBand == this) FParentBand->FChildBand = nullptr;
}

void TQRChildBand::SetParentBand(TQRCustomBand* band) {
  // A band cannot be its own parent band; this throws before any link changes.
  if (band == this) throw EComponentError("A band cannot be its own parent band");
  // Unlinks from the previous parent band first.
  if (FParentBand && FParentBand->FChildBand == this) FParentBand->FChildBand = nullptr;
  SetRef<TQRCustomBand>(this, FParentBand, band);
  if (band) {
    // A band keeps at most one child. Any child it already had loses its parent band, and this
    // band takes its place.
    if (band->FChildBand && band->FChildBand != this) band->FChildBand->FParentBand = nullptr;
    band->FChildBand = this;
  }
  if (TQuickRep* r = ParentReport()) r->ArrangeBands();
}

void TQRChildBand::Notification(TComponent* component, TOperation operation) {
  // The parent band reference is cleared here; the base class then checks the child link.
  if (operation == opRemove) ClearRef(FParentBand, component);
  TQRCustomBand::Notification(component, operation);
}

BEGIN_CLASS(TQRGroup) {
  b.Property("Expression", &TQRGroup::Expression, &TQRGroup::SetExpression).Default("");
  b.Property("FooterBand", &TQRGroup::FooterBand, &TQRGroup::SetFooterBand);
  b.Property("Master", &TQRGroup::Master, &TQRGroup::SetMaster);
}

TQRGroup::~TQRGroup() = default;
void TQRGroup::SetFooterBand(TQRCustomBand* band) {
  // Changing the footer band rearranges the report; setting the master does not.
  SetRef(this, FFooterBand, band);
  if (TQuickRep* r = ParentReport()) r->ArrangeBands();
}
void TQRGroup::SetMaster(TComponent* master) { SetRef(this, FMaster, master); }

void TQRGroup::Notification(TComponent* component, TOperation operation) {
  // Either reference is cleared when its target is freed.
  if (operation == opRemove) {
    ClearRef(FFooterBand, component);
    ClearRef(FMaster, component);
  }
  TQRCustomBand::Notification(component, operation);
}

BEGIN_CLASS(TQRSubDetail) {
  b.Property("DataSet", &TQRSubDetail::DataSet, &TQRSubDetail::SetDataSet);
  b.Property("FooterBand", &TQRSubDetail::FooterBand, &TQRSubDetail::SetFooterBand);
  b.Property("HeaderBand", &TQRSubDetail::HeaderBand, &TQRSubDetail::SetHeaderBand);
  b.Property("Master", &TQRSubDetail::Master, &TQRSubDetail::SetMaster);
  // PrintIfEmpty defaults to true.
  b.Property("PrintIfEmpty", &TQRSubDetail::PrintIfEmpty, &TQRSubDetail::SetPrintIfEmpty).Default(true);
}

TQRSubDetail::~TQRSubDetail() = default;
// Setting the data set or the master only records the reference. Setting the header or footer band
// also rearranges the report.
void TQRSubDetail::SetDataSet(TDataSet* ds) { SetRef(this, FDataSet, ds); }
void TQRSubDetail::SetMaster(TComponent* master) { SetRef(this, FMaster, master); }
void TQRSubDetail::SetHeaderBand(TQRCustomBand* band) {
  SetRef(this, FHeaderBand, band);
  if (TQuickRep* r = ParentReport()) r->ArrangeBands();
}
void TQRSubDetail::SetFooterBand(TQRCustomBand* band) {
  SetRef(this, FFooterBand, band);
  if (TQuickRep* r = ParentReport()) r->ArrangeBands();
}

void TQRSubDetail::Notification(TComponent* component, TOperation operation) {
  // All four references are checked against the freed component.
  if (operation == opRemove) {
    ClearRef(FDataSet, component);
    ClearRef(FMaster, component);
    ClearRef(FHeaderBand, component);
    ClearRef(FFooterBand, component);
  }
  TQRCustomBand::Notification(component, operation);
}

BEGIN_CLASS(TQRStringsBand) {
  b.Property("Items", &TQRStringsBand::Items, &TQRStringsBand::SetItems);
  b.Property("Master", &TQRStringsBand::Master, &TQRStringsBand::SetMaster);
}

// The band owns its Items list.
TQRStringsBand::TQRStringsBand(TComponent* owner)
    : TQRCustomBand(owner), FItems(std::make_unique<TStringList>()) {}
TQRStringsBand::~TQRStringsBand() = default;
void TQRStringsBand::SetMaster(TComponent* master) { SetRef(this, FMaster, master); }

void TQRStringsBand::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove) ClearRef(FMaster, component);
  TQRCustomBand::Notification(component, operation);
}

// ---------------------------------------------------------------------------
// Printable controls

BEGIN_CLASS(TQRPrintable) {
  b.Property("Frame", &TQRPrintable::Frame, &TQRPrintable::SetFrame);
  b.Property("Transparent", &TQRPrintable::Transparent, &TQRPrintable::SetTransparent).Default(false);
}

// Every printable control starts white at the QRDefaults control size.
TQRPrintable::TQRPrintable(TComponent* owner) : TWinControl(owner), FFrame(std::make_unique<TQRFrame>()) {
  FColor = clWhite;
  SetBounds(0, 0, QRDefaults::ControlWidth, QRDefaults::ControlHeight);
}

BEGIN_CLASS(TQRLabel) {
  b.Property("Alignment", &TQRLabel::Alignment, &TQRLabel::SetAlignment).Default(taLeftJustify);
  b.Property("AutoSize", &TQRLabel::AutoSize, &TQRLabel::SetAutoSize).Default(true);
  b.Property("AutoStretch", &TQRLabel::AutoStretch, &TQRLabel::SetAutoStretch).Default(false);
  b.Property("Caption", &TQRLabel::Caption, &TQRLabel::SetCaption);
  b.Property("OnPrint", &TQRLabel::OnPrint, &TQRLabel::OnPrint);
  b.Property("WordWrap", &TQRLabel::WordWrap, &TQRLabel::SetWordWrap).Default(true);
}

TQRLabel::TQRLabel(TComponent* owner) : TQRPrintable(owner) {}

BEGIN_CLASS(TQRDBText) {
  b.Property("DataField", &TQRDBText::DataField, &TQRDBText::SetDataField).Default("");
  b.Property("DataSet", &TQRDBText::DataSet, &TQRDBText::SetDataSet);
}

TQRDBText::TQRDBText(TComponent* owner) : TQRLabel(owner) {}
TQRDBText::~TQRDBText() = default;
void TQRDBText::SetDataSet(TDataSet* ds) { SetRef(this, FDataSet, ds); }

AnsiString TQRDBText::PrintText() const {
  // The text is empty when there is no data set, when it is inactive, when the field name is
  // empty, or when no field has that name. Otherwise it is the field's display text.
  if (!FDataSet || !FDataSet->Active() || FDataField.empty()) return AnsiString();
  TField* f = FDataSet->FindField(FDataField);
  return f ? f->DisplayText() : AnsiString();
}

void TQRDBText::Notification(TComponent* component, TOperation operation) {
  // Clears the data set reference when that data set is freed.
  if (operation == opRemove) ClearRef(FDataSet, component);
  TQRLabel::Notification(component, operation);
}

BEGIN_CLASS(TQRMemo) {
  b.Property("Alignment", &TQRMemo::Alignment, &TQRMemo::SetAlignment).Default(taLeftJustify);
  b.Property("AutoStretch", &TQRMemo::AutoStretch, &TQRMemo::SetAutoStretch).Default(false);
  b.Property("Lines", &TQRMemo::Lines, &TQRMemo::SetLines);
  b.Property("WordWrap", &TQRMemo::WordWrap, &TQRMemo::SetWordWrap).Default(true);
}

TQRMemo::TQRMemo(TComponent* owner) : TQRPrintable(owner), FLines(std::make_unique<TStringList>()) {}

BEGIN_CLASS(TQRShape) {
  b.Property("Brush", &TQRShape::Brush, &TQRShape::SetBrush);
  b.Property("Pen", &TQRShape::Pen, &TQRShape::SetPen);
  b.Property("Shape", &TQRShape::Shape, &TQRShape::SetShape).Default(qrsRectangle);
}

TQRShape::TQRShape(TComponent* owner)
    : TQRPrintable(owner), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {}

BEGIN_CLASS(TQRImage) {
  b.Property("AutoSize", &TQRImage::AutoSize, &TQRImage::SetAutoSize).Default(false);
  b.Property("Center", &TQRImage::Center, &TQRImage::SetCenter).Default(false);
  b.Property("Picture", &TQRImage::Picture, &TQRImage::SetPicture);
  b.Property("Stretch", &TQRImage::Stretch, &TQRImage::SetStretch).Default(false);
}

TQRImage::TQRImage(TComponent* owner) : TQRPrintable(owner), FPicture(std::make_unique<TPicture>()) {}

BEGIN_CLASS(TQRDBImage) {
  b.Property("Center", &TQRDBImage::Center, &TQRDBImage::SetCenter).Default(false);
  b.Property("DataField", &TQRDBImage::DataField, &TQRDBImage::SetDataField).Default("");
  b.Property("DataSet", &TQRDBImage::DataSet, &TQRDBImage::SetDataSet);
  b.Property("Stretch", &TQRDBImage::Stretch, &TQRDBImage::SetStretch).Default(false);
}

TQRDBImage::TQRDBImage(TComponent* owner) : TQRPrintable(owner) {}
TQRDBImage::~TQRDBImage() = default;
void TQRDBImage::SetDataSet(TDataSet* ds) { SetRef(this, FDataSet, ds); }

void TQRDBImage::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove) ClearRef(FDataSet, component);
  TQRPrintable::Notification(component, operation);
}

BEGIN_CLASS(TQRRichText) { b.Property("Lines", &TQRRichText::Lines, &TQRRichText::SetLines); }

TQRRichText::TQRRichText(TComponent* owner) : TQRPrintable(owner), FLines(std::make_unique<TStringList>()) {}

BEGIN_CLASS(TQRDBRichText) {
  b.Property("DataField", &TQRDBRichText::DataField, &TQRDBRichText::SetDataField).Default("");
  b.Property("DataSet", &TQRDBRichText::DataSet, &TQRDBRichText::SetDataSet);
}

TQRDBRichText::~TQRDBRichText() = default;
void TQRDBRichText::SetDataSet(TDataSet* ds) { SetRef(this, FDataSet, ds); }

void TQRDBRichText::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove) ClearRef(FDataSet, component);
  TQRRichText::Notification(component, operation);
}

BEGIN_CLASS(TQRBarcode) {
  b.Property("BarText", &TQRBarcode::BarText, &TQRBarcode::SetBarText).Default("");
  b.Property("BarType", &TQRBarcode::BarType, &TQRBarcode::SetBarType).Default(bcCode128);
  b.Property("ShowText", &TQRBarcode::ShowText, &TQRBarcode::SetShowText).Default(true);
}

// The barcode derives from the image, so it prints as a picture. QRBarcodeImage refuses empty
// text, and BarText defaults to empty.
TQRBarcode::TQRBarcode(TComponent* owner) : TQRImage(owner) {}

BEGIN_CLASS(TQRTextFilter) {}
// Values are separated by a comma unless Separator says otherwise.
BEGIN_CLASS(TQRCSVFilter) { b.Property("Separator", &TQRCSVFilter::Separator, &TQRCSVFilter::Separator).Default(","); }
BEGIN_CLASS(TQRHTMLFilter) {}
BEGIN_CLASS(TQRCompositeReport) {}

// ---------------------------------------------------------------------------
// The report

BEGIN_CLASS(TQuickRep) {
  b.Property("AfterPrint", &TQuickRep::AfterPrint, &TQuickRep::AfterPrint);
  b.Property("BeforePrint", &TQuickRep::BeforePrint, &TQuickRep::BeforePrint);
  b.Property("DataSet", &TQuickRep::DataSet, &TQuickRep::SetDataSet);
  b.Property("OnStartPage", &TQuickRep::OnStartPage, &TQuickRep::OnStartPage);
  // By default the first page's header and the last page's footer both print, and Compression is
  // off.
  b.Property("Options", &TQuickRep::Options, &TQuickRep::SetOptions)
      .Default(TQuickRepOptions{qoFirstPageHeader, qoLastPageFooter});
  // Units before Page, so that a reader meets the margins in their units.
  b.Property("Units", &TQuickRep::Units, &TQuickRep::SetUnits).Default(quMM);
  b.Property("Page", &TQuickRep::Page, &TQuickRep::SetPage);
  b.Property("PrinterSettings", &TQuickRep::PrinterSettings, &TQuickRep::SetPrinterSettings);
  b.Property("ReportTitle", &TQuickRep::ReportTitle, &TQuickRep::SetReportTitle).Default("");
  b.Property("Zoom", &TQuickRep::Zoom, &TQuickRep::SetZoom).Default(100);
}

// The page is given this report, so its Units and Changed reach it. PageChanged runs in the body
// after every member exists and sizes the report to the paper.
TQuickRep::TQuickRep(TComponent* owner)
    : TWinControl(owner),
      FPage(std::make_unique<TQRPage>(this)),
      FPrinterSettings(std::make_unique<TQRPrinterSettings>()),
      FPages(std::make_unique<TQRPageModel>()) {
  FColor = clWhite;
  PageChanged();
}

TQuickRep::~TQuickRep() = default;

void TQuickRep::SetDataSet(TDataSet* ds) { SetRef(this, FDataSet, ds); }

// While a file is read the values already are in the new units.
void TQuickRep::SetUnits(TQRUnit u) {
  // Setting the same unit returns before any conversion. Outside loading, the page's values are
  // converted from the old unit to the new one before FUnits changes.
  if (u == FUnits) return;
  if (!HasState(csLoading)) FPage->ConvertUnits(FUnits, u);
  FUnits = u;
}

void TQuickRep::SetPrinterSettings(TQRPrinterSettings* s) {
  // A null object is ignored. Only Copies and PrinterName are copied into the report's own
  // settings; the object passed in is not kept.
  if (!s) return;
  FPrinterSettings->Copies = s->Copies;
  FPrinterSettings->PrinterName = s->PrinterName;
}

void TQuickRep::Notification(TComponent* component, TOperation operation) {
  // Clears the data set reference when that data set is freed.
  if (operation == opRemove) ClearRef(FDataSet, component);
  TWinControl::Notification(component, operation);
}

void TQuickRep::Loaded() {
  TWinControl::Loaded();
  // PageChanged returns early while loading. It runs once here to size the report and arrange the
  // bands read from the file.
  PageChanged();
}

int32_t TQuickRep::BandWidth() const {
  // This is the paper width less the left and right margins, rounded to whole pixels. For example,
  // 794 px of paper with margins of 38 px each leaves 718.
  return int32_t(std::lround(FPage->PaperWidthPx() - FPage->LeftPx() - FPage->RightPx()));
}

// The report shows the whole page at 100 %; its bands follow the margins.
void TQuickRep::PageChanged() {
  // While loading, Loaded does this afterwards.
  if (HasState(csLoading)) return;
  SetBounds(Left(), Top(), int32_t(std::lround(FPage->PaperWidthPx())), int32_t(std::lround(FPage->PaperHeightPx())));
  ArrangeBands();
}

void TQuickRep::ArrangeBands() {
  // FArranging stops re-entry through band bounds changes. Loading and destruction skip arranging
  // altogether.
  if (FArranging || HasState(csLoading) || HasState(csDestroying)) return;
  FArranging = true;
  try {
    const int32_t left = int32_t(std::lround(FPage->LeftPx()));
    int32_t top = int32_t(std::lround(FPage->TopPx()));
    const int32_t width = BandWidth();
    for (TQRCustomBand* band : BandsInPrintOrder()) {
      band->SetBounds(left, top, width, band->Height());
      // Bands stack downward from the top margin. With a 38 px margin and a 40 px first band, the
      // second band starts at 80.
      top += band->Height() + 2;  // a hairline of the page shows between bands
    }
  } catch (...) {
    // The flag is reset before rethrowing, so a failed arrangement does not block later ones.
    FArranging = false;
    throw;
  }
  FArranging = false;
}

namespace {
// Lower ranks print first; the page header even comes before the title. Group headers (3) precede
// group bands (4) and details (5). Sub-detail and strings bands share rank 6 with rbSubDetail.
// Child and unknown bands rank 11.
int TypeRank(const TQRCustomBand* band) {
  if (auto* b = dynamic_cast<const TQRBand*>(band)) {
    switch (b->BandType()) {
      case rbPageHeader: return 0;
      case rbTitle: return 1;
      case rbColumnHeader: return 2;
      case rbGroupHeader: return 3;
      case rbDetail: return 5;
      case rbSubDetail: return 6;
      case rbGroupFooter: return 7;
      case rbSummary: return 8;
      case rbPageFooter: return 9;
      case rbOverlay: return 10;
      default: return 11;
    }
  }
  if (dynamic_cast<const TQRGroup*>(band)) return 4;
  if (dynamic_cast<const TQRSubDetail*>(band) || dynamic_cast<const TQRStringsBand*>(band)) return 6;
  return 11;
}
}  // namespace

std::vector<TQRCustomBand*> TQuickRep::BandsInPrintOrder() const {
  std::vector<TQRCustomBand*> bands;
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* b = dynamic_cast<TQRCustomBand*>(Controls(i)); b && !dynamic_cast<TQRChildBand*>(b)) bands.push_back(b);
  // The stable sort keeps bands of equal rank in their control order.
  std::stable_sort(bands.begin(), bands.end(),
                   [](const TQRCustomBand* a, const TQRCustomBand* b) { return TypeRank(a) < TypeRank(b); });
  // Children follow their parent band, chains included.
  std::vector<TQRCustomBand*> ordered;
  for (TQRCustomBand* b : bands) {
    ordered.push_back(b);
    // Follows each band's chain of children, only while they sit in this report. A band already
    // placed ends the chain, so a loop of children cannot repeat forever.
    for (TQRCustomBand* c = b->ChildBand(); c && c->Parent() == this; c = c->ChildBand()) {
      if (std::find(ordered.begin(), ordered.end(), c) != ordered.end()) break;
      ordered.push_back(c);
    }
  }
  // Child bands reached by no chain (no parent band, or one outside this report) go last in
  // control order. For example, Title and Detail with child C give Title, Detail, C.
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* c = dynamic_cast<TQRChildBand*>(Controls(i)))
      if (std::find(ordered.begin(), ordered.end(), c) == ordered.end()) ordered.push_back(c);
  return ordered;
}

void RegisterQuickRepClasses() {
  RegisterClasses({&TQuickRep::StaticClass(), &TQRCustomBand::StaticClass(), &TQRBand::StaticClass(),
                   &TQRChildBand::StaticClass(), &TQRGroup::StaticClass(), &TQRSubDetail::StaticClass(),
                   &TQRStringsBand::StaticClass(), &TQRPrintable::StaticClass(), &TQRLabel::StaticClass(),
                   &TQRDBText::StaticClass(), &TQRMemo::StaticClass(), &TQRShape::StaticClass(),
                   &TQRImage::StaticClass(), &TQRDBImage::StaticClass(), &TQRRichText::StaticClass(),
                   &TQRDBRichText::StaticClass(), &TQRBarcode::StaticClass(), &TQRTextFilter::StaticClass(),
                   &TQRCSVFilter::StaticClass(), &TQRHTMLFilter::StaticClass(),
                   &TQRCompositeReport::StaticClass()});
  // The chart classes are registered along with the report classes.
  RegisterQRChartClasses();
}
