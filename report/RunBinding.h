// How a running report reaches its program: events of the queries, bands,
// labels and the report call the procedures named after them, and label and
// memo texts carry templates ("{{ expression }}") that are expanded as their
// band prints. Nothing of this is stored; it is made anew at every run.
#pragma once

#include <cstdint>
#include <functional>

#include "ScopeGuard.h"
#include "SysUtils.h"

class TA_ReportForm;
class TObject;
class TQRCustomBand;
class TReportRun;

// Binds the events of the queries, bands, engine labels and the report of
// the run's form to the procedures named after them (a missing procedure
// binds nothing but the notification) and remembers the texts of labels,
// memos and barcodes as the run's templates.
void BindReportEvents(TReportRun& run);
// Gives every text the run remembered its template back (those a program
// freed are skipped) and forgets them.
void RestoreRunTexts(TReportRun& run);
// Expands the templates of the labels and memos on the band; after a stop
// it detaches the band's handlers instead.
void ExpandBandTemplates(TA_ReportForm& form, TQRCustomBand* band);
// Takes the run's handlers off the sender and the report's data scrolling,
// and moves the data to its end, so that a stopped report ends at once.
void DetachRunHandlers(TA_ReportForm& form, TObject* sender);

// The text with every template replaced by the value of its expression; an
// empty, failing or valueless expression gives one blank, an unmatched
// delimiter gets its first character replaced by "?". Stops after
// MaxTemplateReplacements replacements, so that a value which reproduces its
// own template cannot hang printing.
AnsiString ExpandTemplates(const AnsiString& text);
inline constexpr int MaxTemplateReplacements = 1000;

// Lets the script raise its errors instead of asking about them, for the
// scope's lifetime: printing never stops on a faulty template.
class TQuietScriptErrors {
public:
  TQuietScriptErrors();
  ~TQuietScriptErrors();
  TQuietScriptErrors(const TQuietScriptErrors&) = delete;
  TQuietScriptErrors& operator=(const TQuietScriptErrors&) = delete;

private:
  bool FPrevious;
};

// The text that a new event procedure adds at the end of the program text
// (it starts a new line) and where the caret goes in the program text afterwards.
struct TEventProcedureSkeleton {
  AnsiString Appended;
  int Caret = 0;
};
TEventProcedureSkeleton EventProcedureSkeleton(const AnsiString& programText, const AnsiString& procedureName);

// Codes of the notifications a run sends for each bound event.
enum TRunEventCode : uint8_t {
  recLabelOnPrint = 1, recBandBeforePrint = 2, recBandAfterPrint = 3, recNewPage = 4,
  recReportBeforePrint = 5, recReportAfterPrint = 6,
  recBeforeOpen = 10, recAfterOpen = 11, recBeforeClose = 12, recAfterClose = 13,
  recBeforeScroll = 14, recAfterScroll = 15
};

// Receives every notification of a run: the component whose event fired, the
// event's name, the stage (0 no procedure bound, 1 before and 2 after the
// procedure) and the code. The embedding component sets it; empty ignores them.
using TRunEventCallback =
    std::function<void(TObject* sender, const AnsiString& eventName, uint8_t stage, uint8_t code)>;
// Installs the callback and gives back the previous one.
TRunEventCallback SetRunEventCallback(TRunEventCallback callback);
// Installs a callback for the lifetime of the scope.
using TRunEventCallbackScope = THookScope<TRunEventCallback, &SetRunEventCallback>;
// Hands one notification to the callback (nothing when none is set).
void NotifyRunEvent(TObject* sender, const AnsiString& eventName, uint8_t stage, uint8_t code);
