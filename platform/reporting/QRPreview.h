// The preview window: a report's prepared pages shown modally, with zoom,
// page moves, printing, saving (saved page file, the built-in filters, the
// export library's filters) and loading a saved page file.
#pragma once

#include <memory>

#include "Forms.h"
#include "QRPageModel.h"
#include "QuickRpt.h"
#include "StdCtrls.h"

class QScrollArea;
class QWidget;

enum TQRZoomMode { qzWholePage, qz100, qzPageWidth };

// Shows one page of a page model at a zoom, in a scrolling area.
class TQRPreviewPage : public TControl {
  DECLARE_CLASS(TQRPreviewPage, TControl)
public:
  explicit TQRPreviewPage(TComponent* owner);
  void ShowPage(const TQRPageModel* pages, int page, double zoom);
  const TQRPageModel* Pages() const { return FPages; }
  int PageIndex() const { return FPage; }
  double Zoom() const { return FZoom; }
  // The page as shown, painted into an image (for tests and the window's grab).
  void PaintTo(QWidget* widget) const;

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;

private:
  friend class TQRPageWidget;
  const TQRPageModel* FPages = nullptr;
  int FPage = 0;
  double FZoom = 1;
};

class TQRStandardPreview : public TForm {
  DECLARE_CLASS(TQRStandardPreview, TForm)
public:
  explicit TQRStandardPreview(TComponent* owner);
  ~TQRStandardPreview() override;

  // Shows the pages of report (already prepared); the zoom starts at the
  // report's Zoom percentage.
  void SetReport(TQuickRep* report);
  // Shows pages of its own, read from a saved page file.
  void LoadFromFile(const AnsiString& fileName);
  // Writes the pages: ".qrp" as saved pages, else through the filter whose
  // extension matches (built-in filters first, then the export library).
  void SaveToFile(const AnsiString& fileName);

  void FirstPage() { ShowPage(0); }
  void PriorPage() { ShowPage(FPageIndex - 1); }
  void NextPage() { ShowPage(FPageIndex + 1); }
  void LastPage() { ShowPage(PageCount() - 1); }
  void SetZoomMode(TQRZoomMode mode);
  int PageIndex() const { return FPageIndex; }
  int PageCount() const { return FPages ? FPages->PageCount() : 0; }
  double Zoom() const { return FZoom; }
  // "Page n of m".
  AnsiString PageCaption() const;
  TQRPreviewPage* PageView() const { return FView; }

private:
  void ShowPage(int index);
  void Relayout();
  void Print();
  void SaveClick();
  void LoadClick();
  const TQRPageModel* FPages = nullptr;
  std::unique_ptr<TQRPageModel> FOwnPages;
  TQuickRep* FReport = nullptr;
  int FPageIndex = 0;
  double FZoom = 1;
  TQRZoomMode FZoomMode = qz100;
  TQRPreviewPage* FView = nullptr;
  TLabel* FPageLabel = nullptr;
};

// Loads a saved page file and previews it.
class TQRPHandler {
public:
  static void Preview(const AnsiString& fileName);
};

// The preview window that is open, nullptr when none is.
TQRStandardPreview* QRActivePreview();
// What the script's ClosePreviewWindow does: closes the open preview, or,
// while a report is being prepared for one, cancels it after the current
// band so that no preview opens.
void QRClosePreview();
// Prepares the report for a preview, so that QRClosePreview cancels it;
// false when it was cancelled.
bool QRPrepareForPreview(TQuickRep* report);
// The preview window as what TQuickRep::Preview shows: it prepares the pages
// and shows them modally until the window is closed.
TQRPreviewHook QRWindowPreview();
// Installs the window preview for the process (a TQRPreviewHookScope with
// QRWindowPreview() installs it for a scope).
void RegisterQRPreview();
