// The window's size, position and fullscreen state, remembered for the next launch in a small
// file of the desktop host's own beside the settings file (never in the game's settings).
#pragma once

#include <optional>
#include <string>

namespace desktop {

struct WindowState {
  int width = 1024, height = 768;  ///< the window's size when not fullscreen, in screen points
  std::optional<int> x, y;         ///< its position, when known
  bool fullscreen = false;
};

/// "<name>.window.txt" beside the settings file "<name>.txt".
std::string windowStatePath(const std::string& settingsPath);
/// The remembered state; nothing when the file is missing or holds no usable size.
std::optional<WindowState> loadWindowState(const std::string& path);
/// Writes the state (through a fresh temporary file renamed over the old one). False on failure.
bool saveWindowState(const std::string& path, const WindowState& state);

}  // namespace desktop
