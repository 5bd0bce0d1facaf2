// Fitting the window onto the displays.
#include "window_place.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace desktop {

namespace {

// The shared length on an axis is the nearer far edge minus the farther near edge. Each is cut off
// at 0 before multiplying, since two negative lengths would otherwise give a positive area for
// rectangles apart on both axes.
long overlap(const DisplayArea& d, int x, int y, int w, int h) {
  const long ox = std::max(0, std::min(d.x + d.width, x + w) - std::max(d.x, x));
  const long oy = std::max(0, std::min(d.y + d.height, y + h) - std::max(d.y, y));
  return ox * oy;
}

}  // namespace

WindowState fitToDisplays(WindowState want, const std::vector<DisplayArea>& displays) {
  if (displays.empty()) return want;
  const DisplayArea* on = &displays.front();
  if (want.x && want.y) {
    long best = 0;
    for (const DisplayArea& d : displays) {
      const long o = overlap(d, *want.x, *want.y, want.width, want.height);
      // Strictly greater, so on a tie the earlier display in the list keeps the window.
      if (o > best) {
        best = o;
        on = &d;
      }
    }
    if (best == 0) want.x = want.y = std::nullopt;  // on no screen any more: centred afresh
  }
  const int roomW = std::max(64, on->width), roomH = std::max(64, on->height - kFrameTop - kFrameBottom);
  if (want.width > roomW || want.height > roomH) {
    // One factor for both sides keeps the shape: 2048x1536 on a 1024x808 display has 1024x768 of
    // room, so both halve.
    const double shrink = std::min(double(roomW) / want.width, double(roomH) / want.height);
    want.width = std::max(64, int(std::floor(want.width * shrink)));
    want.height = std::max(64, int(std::floor(want.height * shrink)));
  }
  if (want.x && want.y) {
    want.x = std::clamp(*want.x, on->x, on->x + on->width - want.width);
    want.y = std::clamp(*want.y, on->y, on->y + on->height - want.height);
  }
  return want;
}

int desktopScale(const char* gdkScale, float dpi) {
  if (gdkScale && gdkScale[0]) {
    char* end = nullptr;
    const long v = std::strtol(gdkScale, &end, 10);
    // Text left after the number, as in "1.5", rejects the whole value, and the dpi decides
    // instead.
    if (*end == '\0' && v >= 1 && v <= 4) return int(v);
  }
  // 96 dots per inch is scale 1; round half way between, so 144 and up is 2.
  if (dpi >= 144 && dpi < 1000) return std::clamp(int(std::lround(dpi / 96.0)), 1, 4);
  return 1;
}

}  // namespace desktop
