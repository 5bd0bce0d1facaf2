// Watching a recorded run inside a running game: the watched run plays its own recording to the
// end, and the player's game goes on afterwards as if nothing had been watched: the same
// director and screen, the random sources and seed counts, the music, and a chain whose
// segments still replay to the hashes they were recorded with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "../common/headless_game_test.h"
#include "AppDelegate.h"
#include "game_host.h"
#include "recorder.h"
#include "replay.h"
#include "screens/MainPage.h"
#include "viewer.h"

namespace {

using engine::Director;

TEST(KeptRunNames, TheDistanceARunReachedIsReadFromItsName) {
  const struct {
    const char* name;
    std::optional<long long> metres;
  } cases[] = {
      {"run-1799092057-14773-000-812m.txt", 812},
      {"run-1799092057-14773-000-0m.txt", 0},
      {"run-1799092057-14773-000.txt", std::nullopt},        // written before names carried it
      {"run-1799092057-14773-000-m.txt", std::nullopt},
      {"run-1799092057-14773-000-8x2m.txt", std::nullopt},
      {"run-1799092057-14773-000-12345678901m.txt", std::nullopt},  // more than any run goes
      {"m.txt", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(host::Recorder::distanceOf(c.name), c.metres) << c.name;
}

class ViewerTest : public HeadlessGameTest {
 protected:
  ViewerTest() : HeadlessGameTest("kobi-viewer") {}
  void launch(const std::string& start) {
    HeadlessGameTest::launch(start);
    if (HasFatalFailure()) return;
    game_->recorder().setPlayer(std::string(64, 'd'));  // every screen chained
  }
  // Closes the run's shop, fires for `held` frames (the aim swept over the screen when `sweep`),
  // and goes to the main page; the file the run was kept in.
  std::string playAndKeep(int held, bool sweep, int after) {
    frames(72);
    host::Session& session = game_->session();
    session.touches.began({991.5f, 735.5f});  // closes the shop
    session.touches.ended({991.5f, 735.5f});
    session.touches.began({600, 400});  // aims and fires while held
    for (int f = 0; f < held; ++f) {
      if (sweep && f % 10 == 0)
        session.touches.moved({400.0f + float((f * 7) % 600), 150.0f + float((f * 13) % 550)});
      frames(1);
    }
    session.touches.ended({600, 400});
    Director::get()->replaceScene(MainPage::scene(), 0, engine::Color3B(0, 0, 0));
    frames(after);
    return game_->recorder().lastFile();
  }
};

}  // namespace

TEST_F(ViewerTest, AWatchedRunLeavesThePlayersGameAsItWas) {
  // A run played and kept, then the main page.
  launch("GameScene");
  const std::string kept = playAndKeep(60 * 15, true, 120);
  ASSERT_FALSE(kept.empty());
  const long long metres = host::Recorder::distanceOf(std::filesystem::path(kept).filename().string()).value_or(-1);
  EXPECT_EQ(metres, game_->settings().getInt("distance"));
  ASSERT_GT(metres, 0);

  Director* player = Director::get();
  engine::Scene* scene = player->getRunningScene();
  const std::map<std::string, int> settings = game_->settings().all();
  const engine::RandomState random = engine::saveRandom();
  audio_.takeCalls();
  const std::string music = audio_.music();

  host::HostServices& services = game_->services();
  services.watchFile(kept);
  ASSERT_TRUE(services.watching());
  EXPECT_NE(Director::get(), player);
  EXPECT_EQ(Director::get()->getRunningScreen()->screenName(), "GameScene");
  for (int i = 0; i < 2000 && !services.viewer()->over(); ++i) frames(1);
  ASSERT_TRUE(services.viewer()->over());
  EXPECT_EQ(services.viewer()->error(), "");
  EXPECT_EQ(services.viewer()->distance(), metres);  // played out as it was driven
  services.stopWatching();

  EXPECT_EQ(Director::get(), player);
  EXPECT_EQ(Director::get()->getRunningScene(), scene);
  EXPECT_EQ(Director::get()->getOverlay(), services.overlayRoot());
  EXPECT_EQ(game_->settings().all(), settings);
  const engine::RandomState now = engine::saveRandom();
  EXPECT_EQ(now.system, random.system);
  EXPECT_EQ(now.runs, random.runs);
  EXPECT_EQ(now.last.run, random.last.run);
  EXPECT_FALSE(now.replay.has_value());
  EXPECT_EQ(audio_.music(), music);  // the player's music again, not the run's
  EXPECT_TRUE(audio_.musicPlaying());

  // The main page goes on and gives way to a new run; both segments replay to their hashes.
  frames(120);
  Director::get()->replaceScene(AppDelegate::scene_for("GameScene"), 0, engine::Color3B(0, 0, 0));
  frames(300);
  Director::get()->replaceScene(MainPage::scene(), 0, engine::Color3B(0, 0, 0));
  frames(5);
  const std::string chain = host::Recorder::chainFolderOf(host::Recorder::folderFor(settings_));
  const std::vector<std::string> names = host::Recorder::chainFiles(chain);
  ASSERT_GE(names.size(), 3u);
  for (size_t i = names.size() - 2; i < names.size(); ++i) {
    std::ifstream in(chain + "/" + names[i], std::ios::binary);
    host::Recording r;
    std::string error;
    ASSERT_TRUE(host::parseRecording(std::string((std::istreambuf_iterator<char>(in)), {}), r, error)) << error;
    const host::ReplayOutcome out = host::replay(r, {KOBI_TEST_RESOURCES});
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.matchesRecording, std::optional<bool>(true)) << r.shown;
  }
}

TEST_F(ViewerTest, ARecordingOfAnotherVersionIsToldAndNotPlayed) {
  launch("Main_page");
  frames(60);
  host::Recording other;
  other.version = "0.9.0+0123456789ab";
  other.width = 1024;
  other.height = 768;
  other.steps.assign(60, 1.0f / 60);
  EXPECT_EQ(host::Viewer::refusal(other), "Recorded by another version of the game");
  Director* player = Director::get();
  game_->services().watchRecording(host::writeRecording(other));
  EXPECT_FALSE(game_->services().watching());
  EXPECT_EQ(Director::get(), player);
  EXPECT_EQ(game_->services().notice(), "Recorded by another version of the game");
}

TEST_F(ViewerTest, TheWatchedRunPlaysItsSoundsUnlessThePlayerHasTheSoundOff) {
  launch("GameScene");
  const std::string kept = playAndKeep(300, false, 60);  // the gun fires while held: a sound every shot
  ASSERT_FALSE(kept.empty());
  for (int sound : {1, 0}) {
    SCOPED_TRACE(sound ? "sound on" : "sound off");
    game_->settings().setInt("sound_on", sound);
    audio_.takeCalls();
    game_->services().watchFile(kept);
    ASSERT_TRUE(game_->services().watching());
    frames(240);
    int effects = 0, music = 0;
    for (const engine::AudioCall& c : audio_.takeCalls()) {
      effects += c.op == "playEffect";
      music += c.op == "playMusic" && c.file == "ingame.mp3";
    }
    EXPECT_EQ(effects > 0, sound == 1) << effects;
    EXPECT_EQ(music > 0, sound == 1) << music;
    game_->services().stopWatching();
  }
}
