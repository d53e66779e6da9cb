// The export writers in one include: the framework, the options and the nine
// writers (WK1, WQ1, XLS, BMP, JPEG, RTF, HTML, CSS2, PDF). Code that needs
// one writer includes its own header.
#pragma once

#include "BMPFilter.h"
#include "CSS2Filter.h"
#include "ExtraFilter.h"
#include "ExtraOptions.h"
#include "HTMLFilter.h"
#include "JPEGFilter.h"
#include "PDFFilter.h"
#include "RTFFilter.h"
#include "TextMetrics.h"
#include "WK1Filter.h"
#include "WQ1Filter.h"
#include "XLSFilter.h"
