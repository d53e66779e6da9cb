// The script's members on the report engine's objects (QuickRep1.PREVIEW,
// RichText1.LOADANDEVAL, Graph1.REFRESH) and the evaluator of group
// expressions, both installed when the report subsystem starts.
#pragma once

#include <utility>
#include <vector>

#include "ExprMembers.h"
#include "QuickRpt.h"
#include "SysUtils.h"

// The member groups of TQuickRep, TQRRichText and TQRGraph, by class name.
std::vector<std::pair<AnsiString, TMemberHandler>> ReportMemberHandlers();
// Lets groups follow the value of their Expression read by the script language.
TQRExpressionEvaluator ScriptGroupExpressionEvaluator();

// The name QuickRep1.EXPORT writes for the file and format it was given.
AnsiString ExportFileName(const AnsiString& fileName, const AnsiString& format);
// QuickRep1.EXPORT: writes the report in the format ("qrp", "htm", "html",
// "txt", "" or "csv") under the name ExportFileName gives; other formats write nothing.
void ExportReport(TQuickRep& report, const AnsiString& fileName, const AnsiString& format);
// RichText1.LOADANDEVAL: the rich text file with each template replaced by the
// value of its expression, formatting kept.
AnsiString LoadAndEvalRtf(const AnsiString& fileName);
