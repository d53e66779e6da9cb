// Where the running program is and where its read-only data lie (help pages,
// samples). An installed program keeps them in PREFIX/share/vorda/ beside
// PREFIX/bin/; the build folder has the same layout, so one rule serves both
// and any prefix, with no path fixed at build time.
#pragma once

#include "SysUtils.h"

// The directory of the running program file as the system names it (UTF-8),
// with a trailing '/'; symbolic links to the program are resolved. Empty when
// the system cannot tell.
AnsiString RunningProgramDir();

// The data folder that belongs to a program in programDir: programDir/../share/vorda/
// with "." and ".." folded and a trailing '/', when it is a directory; else
// empty. Names here are in the code page, as every file name the system keeps.
AnsiString ProgramDataDirFor(const AnsiString& programDir);

// The data folder of the running program (see ProgramDataDirFor); empty when
// the program runs from elsewhere, such as a test executable.
AnsiString ProgramDataDir();

// The path of an entry (file or folder) below the running program's data folder,
// such as "help/index.html" or "samples/db"; empty when it is not there.
AnsiString ProgramDataPath(const AnsiString& relative);
