/*
 * Forwards safe mode to the installed session; SafeModeRefuses turns a refusal into an error
 * report and a true answer.
 */
#include "SafeMode.h"

#include "ScriptSession.h"

void SetSafeMode(bool on) { ScriptSession().SetSafeMode(on); }

bool SafeMode() { return ScriptSession().SafeMode(); }

AnsiString SafeModeMessage(const AnsiString& function) { return function + " is not allowed in safe mode"; }

bool SafeModeRefuses(const AnsiString& function) {
  if (!SafeMode()) return false;
  ReportScriptError(SafeModeMessage(function));
  return true;
}
