// Where the desktop keeps the player's progress when --settings does not say.
#pragma once

#include <string>

namespace desktop {

/// $XDG_DATA_HOME/kobi/settings.txt (or ~/.local/share/kobi/settings.txt); creates the folder.
std::string defaultSettingsPath();

}  // namespace desktop
