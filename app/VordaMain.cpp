// The start of the vorda program: hands the command line to the runs without
// windows; the designer's windows join here.
#include <cstdio>
#include <exception>

#include "CommandLine.h"

// A fault that is not the system's own error (exhausted memory, a broken
// invariant) ends the program with its message and exit code 1, not an abort.
int main(int argc, char** argv) {
  try {
    return RunConsoleCommandLine(argc, argv);
  } catch (const std::exception& error) {
    std::fflush(stdout);
    std::fprintf(stderr, "vorda: %s\n", error.what());
    return 1;
  }
}
