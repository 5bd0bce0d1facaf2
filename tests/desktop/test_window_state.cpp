// The remembered window: where its file goes, what is read back, and what is refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "../common/temp_folder.h"
#include "window_state.h"

namespace {

// Writes window state files into a fresh temporary folder for each test and reads them back
// through loadWindowState, which gives an empty optional when the size is unusable or the file is
// missing. One test goes through saveWindowState; the damaged files are written by hand.
class WindowStateTest : public ::testing::Test {
 protected:
  TempFolder folder_{"kobi-window"};  // removed last, after what writes into it
  const std::string dir_ = folder_.path();
  std::string path() const { return dir_ + "/settings.window.txt"; }
  // The temporary stream closes at the end of the statement, so the text is on file before a load
  // follows.
  void write(const std::string& text) { std::ofstream(path()) << text; }
};

TEST_F(WindowStateTest, LivesBesideTheSettingsFile) {
  EXPECT_EQ(desktop::windowStatePath("/home/p/.local/share/kobi/settings.txt"),
            "/home/p/.local/share/kobi/settings.window.txt");
  // With no folder or extension in the name, the result is placed under "./".
  EXPECT_EQ(desktop::windowStatePath("mine"), "./mine.window.txt");
}

TEST_F(WindowStateTest, WhatIsSavedComesBack) {
  desktop::WindowState s;
  s.width = 1280;
  s.height = 720;
  // A negative x must survive the round trip, not be read as damage.
  s.x = -40;
  s.y = 25;
  s.fullscreen = true;
  ASSERT_TRUE(desktop::saveWindowState(path(), s));
  std::optional<desktop::WindowState> back = desktop::loadWindowState(path());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 1280);
  EXPECT_EQ(back->height, 720);
  EXPECT_EQ(back->x, -40);
  EXPECT_EQ(back->y, 25);
  EXPECT_TRUE(back->fullscreen);
}

TEST_F(WindowStateTest, DamagedOrPartialFilesGiveNothingOrTheDefaults) {
  struct Case {
    const char* text;
    bool usable;
    int width;
    bool position;
  };
  // The last case mixes a junk line, missing spaces and CRLF endings, yet its size and position
  // are read; fullscreen=7 does not count as true.
  const Case cases[] = {
      {"", false, 0, false},
      {"width = 800\n", false, 0, false},               // no height
      {"width = 10\nheight = 600\n", false, 0, false},  // too small to use
      {"width = 99999999\nheight = 600\n", false, 0, false},
      {"width = 800x\nheight = 600\n", false, 0, false},
      {"width = 800\nheight = 600\nx = 5\n", true, 800, false},  // half a position is none
      {"garbage\nwidth=900\r\nheight=700\r\nx=1\ny=2\nfullscreen=7\n", true, 900, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    write(c.text);
    std::optional<desktop::WindowState> s = desktop::loadWindowState(path());
    ASSERT_EQ(bool(s), c.usable);
    // A refused file leaves no state to look into.
    if (!s) continue;
    EXPECT_EQ(s->width, c.width);
    EXPECT_EQ(bool(s->x), c.position);
    EXPECT_FALSE(s->fullscreen);
  }
  EXPECT_FALSE(desktop::loadWindowState(dir_ + "/missing.window.txt"));
}

}  // namespace
