// Fitting the window onto the displays, and the desktop's scale.
#include <gtest/gtest.h>

#include "window_place.h"

namespace {

using desktop::DisplayArea;
using desktop::WindowState;

// Runs tables of cases through fitToDisplays and desktopScale, which take plain numbers, so no
// real display is needed. Each fitting case compares size and position exactly, then checks that a
// placed window lies wholly on one display.
WindowState at(int w, int h, std::optional<int> x = std::nullopt, std::optional<int> y = std::nullopt) {
  WindowState s;
  s.width = w;
  s.height = h;
  s.x = x;
  s.y = y;
  return s;
}

// An empty x or y here is itself an expectation: the result must carry no position.
struct FitCase {
  const char* what;
  WindowState want;
  std::vector<DisplayArea> displays;
  int width, height;
  std::optional<int> x, y;
};

TEST(WindowPlace, TheWholeWindowLandsOnADisplay) {
  const DisplayArea laptop{0, 0, 1280, 800}, right{1280, 0, 1920, 1080};
  // Shrinking on the 800-tall laptop gives height 760, and the width follows the shape: 760 * 1024
  // / 768 = 1013.3, cut to 1013, and 760 * 2560 / 1600 = 1216. That second window then moves from
  // x 100 to 1280 - 1216 = 64. The window at x 1200 has 80 columns on the laptop and 720 on the
  // right, so it goes to 1280.
  const FitCase cases[] = {
      {"fits: left where it was", at(1024, 768, 100, 10), {{0, 0, 1920, 1080}}, 1024, 768, 100, 10},
      {"default on a screen 800 tall: shrinks, keeps its shape", at(1024, 768), {laptop}, 1013, 760, {}, {}},
      {"off every screen (x=1500, y=2000): centred afresh", at(640, 480, 1500, 2000), {laptop}, 640, 480, {}, {}},
      {"hanging off the bottom right: pulled in", at(640, 480, 1000, 700), {laptop}, 640, 480, 640, 320},
      {"hanging off the top left: pulled in", at(640, 480, -300, -50), {laptop}, 640, 480, 0, 0},
      {"larger than its screen: shrunk and put on it", at(2560, 1600, 100, 0), {laptop}, 1216, 760, 64, 0},
      {"mostly on the second screen: kept there", at(800, 600, 1200, 100), {laptop, right}, 800, 600, 1280, 100},
      {"the second screen unplugged: onto the first", at(800, 600, 2000, 100), {laptop}, 800, 600, {}, {}},
      {"a panel on the left of the first screen", at(800, 600, 0, 100), {{64, 0, 1216, 800}}, 800, 600, 64, 100},
      {"no displays known: as asked", at(5000, 4000, 9, 9), {}, 5000, 4000, 9, 9},
  };
  for (const FitCase& c : cases) {
    const WindowState got = desktop::fitToDisplays(c.want, c.displays);
    EXPECT_EQ(got.width, c.width) << c.what;
    EXPECT_EQ(got.height, c.height) << c.what;
    EXPECT_EQ(got.x, c.x) << c.what;
    EXPECT_EQ(got.y, c.y) << c.what;
    if (got.x && !c.displays.empty()) {  // whatever the numbers, all of it on one display
      bool whole = false;
      // Edges may touch: x 640 plus width 640 equals the laptop's 1280 and still counts as inside.
      for (const DisplayArea& d : c.displays)
        whole = whole || (*got.x >= d.x && *got.y >= d.y && *got.x + got.width <= d.x + d.width &&
                          *got.y + got.height <= d.y + d.height);
      EXPECT_TRUE(whole) << c.what;
    }
  }
}

TEST(WindowPlace, FullscreenIsKept) {
  WindowState s = at(4000, 3000, 0, 0);
  s.fullscreen = true;
  EXPECT_TRUE(desktop::fitToDisplays(s, {{0, 0, 1280, 800}}).fullscreen);
}

// A usable gdk string wins over the dpi, as "1" does at 192. Empty, "x", "9", "2.5" and "0" fall
// back to dpi / 96, rounded: 120 gives 1.25 and so 1, 144 gives 1.5 and so 2.
TEST(WindowPlace, DesktopScale) {
  const struct {
    const char* gdk;
    float dpi;
    int scale;
  } cases[] = {
      {nullptr, 0, 1}, {nullptr, 96, 1},  {nullptr, 120, 1}, {nullptr, 144, 2}, {nullptr, 192, 2},
      {nullptr, 288, 3}, {"2", 96, 2},    {"1", 192, 1},     {"", 192, 2},      {"x", 96, 1},
      {"9", 96, 1},      {"2.5", 96, 1},  {"0", 192, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(desktop::desktopScale(c.gdk, c.dpi), c.scale) << (c.gdk ? c.gdk : "(unset)") << " " << c.dpi;
}

}  // namespace
