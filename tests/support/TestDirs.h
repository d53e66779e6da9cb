// Folders for tests: a fresh temporary folder that is removed when its scope
// ends, and the per-user settings store pointed into a folder for a scope.
// Both clean up whether the test passed, failed or threw, so no test leaves
// files behind or reads the user's own settings.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vorda::test {

// A new folder under the system's temporary folder, named after stem.
class TTempDir {
public:
  explicit TTempDir(const std::string& stem = "vorda-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder for " + stem);
    FPath = pattern;
  }
  // Tests lock files and folders on purpose; the owner gets them back first.
  ~TTempDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(FPath, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(FPath, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ec);
    fs::remove_all(FPath, ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  std::filesystem::path operator/(const std::string& name) const { return FPath / name; }
  // The folder as text ending with '/', as the program's folder names do.
  std::string Slash() const { return FPath.string() + "/"; }

private:
  std::filesystem::path FPath;
};

// Points XDG_CONFIG_HOME at folder (created if needed) while it lives and puts
// the variable back as it was afterwards.
class TSettingsDir {
public:
  explicit TSettingsDir(const std::filesystem::path& folder) {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) FOld = old;
    std::filesystem::create_directories(folder);
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  }
  ~TSettingsDir() {
    if (FOld) ::setenv("XDG_CONFIG_HOME", FOld->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
  }
  TSettingsDir(const TSettingsDir&) = delete;
  TSettingsDir& operator=(const TSettingsDir&) = delete;

private:
  std::optional<std::string> FOld;
};

}  // namespace vorda::test
