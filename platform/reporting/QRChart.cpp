// Report charts and graphs: the link between the band painter and the
// charts, which print as pictures of three times the page's resolution so
// that lines and texts stay sharp in PDF.
#include "QRChart.h"

#include "ChartDrawing.h"

BEGIN_CLASS(TQRDBChart) {}

BEGIN_CLASS(TQRChart) {}

// The size a chart is placed with on the design surface.
TQRChart::TQRChart(TComponent* owner) : TQRPrintable(owner) { SetBounds(0, 0, 370, 200); }

TQRDBChart* TQRChart::Chart() const {
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* c = dynamic_cast<TQRDBChart*>(Controls(i))) return c;
  return nullptr;
}

TQRDBChart* TQRChart::CreateInnerChart() {
  auto* inner = new TQRDBChart(Owner());  // freed by its owner, or with this chart as its child
  try {
    inner->SetName(Name() + "_QRDBChart");
    inner->SetParent(this);
  } catch (...) {
    delete inner;
    throw;
  }
  inner->SetBounds(Left(), Top(), Width(), Height());
  inner->Title()->Text()->Clear();
  inner->Title()->Text()->Add(inner->ClassName());
  return inner;
}

BEGIN_CLASS(TQRGraph) {
  b.Property("DBChartName", &TQRGraph::DBChartName, &TQRGraph::SetDBChartName).Default("");
}

TQRGraph::TQRGraph(TComponent* owner) : TQRPrintable(owner) {}

TCustomChart* TQRGraph::Chart() const {
  if (FDBChartName.empty() || !Owner()) return nullptr;
  return dynamic_cast<TCustomChart*>(Owner()->FindComponent(FDBChartName));
}

void TQRGraph::Refresh() {
  if (TCustomChart* chart = Chart()) chart->RefreshData();
  Changed("Picture");
}

TCustomChart* QRPrintedChart(const TQRPrintable* control) {
  if (auto* chart = dynamic_cast<const TQRChart*>(control)) return chart->Chart();
  if (auto* graph = dynamic_cast<const TQRGraph*>(control)) return graph->Chart();
  return nullptr;
}

bool QRChartImage(const TQRPrintable* control, int32_t w, int32_t h, bool refresh, std::string& png) {
  png.clear();
  TCustomChart* chart = QRPrintedChart(control);
  if (!chart || w <= 0 || h <= 0) return false;
  if (refresh) chart->RefreshData();
  png = ChartToPNG(*chart, w, h, QRChartScale);
  return !png.empty();
}

void RegisterQRChartClasses() {
  RegisterChartClasses();
  RegisterClasses({&TQRChart::StaticClass(), &TQRDBChart::StaticClass(), &TQRGraph::StaticClass()});
}
