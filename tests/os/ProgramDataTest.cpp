// The program's data folder found from the program's own place, so that an
// installed copy under any prefix and the build folder both find their pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ProgramData.h"
#include "TestDirs.h"

namespace fs = std::filesystem;

namespace {

// Builds one prefix per outcome under a temporary root: usr has a share/vorda folder, opt has
// share/vorda as a plain file, and bare has no share folder at all.
TEST(ProgramDataTest, DataFolderIsShareVordaBesideTheProgramsFolder) {
  vorda::test::TTempDir root("program-data");
  fs::create_directories(root / "usr/bin");
  fs::create_directories(root / "usr/share/vorda/help");
  fs::create_directories(root / "opt/bin");
  fs::create_directories(root / "opt/share");
  std::ofstream(root / "opt/share/vorda") << "a file, not a folder";
  fs::create_directories(root / "bare/bin");
  const std::string base = root.Path().string();
  const std::string expected = base + "/usr/share/vorda/";

  struct TCase {
    const char* Name;
    std::string ProgramDir;
    std::string Expected;
  } cases[] = {
      {"installed program", base + "/usr/bin/", expected},
      {"folder without trailing slash", base + "/usr/bin", expected},
      {"dot segments are folded", base + "/usr/./bin/../bin/", expected},
      {"share/vorda is a file", base + "/opt/bin/", ""},
      {"no share folder", base + "/bare/bin/", ""},
      {"unknown program folder", "", ""},
  };
  // Each case compares whole strings, so a found data folder must end in a slash, and an empty
  // string is the only result for every failing case.
  for (const TCase& c : cases) EXPECT_EQ(ProgramDataDirFor(c.ProgramDir), c.Expected) << c.Name;
}

// The check expects the test executable to be named os_tests and to sit directly in the returned
// folder, which must end in a slash like the folders ProgramDataDirFor accepts.
TEST(ProgramDataTest, RunningProgramDirHoldsTheRunningProgram) {
  const AnsiString dir = RunningProgramDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  EXPECT_TRUE(fs::exists(fs::path(dir) / "os_tests")) << dir;
}

}  // namespace
