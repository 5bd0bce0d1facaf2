// The shared online board end to end: the real game plays a run headless, its host submits the
// recording to the real scores server, whose verifier replays it; the run then shows on the
// board with its rank, in the game's own leaderboard panel.
#ifdef KOBI_SCORES_BINARY

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "../common/temp_folder.h"
#include "e2e_steps.h"
#include "kobi_process.h"
#include "scores_server.h"

namespace {

// Steps the game (and lets real time pass for the network) until the overlay shows a text
// containing `part`; the texts shown last.
std::vector<std::string> waitForOverlay(KobiProcess& kobi, const std::string& part) {
  std::vector<std::string> shown;
  for (int i = 0; i < 150; ++i) {
    shown = overlay_texts(kobi);
    for (const auto& t : shown)
      if (t.find(part) != std::string::npos) return shown;
    kobi.step(0.25);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return shown;
}

bool contains(const std::vector<std::string>& texts, const std::string& part) {
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

class ScoresE2e : public ::testing::Test {
 protected:
  // A player: settings seeded by a first launch, kobi.conf pointing at the server.
  std::string player(const std::string& name) {
    std::string dir = folder.path() + "/" + name;
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/kobi.conf") << "scores_url = " << server.url() << "\n";
    KobiProcess first({}, dir + "/settings.txt");
    first.step(0.1);
    first.finish();
    return dir + "/settings.txt";
  }
  // Plays a seeded run and opens the leaderboard's all-time tab from the main page.
  long long playAndOpenBoard(KobiProcess& kobi) {
    long long distance = play_run(kobi);
    NodeInfo home = visible_button(kobi, 4);
    if (home.tag != 4) return -1;
    kobi.tap(home.x, home.y);
    kobi.step(1.5);
    if (!open_leaderboard(kobi) || !tap_overlay_button(kobi, "All time")) return -1;
    kobi.step(0.2);
    return distance;
  }
  size_t queued(const std::string& settings) {
    size_t n = 0;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(settings.substr(0, settings.size() - 4) + ".scores/queue", ec))
      n += e.path().extension() == ".json";
    return n;
  }

  // Plays on until the server has decided run `run` (up to 25 s of wall time); whether it was
  // verified as proved from its player's history.
  bool proved(KobiProcess& kobi, int run) {
    const std::string done = "run " + std::to_string(run) + " ";
    for (int i = 0; i < 100 && server.log().find(done + "verified") == std::string::npos &&
                    server.log().find(done + "rejected") == std::string::npos;
         ++i) {
      kobi.step(0.25);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return server.log().find(done + "verified, proved from its player's history") != std::string::npos;
  }

  TempFolder folder{"kobi-e2e-scores"};
  ScoresServer server{folder.path() + "/server"};
};

}  // namespace

TEST_F(ScoresE2e, ARunIsSubmittedVerifiedAndRankedOnTheBoard) {
  ASSERT_TRUE(server.start()) << server.log();
  const std::string first = player("first"), second = player("second");
  long long farther = 0;
  {
    KobiProcess kobi({"--start", "GameScene", "--seed", "7"}, first);
    farther = playAndOpenBoard(kobi);
    ASSERT_GT(farther, 0);
    auto shown = waitForOverlay(kobi, "verified, rank 1");
    EXPECT_TRUE(contains(shown, "Your run of " + std::to_string(farther) + " m: verified, rank 1")) << server.log();
  }
  KobiProcess kobi({"--start", "GameScene", "--seed", "11"}, second);
  long long mine = playAndOpenBoard(kobi);
  ASSERT_GT(mine, 0);
  const std::string rank = mine > farther ? "rank 1" : "rank 2";
  auto shown = waitForOverlay(kobi, "verified, " + rank);
  EXPECT_TRUE(contains(shown, "verified, " + rank)) << server.log();
  // Both runs on the all-time tab, the player's own with its starting levels and the mark.
  tap_overlay_button(kobi, "Today");
  kobi.step(0.2);
  tap_overlay_button(kobi, "All time");
  shown = waitForOverlay(kobi, "rocket 1");  // the entries have come
  EXPECT_TRUE(contains(shown, std::to_string(farther) + " m"));
  EXPECT_TRUE(contains(shown, "cannon 1  gun 1  car 1  rocket 1  500 coins"));  // what the run started with
  EXPECT_TRUE(contains(shown, "verified"));
  EXPECT_NE(std::find(shown.begin(), shown.end(), "2."), shown.end());
  EXPECT_EQ(queued(second), 0u);
}

TEST_F(ScoresE2e, ARunPlayedWithTheServerDownWaitsOnDiskAndIsSentLater) {
  const std::string settings = player("offline");
  long long distance = 0;
  {
    KobiProcess kobi({"--start", "GameScene", "--seed", "7"}, settings);
    distance = play_run(kobi);
    ASSERT_GT(distance, 0);
    kobi.step(2);
    kobi.finish();
  }
  EXPECT_EQ(queued(settings), 1u);  // kept through the game's exit

  ASSERT_TRUE(server.start()) << server.log();
  KobiProcess kobi({"--start", "Main_page"}, settings);
  kobi.step(1.5);
  ASSERT_TRUE(open_leaderboard(kobi));
  ASSERT_TRUE(tap_overlay_button(kobi, "All time"));
  auto shown = waitForOverlay(kobi, "rocket 1");  // the entries have come
  EXPECT_NE(std::find(shown.begin(), shown.end(), std::to_string(distance) + " m"), shown.end()) << server.log();
  EXPECT_EQ(queued(settings), 0u);
  // Sent once: one run taken by the server.
  const std::string log = server.log();
  size_t taken = 0;
  for (size_t at = 0; (at = log.find(" queued (", at)) != std::string::npos; ++at) ++taken;
  EXPECT_EQ(taken, 1u) << log;
}

// Play over several launches with the server down: a run, then a coin pack from the sandbox store
// and a cannon upgrade bought with it, then a run at the new level. Once the server is up the
// queue goes in order, each run with the screens before it, and both runs are proved from them.
TEST_F(ScoresE2e, PlayOverSeveralLaunchesOfflineGoesInOrderAndIsProvedFromItsScreens) {
  const std::string settings = player("offline-chain");
  {
    KobiProcess kobi({"--start", "GameScene", "--seed", "7"}, settings);
    ASSERT_GT(play_run(kobi), 0);
    kobi.step(1);
    kobi.finish();
  }
  {
    KobiProcess kobi({"--store", "sandbox", "--start", "StoreCoins"}, settings);
    kobi.step(2);
    NodeInfo pack = visible_button(kobi, 1);
    ASSERT_EQ(pack.tag, 1);
    kobi.tap(pack.x, pack.y);
    kobi.step(0.2);
    ASSERT_TRUE(tap_overlay_button(kobi, "Buy"));
    // The sale is answered once its record is in lasting storage: on the web build that is the
    // page's own storage, which finishes in wall time while the automation steps game time.
    const int before = kobi.setting("coins");
    for (int i = 0; i < 200 && kobi.setting("coins") == before; ++i) kobi.step(0.05);
    ASSERT_GT(kobi.setting("coins"), before);
    NodeInfo back = visible_button(kobi, 7);
    ASSERT_EQ(back.tag, 7);
    kobi.tap(back.x, back.y);
    for (int i = 0; i < 30 && kobi.screen() != "Store"; ++i) kobi.step(0.1);
    kobi.step(1);
    NodeInfo upgrade = visible_button(kobi, 1);
    ASSERT_EQ(upgrade.tag, 1);
    kobi.tap(upgrade.x, upgrade.y);
    kobi.step(0.5);
    ASSERT_EQ(kobi.setting("cannon"), 2);
    kobi.finish();
  }
  {
    KobiProcess kobi({"--start", "GameScene", "--seed", "8"}, settings);
    ASSERT_GT(play_run(kobi), 0);
    kobi.step(1);
    kobi.finish();
  }
  EXPECT_EQ(queued(settings), 2u);
  ASSERT_TRUE(server.start()) << server.log();
  KobiProcess kobi({"--start", "Main_page"}, settings);
  kobi.step(1.5);
  ASSERT_TRUE(open_leaderboard(kobi));
  ASSERT_TRUE(tap_overlay_button(kobi, "All time"));
  auto shown = waitForOverlay(kobi, "rocket 1");  // the entries have come
  for (int i = 0; i < 100 && server.log().find("run 2 verified") == std::string::npos; ++i) {
    kobi.step(0.25);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const std::string log = server.log();
  EXPECT_NE(log.find("run 1 verified, proved from its player's history"), std::string::npos) << log;
  EXPECT_NE(log.find("run 2 verified, proved from its player's history"), std::string::npos) << log;
  EXPECT_EQ(log.find("rejected"), std::string::npos) << log;
  EXPECT_EQ(queued(settings), 0u);
}

// One player on two devices (the key copied to a laptop before its first launch), both played
// while the board was down: the phone's run reaches the board first; the laptop's, from a fresh
// start of its own, is refused as another device's, and the laptop offers the board's progress.
// Taken, the laptop goes on from it: its coins are the phone's, and its next run is proved.
TEST_F(ScoresE2e, ASecondDeviceIsRefusedThenTakesTheBoardsProgressAndGoesOnFromIt) {
  const std::string phone = player("phone");
  const std::string laptopDir = folder.path() + "/laptop", laptop = laptopDir + "/settings.txt";
  std::filesystem::create_directories(laptopDir + "/settings.scores");
  std::ofstream(laptopDir + "/kobi.conf") << "scores_url = " << server.url() << "\n";
  std::filesystem::copy_file(folder.path() + "/phone/settings.scores/player.txt", laptopDir + "/settings.scores/player.txt");
  for (const auto& [settings, seed] : {std::make_pair(phone, "7"), std::make_pair(laptop, "9")}) {
    KobiProcess kobi({"--start", "GameScene", "--seed", seed}, settings);
    ASSERT_GT(play_run(kobi), 0);
    kobi.step(1);
    kobi.finish();
  }
  ASSERT_TRUE(server.start()) << server.log();
  long long phoneCoins = 0;
  {
    KobiProcess kobi({"--start", "Main_page"}, phone);
    kobi.step(1.5);
    ASSERT_TRUE(open_leaderboard(kobi) && tap_overlay_button(kobi, "All time"));
    ASSERT_TRUE(contains(waitForOverlay(kobi, "verified, rank 1"), "verified, rank 1")) << server.log();
    phoneCoins = kobi.setting("coins");
  }
  KobiProcess kobi({"--start", "Main_page"}, laptop);
  kobi.step(1.5);
  ASSERT_TRUE(open_leaderboard(kobi) && tap_overlay_button(kobi, "All time"));
  auto shown = waitForOverlay(kobi, "Take the board's progress");
  std::string offer;
  for (const auto& t : shown)
    if (t.rfind("Take the board's progress", 0) == 0) offer = t;
  ASSERT_FALSE(offer.empty()) << server.log();
  EXPECT_NE(offer.find(std::to_string(phoneCoins) + " coins"), std::string::npos) << offer;
  EXPECT_NE(server.log().find("run 2 rejected: another device of this player's reached the board first"),
            std::string::npos)
      << server.log();
  ASSERT_TRUE(tap_overlay_button(kobi, offer));
  kobi.step(0.5);
  EXPECT_EQ(kobi.screen(), "Main_page");
  EXPECT_EQ(kobi.setting("coins"), phoneCoins);
  kobi.finish();
  KobiProcess again({"--start", "GameScene", "--seed", "11"}, laptop);
  ASSERT_GT(playAndOpenBoard(again), 0);
  EXPECT_TRUE(proved(again, 3)) << server.log();
}

// The player's key brought to a new profile (a new device): at its first launch the board's
// progress is offered at once; taken, the new device goes on with the same coins and levels, and
// its first run is proved from the history the other device made.
TEST_F(ScoresE2e, AKeyBroughtToANewProfileIsOfferedTheBoardsProgressAtOnce) {
  ASSERT_TRUE(server.start()) << server.log();
  const std::string phone = player("phone");
  long long phoneCoins = 0;
  {
    KobiProcess kobi({"--start", "GameScene", "--seed", "7"}, phone);
    ASSERT_GT(playAndOpenBoard(kobi), 0);
    ASSERT_TRUE(contains(waitForOverlay(kobi, "verified, rank 1"), "verified, rank 1")) << server.log();
    phoneCoins = kobi.setting("coins");
  }
  const std::string tabletDir = folder.path() + "/tablet", tablet = tabletDir + "/settings.txt";
  std::filesystem::create_directories(tabletDir + "/settings.scores");
  std::ofstream(tabletDir + "/kobi.conf") << "scores_url = " << server.url() << "\n";
  std::filesystem::copy_file(folder.path() + "/phone/settings.scores/player.txt", tabletDir + "/settings.scores/player.txt");
  {
    KobiProcess kobi({"--start", "Main_page"}, tablet);
    kobi.step(1.5);
    ASSERT_TRUE(open_leaderboard(kobi) && tap_overlay_button(kobi, "All time"));
    auto shown = waitForOverlay(kobi, "Take the board's progress");
    std::string offer;
    for (const auto& t : shown)
      if (t.rfind("Take the board's progress", 0) == 0) offer = t;
    ASSERT_FALSE(offer.empty()) << server.log();
    ASSERT_TRUE(tap_overlay_button(kobi, offer));
    kobi.step(0.5);
    EXPECT_EQ(kobi.setting("coins"), phoneCoins);
    kobi.finish();
  }
  KobiProcess kobi({"--start", "GameScene", "--seed", "11"}, tablet);
  ASSERT_GT(playAndOpenBoard(kobi), 0);
  EXPECT_TRUE(proved(kobi, 2)) << server.log();
}

// A key pressed and let go through automation; what it did.
static std::string key(KobiProcess& kobi, const char* name) {
  Json down = kobi.command(json_pack("{s:s,s:s,s:s}", "cmd", "key", "name", name, "phase", "down"));
  kobi.command(json_pack("{s:s,s:s,s:s}", "cmd", "key", "name", name, "phase", "up"));
  return down ? KobiProcess::text(down.get(), "did") : "?";
}

static bool typeText(KobiProcess& kobi, const char* text) {
  Json r = kobi.command(json_pack("{s:s,s:s}", "cmd", "text", "text", text));
  return json_is_true(json_object_get(r.get(), "typed"));
}

TEST_F(ScoresE2e, ANameTypedOnTheKeyboardIsSavedAndTheGamesKeysRestMeanwhile) {
  const std::string settings = player("typist");  // no server needed to name oneself
  KobiProcess kobi({"--start", "Main_page"}, settings);
  kobi.step(1.5);
  EXPECT_FALSE(typeText(kobi, "x")) << "no name box open";
  ASSERT_TRUE(open_leaderboard(kobi));
  ASSERT_TRUE(tap_overlay_button(kobi, "Change name"));
  kobi.step(0.2);
  for (int i = 0; i < 20; ++i) key(kobi, "Backspace");
  const long long sound = kobi.setting("sound_on");
  // "Mia" as a keyboard sends it: each key, then its text. M is the sound toggle's key.
  for (const char* k : {"M", "Space"}) EXPECT_EQ(key(kobi, k), "") << k;
  EXPECT_TRUE(typeText(kobi, "Mia"));
  EXPECT_TRUE(typeText(kobi, " R\xc3\xb8" "d"));
  kobi.step(0.2);
  EXPECT_EQ(kobi.setting("sound_on"), sound) << "M typed a letter and left the sound alone";
  auto shown = overlay_texts(kobi);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Mia R\xc3\xb8" "d_"), shown.end()) << "the box shows what was typed";
  EXPECT_EQ(key(kobi, "Backspace"), "delete");
  EXPECT_EQ(key(kobi, "Return"), "save");
  kobi.step(0.2);
  shown = overlay_texts(kobi);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Playing as Mia R\xc3\xb8"), shown.end());
  // Escape in the box cancels: the name stays as saved.
  ASSERT_TRUE(tap_overlay_button(kobi, "Change name"));
  kobi.step(0.2);
  EXPECT_TRUE(typeText(kobi, "zzz"));
  EXPECT_EQ(key(kobi, "Escape"), "cancel");
  kobi.step(0.2);
  shown = overlay_texts(kobi);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Playing as Mia R\xc3\xb8"), shown.end());
  kobi.finish();
  std::ifstream kept(settings.substr(0, settings.size() - 4) + ".scores/player.txt");
  const std::string file((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  EXPECT_NE(file.find("name Mia R\xc3\xb8\n"), std::string::npos) << "kept for the next launch";
}

// The scores folder's own files and a killed game: desktop only (the page keeps its files in the
// browser's storage).
class ScoresFilesE2e : public ScoresE2e {
 protected:
  static size_t filesIn(const std::string& folder) {
    size_t n = 0;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(folder, ec)) n += e.is_regular_file();
    return n;
  }
  static std::string shownText(KobiProcess& kobi) {
    std::string all;
    for (const auto& t : overlay_texts(kobi)) all += t + " ";
    return all;
  }
};

TEST_F(ScoresFilesE2e, ARunKilledBetweenItsRecordingAndItsQueueEntryIsQueuedAtTheNextLaunch) {
  const std::string settings = player("killed");
  const std::string runs = settings + ".runs", board = settings.substr(0, settings.size() - 4) + ".leaderboard.txt";
  long long distance = 0;
  {
    KobiProcess kobi({"--start", "GameScene", "--seed", "7"}, settings);
    kobi.step(1.2);
    NodeInfo close = visible_button(kobi, 6);
    ASSERT_EQ(close.tag, 6);
    kobi.tap(close.x, close.y);
    // The game over reports the score (the leaderboard is written then); about ten seconds
    // later the after-game screen ends the recording. Killed the frame its recording is kept.
    for (int i = 0; i < 600 && !std::filesystem::exists(board); ++i) kobi.step(1);
    ASSERT_TRUE(std::filesystem::exists(board)) << kobi.screen() << kobi.errors();
    distance = kobi.setting("distance");
    for (int i = 0; i < 60 * 30 && filesIn(runs) == 0; ++i) kobi.step(1.0 / 60);
    ASSERT_EQ(filesIn(runs), 1u);
    ASSERT_EQ(queued(settings), 0u) << "the kill must come before the run is queued";
    kobi.kill(SIGKILL);
    kobi.finish();
  }
  ASSERT_TRUE(server.start()) << server.log();
  KobiProcess kobi({"--start", "Main_page"}, settings);
  kobi.step(1.5);
  ASSERT_TRUE(open_leaderboard(kobi));
  ASSERT_TRUE(tap_overlay_button(kobi, "All time"));
  // Queued at the launch with the claim kept from the game over, and borne out by the replay.
  const std::string line = "Your run of " + std::to_string(distance) + " m: verified";
  EXPECT_TRUE(contains(waitForOverlay(kobi, line), line)) << server.log();
}

TEST_F(ScoresFilesE2e, APlayerFileCutShortIsToldOnScreenAndKeptAsItIs) {
  const std::string settings = player("damaged");
  const std::string file = settings.substr(0, settings.size() - 4) + ".scores/player.txt";
  std::string whole;
  {
    std::ifstream in(file);
    whole.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(whole.size(), 40u);
  std::ofstream(file, std::ios::trunc) << whole.substr(0, 40);
  KobiProcess kobi({"--start", "Main_page"}, settings);
  kobi.step(0.5);
  EXPECT_NE(shownText(kobi).find("scores are not sent"), std::string::npos) << shownText(kobi);
  kobi.finish();
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), whole.substr(0, 40));
}

#endif
