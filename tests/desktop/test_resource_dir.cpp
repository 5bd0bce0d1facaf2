// Where an installed or built binary finds its pictures, sounds and fonts: beside it in a build
// folder, and from its own prefix when installed (a home prefix keeps them out of the folder that
// holds the player's progress).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../common/temp_folder.h"
#include "desktop.h"

namespace {

namespace fs = std::filesystem;

TEST(ResourceDir, BesideTheBinaryOrUnderItsPrefix) {
  const struct {
    const char* binary;
    std::vector<const char*> folders;  // the Resources folders that exist
    const char* found;
  } cases[] = {
      {"build/kobi", {"build/Resources"}, "build/Resources"},
      {"home/.local/bin/kobi", {"home/.local/share/games/kobi/Resources"}, "home/.local/share/games/kobi/Resources"},
      {"usr/games/kobi", {"usr/share/kobi/Resources"}, "usr/share/kobi/Resources"},
      // An older home install, its resources still beside the progress, keeps running.
      {"home/.local/bin/kobi", {"home/.local/share/kobi/Resources"}, "home/.local/share/kobi/Resources"},
      // Nothing found: the system's place, which the error about a missing picture then names.
      {"opt/bin/kobi", {}, "opt/share/kobi/Resources"},
      // A build folder's own wins over an install under the same parent.
      {"x/bin/kobi", {"x/bin/Resources", "x/share/games/kobi/Resources"}, "x/bin/Resources"},
  };
  for (const auto& c : cases) {
    TempFolder root("kobi-resource-dir");
    const fs::path r = root.path();
    for (const char* f : c.folders) fs::create_directories(r / f);
    EXPECT_EQ(desktop::resourceDirFor((r / c.binary).string()), (r / c.found).string()) << c.binary;
  }
}

}  // namespace
