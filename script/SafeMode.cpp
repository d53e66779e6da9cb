#include "SafeMode.h"

#include <atomic>

#include "SqliteConnection.h"
#include "prExpr.h"

namespace {
std::atomic<bool> Safe{false};
}  // namespace

void SetSafeMode(bool on) {
  Safe = on;
  SetSqlWritesRefused(on);
}

bool SafeMode() { return Safe; }

AnsiString SafeModeMessage(const AnsiString& function) { return function + " is not allowed in safe mode"; }

bool SafeModeRefuses(const AnsiString& function) {
  if (!Safe) return false;
  ReportScriptError(SafeModeMessage(function));
  return true;
}
