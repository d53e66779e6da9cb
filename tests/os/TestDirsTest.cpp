// The shared test folders clean up after a failing test as after a passing one,
// locked contents included, and give the settings variable back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "TestDirs.h"

namespace {

namespace fs = std::filesystem;

TEST(TestDirsTest, FoldersAreRemovedAndSettingsRestoredWhenATestThrows) {
  const char* original = std::getenv("XDG_CONFIG_HOME");
  const std::string originalValue = original ? original : "";
  ::setenv("XDG_CONFIG_HOME", "/outer/settings", 1);
  fs::path kept;
  try {
    const vorda::test::TTempDir temp{"test-dirs"};
    const vorda::test::TSettingsDir settings{temp / "config"};
    kept = temp.Path();
    EXPECT_EQ(std::getenv("XDG_CONFIG_HOME"), (temp / "config").string());
    fs::create_directories(temp / "locked/inner");
    std::ofstream(temp / "locked/inner/file") << "x";
    fs::permissions(temp / "locked/inner", fs::perms::none);
    fs::permissions(temp / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    throw std::runtime_error("the test failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(fs::exists(kept)) << kept;
  EXPECT_STREQ(std::getenv("XDG_CONFIG_HOME"), "/outer/settings");
  if (original) ::setenv("XDG_CONFIG_HOME", originalValue.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
