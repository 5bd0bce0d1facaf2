// Today's challenge end to end: two players start it from the leaderboard panel of the real
// game, drive the day's road with the same hands, and their runs are verified by the real
// server onto the day's board; neither player's settings file is changed by it.
#ifdef KOBI_SCORES_BINARY

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../common/temp_folder.h"
#include "e2e_steps.h"
#include "kobi_process.h"
#include "scores_server.h"

namespace {

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool contains(const std::vector<std::string>& texts, const std::string& part) {
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

// Steps the game, letting real time pass for the network, until the overlay shows `part`.
std::vector<std::string> waitForOverlay(KobiProcess& kobi, const std::string& part) {
  std::vector<std::string> shown;
  for (int i = 0; i < 150 && !contains(shown = overlay_texts(kobi), part); ++i) {
    kobi.step(0.25);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return shown;
}

// What a daily run's recording says of itself: its day, seeds, the segment before it, its
// starting settings and its frames.
struct DailyRun {
  std::string daily, seeds, previous, settings, end;
};

// The daily run's recording among the player's kept runs.
DailyRun dailyRecording(const std::string& settings) {
  DailyRun found;
  for (auto& e : std::filesystem::directory_iterator(settings + ".runs")) {
    if (!e.is_regular_file()) continue;
    std::istringstream in(bytesOf(e.path()));
    DailyRun r;
    bool inSettings = false;
    for (std::string line; std::getline(in, line);) {
      auto value = [&](const char* key) { return line.rfind(key, 0) == 0 ? line.substr(std::strlen(key)) : ""; };
      if (line == "play") inSettings = false;
      if (inSettings) r.settings += line + "\n";
      if (line.rfind("settings ", 0) == 0) inSettings = true;
      if (!value("daily ").empty()) r.daily = value("daily ");
      if (!value("seeds ").empty()) r.seeds = value("seeds ");
      if (!value("previous ").empty()) r.previous = value("previous ");
      if (!value("end ").empty()) r.end = value("end ");
    }
    if (!r.daily.empty()) found = r;
  }
  return found;
}

std::string today() {
  const std::time_t now = std::time(nullptr);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", std::gmtime(&now));
  return text;
}

}  // namespace

TEST(DailyE2e, TwoPlayersDriveTheSameRoadOntoTheDaysBoardAndKeepTheirProgress) {
  TempFolder folder("kobi-e2e-daily");
  ScoresServer server(folder.path() + "/server");
  ASSERT_TRUE(server.start()) << server.log();
  std::vector<DailyRun> runs;
  for (const char* name : {"ann", "ben"}) {
    SCOPED_TRACE(name);
    const std::string dir = folder.path() + "/" + name;
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/kobi.conf") << "scores_url = " << server.url() << "\n";
    const std::string settings = dir + "/settings.txt";
    {
      KobiProcess first({}, settings);
      first.step(0.1);
      first.finish();
    }
    KobiProcess kobi({"--start", "Main_page"}, settings);
    kobi.step(1.5);
    kobi.finish();  // every write the main page makes, made
    const std::string before = bytesOf(settings);
    KobiProcess again({"--start", "Main_page"}, settings);
    again.step(1.5);
    ASSERT_TRUE(open_leaderboard(again));
    ASSERT_TRUE(tap_overlay_button(again, "Daily"));
    again.step(0.3);
    ASSERT_TRUE(tap_overlay_button(again, "Play today's road"));
    again.step(1.5);  // the run comes in with its shop
    EXPECT_EQ(again.screen(), "GameScene");
    NodeInfo close = visible_button(again, 6);
    ASSERT_EQ(close.tag, 6);
    again.tap(close.x, close.y);
    for (int i = 0; i < 600 && again.screen() == "GameScene"; ++i) again.step(1);
    again.step(1);
    EXPECT_EQ(again.screen(), "Main_page") << "the run over, the player is back with the day's board";
    // The board is asked again once the run is verified, with the player's place on it.
    const std::string rank = runs.empty() ? "rank 1" : "rank ";
    const auto line = waitForOverlay(again, ": verified, ");
    EXPECT_TRUE(contains(line, "Your daily run of ") && contains(line, ": verified, " + rank)) << server.log();
    const auto shown = waitForOverlay(again, " m, rank ");
    EXPECT_TRUE(contains(shown, "Your best today: ")) << server.log();
    EXPECT_TRUE(contains(shown, " m, " + rank)) << server.log();
    EXPECT_EQ(again.setting("coins"), 500) << "the day's coins are not the player's";
    again.finish();
    EXPECT_EQ(bytesOf(settings), before) << "the daily run left the settings file as it was";
    runs.push_back(dailyRecording(settings));
  }
  ASSERT_EQ(runs.size(), 2u);
  // Ann's play goes on from her own progress: her next run is proved from her history, the
  // screens around the daily run with it.
  {
    KobiProcess kobi({"--start", "GameScene", "--seed", "7"}, folder.path() + "/ann/settings.txt");
    kobi.step(1.2);
    NodeInfo close = visible_button(kobi, 6);
    ASSERT_EQ(close.tag, 6);
    kobi.tap(close.x, close.y);
    for (int i = 0; i < 600 && kobi.screen() != "AfterGameScreen"; ++i) kobi.step(1);
    for (int i = 0; i < 100 && server.log().find("run 3 verified") == std::string::npos; ++i) {
      kobi.step(0.25);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  const std::string log = server.log();
  EXPECT_NE(log.find("run 3 verified, proved from its player's history"), std::string::npos) << log;
  EXPECT_EQ(log.find("rejected"), std::string::npos) << log;
  for (const auto& r : runs) {
    EXPECT_EQ(r.daily, today());
    EXPECT_EQ(r.previous, "none") << "no step of the player's chain";
  }
  EXPECT_EQ(runs[0].seeds, runs[1].seeds) << "the day's road";
  EXPECT_EQ(runs[0].settings, runs[1].settings) << "both started from the day's loadout";
  EXPECT_EQ(runs[0].end, runs[1].end) << "the same hands on the same road end alike";
}

#endif
