// The script's members on the report engine's objects (QuickRep1.PREVIEW,
// RichText1.LOADANDEVAL, Graph1.REFRESH) and the evaluator of group
// expressions, both installed when the report subsystem starts.
#pragma once

#include "SysUtils.h"

class TQuickRep;

// Registers the member groups of TQuickRep, TQRRichText and TQRGraph.
void RegisterReportMembers();
// Lets groups follow the value of their Expression read by the script language.
void InstallGroupExpressionEvaluator();

// The name QuickRep1.EXPORT writes for the file and format it was given.
AnsiString ExportFileName(const AnsiString& fileName, const AnsiString& format);
// QuickRep1.EXPORT: writes the report in the format ("qrp", "htm", "html",
// "txt", "" or "csv") under the name ExportFileName gives; other formats write nothing.
void ExportReport(TQuickRep& report, const AnsiString& fileName, const AnsiString& format);
// RichText1.LOADANDEVAL: the rich text file with each template replaced by the
// value of its expression, formatting kept.
AnsiString LoadAndEvalRtf(const AnsiString& fileName);
