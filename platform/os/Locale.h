// The process's locale as the runtime's FormatSettings see it.
#pragma once

#include "SysUtils.h"

// Reads LC_NUMERIC and LC_TIME of the locale the environment names (LC_ALL,
// LC_NUMERIC/LC_TIME, LANG) into FormatSettings(); the C and POSIX locales and
// locales that are not installed give the defaults. Names that do not fit the
// ANSI code page stay English, so call it again after SetAnsiCodePage. The
// programs call it at start.
void LoadFormatSettingsFromLocale();
