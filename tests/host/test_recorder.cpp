// Where the recorder keeps the runs a player plays: the newest ones in the folder beside the
// settings, what a killed write left removed at start, and a recording the disk refused kept,
// told and written again instead of dropped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "../common/headless_game_test.h"
#include "AppDelegate.h"
#include "engine/base/files.h"
#include "game_host.h"
#include "recorder.h"
#include "replay.h"
#include "screens/MainPage.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> runsIn(const std::string& folder) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file()) out.insert(e.path().filename().string());
  return out;
}

class RecorderTest : public HeadlessGameTest {
 protected:
  RecorderTest() : HeadlessGameTest("kobi-recorder") {}
  // A headless game started on the run's screen; the run ends when the main page follows.
  void launch() {
    HeadlessGameTest::launch("GameScene");
    if (HasFatalFailure()) return;
    frames(30);
    ASSERT_TRUE(game_->recorder().recording());
  }
  void endRun() {
    engine::Director::get()->replaceScene(MainPage::scene(), 0, engine::Color3B(255, 255, 255));
    frames(5);
    ASSERT_FALSE(game_->recorder().recording());
  }

  const std::string runs_ = settings_ + ".runs";
};

}  // namespace

TEST_F(RecorderTest, TheNewestTwentyRunsAreKeptAndAKilledWritesLeftoversGo) {
  fs::create_directories(runs_);
  char name[64];
  for (int i = 0; i < 25; ++i) {
    std::snprintf(name, sizeof name, "run-0000000001-00001-%03d.txt", i);
    std::ofstream(runs_ + "/" + name) << "an older run";
  }
  const std::string leftover = "run-0000000002-99999-000.txt.tmp-999999-4";  // its process is gone
  std::ofstream(runs_ + "/" + leftover) << "half a run";
  launch();
  EXPECT_FALSE(fs::exists(runs_ + "/" + leftover));
  endRun();
  engine::files::waitForSyncs();  // the oldest go once the new one is on the disk
  const std::set<std::string> kept = runsIn(runs_);
  EXPECT_EQ(kept.size(), 20u);
  EXPECT_EQ(kept.count(game_->recorder().lastFile().substr(runs_.size() + 1)), 1u);
  EXPECT_EQ(kept.count("run-0000000001-00001-005.txt"), 0u);  // the six oldest went
  EXPECT_EQ(kept.count("run-0000000001-00001-006.txt"), 1u);
}

TEST_F(RecorderTest, ARecordingTheDiskRefusesIsToldAndWrittenOnceTheDiskTakesItAgain) {
  launch();
  fs::remove_all(runs_);
  std::ofstream(runs_) << "a file where the folder was";
  testing::internal::CaptureStderr();
  endRun();
  testing::internal::GetCapturedStderr();
  EXPECT_NE(game_->services().notice().find("recording"), std::string::npos) << game_->services().notice();
  fs::remove(runs_);
  frames(400);
  const std::set<std::string> kept = runsIn(runs_);
  ASSERT_EQ(kept.size(), 1u);
  std::ifstream in(runs_ + "/" + *kept.begin(), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  host::Recording run;
  std::string error;
  EXPECT_TRUE(host::parseRecording(bytes, run, error)) << error;
  EXPECT_GE(run.steps.size(), 30u);
}

// With a player's key every screen is a segment of the chain: each names the one before it and
// starts where the replay of that one ends, and the next launch goes on from the last.
TEST_F(RecorderTest, EveryScreenIsChainedAndTheNextLaunchGoesOnFromTheLast) {
  const std::string key(64, 'c');
  launch();
  game_->recorder().setPlayer(key);
  frames(90);
  endRun();
  frames(90);
  engine::Director::get()->replaceScene(AppDelegate::scene_for("Store"), 0, engine::Color3B(0, 0, 0));
  frames(90);
  game_.reset();  // the store's segment ends as the game closes
  const std::string chain = host::Recorder::chainFolderOf(runs_);
  std::vector<std::string> segments;
  for (const std::string& name : host::Recorder::chainFiles(chain)) {
    std::ifstream in(chain + "/" + name, std::ios::binary);
    segments.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  ASSERT_EQ(segments.size(), 3u);
  std::string previous;
  std::map<std::string, int> ended;
  const char* const screens[] = {"GameScene", "Main_page", "Store"};
  for (size_t i = 0; i < segments.size(); ++i) {
    host::Recording r;
    std::string error;
    ASSERT_TRUE(host::parseRecording(segments[i], r, error)) << error;
    EXPECT_EQ(r.shown, screens[i]);
    EXPECT_EQ(r.previous, previous) << i;
    if (i > 0) {
      EXPECT_EQ(r.settings, ended) << i;
    }
    const host::ReplayOutcome out = host::replay(r, {KOBI_TEST_RESOURCES});
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.matchesRecording, std::optional<bool>(true)) << screens[i];
    ended = out.endSettings;
    previous = host::hashOf(segments[i]);
  }
  launch();
  game_->recorder().setPlayer(key);
  EXPECT_EQ(game_->recorder().chainHead(), previous);
  endRun();
  std::vector<std::string> names = host::Recorder::chainFiles(chain);
  ASSERT_EQ(names.size(), 4u);
  std::ifstream in(chain + "/" + names.back(), std::ios::binary);
  host::Recording next;
  std::string error;
  ASSERT_TRUE(host::parseRecording(std::string((std::istreambuf_iterator<char>(in)), {}), next, error)) << error;
  EXPECT_EQ(next.previous, previous);
}

// A kill between writing a screen's segment and the chain's head leaves the head one behind the
// newest segment: the next launch goes on from that segment (it is kept and is sent), or its run
// would follow a segment the board is never given.
TEST_F(RecorderTest, AHeadOneBehindItsNewestSegmentGoesOnFromTheSegment) {
  const std::string key(64, 'c');
  launch();
  game_->recorder().setPlayer(key);
  for (int i = 0; i < 90; ++i) game_->session().frame();
  endRun();
  for (int i = 0; i < 90; ++i) game_->session().frame();
  game_.reset();  // the main page's segment ends as the game closes
  const std::string chain = host::Recorder::chainFolderOf(runs_);
  const std::vector<std::string> names = host::Recorder::chainFiles(chain);
  ASSERT_EQ(names.size(), 2u);
  auto read = [&](const std::string& name) {
    std::ifstream in(chain + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // As a kill leaves it: the main page's segment on disk, the head still naming the run's.
  {
    std::ofstream head(chain + "/head.txt", std::ios::binary | std::ios::trunc);
    head << host::hashOf(read(names[0])) << "\n";
  }
  launch();
  game_->recorder().setPlayer(key);
  EXPECT_EQ(game_->recorder().chainHead(), host::hashOf(read(names[1])));
}
