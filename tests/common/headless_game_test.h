// A fixture for the host's tests of a whole game: a headless game host on a settings file of its
// own in a fresh folder, drawing on measuring graphics and playing into recorded audio.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game_host.h"
#include "quiet_platform.h"
#include "replay.h"
#include "temp_folder.h"

class HeadlessGameTest : public ::testing::Test {
 protected:
  explicit HeadlessGameTest(const std::string& folder) : folder_(folder) {}

  /// Launches the game on `start` with seed 5 (the test fails when it cannot launch).
  void launch(const std::string& start) {
    host::Options o;
    o.headless = true;
    o.settings = settings_;
    o.start = start;
    o.seed = 5;
    game_ = std::make_unique<host::GameHost>(o, platform_);
    ASSERT_TRUE(game_->launch(graphics_, audio_, &audio_, engine::Size(1024, 768)));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) game_->session().frame();
  }
  void TearDown() override { game_.reset(); }

  TempFolder folder_;
  const std::string settings_ = folder_.path() + "/settings.txt";
  QuietPlatform platform_;
  host::MeasuringGraphics graphics_{KOBI_TEST_RESOURCES};
  engine::RecordingAudio audio_;
  std::unique_ptr<host::GameHost> game_;
};
