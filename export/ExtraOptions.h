// The writers' options: one object per writer, held by the program-wide
// TExtraOptions. Setting Active registers the writer in the filter library
// (true) or removes it (false).
#pragma once

#include <vector>

#include "Classes.h"
#include "QRExport.h"

class TExtraFilterOptions : public TPersistent {
  DECLARE_CLASS(TExtraFilterOptions, TPersistent)
public:
  bool Active() const { return FActive; }
  void SetActive(bool active);
  // The writer's class name and factory, as registered.
  virtual AnsiString FilterClassName() const { return AnsiString(); }
  virtual TQRExportFilterFactory Factory() const { return nullptr; }

private:
  bool FActive = false;
};

// Options of the writers that write one file per page.
class TPageFileOptions : public TExtraFilterOptions {
  DECLARE_CLASS(TPageFileOptions, TExtraFilterOptions)
public:
  // On: page files are named after the output file; off: a fixed prefix.
  bool UseFileName = false;
};

class THTMLFilterOptions : public TPageFileOptions {
  DECLARE_CLASS(THTMLFilterOptions, TPageFileOptions)
public:
  AnsiString FilterClassName() const override;
  TQRExportFilterFactory Factory() const override;
  AnsiString PrevLink = "&lt&lt";
  AnsiString NextLink = "&gt&gt";
  AnsiString Title;
};

class TCSS2FilterOptions : public TPageFileOptions {
  DECLARE_CLASS(TCSS2FilterOptions, TPageFileOptions)
public:
  AnsiString FilterClassName() const override;
  TQRExportFilterFactory Factory() const override;
  AnsiString PrevLink = "&lt&lt";
  AnsiString NextLink = "&gt&gt";
};

class TRTFFilterOptions : public TExtraFilterOptions {
  DECLARE_CLASS(TRTFFilterOptions, TExtraFilterOptions)
public:
  AnsiString FilterClassName() const override;
  TQRExportFilterFactory Factory() const override;
};

class TWK1FilterOptions : public TExtraFilterOptions {
  DECLARE_CLASS(TWK1FilterOptions, TExtraFilterOptions)
public:
  AnsiString FilterClassName() const override;
  TQRExportFilterFactory Factory() const override;
};

class TWQ1FilterOptions : public TExtraFilterOptions {
  DECLARE_CLASS(TWQ1FilterOptions, TExtraFilterOptions)
public:
  AnsiString FilterClassName() const override;
  TQRExportFilterFactory Factory() const override;
};

class TXLSFilterOptions : public TExtraFilterOptions {
  DECLARE_CLASS(TXLSFilterOptions, TExtraFilterOptions)
public:
  AnsiString FilterClassName() const override;
  TQRExportFilterFactory Factory() const override;
};

// Pixel formats of the image writers.
enum TImagePixelFormat { ipf8Bit, ipf24Bit };
DECLARE_ENUM_TYPE(TImagePixelFormat);

class TImageFilterOptions : public TPageFileOptions {
  DECLARE_CLASS(TImageFilterOptions, TPageFileOptions)
public:
  TImagePixelFormat PixelFormat = ipf8Bit;
};

class TBMPFilterOptions : public TImageFilterOptions {
  DECLARE_CLASS(TBMPFilterOptions, TImageFilterOptions)
public:
  AnsiString FilterClassName() const override;
  TQRExportFilterFactory Factory() const override;
};

class TJPEGFilterOptions : public TImageFilterOptions {
  DECLARE_CLASS(TJPEGFilterOptions, TImageFilterOptions)
public:
  AnsiString FilterClassName() const override;
  TQRExportFilterFactory Factory() const override;
};

class TPDFFilterOptions : public TExtraFilterOptions {
  DECLARE_CLASS(TPDFFilterOptions, TExtraFilterOptions)
public:
  AnsiString FilterClassName() const override;
  TQRExportFilterFactory Factory() const override;
  AnsiString Creator = "ROdudeDerovav";
  AnsiString Title;
  AnsiString Author = "ROdudeDerovav";
  AnsiString Keywords;
  AnsiString Subject;
};

// The options of all writers, created on first use and kept for the
// program's life.
class TExtraOptions : public TPersistent {
  DECLARE_CLASS(TExtraOptions, TPersistent)
public:
  THTMLFilterOptions HTML;
  TCSS2FilterOptions CSS2;
  TRTFFilterOptions RTF;
  TWK1FilterOptions WK1;
  TWQ1FilterOptions WQ1;
  TXLSFilterOptions XLS;
  TBMPFilterOptions BMP;
  TJPEGFilterOptions JPEG;
  TPDFFilterOptions PDF;
  // In the order the writers are registered at program start.
  std::vector<TExtraFilterOptions*> InRegistrationOrder();
};

TExtraOptions& ExtraOptions();
// Activates (registers) every writer in the start order, and removes them.
void RegisterExtraFilters();
void UnregisterExtraFilters();
