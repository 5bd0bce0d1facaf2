// Watching recorded runs end to end: a run verified by the real scores server fetched from the
// board and watched to its end at 4x; this device's own runs watched offline, paused and left
// with the keys and the pad; a recording of another game version refused with its message; and
// the player's files exactly as they were after every watch.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "../common/temp_folder.h"
#include "e2e_steps.h"
#include "kobi_process.h"
#ifdef KOBI_SCORES_BINARY
#include "scores_server.h"
#endif

namespace {

namespace fs = std::filesystem;

struct Watch {
  bool watching = false, paused = false, over = false;
  long long speed = 0, frame = 0, frames = 0, distance = 0;
};

Watch watchState(KobiProcess& kobi) {
  Json r = kobi.command(R"({"cmd":"watch"})");
  Watch w;
  w.watching = json_is_true(json_object_get(r.get(), "watching"));
  w.paused = json_is_true(json_object_get(r.get(), "paused"));
  w.over = json_is_true(json_object_get(r.get(), "over"));
  w.speed = json_integer_value(json_object_get(r.get(), "speed"));
  w.frame = json_integer_value(json_object_get(r.get(), "frame"));
  w.frames = json_integer_value(json_object_get(r.get(), "frames"));
  w.distance = json_integer_value(json_object_get(r.get(), "distance"));
  return w;
}

// Every file beside the settings (the settings, the leaderboard, the recorded runs, the chain,
// the scores queue) with its bytes.
std::map<std::string, std::string> playerFiles(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file() || e.path().filename() == "settings.lock") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    out[fs::relative(e.path(), folder).string()] = bytes.str();
  }
  return out;
}

// The player's files once the copies written behind on the background thread are in place
// (the settings' and the leaderboard's .bak follow a synced save a moment later).
std::map<std::string, std::string> settledFiles(KobiProcess& kobi, const std::string& folder) {
  auto files = playerFiles(folder);
  for (int i = 0; i < 50; ++i) {
    kobi.step(0.1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto again = playerFiles(folder);
    if (again == files && files.count("settings.txt.bak") && files.count("settings.leaderboard.txt.bak")) break;
    files = std::move(again);
  }
  return files;
}

// Plays one seeded run from its shop to the after-game screen and goes home; the distance.
long long playRunAndGoHome(KobiProcess& kobi) {
  const long long distance = play_run(kobi);
  if (distance < 0) return -1;
  kobi.step(1);
  NodeInfo home = visible_button(kobi, 4);
  if (home.tag != 4) return -1;
  kobi.tap(home.x, home.y);
  kobi.step(1.5);
  return distance;
}

// Steps (letting real time pass for the network) until the viewer shows; false if it never does.
bool waitForViewer(KobiProcess& kobi) {
  for (int i = 0; i < 100; ++i) {
    if (watchState(kobi).watching) return true;
    kobi.step(0.1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool shows(KobiProcess& kobi, const std::string& part) {
  for (const std::string& t : overlay_texts(kobi))
    if (t.find(part) != std::string::npos) return true;
  return false;
}

class WatchE2e : public ::testing::Test {
 protected:
  // A player who has driven one seeded run, back on the main page.
  std::string playedOnce(const std::string& name, const std::string& conf, KobiProcess*& kobi, long long& distance) {
    const std::string dir = folder.path() + "/" + name;
    fs::create_directories(dir);
    if (!conf.empty()) std::ofstream(dir + "/kobi.conf") << conf;
    {
      KobiProcess first({}, dir + "/settings.txt");  // the first launch seeds the settings
      first.step(0.1);
      first.finish();
    }
    process = std::make_unique<KobiProcess>(std::vector<std::string>{"--start", "GameScene", "--seed", "7"},
                                            dir + "/settings.txt");
    kobi = process.get();
    distance = playRunAndGoHome(*kobi);
    return dir;
  }

  TempFolder folder{"kobi-e2e-watch"};
  std::unique_ptr<KobiProcess> process;
};

}  // namespace

// This device's runs, offline: the keys pause, resume and leave; the pad too. The viewer shows
// the run on screen as it was driven, and the panel comes back as it was left.
TEST_F(WatchE2e, ThisDevicesRunIsWatchedOfflinePausedAndLeftWithKeysAndPad) {
  KobiProcess* kobi = nullptr;
  long long distance = 0;
  const std::string dir = playedOnce("device", "", kobi, distance);
  ASSERT_GT(distance, 0);
  ASSERT_TRUE(open_leaderboard(*kobi));
  kobi->step(0.5);
  const auto before = settledFiles(*kobi, dir);
  const std::string screen = kobi->screen();

  ASSERT_TRUE(tap_overlay_button(*kobi, "Watch"));
  ASSERT_TRUE(waitForViewer(*kobi));
  EXPECT_EQ(kobi->screen(), "GameScene");  // the watched run's screen
  kobi->step(2);
  const Watch going = watchState(*kobi);
  EXPECT_EQ(going.frame, 120);
  EXPECT_EQ(going.speed, 1);
  kobi->command(R"({"cmd":"key","name":"P","phase":"down"})");
  kobi->step(1);
  EXPECT_TRUE(watchState(*kobi).paused);
  EXPECT_EQ(watchState(*kobi).frame, going.frame);  // held still
  kobi->command(R"({"cmd":"key","name":"P","phase":"down"})");
  kobi->step(1);
  EXPECT_FALSE(watchState(*kobi).paused);
  EXPECT_EQ(watchState(*kobi).frame, going.frame + 60);
  kobi->command(R"({"cmd":"key","name":"Escape","phase":"down"})");
  kobi->step(0.5);
  EXPECT_FALSE(watchState(*kobi).watching);
  EXPECT_EQ(kobi->screen(), screen);
  EXPECT_TRUE(leaderboard_shown(*kobi));

  // The pad: Start pauses, B leaves.
  kobi->command(R"({"cmd":"pad","event":"added"})");
  ASSERT_TRUE(tap_overlay_button(*kobi, "Watch"));
  ASSERT_TRUE(waitForViewer(*kobi));
  kobi->command(R"({"cmd":"pad","button":"start","phase":"down"})");
  kobi->command(R"({"cmd":"pad","button":"start","phase":"up"})");
  EXPECT_TRUE(watchState(*kobi).paused);
  kobi->command(R"({"cmd":"pad","button":"b","phase":"down"})");
  kobi->command(R"({"cmd":"pad","button":"b","phase":"up"})");
  EXPECT_FALSE(watchState(*kobi).watching);
  EXPECT_TRUE(leaderboard_shown(*kobi));

  // Watched twice, the player's files are byte for byte as they were.
  kobi->step(1);
  EXPECT_EQ(playerFiles(dir), before);
  EXPECT_EQ(kobi->finish(), 0);
}

// The game closed in the middle of a watched run ends as it always does: the player's game is
// put back and saved, nothing of the watched run with it.
TEST_F(WatchE2e, TheGameClosedWhileARunIsWatchedEndsCleanlyWithThePlayersProgress) {
  KobiProcess* kobi = nullptr;
  long long distance = 0;
  const std::string dir = playedOnce("closed", "", kobi, distance);
  ASSERT_GT(distance, 0);
  const long long coins = kobi->setting("coins");
  ASSERT_TRUE(open_leaderboard(*kobi));
  ASSERT_TRUE(tap_overlay_button(*kobi, "Watch"));
  ASSERT_TRUE(waitForViewer(*kobi));
  kobi->step(3);
  EXPECT_EQ(kobi->finish(), 0) << kobi->errors();
  KobiProcess again({"--start", "Main_page"}, dir + "/settings.txt");
  again.step(0.5);
  EXPECT_EQ(again.setting("coins"), coins);
  EXPECT_EQ(again.setting("distance"), distance);
  EXPECT_EQ(again.finish(), 0);
}

TEST_F(WatchE2e, ARecordingOfAnotherVersionSaysSoInsteadOfPlaying) {
  KobiProcess* kobi = nullptr;
  long long distance = 0;
  const std::string dir = playedOnce("other", "", kobi, distance);
  ASSERT_GT(distance, 0);
  EXPECT_EQ(kobi->finish(), 0);
  // The kept run as another build of the game would have written it, found at the next launch.
  std::string kept;
  for (const auto& e : fs::directory_iterator(dir + "/settings.txt.runs"))
    if (e.path().filename().string().rfind("run-", 0) == 0) kept = e.path().string();
  ASSERT_FALSE(kept.empty());
  std::ifstream in(kept, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string text = bytes.str();
  const size_t at = text.find("\nversion ");
  ASSERT_NE(at, std::string::npos) << text.substr(0, 200);
  text.replace(at + 9, text.find('\n', at + 1) - at - 9, "0.9.0+0123456789abcdef");
  std::ofstream(kept, std::ios::binary | std::ios::trunc) << text;

  process = std::make_unique<KobiProcess>(std::vector<std::string>{"--start", "Main_page"}, dir + "/settings.txt");
  kobi = process.get();
  kobi->step(1.5);
  ASSERT_TRUE(open_leaderboard(*kobi));
  ASSERT_TRUE(tap_overlay_button(*kobi, "Watch"));
  kobi->step(0.2);
  EXPECT_FALSE(watchState(*kobi).watching);
  EXPECT_TRUE(shows(*kobi, "Recorded by another version of the game"));
  EXPECT_TRUE(leaderboard_shown(*kobi));
}

#ifdef KOBI_SCORES_BINARY

// A run the real server verified, fetched from the all-time board and watched at 4x to its end:
// the same distance as the board gives it. The panel comes back on the tab it was left on.
TEST_F(WatchE2e, ABoardRunFetchedFromTheServerIsWatchedToItsEndAt4xWithItsBoardDistance) {
  ScoresServer server{folder.path() + "/server"};
  ASSERT_TRUE(server.start()) << server.log();
  KobiProcess* kobi = nullptr;
  long long distance = 0;
  const std::string dir = playedOnce("board", "scores_url = " + server.url() + "\n", kobi, distance);
  ASSERT_GT(distance, 0);
  ASSERT_TRUE(open_leaderboard(*kobi));
  ASSERT_TRUE(tap_overlay_button(*kobi, "All time"));
  bool verified = false;
  for (int i = 0; i < 150 && !verified; ++i) {
    verified = shows(*kobi, "verified, rank 1");
    kobi->step(0.25);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(verified) << server.log();
  ASSERT_TRUE(tap_overlay_button(*kobi, "Today"));
  kobi->step(0.2);
  ASSERT_TRUE(tap_overlay_button(*kobi, "All time"));
  for (int i = 0; i < 100 && !shows(*kobi, std::to_string(distance) + " m"); ++i) {
    kobi->step(0.1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(shows(*kobi, std::to_string(distance) + " m"));
  const auto before = settledFiles(*kobi, dir);

  ASSERT_TRUE(tap_overlay_button(*kobi, "Watch"));
  ASSERT_TRUE(waitForViewer(*kobi)) << server.log();
  ASSERT_TRUE(tap_overlay_button(*kobi, "4x"));
  kobi->step(1);
  Watch w = watchState(*kobi);
  EXPECT_EQ(w.speed, 4);
  EXPECT_GE(w.frame, 4 * 60);
  // Paused and resumed on screen, then played out.
  ASSERT_TRUE(tap_overlay_button(*kobi, "Pause"));
  kobi->step(0.5);
  EXPECT_EQ(watchState(*kobi).frame, w.frame);
  ASSERT_TRUE(tap_overlay_button(*kobi, "Resume"));
  for (int i = 0; i < 600 && !watchState(*kobi).over; ++i) kobi->step(1);
  w = watchState(*kobi);
  EXPECT_TRUE(w.over);
  EXPECT_EQ(w.distance, distance);
  EXPECT_TRUE(shows(*kobi, "The end: " + std::to_string(distance) + " m"));
  ASSERT_TRUE(tap_overlay_button(*kobi, "Back"));
  kobi->step(0.5);
  EXPECT_FALSE(watchState(*kobi).watching);
  EXPECT_EQ(kobi->screen(), "Main_page");
  EXPECT_TRUE(shows(*kobi, "All time"));
  EXPECT_TRUE(shows(*kobi, std::to_string(distance) + " m"));
  EXPECT_EQ(playerFiles(dir), before);
}

#endif
