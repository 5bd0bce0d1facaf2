// Inputs that reach a recorded run from outside its screen: a coin credit from the store arriving
// during play, a host panel (the sandbox store's confirm box) opened and pressed over the run, and
// inputs posted between two frames. Each is recorded against the frame it reached the game in,
// host panels not at all, and the run replays to its recorded hashes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../common/quiet_platform.h"
#include "../common/temp_folder.h"
#include "game_host.h"
#include "recording.h"
#include "replay.h"

namespace {

using host::Recording;
using host::RunEvent;

// The store's answer that pack `pack` was bought, as a host posts it.
std::string boughtReply(int pack) {
  const std::string tag = std::to_string(pack);
  return R"({"calling_method_name":"purchase_coins","calling_method_params":{"to_be_called":"purchase_coins",)"
         R"("status":"1","coins_dictionary":{"status":"1","coin_tag":")" + tag + R"("}}})";
}

Recording onlyRecording(const std::string& folder) {
  std::string file;
  for (const auto& e : std::filesystem::directory_iterator(folder)) file = e.path().string();
  std::stringstream bytes;
  bytes << std::ifstream(file, std::ios::binary).rdbuf();
  Recording run;
  std::string error;
  EXPECT_TRUE(host::parseRecording(bytes.str(), run, error)) << file << ": " << error;
  return run;
}

TEST(RecordingInputs, ACoinCreditAndAHostPanelDuringPlayReplayToTheRecordedHashes) {
  TempFolder folder("kobi-recording-inputs");
  const std::string settingsPath = folder.path() + "/settings.txt";
  {
    // A coin pack asked for before this launch, its answer still to come.
    engine::SettingsStore before(settingsPath);
    before.setInt("coins", 100);
    before.setInt("coins_tag_add", 2);
    before.flush();
  }
  uint32_t creditFrame = 0, touchFrame = 0;
  int coinsBefore = 0, coinsAfter = 0;
  {
    QuietPlatform platform;
    host::MeasuringGraphics graphics(KOBI_TEST_RESOURCES);
    engine::RecordingAudio audio;
    host::Options o;
    o.headless = true;
    o.settings = settingsPath;
    o.start = "GameScene";
    o.seed = 33;
    o.store = host::StoreMode::Sandbox;
    host::GameHost game(o, platform);
    ASSERT_TRUE(game.launch(graphics, audio, &audio, engine::Size(1024, 768)));
    host::Session& s = game.session();
    ASSERT_TRUE(game.recorder().recording());
    uint32_t frames = 0;  // stepped since the run was set up
    auto step = [&](int n) {
      for (int i = 0; i < n; ++i, ++frames) s.frame();
    };
    step(72);
    s.touches.began({991.5f, 735.5f});  // closes the shop
    s.touches.ended({991.5f, 735.5f});
    step(60);

    // Posted between two frames (as the store's thread does): it reaches the game in the next.
    coinsBefore = s.settings.getInt("coins");
    engine::Director::get()->bridge().postReply(boughtReply(2));
    creditFrame = frames;
    step(1);
    coinsAfter = s.settings.getInt("coins");

    // A touch between two frames reaches the game at once, before the next frame.
    touchFrame = frames;
    s.touches.began({900, 200});
    step(120);

    // The game asks for another pack: the confirm box covers the run, and the pad presses its
    // buttons (the first press shows the focus, the second presses the framed button).
    engine::Director::get()->bridge().send("purchase_coins", {{"coin_tag", "3"}});
    ASSERT_EQ(game.services().panel(), host::HostServices::Panel::Confirm);
    s.input.padButton(host::PadButton::A, true);
    s.input.padButton(host::PadButton::A, false);
    s.input.padButton(host::PadButton::A, true);
    s.input.padButton(host::PadButton::A, false);
    EXPECT_EQ(game.services().panel(), host::HostServices::Panel::None) << "the pad pressed no panel button";
    for (int i = 0; i < 300; ++i) {
      if (i % 20 == 0) s.touches.moved({600.0f + float(i % 300), 100.0f + float(i % 500)});
      step(1);
    }
    s.touches.ended({900, 200});
    ASSERT_TRUE(game.recorder().recording());
  }  // the run is written as the game closes
  EXPECT_EQ(coinsAfter, coinsBefore + 15000) << "the pack was not credited during play";

  const Recording run = onlyRecording(settingsPath + ".runs");
  int credits = 0, touchesBegan = 0;
  for (const RunEvent& e : run.events) {
    EXPECT_NE(e.kind, RunEvent::Kind::Press) << "a host panel's button was recorded: " << e.text;
    if (e.kind == RunEvent::Kind::Reply && e.text == boughtReply(2)) {
      ++credits;
      EXPECT_EQ(e.frame, creditFrame) << "the credit is recorded against another frame than it reached the game in";
    }
    if (e.kind == RunEvent::Kind::Touch && e.phase == RunEvent::Phase::Began && e.x == 900) {
      ++touchesBegan;
      EXPECT_EQ(e.frame, touchFrame) << "the touch is recorded against another frame than it reached the game in";
    }
  }
  EXPECT_EQ(credits, 1);
  EXPECT_EQ(touchesBegan, 1);

  const host::ReplayOutcome replayed = host::replay(run, {KOBI_TEST_RESOURCES});
  ASSERT_TRUE(replayed.ok) << replayed.error;
  EXPECT_EQ(replayed.matchesRecording, std::optional<bool>(true));
  EXPECT_GE(replayed.coinsEarned, 15000);
}

}  // namespace
