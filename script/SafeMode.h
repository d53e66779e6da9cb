// Safe mode, for programs from people the user does not trust: the script may
// not start processes, open documents with the desktop, or create, write,
// rename or delete files. Reading (files, the report's data) is unaffected.
// Every guarded operation asks SafeModeRefuses before it acts.
#pragma once

#include "SysUtils.h"

// Switches safe mode of the script session; it also makes the database layer
// refuse SQL that changes data or makes files.
void SetSafeMode(bool on);
bool SafeMode();

// The text of the refusal of the operation named function, such as
// "RUN is not allowed in safe mode".
AnsiString SafeModeMessage(const AnsiString& function);
// In safe mode reports the refusal through the script's error reporter (which
// raises outside a running program) and answers true: the caller must then
// skip the operation. Outside safe mode answers false.
bool SafeModeRefuses(const AnsiString& function);
