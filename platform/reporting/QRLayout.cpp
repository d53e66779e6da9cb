// Layout and pagination: runs the report's bands over its data in print
// order, fires their events and places what they draw on pages, keeping
// page footers clear, group headers with what follows them and stretched
// bands whole across page breaks. The rules are written down in
// docs/report-layout.md.
#include <algorithm>
#include <cmath>
#include <map>

#include "DBTables.h"
#include "QRMeasure.h"
#include "QRRender.h"
#include "QuickRpt.h"

namespace {

TQRExpressionEvaluator& Evaluator() {
  static TQRExpressionEvaluator evaluator;
  return evaluator;
}

// Raised inside the run when a cancel was asked for; never leaves it.
struct TQRCancelled {};

}  // namespace

TQRExpressionEvaluator SetQRExpressionEvaluator(TQRExpressionEvaluator evaluator) {
  TQRExpressionEvaluator previous = std::move(Evaluator());
  Evaluator() = std::move(evaluator);
  return previous;
}

// ---------------------------------------------------------------------------

class TQRRenderer {
public:
  explicit TQRRenderer(TQuickRep& report) : R(report), M(*report.FPages) {}
  void Run();

private:
  struct TKeep {
    bool Active = false;
    size_t OpStart = 0;
    float Y = 0;
  };

  // Bands and their roles.
  void CollectBands();
  bool Claimed(const TQRCustomBand* band) const;
  std::vector<TQRGroup*> GroupsOf(const TComponent* master) const;
  // Looked up once per master and run.
  const std::vector<TQRCustomBand*>& SubDetailsOf(const TComponent* master);
  std::map<const TComponent*, std::vector<TQRCustomBand*>> FSubDetails;
  bool IsReport(const TComponent* master) const { return !master || master == &R; }

  // Data.
  static bool OpenForReport(TDataSet* ds);
  AnsiString GroupValue(TQRGroup* group, TDataSet* master);
  void RunRecords(TDataSet* ds, TQRCustomBand* detail, TComponent* master);
  void PrintRecord(TQRCustomBand* detail, TComponent* master);
  void PrintSubDetail(TQRSubDetail* sd);
  void PrintStrings(TQRStringsBand* sb);

  // Bands.
  bool BeginBand(TQRCustomBand* band);
  void PrintContentBand(TQRCustomBand* band, bool keepWithNext = false);
  // A band drawn where the page wants it (headers, footer, overlay).
  float PrintFixedBand(TQRCustomBand* band, float y);
  void CheckCancel();

  // Pages.
  void StartPage();
  void EndPage(bool lastPage);
  void BreakPage(bool carryKeep);
  bool PageEmpty() const { return FY <= FContentTop + 0.01f; }
  void PlaceContent(float height, float designHeight);
  void Emit(const TQRPrintedPage& from, size_t first, size_t last, float dy);

  TQuickRep& R;
  TQRPageModel& M;
  TQRBandPainter FPainter{M};
  TQRPrintedPage* FPage = nullptr;
  float FTop = 0, FBottom = 0, FFooterTop = 0, FLeft = 0, FWidth = 0;
  float FY = 0, FContentTop = 0;
  TKeep FKeep;
  // Where the last content band (its last part) landed on the current page.
  size_t FPlacedStart = 0;
  TQRPrintedPage FPending;
  float FPlacedY = 0;

  std::vector<TQRCustomBand*> FAll;
  TQRCustomBand *FTitle = nullptr, *FPageHeader = nullptr, *FColumnHeader = nullptr, *FDetail = nullptr,
                *FPageFooter = nullptr, *FSummary = nullptr, *FOverlay = nullptr;
};

void TQRRenderer::CollectBands() {
  FAll = R.BandsInPrintOrder();
  for (TQRCustomBand* b : FAll) {
    auto* band = dynamic_cast<TQRBand*>(b);
    if (!band || Claimed(band)) continue;
    TQRCustomBand** slot = nullptr;
    switch (band->BandType()) {
      case rbTitle: slot = &FTitle; break;
      case rbPageHeader: slot = &FPageHeader; break;
      case rbColumnHeader: slot = &FColumnHeader; break;
      case rbDetail: slot = &FDetail; break;
      case rbPageFooter: slot = &FPageFooter; break;
      case rbSummary: slot = &FSummary; break;
      case rbOverlay: slot = &FOverlay; break;
      default: break;
    }
    if (slot && !*slot) *slot = band;
  }
}

// A band that a group or sub-detail names as its header or footer prints
// in that role only, whatever its type.
bool TQRRenderer::Claimed(const TQRCustomBand* band) const {
  for (TQRCustomBand* b : FAll) {
    if (auto* g = dynamic_cast<TQRGroup*>(b); g && g->FooterBand() == band) return true;
    if (auto* s = dynamic_cast<TQRSubDetail*>(b); s && (s->HeaderBand() == band || s->FooterBand() == band))
      return true;
  }
  return false;
}

std::vector<TQRGroup*> TQRRenderer::GroupsOf(const TComponent* master) const {
  std::vector<TQRGroup*> groups;
  for (TQRCustomBand* b : FAll)
    if (auto* g = dynamic_cast<TQRGroup*>(b); g && !Claimed(g) && (g->Master() == master || (IsReport(master) && IsReport(g->Master()))))
      groups.push_back(g);
  return groups;
}

const std::vector<TQRCustomBand*>& TQRRenderer::SubDetailsOf(const TComponent* master) {
  auto cached = FSubDetails.find(master);
  if (cached != FSubDetails.end()) return cached->second;
  std::vector<TQRCustomBand*>& out = FSubDetails[master];
  for (TQRCustomBand* b : FAll) {
    if (Claimed(b)) continue;
    const TComponent* m = nullptr;
    if (auto* s = dynamic_cast<TQRSubDetail*>(b)) m = s->Master();
    else if (auto* sb = dynamic_cast<TQRStringsBand*>(b)) m = sb->Master();
    else continue;
    if (m == master || (IsReport(master) && IsReport(m))) out.push_back(b);
  }
  return out;
}

// An empty SQL text is an empty dataset, not an error.
bool TQRRenderer::OpenForReport(TDataSet* ds) {
  if (ds->Active()) return true;
  if (auto* q = dynamic_cast<TQuery*>(ds); q && Trim(q->Text()).empty()) return false;
  ds->Open();
  return true;
}

AnsiString TQRRenderer::GroupValue(TQRGroup* group, TDataSet* master) {
  if (Evaluator()) return Evaluator()(group, group->Expression());
  if (group->Expression().empty() || !master) return AnsiString();
  return master->FieldByName(Trim(group->Expression()))->AsString();
}

void TQRRenderer::CheckCancel() {
  if (R.FCancelRequested) throw TQRCancelled{};
}

// ---------------------------------------------------------------------------
// Data loops

void TQRRenderer::RunRecords(TDataSet* ds, TQRCustomBand* detail, TComponent* master) {
  const std::vector<TQRGroup*> groups = GroupsOf(master);
  if (!ds) {  // no data: one pass
    PrintRecord(detail, master);
    return;
  }
  if (!OpenForReport(ds)) return;
  ds->First();
  std::vector<AnsiString> values(groups.size());
  bool first = true;
  while (!ds->Eof()) {
    CheckCancel();
    size_t changed = groups.size();
    for (size_t i = 0; i < groups.size(); ++i) {
      AnsiString v = GroupValue(groups[i], ds);
      if ((first || v != values[i]) && changed == groups.size()) changed = i;
      values[i] = std::move(v);
    }
    if (!first)
      for (size_t i = groups.size(); i-- > changed;)
        if (groups[i]->FooterBand()) PrintContentBand(groups[i]->FooterBand());
    for (size_t i = changed; i < groups.size(); ++i) PrintContentBand(groups[i], true);
    PrintRecord(detail, master);
    first = false;
    ds->Next();
  }
  if (!first)
    for (size_t i = groups.size(); i-- > 0;)
      if (groups[i]->FooterBand()) PrintContentBand(groups[i]->FooterBand());
}

void TQRRenderer::PrintRecord(TQRCustomBand* detail, TComponent* master) {
  if (detail) PrintContentBand(detail);
  for (TQRCustomBand* b : SubDetailsOf(master)) {
    if (auto* sd = dynamic_cast<TQRSubDetail*>(b)) PrintSubDetail(sd);
    else PrintStrings(static_cast<TQRStringsBand*>(b));
  }
}

void TQRRenderer::PrintSubDetail(TQRSubDetail* sd) {
  TDataSet* ds = sd->DataSet();
  bool empty = true;
  if (ds && OpenForReport(ds)) {
    ds->First();
    empty = ds->Eof();
  }
  if (empty && !sd->PrintIfEmpty()) return;
  if (sd->HeaderBand()) PrintContentBand(sd->HeaderBand(), true);
  if (!empty) RunRecords(ds, sd, sd);
  if (sd->FooterBand()) PrintContentBand(sd->FooterBand());
}

void TQRRenderer::PrintStrings(TQRStringsBand* sb) {
  for (int i = 0; i < sb->Items()->Count(); ++i) {
    sb->FItem = sb->Items()->Strings(i);
    PrintContentBand(sb);
  }
  sb->FItem.clear();
}

// ---------------------------------------------------------------------------
// Bands

// BeforePrint decides; a suppressed band still gets its AfterPrint.
bool TQRRenderer::BeginBand(TQRCustomBand* band) {
  bool print = band->Enabled();
  band->BeforePrint(band, print);
  if (!print) band->AfterPrint(band, false);
  return print;
}

void TQRRenderer::PrintContentBand(TQRCustomBand* band, bool keepWithNext) {
  CheckCancel();
  if (!BeginBand(band)) return;
  if ((band->ForceNewPage() || R.FNewPageRequested) && !PageEmpty()) BreakPage(true);
  R.FNewPageRequested = false;
  PlaceContent(FPainter.PaintBand(band, FLeft, FWidth), float(band->Height()));
  if (!keepWithNext) FKeep.Active = false;
  else if (!FKeep.Active) FKeep = {true, FPlacedStart, FPlacedY};
  band->AfterPrint(band, true);
  if (TQRCustomBand* child = band->ChildBand()) PrintContentBand(child, keepWithNext);
}

float TQRRenderer::PrintFixedBand(TQRCustomBand* band, float y) {
  if (!BeginBand(band)) return 0;
  const float height = FPainter.PaintBand(band, FLeft, FWidth);
  Emit(FPainter.Scratch(), 0, FPainter.Scratch().Ops.size(), y);
  band->AfterPrint(band, true);
  float total = height;
  if (TQRCustomBand* child = band->ChildBand()) total += PrintFixedBand(child, y + height);
  return total;
}

// ---------------------------------------------------------------------------
// Pages

void TQRRenderer::StartPage() {
  FPage = &M.AddPage();
  ++R.FPageNumber;
  FKeep.Active = false;
  R.OnStartPage(&R);
  FY = FTop;
  if (FOverlay) PrintFixedBand(FOverlay, FTop);
  if (FPageHeader && (R.FPageNumber > 1 || R.Options().Contains(qoFirstPageHeader)))
    FY += PrintFixedBand(FPageHeader, FY);
  if (FTitle && R.FPageNumber == 1) FY += PrintFixedBand(FTitle, FY);
  if (FColumnHeader) FY += PrintFixedBand(FColumnHeader, FY);
  FContentTop = FY;
}

void TQRRenderer::EndPage(bool lastPage) {
  if (FPageFooter && (!lastPage || R.Options().Contains(qoLastPageFooter)))
    PrintFixedBand(FPageFooter, FFooterTop);
}

// The pending group headers (and their children) move along to the new page,
// unless they already start at the top of this one.
void TQRRenderer::BreakPage(bool carryKeep) {
  TQRPrintedPage carried;
  const float keepY = FKeep.Y;
  float carriedHeight = 0;
  const bool carry = carryKeep && FKeep.Active && FKeep.Y > FContentTop + 0.01f && FKeep.OpStart <= FPage->Ops.size();
  if (carry) {
    carried.Ops.assign(FPage->Ops.begin() + long(FKeep.OpStart), FPage->Ops.end());
    carried.Texts = FPage->Texts;  // the offsets stay valid
    FPage->Ops.resize(FKeep.OpStart);
    carriedHeight = FY - FKeep.Y;
  }
  EndPage(false);
  StartPage();
  if (carry) {
    const size_t start = FPage->Ops.size();
    Emit(carried, 0, carried.Ops.size(), FY - keepY);
    FKeep = {true, start, FY};
    FY += carriedHeight;
  }
}

void TQRRenderer::Emit(const TQRPrintedPage& from, size_t first, size_t last, float dy) {
  for (size_t i = first; i < last; ++i) {
    TQROp op = from.Ops[i];
    op.Y += dy;
    if (op.Kind == TQROpKind::Text) {
      const uint32_t at = uint32_t(FPage->Texts.size());
      FPage->Texts.append(from.Texts, op.Data, op.Len);
      op.Data = at;
    }
    FPage->Ops.push_back(op);
  }
}

// Places the painted band at the current position. A band that does not fit
// goes to the next page, unless it has stretched and its designed height
// still fits: then, like a band taller than a whole page, it is cut between
// its lines and continues on the following pages.
void TQRRenderer::PlaceContent(float height, float designHeight) {
  // Page breaks paint headers and footers with the painter: the band to
  // place is kept aside meanwhile (swapped, so no buffer is reallocated).
  std::swap(FPending, FPainter.Scratch());
  struct TSwapBack {
    TQRRenderer& Self;
    ~TSwapBack() { std::swap(Self.FPending, Self.FPainter.Scratch()); }
  } swapBack{*this};
  TQRPrintedPage& band = FPending;
  auto placeWhole = [&](float h) {
    FPlacedStart = FPage->Ops.size();
    FPlacedY = FY;
    Emit(band, 0, band.Ops.size(), FY);
    FY += h;
  };
  if (FY + height <= FBottom + 0.01f) return placeWhole(height);
  const bool spills = height > designHeight + 0.01f && FY + designHeight <= FBottom + 0.01f;
  if (!PageEmpty() && !spills) {
    BreakPage(true);
    if (FY + height <= FBottom + 0.01f) return placeWhole(height);
  }
  float rest = height;
  while (true) {
    const float avail = FBottom - FY;
    if (rest <= avail + 0.01f) return placeWhole(rest);
    float cut = QRCutBand(band, avail);
    if (cut <= 0.01f) cut = avail;  // a single line taller than the page is clipped
    TQRPrintedPage later = QRSplitBand(band, cut);
    Emit(band, 0, band.Ops.size(), FY);
    FY += cut;
    band = std::move(later);
    rest -= cut;
    BreakPage(false);
  }
}

// ---------------------------------------------------------------------------

void TQRRenderer::Run() {
  const TQRPage& page = *R.FPage;
  M.PaperWidthMM = page.PaperWidthMM();
  M.PaperHeightMM = page.PaperHeightMM();
  FTop = float(page.TopPx());
  FLeft = float(page.LeftPx());
  FWidth = float(R.BandWidth());
  const float paperBottom = float(page.PaperHeightPx() - page.BottomPx());
  CollectBands();
  FFooterTop = paperBottom - (FPageFooter ? float(FPageFooter->Height()) : 0.f);
  FBottom = FFooterTop;

  bool printReport = true;
  R.BeforePrint(&R, printReport);
  if (!printReport) return;
  try {
    StartPage();
    RunRecords(R.DataSet(), FDetail, &R);
    if (FSummary) PrintContentBand(FSummary);
  } catch (const TQRCancelled&) {
    R.FCancelled = true;
  }
  EndPage(true);
  R.AfterPrint(&R);
}

// ---------------------------------------------------------------------------

void TQuickRep::Prepare() {
  if (FPrinting) throw EQRError("The report is being prepared already");
  FPages->Clear();
  FPageNumber = 0;
  FNewPageRequested = FCancelRequested = FCancelled = false;
  FPrinting = true;
  struct TGuard {
    TQuickRep& R;
    bool Done = false;
    ~TGuard() {
      R.FPrinting = false;
      R.FNewPageRequested = false;
      if (!Done) R.FPages->Clear();
    }
  } guard{*this};
  TQRRenderer renderer(*this);
  renderer.Run();
  guard.Done = true;
}

void TQuickRep::NewPage() {
  if (FPrinting) FNewPageRequested = true;
}
