// The writers' options, their published properties, and the registration of
// every writer in the filter library.
#include "ExtraOptions.h"

#include "TXtraFil.h"

// The names follow the enumerators' order.
DEFINE_ENUM_TYPE(TImagePixelFormat, "ipf8Bit,ipf24Bit")

void TExtraFilterOptions::SetActive(bool active) {
  // The flag is stored before the name check, so options with no writer of their own only record
  // it.
  FActive = active;
  AnsiString name = FilterClassName();
  // The base class returns an empty name, so such options never touch the filter library.
  if (name.empty()) return;
  if (active)
    QRExportFilterLibrary().AddFilter(name, Factory());
  else
    QRExportFilterLibrary().RemoveFilter(name);
}

BEGIN_CLASS(TExtraFilterOptions) {
  // The default matches FActive's initial false.
  b.Property("Active", &TExtraFilterOptions::Active, &TExtraFilterOptions::SetActive).Default(false);
}

BEGIN_CLASS(TPageFileOptions) {
  // The field pointer serves as both getter and setter.
  b.Property("UseFileName", &TPageFileOptions::UseFileName, &TPageFileOptions::UseFileName).Default(false);
}

BEGIN_CLASS(THTMLFilterOptions) {
  b.Property("PrevLink", &THTMLFilterOptions::PrevLink, &THTMLFilterOptions::PrevLink);
  b.Property("NextLink", &THTMLFilterOptions::NextLink, &THTMLFilterOptions::NextLink);
  b.Property("Title", &THTMLFilterOptions::Title, &THTMLFilterOptions::Title);
}

BEGIN_CLASS(TCSS2FilterOptions) {
  b.Property("PrevLink", &TCSS2FilterOptions::PrevLink, &TCSS2FilterOptions::PrevLink);
  b.Property("NextLink", &TCSS2FilterOptions::NextLink, &TCSS2FilterOptions::NextLink);
}

BEGIN_CLASS(TRTFFilterOptions) {}
BEGIN_CLASS(TWK1FilterOptions) {}
BEGIN_CLASS(TWQ1FilterOptions) {}
BEGIN_CLASS(TXLSFilterOptions) {}

BEGIN_CLASS(TImageFilterOptions) {
  // Matches the field's initializer.
  b.Property("PixelFormat", &TImageFilterOptions::PixelFormat, &TImageFilterOptions::PixelFormat).Default(ipf8Bit);
}

BEGIN_CLASS(TBMPFilterOptions) {}
BEGIN_CLASS(TJPEGFilterOptions) {}

BEGIN_CLASS(TPDFFilterOptions) {
  b.Property("Creator", &TPDFFilterOptions::Creator, &TPDFFilterOptions::Creator);
  b.Property("Title", &TPDFFilterOptions::Title, &TPDFFilterOptions::Title);
  b.Property("Author", &TPDFFilterOptions::Author, &TPDFFilterOptions::Author);
  b.Property("Keywords", &TPDFFilterOptions::Keywords, &TPDFFilterOptions::Keywords);
  b.Property("Subject", &TPDFFilterOptions::Subject, &TPDFFilterOptions::Subject);
}

BEGIN_CLASS(TExtraOptions) {}

namespace {
template <class F> TQRExportFilterFactory FactoryOf() {
  // A captureless lambda that builds a new writer of type F for the given file name.
  return [](const AnsiString& fileName) -> std::unique_ptr<TQRExportFilter> { return std::make_unique<F>(fileName); };
}
}  // namespace

// #Filter stringizes the class, so the registered name equals the C++ class name, e.g.
// "TCSS2Filter".
#define EXTRA_FILTER_OPTIONS(Options, Filter)                                           \
  AnsiString Options::FilterClassName() const { return #Filter; }                     \
  TQRExportFilterFactory Options::Factory() const { return FactoryOf<Filter>(); }

EXTRA_FILTER_OPTIONS(TWK1FilterOptions, TWK1Filter)
EXTRA_FILTER_OPTIONS(TWQ1FilterOptions, TWQ1Filter)
EXTRA_FILTER_OPTIONS(TXLSFilterOptions, TXLSFilter)
EXTRA_FILTER_OPTIONS(TBMPFilterOptions, TBMPFilter)
EXTRA_FILTER_OPTIONS(TJPEGFilterOptions, TJPEGFilter)
EXTRA_FILTER_OPTIONS(TRTFFilterOptions, TRTFFilter)
EXTRA_FILTER_OPTIONS(THTMLFilterOptions, THTMLFilter)
EXTRA_FILTER_OPTIONS(TCSS2FilterOptions, TCSS2Filter)
EXTRA_FILTER_OPTIONS(TPDFFilterOptions, TPDFFilter)

std::vector<TExtraFilterOptions*> TExtraOptions::InRegistrationOrder() {
  // Registration follows this order, WK1 first and PDF last, not the order the members are
  // declared.
  return {&WK1, &WQ1, &XLS, &BMP, &JPEG, &RTF, &HTML, &CSS2, &PDF};
}

TExtraOptions& ExtraOptions() {
  // A function-local static: created on first call, and C++ makes its initialization happen once
  // even with concurrent callers.
  static TExtraOptions options;
  return options;
}

void RegisterExtraFilters() {
  // Every writer is activated, and so added to the library under its class name.
  for (auto* o : ExtraOptions().InRegistrationOrder()) o->SetActive(true);
}

void UnregisterExtraFilters() {
  // Removes each writer in the same order it was added.
  for (auto* o : ExtraOptions().InRegistrationOrder()) o->SetActive(false);
}
