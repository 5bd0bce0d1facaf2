// The desktop's place for the settings file: the XDG data folder of this user.
#include "settings_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/files.h"

namespace desktop {

std::string defaultSettingsPath() {
  std::string base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {  // relative values are to be ignored
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) {
      const passwd* pw = ::getpwuid(::getuid());
      home = pw ? pw->pw_dir : nullptr;
    }
    base = std::string(home && home[0] ? home : ".") + "/.local/share";
  }
  std::string folder = base + "/kobi";
  if (!engine::files::makeFolders(folder))
    std::fprintf(stderr, "settings: cannot create %s (%s)\n", folder.c_str(), std::strerror(errno));
  return folder + "/settings.txt";
}

}  // namespace desktop
