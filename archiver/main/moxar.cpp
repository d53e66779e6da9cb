// The console archiver.
#include "FileSystem.h"
#include "Locale.h"
#include "MoxarCommandLine.h"

#include <iostream>
#include <string>
#include <vector>

// Loads the locale's format settings and interrupt cleanup, then runs the archiver on the
// arguments after the program name and returns its status.
int main(int argc, char** argv) {
  LoadFormatSettingsFromLocale();
  InstallInterruptCleanup();
  std::vector<AnsiString> args(argv + 1, argv + argc);
  int status = RunMoxar(args, std::cout, std::cerr);
  std::cout.flush();
  return status;
}
