// The window state file: "key = value" lines (width, height, x, y, fullscreen).
#include "window_state.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/base/files.h"
#include "host_config.h"

namespace desktop {

namespace {

// Seven characters are enough for -100000, the longest value accepted here, and keep strtol far
// from overflow. `out` is written only on success.
bool wholeNumber(const std::string& s, long min, long max, int& out) {
  if (s.empty() || s.size() > 7) return false;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0' || v < min || v > max) return false;
  out = int(v);
  return true;
}

}  // namespace

std::string windowStatePath(const std::string& settingsPath) {
  return host::fileBesideSettings(settingsPath, ".window.txt");
}

std::optional<WindowState> loadWindowState(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (host::readKeyValues(path, pairs) != engine::files::Read::ok) return std::nullopt;
  WindowState s;
  bool width = false, height = false;
  // Unknown keys and values out of range are passed over, so one bad line does not lose the
  // others. When a key is repeated, its last valid value wins.
  for (const auto& [key, value] : pairs) {
    int v = 0;
    if (key == "width" && wholeNumber(value, 64, 16384, v)) {
      s.width = v;
      width = true;
    } else if (key == "height" && wholeNumber(value, 64, 16384, v)) {
      s.height = v;
      height = true;
    } else if (key == "x" && wholeNumber(value, -100000, 100000, v)) {
      s.x = v;
    } else if (key == "y" && wholeNumber(value, -100000, 100000, v)) {
      s.y = v;
    } else if (key == "fullscreen" && wholeNumber(value, 0, 1, v)) {
      s.fullscreen = v == 1;
    }
  }
  // The defaults in WindowState would hide a missing size, hence the two flags: a file with only a
  // width counts as no state at all.
  if (!width || !height) return std::nullopt;
  // The position is used only as a pair, so a lone coordinate is dropped.
  if (s.x.has_value() != s.y.has_value()) s.x = s.y = std::nullopt;
  return s;
}

bool saveWindowState(const std::string& path, const WindowState& state) {
  std::string text = "width = " + std::to_string(state.width) + "\nheight = " + std::to_string(state.height) + "\n";
  if (state.x && state.y) text += "x = " + std::to_string(*state.x) + "\ny = " + std::to_string(*state.y) + "\n";
  text += std::string("fullscreen = ") + (state.fullscreen ? "1" : "0") + "\n";
  std::string err;
  // A failed write is reported and returned, nothing more; the window loop ignores the result and
  // still ends normally.
  if (!engine::files::replace(path, text, engine::files::Sync::none, err)) {
    std::fprintf(stderr, "kobi: cannot write the window state %s (%s)\n", path.c_str(), err.c_str());
    return false;
  }
  return true;
}

}  // namespace desktop
