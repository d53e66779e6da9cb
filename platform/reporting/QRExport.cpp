// The export filter base and the library of registered filters, in the order
// they were registered, that the preview's save dialog offers.
#include "QRExport.h"

#include <algorithm>

// The base ignores the paper size and font; it only marks the filter active until Finish clears
// the flag.
void TQRExportFilter::Start(double, double, TFont*) { FActive = true; }

void TQRExportFilter::Finish() { FActive = false; }

void TQRExportFilterLibrary::AddFilter(const AnsiString& className, TQRExportFilterFactory factory) {
  // A throwaway filter made for an empty file name supplies the dialog's texts; it is destroyed
  // when AddFilter returns.
  auto probe = factory(AnsiString());
  TQRExportFilterEntry entry{className, probe->Description(), probe->Extension(), probe->FilterName(),
                             std::move(factory)};
  // Class names match case-insensitively, so registering again under different case replaces the
  // old entry in its place instead of adding a second one.
  auto it = std::find_if(FFilters.begin(), FFilters.end(),
                         [&](const TQRExportFilterEntry& e) { return SameText(e.ClassName, className); });
  if (it != FFilters.end())
    *it = std::move(entry);
  else
    FFilters.push_back(std::move(entry));
}

bool TQRExportFilterLibrary::RemoveFilter(const AnsiString& className) {
  auto it = std::find_if(FFilters.begin(), FFilters.end(),
                         [&](const TQRExportFilterEntry& e) { return SameText(e.ClassName, className); });
  if (it == FFilters.end()) return false;
  FFilters.erase(it);
  return true;
}

bool TQRExportFilterLibrary::Contains(const AnsiString& className) const {
  return std::any_of(FFilters.begin(), FFilters.end(),
                     [&](const TQRExportFilterEntry& e) { return SameText(e.ClassName, className); });
}

// An exact, case-sensitive match; with duplicate descriptions the earliest registered entry wins.
const TQRExportFilterEntry* TQRExportFilterLibrary::FindByDescription(const AnsiString& description) const {
  for (const auto& e : FFilters)
    if (e.Description == description) return &e;
  return nullptr;
}

// Created on the first call and shared by every caller afterwards.
TQRExportFilterLibrary& QRExportFilterLibrary() {
  static TQRExportFilterLibrary library;
  return library;
}
