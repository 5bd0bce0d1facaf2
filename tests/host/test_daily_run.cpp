// Today's challenge in the game host: two players who start it meet the same enemies at the
// same times whatever their hands do, the run is recorded naming its day outside the player's
// chain, and the player's settings file is left byte for byte as it was, also when the game is
// closed during the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../common/quiet_platform.h"
#include "../common/temp_folder.h"
#include "run/CustomSprite.h"
#include "run/GameScene.h"
#include "daily.h"
#include "game_host.h"
#include "recorder.h"
#include "recording.h"
#include "replay.h"

namespace {

using engine::Director;

std::string bytesOf(const std::string& path) {
  std::stringstream s;
  s << std::ifstream(path, std::ios::binary).rdbuf();
  return s.str();
}


struct Played {
  std::string recording;  // the daily run's file
  std::string before, after;  // the settings file before the run and after the game closed
  std::string headBefore, headAfter;  // the chain's head around the run
  size_t deviceBest = 0;              // distances on this device's list after the run
};

// Starts today's challenge from the host as the panel's button does and plays it with `aim`
// (the finger's place at frame f), for at most `seconds`; then back to the main page, or, with
// `closeDuring`, the game closed during the run.
Played playDaily(const std::string& dir, engine::Vec2 (*aim)(int), double seconds, bool closeDuring) {
  Played out;
  QuietPlatform platform;
  host::MeasuringGraphics graphics(KOBI_TEST_RESOURCES);
  engine::RecordingAudio audio;
  host::Options o;
  o.headless = true;
  o.settings = dir + "/settings.txt";
  o.start = "Main_page";
  {
    auto game = std::make_unique<host::GameHost>(o, platform);
    if (!game->launch(graphics, audio, &audio, engine::Size(1024, 768))) return out;
    host::Session& session = game->session();
    game->settings().setInt("coins", 1234);  // the player's own progress
    game->settings().setInt("gun", 2);
    for (int i = 0; i < 90; ++i) session.frame();
    game->settings().flush();
    out.before = bytesOf(o.settings);
    out.headBefore = game->recorder().chainHead();
    game->services().startDaily();
    for (int i = 0; i < 72; ++i) session.frame();
    session.touches.began({991.5f, 735.5f});  // closes the shop
    session.touches.ended({991.5f, 735.5f});
    session.touches.began(aim(0));
    for (int f = 0; f < int(seconds * 60) && game->services().dailyDay() >= 0; ++f) {
      if (f % 10 == 0) session.touches.moved(aim(f));
      session.frame();
      audio.takeCalls();
      session.bridge.takeSent();
    }
    session.touches.ended(aim(0));
    if (!closeDuring)
      for (int i = 0; i < 600 && game->services().dailyDay() >= 0; ++i) session.frame();
    out.headAfter = game->recorder().chainHead();
    out.deviceBest = game->services().leaderboard().best().size();
  }
  out.after = bytesOf(o.settings);
  for (const std::string& name : host::Recorder::runFiles(host::Recorder::folderFor(o.settings))) {
    const std::string bytes = bytesOf(host::Recorder::folderFor(o.settings) + "/" + name);
    if (bytes.find("\ndaily ") != std::string::npos) out.recording = bytes;
  }
  return out;
}

engine::Vec2 sweepHigh(int f) { return {400.0f + float((f * 7) % 600), 350.0f + float((f * 13) % 350)}; }
engine::Vec2 sweepLow(int f) { return {700.0f - float((f * 3) % 300), 150.0f + float((f * 5) % 200)}; }

// Replays a recording: after each second, the state of the run's own generator, which draws
// every spawn (which enemy, where, when the next comes) and nothing else.
std::vector<uint64_t> spawnerOf(const host::Recording& run) {
  host::MeasuringGraphics graphics(KOBI_TEST_RESOURCES);
  engine::RecordingAudio audio;
  host::Replayer replayer(run, graphics, audio);
  replayer.start();
  std::vector<uint64_t> seconds;
  for (size_t f = 1; replayer.step(); ++f)
    if (auto* game = dynamic_cast<GameScene*>(Director::get()->getRunningScreen());
        game && game->view().health > 0 && f % 60 == 0)  // while the car still drives
      seconds.push_back(game->view().random_state);
  replayer.finish();
  return seconds;
}

}  // namespace

TEST(DailyRun, TwoPlayersMeetTheSameEnemiesAtTheSameTimesAndKeepTheirFilesAsTheyWere) {
  TempFolder ann("kobi-daily-ann"), ben("kobi-daily-ben");
  const Played a = playDaily(ann.path(), sweepHigh, 40, false);
  const Played b = playDaily(ben.path(), sweepLow, 40, false);
  const long long today = host::daily::dayOf((long long)std::time(nullptr));
  std::vector<std::vector<uint64_t>> roads;
  for (const Played* p : {&a, &b}) {
    ASSERT_FALSE(p->recording.empty()) << "the daily run is kept with the others";
    EXPECT_EQ(p->after, p->before) << "the settings file as it was";
    EXPECT_EQ(p->headAfter, p->headBefore) << "the daily run is no step of the chain";
    EXPECT_EQ(p->deviceBest, 0u) << "nor one of this device's own runs";
    host::Recording r;
    std::string error;
    ASSERT_TRUE(host::parseRecording(p->recording, r, error)) << error;
    EXPECT_EQ(r.daily, host::daily::dateOf(today));
    EXPECT_EQ(r.previous, "");
    EXPECT_EQ(host::daily::refusal(today, r.runSeed, r.systemSeed, {r.settings.begin(), r.settings.end()}), "");
    roads.push_back(spawnerOf(r));
  }
  // Second by second up to the end of the shorter run, the same spawns were drawn.
  const size_t shortest = std::min(roads[0].size(), roads[1].size());
  ASSERT_GT(shortest, 15u);
  auto upTo = [&](std::vector<uint64_t> s) {
    s.resize(std::min(s.size(), shortest));
    return s;
  };
  EXPECT_EQ(upTo(roads[0]), upTo(roads[1]));
  // A run of another road (the same recording on other seeds) meets other enemies.
  host::Recording other;
  std::string error;
  ASSERT_TRUE(host::parseRecording(a.recording, other, error));
  other.runSeed ^= 0x5a5a5a5au;
  other.systemSeed ^= 0x12345678u;
  other.hashes.clear();
  EXPECT_NE(upTo(spawnerOf(other)), upTo(roads[0]));
}

TEST(DailyRun, AGameClosedDuringTheDailyRunKeepsTheRunAndLeavesTheSettingsFileAsItWas) {
  TempFolder dir("kobi-daily-closed");
  const Played p = playDaily(dir.path(), sweepHigh, 8, true);
  EXPECT_FALSE(p.recording.empty());
  EXPECT_EQ(p.after, p.before);
}
