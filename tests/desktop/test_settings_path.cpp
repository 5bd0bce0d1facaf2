// Where the desktop keeps the settings file when --settings does not say.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "../common/temp_folder.h"
#include "settings_path.h"

namespace {

namespace fs = std::filesystem;

// Points XDG_DATA_HOME and then HOME into a temporary folder, checking the path returned and that
// its directory exists afterwards. Both variables belong to the whole process, so they are saved
// first and put back last; the checks in between are EXPECTs, which do not return early, so a
// failed one still reaches the restoring.
TEST(SettingsPath, FollowsXdgDataHomeOrHome) {
  TempFolder folder("kobi-settings-path");
  const fs::path dir = folder.path();
  // The flag keeps an unset variable apart from an empty one, so restoring can unset it again.
  auto saveEnv = [](const char* name) -> std::pair<bool, std::string> {
    const char* v = getenv(name);
    return {v != nullptr, v ? v : ""};
  };
  auto restoreEnv = [](const char* name, const std::pair<bool, std::string>& v) {
    if (v.first)
      setenv(name, v.second.c_str(), 1);
    else
      unsetenv(name);
  };
  auto xdg = saveEnv("XDG_DATA_HOME"), home = saveEnv("HOME");
  setenv("XDG_DATA_HOME", dir.c_str(), 1);
  EXPECT_EQ(desktop::defaultSettingsPath(), (dir / "kobi" / "settings.txt").string());
  EXPECT_TRUE(fs::is_directory(dir / "kobi"));
  setenv("XDG_DATA_HOME", "relative/path", 1);  // not absolute: ignored
  setenv("HOME", (dir / "home").c_str(), 1);
  EXPECT_EQ(desktop::defaultSettingsPath(), (dir / "home" / ".local" / "share" / "kobi" / "settings.txt").string());
  EXPECT_TRUE(fs::is_directory(dir / "home" / ".local" / "share" / "kobi"));
  restoreEnv("XDG_DATA_HOME", xdg);
  restoreEnv("HOME", home);
}

}  // namespace
