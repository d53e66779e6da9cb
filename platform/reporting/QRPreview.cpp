// The preview window on the user-interface layer's forms: a tool row of
// buttons and the page painted through the one canvas in a scrolling area.
#include "QRPreview.h"

#include <QPainter>
#include <QScrollArea>
#include <algorithm>
#include <cmath>

#include "Dialogs.h"
#include "QRExportDriver.h"
#include "QRPFile.h"
#include "QRPaint.h"
#include "QRPrint.h"
#include "QRTextFilters.h"
#include "QtBridge.h"
#include "QtPeer.h"

namespace {
TQRStandardPreview*& OpenPreview() {
  // One slot per process: each window's constructor stores itself here, and a destructor clears
  // the slot only if it still holds that window, so a newer window is never cleared by an older
  // one.
  static TQRStandardPreview* preview = nullptr;
  return preview;
}
TQuickRep*& Preparing() {
  // Set only while QRPrepareForPreview runs, so QRClosePreview can tell preparing apart from an
  // open window.
  static TQuickRep* report = nullptr;
  return report;
}
// The height of the tool row; the page view starts below it.
constexpr int ToolHeight = 34;
}  // namespace

// The widget that paints the page at the zoom.
class TQRPageWidget : public QWidget {
public:
  explicit TQRPageWidget(TQRPreviewPage* view) : FView(view) {}
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // With no pages or an index past the end, only the white background is painted.
    if (!FView->FPages || FView->FPage >= FView->FPages->PageCount()) return;
    // Scaling the painter lets QRPaintPage keep its page coordinates at any zoom.
    painter.scale(FView->FZoom, FView->FZoom);
    TCanvas canvas(&painter);
    QRPaintPage(*FView->FPages, FView->FPage, canvas);
  }

private:
  TQRPreviewPage* FView;
};

BEGIN_CLASS(TQRPreviewPage) {}

TQRPreviewPage::TQRPreviewPage(TComponent* owner) : TControl(owner) {}

std::unique_ptr<TControlPeer> TQRPreviewPage::CreatePeer() {
  auto* area = new QScrollArea();  // deleted with the peer
  area->setBackgroundRole(QPalette::Dark);
  area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // setWidget gives the scroll area ownership of the page widget.
  area->setWidget(new TQRPageWidget(this));
  return std::make_unique<TQtPeer>(this, area);
}

void TQRPreviewPage::ShowPage(const TQRPageModel* pages, int page, double zoom) {
  FPages = pages, FPage = page, FZoom = zoom;
  // Before the peer exists there is no scroll area; the values are kept and the paint event reads
  // them later.
  if (auto* area = qobject_cast<QScrollArea*>(Widget()); area && pages) {
    // The widget is sized to the paper times the zoom, so the scroll area shows scroll bars when
    // the page is larger than the view.
    const int w = int(std::lround(QRUnits::MMToPixels(pages->PaperWidthMM) * zoom));
    const int h = int(std::lround(QRUnits::MMToPixels(pages->PaperHeightMM) * zoom));
    area->widget()->resize(w, h);
    area->widget()->update();
  }
}

void TQRPreviewPage::PaintTo(QWidget* widget) const {
  // Renders the page widget itself, not the scroll area around it.
  if (auto* area = qobject_cast<QScrollArea*>(const_cast<TQRPreviewPage*>(this)->Widget()))
    area->widget()->render(widget);
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TQRStandardPreview) {}

TQRStandardPreview::TQRStandardPreview(TComponent* owner) : TForm(owner) {
  SetCaption("Preview");
  SetBounds(40, 40, 900, 960);
  struct TTool {
    const char* Caption;
    std::function<void()> Action;
  };
  // Each entry couples a button caption with the action its click runs.
  const TTool tools[] = {
      {"Whole page", [this] { SetZoomMode(qzWholePage); }}, {"100 %", [this] { SetZoomMode(qz100); }},
      {"Page width", [this] { SetZoomMode(qzPageWidth); }}, {"|<", [this] { FirstPage(); }},
      {"<", [this] { PriorPage(); }},                       {">", [this] { NextPage(); }},
      {">|", [this] { LastPage(); }},                       {"Print", [this] { Print(); }},
      {"Save", [this] { SaveClick(); }},                    {"Load", [this] { LoadClick(); }},
      {"Close", [this] { Close(); }}};
  int left = 4;
  for (const TTool& t : tools) {
    auto* b = new TButton(this);  // owned by the form
    b->SetCaption(t.Caption);
    // Captions longer than three characters get a 74-pixel button, the others 30: "|<" is 30 wide,
    // "100 %" is 74.
    const int w = int(std::strlen(t.Caption)) > 3 ? 74 : 30;
    b->SetBounds(left, 4, w, 26);
    // The action is copied into the handler because the tools array ends with the constructor.
    b->OnClick = [action = t.Action](TObject*) { action(); };
    b->SetParent(this);
    left += w + 4;
  }
  FPageLabel = new TLabel(this);
  FPageLabel->SetBounds(left + 8, 9, 140, 20);
  FPageLabel->SetParent(this);
  FView = new TQRPreviewPage(this);
  FView->SetParent(this);
  Relayout();
  // Registered last, once the tool row, label and view exist.
  OpenPreview() = this;
}

TQRStandardPreview::~TQRStandardPreview() {
  if (OpenPreview() == this) OpenPreview() = nullptr;
}

// The view fills the form below the tool row; the height is clamped at 0 for a form shorter than
// the tools.
void TQRStandardPreview::Relayout() { FView->SetBounds(0, ToolHeight, Width(), std::max(0, Height() - ToolHeight)); }

void TQRStandardPreview::SetReport(TQuickRep* report) {
  FReport = report;
  // Pages loaded from a file are released; FPages now points into the report, which must stay
  // alive while the window shows it.
  FOwnPages.reset();
  FPages = &report->Pages();
  SetCaption(report->ReportTitle().empty() ? AnsiString("Preview") : report->ReportTitle());
  // At least 10 %: a report Zoom of 5 gives 0.1.
  FZoom = std::max(10, report->Zoom()) / 100.0;
  FZoomMode = qz100;
  ShowPage(0);
}

void TQRStandardPreview::LoadFromFile(const AnsiString& fileName) {
  auto pages = std::make_unique<TQRPageModel>();
  // Loading fills a new model first, so if QRLoadPages raises, the window keeps showing its
  // previous pages.
  QRLoadPages(*pages, fileName);
  FOwnPages = std::move(pages);
  FPages = FOwnPages.get();
  // Without a report, export uses a default font and printing uses the default printer, one copy
  // and no title.
  FReport = nullptr;
  ShowPage(0);
}

void TQRStandardPreview::SaveToFile(const AnsiString& fileName) {
  if (!FPages) return;
  // Both sides are upper-cased, so ".Qrp" and ".QRP" match alike.
  const AnsiString ext = UpperCase(ExtractFileExt(fileName));
  if (ext == ".QRP") return QRSavePages(*FPages, fileName);
  TFont defaultFont;
  TFont* font = FReport ? FReport->Font() : &defaultFont;
  std::vector<TQRExportFilterEntry> filters = QRBuiltInFilters();
  for (const auto& e : QRExportFilterLibrary().Filters()) filters.push_back(e);
  // The first filter with a matching extension wins, so built-in filters come before the export
  // library's.
  for (const auto& e : filters)
    if ("." + UpperCase(e.Extension) == ext) {
      auto filter = e.Create(fileName);
      QRExportPages(*FPages, *filter, font);
      return;
    }
  throw EQRError("No filter writes " + ext + " files");
}

void TQRStandardPreview::SetZoomMode(TQRZoomMode mode) {
  FZoomMode = mode;
  if (!FPages) return;
  // The viewport is taken as the view less 24 and 8 pixels, and at least 50 each way.
  const double pw = QRUnits::MMToPixels(FPages->PaperWidthMM), ph = QRUnits::MMToPixels(FPages->PaperHeightMM);
  const double vw = std::max(50, FView->Width() - 24), vh = std::max(50, FView->Height() - 8);
  switch (mode) {
    // Whole page takes the smaller ratio so both sides fit; e.g. ratios 1.2 and 0.8 give 0.8.
    case qzWholePage: FZoom = std::min(vw / pw, vh / ph); break;
    case qzPageWidth: FZoom = vw / pw; break;
    // 100 % is exactly 1, whatever Zoom the report had.
    default: FZoom = 1; break;
  }
  ShowPage(FPageIndex);
}

void TQRStandardPreview::ShowPage(int index) {
  // With no pages the range is 0..0, so the index is always 0; moving before the first or past the
  // last page stays at the end.
  FPageIndex = std::clamp(index, 0, std::max(0, PageCount() - 1));
  FView->ShowPage(FPages, FPageIndex, FZoom);
  FPageLabel->SetCaption(PageCaption());
}

AnsiString TQRStandardPreview::PageCaption() const {
  // An empty model reads "Page 0 of 0".
  return "Page " + IntToStr(PageCount() ? FPageIndex + 1 : 0) + " of " + IntToStr(PageCount());
}

void TQRStandardPreview::Print() {
  if (!FPages) return;
  try {
    QRPrintToPrinter(*FPages, FReport ? FReport->PrinterSettings()->PrinterName : AnsiString(),
                     FReport ? FReport->PrinterSettings()->Copies : 1, FReport ? FReport->ReportTitle() : AnsiString());
  } catch (const Exception& e) {
    // Errors are shown as a message, so they do not leave the button's click.
    ShowMessage(e.Message);
  }
}

void TQRStandardPreview::SaveClick() {
  TSaveDialog dialog(nullptr);
  AnsiString filter = "Saved report pages (*.qrp)|*.qrp";
  std::vector<TQRExportFilterEntry> filters = QRBuiltInFilters();
  for (const auto& e : QRExportFilterLibrary().Filters()) filters.push_back(e);
  // The dialog's filter is description|pattern pairs joined by '|', with saved pages first and the
  // default.
  for (const auto& e : filters) filter += "|" + e.Description + " (*." + e.Extension + ")|*." + e.Extension;
  dialog.SetFilter(filter);
  dialog.SetDefaultExt("qrp");
  if (!dialog.Execute()) return;
  try {
    SaveToFile(dialog.FileName());
  } catch (const Exception& e) {
    ShowMessage(e.Message);
  }
}

void TQRStandardPreview::LoadClick() {
  TOpenDialog dialog(nullptr);
  dialog.SetFilter("Saved report pages (*.qrp)|*.qrp");
  dialog.SetDefaultExt("qrp");
  if (!dialog.Execute()) return;
  try {
    LoadFromFile(dialog.FileName());
  } catch (const Exception& e) {
    ShowMessage(e.Message);
  }
}

// ---------------------------------------------------------------------------

TQRStandardPreview* QRActivePreview() { return OpenPreview(); }

// While a report is being prepared, cancelling it comes first, so no window opens afterwards.
void QRClosePreview() {
  if (Preparing()) Preparing()->Cancel();
  else if (OpenPreview()) OpenPreview()->Close();
}

void TQRPHandler::Preview(const AnsiString& fileName) {
  EnsureQtApplication();
  // The window is modal and blocks until closed; an error from loading is not caught here and
  // reaches the caller.
  TQRStandardPreview preview(nullptr);
  preview.LoadFromFile(fileName);
  preview.ShowModal();
}

bool QRPrepareForPreview(TQuickRep* report) {
  Preparing() = report;
  struct TDone {
    // The destructor clears the slot even when Prepare raises, so QRClosePreview never cancels a
    // report that is no longer preparing.
    ~TDone() { Preparing() = nullptr; }
  } done;
  report->Prepare();
  return !report->Cancelled();
}

TQRPreviewHook QRWindowPreview() {
  return [](TQuickRep* report) {
    EnsureQtApplication();
    // A cancelled preparation opens no window.
    if (!QRPrepareForPreview(report)) return;
    TQRStandardPreview preview(nullptr);
    preview.SetReport(report);
    preview.ShowModal();
  };
}

void RegisterQRPreview() { SetQRPreviewHook(QRWindowPreview()); }
