// The window state file: "key = value" lines (width, height, x, y, fullscreen).
#include "window_state.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "host_config.h"

namespace host {

namespace {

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
  return fileBesideSettings(settingsPath, ".window.txt");
}

std::optional<WindowState> loadWindowState(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  WindowState s;
  bool width = false, height = false;
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    auto trim = [](std::string t) {
      const size_t b = t.find_first_not_of(" \t\r"), e = t.find_last_not_of(" \t\r");
      return b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
    };
    const std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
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
  if (!width || !height) return std::nullopt;
  if (s.x.has_value() != s.y.has_value()) s.x = s.y = std::nullopt;
  return s;
}

bool saveWindowState(const std::string& path, const WindowState& state) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << "width = " << state.width << "\nheight = " << state.height << "\n";
    if (state.x && state.y) out << "x = " << *state.x << "\ny = " << *state.y << "\n";
    out << "fullscreen = " << (state.fullscreen ? 1 : 0) << "\n";
    if (!out.flush()) {
      std::remove(tmp.c_str());
      std::fprintf(stderr, "kobi: cannot write the window state %s\n", path.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    std::fprintf(stderr, "kobi: cannot write the window state %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace host
