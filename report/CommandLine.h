// The command lines of vorda that need no windows: --eval, --run, --check,
// --help and the batch rendering of a report (--pdf, --export, --print).
#pragma once

// Runs the command line (argv[0] is the program) and answers the exit code:
// 0 success, 1 a failed run, 2 a usage mistake.
int RunConsoleCommandLine(int argc, char** argv);
