// The band report engine: the report, its bands and the printable controls
// on them, with the stored properties that report files keep. Preparing a
// report lays its bands out over the data into a page model (QRPageModel.h)
// that the preview paints, the printer replays, the saved page file stores
// and the export filters receive.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Controls.h"
#include "DB.h"
#include "Graphics.h"
#include "QRPageModel.h"
#include "QRUnits.h"
#include "ScopeGuard.h"
#include "StdCtrls.h"  // TAlignment
#include "TStringList.h"

class TQRExportFilter;
class TQuickRep;
class TQRCustomBand;

// ---------------------------------------------------------------------------
// Enumerations (the stored names are those of the RTTI tables).

enum TQRPaperSize { qpA4, qpLetter, qpLegal, qpA3, qpA5, qpCustom };
enum TPrinterOrientation { poPortrait, poLandscape };
enum TQuickRepOption { qoFirstPageHeader, qoLastPageFooter, qoCompression };
using TQuickRepOptions = TSet<TQuickRepOption>;
enum TQRBandType {
  rbTitle, rbPageHeader, rbDetail, rbPageFooter, rbSummary, rbGroupHeader, rbGroupFooter, rbSubDetail,
  rbColumnHeader, rbOverlay, rbChild
};
enum TQRShapeType { qrsRectangle, qrsCircle, qrsHorLine, qrsVertLine, qrsTopAndBottom, qrsRightAndLeft };
enum TQRBarcodeType { bcCode128, bcCode39, bcEAN13, bcEAN8, bcUPCA, bcQRCode };
DECLARE_ENUM_TYPE(TQRPaperSize);
DECLARE_ENUM_TYPE(TPrinterOrientation);
DECLARE_ENUM_TYPE(TQuickRepOption);
DECLARE_SET_TYPE(TQuickRepOptions);
DECLARE_ENUM_TYPE(TQRBandType);
DECLARE_ENUM_TYPE(TQRShapeType);
DECLARE_ENUM_TYPE(TQRBarcodeType);

// Events of the engine.
using TQRReportBeforePrintEvent = TEvent<TObject*, bool&>;   // Sender, var PrintReport
using TQRNotifyEvent = TEvent<TObject*>;
using TQRBandBeforePrintEvent = TEvent<TObject*, bool&>;     // Sender, var PrintBand
using TQRBandAfterPrintEvent = TEvent<TObject*, bool>;       // Sender, BandPrinted
using TQRLabelOnPrintEvent = TEvent<TObject*, AnsiString&>;  // Sender, var Value

// Raised for reports that cannot be prepared or printed.
class EQRError : public Exception {
  using Exception::Exception;
};

// Sizes of new parts, in pixels.
namespace QRDefaults {
inline constexpr int BandHeight = 40;
inline constexpr int ControlWidth = 65;
inline constexpr int ControlHeight = 17;
}  // namespace QRDefaults

// ---------------------------------------------------------------------------
// Sub-objects

// The lines drawn around a band or control.
class TQRFrame : public TPersistent {
  DECLARE_CLASS(TQRFrame, TPersistent)
public:
  bool DrawTop = false, DrawBottom = false, DrawLeft = false, DrawRight = false;
  TColor Color = clBlack;
  int32_t Width = 1;
  bool AnyFrame() const { return DrawTop || DrawBottom || DrawLeft || DrawRight; }
  void Assign(const TPersistent& source) override;
};

// The report's paper and margins. Values are in the report's Units;
// changing the Units converts them.
class TQRPage : public TPersistent {
  DECLARE_CLASS(TQRPage, TPersistent)
public:
  explicit TQRPage(TQuickRep* report = nullptr) : FReport(report) {}

  TQRPaperSize PaperSize() const { return FPaperSize; }
  // Any size but Custom sets Width and Length.
  void SetPaperSize(TQRPaperSize size);
  TPrinterOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TPrinterOrientation o);
  // The paper's size in portrait, as the paper size names it.
  double Width() const { return FWidth; }
  void SetWidth(double v);
  double Length() const { return FLength; }
  void SetLength(double v);
  double TopMargin() const { return FTopMargin; }
  void SetTopMargin(double v) { FTopMargin = v; Changed(); }
  double BottomMargin() const { return FBottomMargin; }
  void SetBottomMargin(double v) { FBottomMargin = v; Changed(); }
  double LeftMargin() const { return FLeftMargin; }
  void SetLeftMargin(double v) { FLeftMargin = v; Changed(); }
  double RightMargin() const { return FRightMargin; }
  void SetRightMargin(double v) { FRightMargin = v; Changed(); }
  bool SizeStored() const { return FPaperSize == qpCustom; }

  // The printed page (orientation applied) and margins in millimetres.
  double PaperWidthMM() const;
  double PaperHeightMM() const;
  double MarginMM(double value) const;
  // The same in pixels.
  double PaperWidthPx() const { return QRUnits::MMToPixels(PaperWidthMM()); }
  double PaperHeightPx() const { return QRUnits::MMToPixels(PaperHeightMM()); }
  double TopPx() const { return QRUnits::MMToPixels(MarginMM(FTopMargin)); }
  double BottomPx() const { return QRUnits::MMToPixels(MarginMM(FBottomMargin)); }
  double LeftPx() const { return QRUnits::MMToPixels(MarginMM(FLeftMargin)); }
  double RightPx() const { return QRUnits::MMToPixels(MarginMM(FRightMargin)); }

  void ConvertUnits(TQRUnit from, TQRUnit to);
  void Assign(const TPersistent& source) override;

private:
  TQRUnit Units() const;
  void Changed();
  TQuickRep* FReport;
  TQRPaperSize FPaperSize = qpA4;
  TPrinterOrientation FOrientation = poPortrait;
  double FWidth = 210, FLength = 297;
  double FTopMargin = 10, FBottomMargin = 10, FLeftMargin = 5, FRightMargin = 5;
};

class TQRPrinterSettings : public TPersistent {
  DECLARE_CLASS(TQRPrinterSettings, TPersistent)
public:
  int32_t Copies = 1;
  // The printer the report prints on; empty for the default one.
  AnsiString PrinterName;
};

// ---------------------------------------------------------------------------
// Bands

// Base of every band: a strip of the page as wide as the margins allow.
class TQRCustomBand : public TWinControl {
  DECLARE_CLASS(TQRCustomBand, TWinControl)
public:
  explicit TQRCustomBand(TComponent* owner);
  ~TQRCustomBand() override;

  bool ForceNewPage() const { return FForceNewPage; }
  void SetForceNewPage(bool v) { FForceNewPage = v; }
  TQRFrame* Frame() const { return FFrame.get(); }
  void SetFrame(TQRFrame* f) { if (f) FFrame->Assign(*f); }
  // Setting it creates (or frees) the child band that prints after this one.
  bool HasChild() const { return FChildBand != nullptr; }
  void SetHasChild(bool v);
  class TQRChildBand* ChildBand() const { return FChildBand; }

  // The report the band lies on, nullptr while it has none.
  TQuickRep* ParentReport() const;
  void SetParent(TWinControl* parent) override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

  TQRBandBeforePrintEvent BeforePrint;
  TQRBandAfterPrintEvent AfterPrint;

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TQRChildBand;
  bool FForceNewPage = false;
  std::unique_ptr<TQRFrame> FFrame;
  class TQRChildBand* FChildBand = nullptr;
};

class TQRBand : public TQRCustomBand {
  DECLARE_CLASS(TQRBand, TQRCustomBand)
public:
  using TQRCustomBand::TQRCustomBand;
  TQRBandType BandType() const { return FBandType; }
  void SetBandType(TQRBandType t);

private:
  TQRBandType FBandType = rbTitle;
};

// Prints right after its parent band, and not when the parent is suppressed.
class TQRChildBand : public TQRCustomBand {
  DECLARE_CLASS(TQRChildBand, TQRCustomBand)
public:
  using TQRCustomBand::TQRCustomBand;
  ~TQRChildBand() override;
  TQRCustomBand* ParentBand() const { return FParentBand; }
  void SetParentBand(TQRCustomBand* band);

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TQRCustomBand;
  TQRCustomBand* FParentBand = nullptr;
};

// A group header: prints whenever the value of Expression changes.
class TQRGroup : public TQRCustomBand {
  DECLARE_CLASS(TQRGroup, TQRCustomBand)
public:
  using TQRCustomBand::TQRCustomBand;
  ~TQRGroup() override;
  const AnsiString& Expression() const { return FExpression; }
  void SetExpression(const AnsiString& e) { FExpression = e; }
  TQRCustomBand* FooterBand() const { return FFooterBand; }
  void SetFooterBand(TQRCustomBand* band);
  // The report or a sub-detail whose records the group follows; nullptr
  // means the report.
  TComponent* Master() const { return FMaster; }
  void SetMaster(TComponent* master);

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  AnsiString FExpression;
  TQRCustomBand* FFooterBand = nullptr;
  TComponent* FMaster = nullptr;
};

// Prints one band per record of its own dataset after each record of its master.
class TQRSubDetail : public TQRCustomBand {
  DECLARE_CLASS(TQRSubDetail, TQRCustomBand)
public:
  using TQRCustomBand::TQRCustomBand;
  ~TQRSubDetail() override;
  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* ds);
  TComponent* Master() const { return FMaster; }
  void SetMaster(TComponent* master);
  TQRCustomBand* HeaderBand() const { return FHeaderBand; }
  void SetHeaderBand(TQRCustomBand* band);
  TQRCustomBand* FooterBand() const { return FFooterBand; }
  void SetFooterBand(TQRCustomBand* band);
  bool PrintIfEmpty() const { return FPrintIfEmpty; }
  void SetPrintIfEmpty(bool v) { FPrintIfEmpty = v; }

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  TDataSet* FDataSet = nullptr;
  TComponent* FMaster = nullptr;
  TQRCustomBand* FHeaderBand = nullptr;
  TQRCustomBand* FFooterBand = nullptr;
  bool FPrintIfEmpty = true;
};

// Prints one band per line of Items after each record of its master.
class TQRStringsBand : public TQRCustomBand {
  DECLARE_CLASS(TQRStringsBand, TQRCustomBand)
public:
  explicit TQRStringsBand(TComponent* owner);
  ~TQRStringsBand() override;
  TStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* items) { FItems->Assign(*items); }
  TComponent* Master() const { return FMaster; }
  void SetMaster(TComponent* master);
  // The line being printed (empty outside printing).
  const AnsiString& Item() const { return FItem; }

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TQRRenderer;
  std::unique_ptr<TStringList> FItems;
  TComponent* FMaster = nullptr;
  AnsiString FItem;
};

// ---------------------------------------------------------------------------
// Printable controls

class TQRPrintable : public TWinControl {
  DECLARE_CLASS(TQRPrintable, TWinControl)
public:
  explicit TQRPrintable(TComponent* owner);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool v) { FTransparent = v; }
  TQRFrame* Frame() const { return FFrame.get(); }
  void SetFrame(TQRFrame* f) { if (f) FFrame->Assign(*f); }

private:
  bool FTransparent = false;
  std::unique_ptr<TQRFrame> FFrame;
};

class TQRLabel : public TQRPrintable {
  DECLARE_CLASS(TQRLabel, TQRPrintable)
public:
  explicit TQRLabel(TComponent* owner);
  AnsiString Caption() const { return GetText(); }
  void SetCaption(const AnsiString& c) { SetText(c); }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment a) { FAlignment = a; }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v) { FAutoSize = v; }
  bool AutoStretch() const { return FAutoStretch; }
  void SetAutoStretch(bool v) { FAutoStretch = v; }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool v) { FWordWrap = v; }
  // The text the label prints before its OnPrint event (a DB text's field).
  virtual AnsiString PrintText() const { return Caption(); }

  TQRLabelOnPrintEvent OnPrint;

private:
  TAlignment FAlignment = taLeftJustify;
  bool FAutoSize = true;
  bool FAutoStretch = false;
  bool FWordWrap = true;
};

// A label showing a field of a dataset.
class TQRDBText : public TQRLabel {
  DECLARE_CLASS(TQRDBText, TQRLabel)
public:
  explicit TQRDBText(TComponent* owner);
  ~TQRDBText() override;
  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* ds);
  const AnsiString& DataField() const { return FDataField; }
  void SetDataField(const AnsiString& f) { FDataField = f; }
  AnsiString PrintText() const override;

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  TDataSet* FDataSet = nullptr;
  AnsiString FDataField;
};

class TQRMemo : public TQRPrintable {
  DECLARE_CLASS(TQRMemo, TQRPrintable)
public:
  explicit TQRMemo(TComponent* owner);
  TStrings* Lines() const { return FLines.get(); }
  void SetLines(TStrings* lines) { FLines->Assign(*lines); }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment a) { FAlignment = a; }
  bool AutoStretch() const { return FAutoStretch; }
  void SetAutoStretch(bool v) { FAutoStretch = v; }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool v) { FWordWrap = v; }

private:
  std::unique_ptr<TStringList> FLines;
  TAlignment FAlignment = taLeftJustify;
  bool FAutoStretch = false;
  bool FWordWrap = true;
};

class TQRShape : public TQRPrintable {
  DECLARE_CLASS(TQRShape, TQRPrintable)
public:
  explicit TQRShape(TComponent* owner);
  TQRShapeType Shape() const { return FShape; }
  void SetShape(TQRShapeType s) { FShape = s; }
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* p) { if (p) FPen->Assign(*p); }
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TBrush* b) { if (b) FBrush->Assign(*b); }

private:
  TQRShapeType FShape = qrsRectangle;
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
};

class TQRImage : public TQRPrintable {
  DECLARE_CLASS(TQRImage, TQRPrintable)
public:
  explicit TQRImage(TComponent* owner);
  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(TPicture* p) { if (p) FPicture->Assign(*p); }
  bool Stretch() const { return FStretch; }
  void SetStretch(bool v) { FStretch = v; }
  bool Center() const { return FCenter; }
  void SetCenter(bool v) { FCenter = v; }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v) { FAutoSize = v; }

private:
  std::unique_ptr<TPicture> FPicture;
  bool FStretch = false;
  bool FCenter = false;
  bool FAutoSize = false;
};

class TQRDBImage : public TQRPrintable {
  DECLARE_CLASS(TQRDBImage, TQRPrintable)
public:
  explicit TQRDBImage(TComponent* owner);
  ~TQRDBImage() override;
  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* ds);
  const AnsiString& DataField() const { return FDataField; }
  void SetDataField(const AnsiString& f) { FDataField = f; }
  bool Stretch() const { return FStretch; }
  void SetStretch(bool v) { FStretch = v; }
  bool Center() const { return FCenter; }
  void SetCenter(bool v) { FCenter = v; }

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  TDataSet* FDataSet = nullptr;
  AnsiString FDataField;
  bool FStretch = false;
  bool FCenter = false;
};

// Rich text: Lines hold the text in the rich text format (or plain text).
class TQRRichText : public TQRPrintable {
  DECLARE_CLASS(TQRRichText, TQRPrintable)
public:
  explicit TQRRichText(TComponent* owner);
  TStrings* Lines() const { return FLines.get(); }
  void SetLines(TStrings* lines) { FLines->Assign(*lines); }
  // The text as printed: one entry per line.
  virtual std::vector<AnsiString> PrintLines() const;

private:
  std::unique_ptr<TStringList> FLines;
};

class TQRDBRichText : public TQRRichText {
  DECLARE_CLASS(TQRDBRichText, TQRRichText)
public:
  using TQRRichText::TQRRichText;
  ~TQRDBRichText() override;
  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* ds);
  const AnsiString& DataField() const { return FDataField; }
  void SetDataField(const AnsiString& f) { FDataField = f; }
  std::vector<AnsiString> PrintLines() const override;

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  TDataSet* FDataSet = nullptr;
  AnsiString FDataField;
};

// A barcode is an image whose picture is made from BarText.
class TQRBarcode : public TQRImage {
  DECLARE_CLASS(TQRBarcode, TQRImage)
public:
  explicit TQRBarcode(TComponent* owner);
  const AnsiString& BarText() const { return FBarText; }
  void SetBarText(const AnsiString& t) { FBarText = t; }
  TQRBarcodeType BarType() const { return FBarType; }
  void SetBarType(TQRBarcodeType t) { FBarType = t; }
  bool ShowText() const { return FShowText; }
  void SetShowText(bool v) { FShowText = v; }

private:
  AnsiString FBarText;
  TQRBarcodeType FBarType = bcCode128;
  bool FShowText = true;
};

// ---------------------------------------------------------------------------
// Filters and other stored components

class TQRTextFilter : public TComponent {
  DECLARE_CLASS(TQRTextFilter, TComponent)
public:
  using TComponent::TComponent;
};

class TQRCSVFilter : public TComponent {
  DECLARE_CLASS(TQRCSVFilter, TComponent)
public:
  using TComponent::TComponent;
  AnsiString Separator = ",";
};

class TQRHTMLFilter : public TComponent {
  DECLARE_CLASS(TQRHTMLFilter, TComponent)
public:
  using TComponent::TComponent;
};

class TQRCompositeReport : public TComponent {
  DECLARE_CLASS(TQRCompositeReport, TComponent)
public:
  using TComponent::TComponent;
};

// ---------------------------------------------------------------------------
// The report

// Reads a group's expression for the current record. Installed by the
// report subsystem (its script evaluator); without one the expression is a
// field name of the group's master dataset.
using TQRExpressionEvaluator = std::function<AnsiString(TQRGroup* group, const AnsiString& expression)>;
// Installs an evaluator and gives back the previous one (empty: none).
TQRExpressionEvaluator SetQRExpressionEvaluator(TQRExpressionEvaluator evaluator);
using TQRExpressionEvaluatorScope = THookScope<TQRExpressionEvaluator, &SetQRExpressionEvaluator>;

class TQuickRep : public TWinControl {
  DECLARE_CLASS(TQuickRep, TWinControl)
public:
  explicit TQuickRep(TComponent* owner);
  ~TQuickRep() override;

  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* ds);
  TQuickRepOptions Options() const { return FOptions; }
  void SetOptions(TQuickRepOptions o) { FOptions = o; }
  TQRUnit Units() const { return FUnits; }
  void SetUnits(TQRUnit u);
  TQRPage* Page() const { return FPage.get(); }
  void SetPage(TQRPage* p) { if (p) FPage->Assign(*p); }
  const AnsiString& ReportTitle() const { return FReportTitle; }
  void SetReportTitle(const AnsiString& t) { FReportTitle = t; }
  int32_t Zoom() const { return FZoom; }
  void SetZoom(int32_t z) { FZoom = z; }
  TQRPrinterSettings* PrinterSettings() const { return FPrinterSettings.get(); }
  void SetPrinterSettings(TQRPrinterSettings* s);

  TQRReportBeforePrintEvent BeforePrint;
  TQRNotifyEvent AfterPrint;
  TQRNotifyEvent OnStartPage;

  // Run time.
  int32_t PageNumber() const { return FPageNumber; }
  bool Printing() const { return FPrinting; }
  // Lays the report out into Pages(); raises what the events raise, and the
  // engine stays usable afterwards.
  void Prepare();
  // From an event: the next band starts a new page.
  void NewPage();
  // Asks a running Prepare to stop after the current band.
  void Cancel() { FCancelRequested = true; }
  bool Cancelled() const { return FCancelled; }
  const TQRPageModel& Pages() const { return *FPages; }
  TQRPageModel& Pages() { return *FPages; }
  // Prepares and drives the filter with the pages.
  void ExportToFilter(TQRExportFilter& filter);
  // Prepares and shows the preview (installed by the preview module).
  void Preview();
  // Prepares and prints on the printer (or the PDF file, when one is set).
  void Print();
  // Prepares and prints the full pages to a PDF file.
  void PrintToPDF(const AnsiString& fileName);

  // Bands in print order (design view and the engine share it).
  std::vector<TQRCustomBand*> BandsInPrintOrder() const;
  // Width of every band in pixels: the page between its side margins.
  int32_t BandWidth() const;
  // Places the bands below each other inside the margins.
  void ArrangeBands();

  void Loaded() override;

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TQRRenderer;
  friend class TQRPage;
  void PageChanged();
  TDataSet* FDataSet = nullptr;
  TQuickRepOptions FOptions{qoFirstPageHeader, qoLastPageFooter};
  TQRUnit FUnits = quMM;
  std::unique_ptr<TQRPage> FPage;
  AnsiString FReportTitle;
  int32_t FZoom = 100;
  std::unique_ptr<TQRPrinterSettings> FPrinterSettings;
  std::unique_ptr<TQRPageModel> FPages;
  int32_t FPageNumber = 0;
  bool FPrinting = false;
  bool FNewPageRequested = false;
  bool FCancelRequested = false;
  bool FCancelled = false;
  bool FArranging = false;
};

// What TQuickRep::Preview does. Never empty: until the preview window is
// installed (where it lives), and after an empty one is installed, a preview
// prepares the pages as if its window were closed at once.
using TQRPreviewHook = std::function<void(TQuickRep* report)>;
// Installs a hook and gives back the previous one.
TQRPreviewHook SetQRPreviewHook(TQRPreviewHook hook);
using TQRPreviewHookScope = THookScope<TQRPreviewHook, &SetQRPreviewHook>;

// Registers the engine's classes for streaming.
void RegisterQuickRepClasses();
