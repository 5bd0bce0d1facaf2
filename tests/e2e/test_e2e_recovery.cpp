// A player's progress brought to a new device by the recovery code, end to end on both of the
// scores server's databases: the code shown on one device (after the warning) is read off its
// screen, typed on a fresh profile's keyboard, and the new device goes on with the same coins and
// levels, its next run proved from the first device's history. A code with a wrong word is
// refused and changes nothing. The automation's overlay answer carries the code's words only
// while the code is on screen, which is how this test reads them.
#ifdef KOBI_SCORES_BINARY

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "../common/temp_folder.h"
#include "e2e_steps.h"
#include "kobi_process.h"
#include "scores_server.h"

namespace {

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Steps the game, letting real time pass for the network, until `done` holds (at most ~25 s).
bool waitFor(KobiProcess& kobi, const std::function<bool()>& done) {
  for (int i = 0; i < 150; ++i) {
    if (done()) return true;
    kobi.step(0.25);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

bool shows(KobiProcess& kobi, const std::string& part) {
  for (const auto& t : overlay_texts(kobi))
    if (t.find(part) != std::string::npos) return true;
  return false;
}

bool tap(KobiProcess& kobi, const std::string& button) {
  if (!tap_overlay_button(kobi, button)) return false;
  kobi.step(0.5);  // the panel built again slides into place
  return true;
}

// The code's words as the box shows them ("1. abide" ... "26. zone"), in order.
std::vector<std::string> codeOnScreen(KobiProcess& kobi) {
  std::map<int, std::string> words;
  for (const auto& t : overlay_texts(kobi)) {
    const size_t dot = t.find(". ");
    if (dot == std::string::npos || dot == 0 || dot > 2 || t.find_first_not_of("0123456789") != dot) continue;
    words[std::stoi(t.substr(0, dot))] = t.substr(dot + 2);
  }
  std::vector<std::string> out;
  for (const auto& [n, w] : words) out.push_back(w);
  return out;
}

void key(KobiProcess& kobi, const char* name) {
  kobi.command(json_pack("{s:s,s:s,s:s}", "cmd", "key", "name", name, "phase", "down"));
  kobi.command(json_pack("{s:s,s:s,s:s}", "cmd", "key", "name", name, "phase", "up"));
}

void typeText(KobiProcess& kobi, const std::string& text) {
  kobi.command(json_pack("{s:s,s:s}", "cmd", "text", "text", text.c_str()));
}

class RecoveryE2e : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string database;
    if (GetParam() == "postgres") {
      const char* url = std::getenv("KOBI_TEST_POSTGRES");
      if (!url || !*url)
        GTEST_SKIP() << "KOBI_TEST_POSTGRES names no PostgreSQL database (scripts/with-postgres.sh)";
      // A schema of its own, made with psql (the password is in PGPASSWORD).
      schema_ = "e2e" + std::to_string(::getpid());
      admin_ = url;
      ASSERT_EQ(
          std::system(("psql -q '" + admin_ + "' -c 'CREATE SCHEMA " + schema_ + "' >/dev/null").c_str()), 0);
      database =
          admin_ + (admin_.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema_;
    }
    std::filesystem::create_directories(folder.path() + "/server");  // the run ids' key is kept there
    server_ = std::make_unique<ScoresServer>(folder.path() + "/server", database);
    ASSERT_TRUE(server_->start()) << server_->log();
  }
  void TearDown() override {
    server_.reset();
    if (!schema_.empty())
      std::system(
          ("psql -q '" + admin_ + "' -c 'DROP SCHEMA " + schema_ + " CASCADE' >/dev/null 2>&1").c_str());
  }
  // A device: its own folder, kobi.conf naming the server, and a first launch (its own key).
  std::string device(const std::string& name) {
    const std::string dir = folder.path() + "/" + name;
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/kobi.conf") << "scores_url = " << server_->url() << "\n";
    KobiProcess first({}, dir + "/settings.txt");
    first.step(0.1);
    first.finish();
    return dir + "/settings.txt";
  }
  // A seeded run from its shop to the after-game screen, then the main page.
  bool playRun(KobiProcess& kobi) {
    kobi.step(1.2);
    NodeInfo close = visible_button(kobi, 6);
    if (close.tag != 6) return false;
    kobi.tap(close.x, close.y);
    for (int i = 0; i < 600 && kobi.screen() != "AfterGameScreen"; ++i) kobi.step(1);
    NodeInfo home = visible_button(kobi, 4);
    if (kobi.screen() != "AfterGameScreen" || home.tag != 4) return false;
    kobi.tap(home.x, home.y);
    kobi.step(1.5);
    return true;
  }
  // A run started from the main page's play button (through the comic, the first time).
  bool playFromMainPage(KobiProcess& kobi) {
    NodeInfo play = visible_button(kobi, 3, "m_3.png");
    if (play.tag != 3) return false;
    kobi.tap(play.x, play.y);
    kobi.step(1.0);
    if (kobi.screen() == "comic") {
      kobi.step(1.5);
      NodeInfo skip = visible_button(kobi, 1, "cross_store.png");
      if (skip.tag != 1) return false;
      kobi.tap(skip.x, skip.y);
      kobi.step(1.0);
    }
    return kobi.screen() == "GameScene" && playRun(kobi);
  }
  bool verified(KobiProcess& kobi, int run) {
    const std::string done = "run " + std::to_string(run) + " ";
    waitFor(kobi, [&] {
      const std::string log = server_->log();
      return log.find(done + "verified") != std::string::npos ||
             log.find(done + "rejected") != std::string::npos;
    });
    return server_->log().find(done + "verified, proved from its player's history") != std::string::npos;
  }
  bool openCodeBox(KobiProcess& kobi) {
    return open_leaderboard(kobi) && tap(kobi, "Recovery code") && tap(kobi, "Enter a code");
  }

  TempFolder folder{"kobi-e2e-recovery"};
  std::unique_ptr<ScoresServer> server_;
  std::string admin_, schema_;
};

}  // namespace

TEST_P(RecoveryE2e, ACodeShownOnOneDeviceAndTypedOnAnotherBringsItsProgressThere) {
  const std::string phone = device("phone");
  std::map<std::string, long long> progress;
  std::vector<std::string> code;
  {
    // No fixed seed: the second run of a launch with one plays the first again, a run sent twice.
    KobiProcess kobi({"--start", "GameScene"}, phone);
    ASSERT_TRUE(playRun(kobi));
    ASSERT_TRUE(verified(kobi, 1)) << server_->log();
    ASSERT_TRUE(open_leaderboard(kobi) && tap(kobi, "Recovery code") && tap(kobi, "Show my code"));
    EXPECT_TRUE(codeOnScreen(kobi).empty()) << "the code waits for the player to say so";
    ASSERT_TRUE(tap(kobi, "Show it"));
    code = codeOnScreen(kobi);
    // The QR code as drawn reads as the same words in a real decoder (zbarimg, scripts/packages.txt).
    const std::string shot = folder.path() + "/code.png";
    Json taken = kobi.command(json_pack("{s:s,s:s}", "cmd", "screenshot", "path", shot.c_str()));
    ASSERT_TRUE(KobiProcess::isOk(taken.get()));
    if (std::system("command -v zbarimg >/dev/null 2>&1") == 0) {
      std::string read;
      if (FILE* p = ::popen(("zbarimg --quiet --raw '" + shot + "'").c_str(), "r")) {
        char buf[512];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) read.append(buf, n);
        ::pclose(p);
      }
      std::string words;
      for (const auto& w : code) words += (words.empty() ? "" : " ") + w;
      EXPECT_EQ(read, words + "\n");
    }
    // In the background (the system's task switcher pictures the screen) it hides again.
    kobi.command(R"({"cmd":"background"})");
    kobi.step(0.5);
    EXPECT_TRUE(codeOnScreen(kobi).empty()) << "hidden in the background";
    kobi.command(R"({"cmd":"foreground"})");
    kobi.step(0.5);
    ASSERT_TRUE(tap(kobi, "Show it"));
    EXPECT_EQ(codeOnScreen(kobi), code);
    // The screen the code was shown on is play like any other: the next run is proved through it.
    ASSERT_TRUE(tap(kobi, "Save to a file") && tap(kobi, "Done") && tap(kobi, "Back") && tap(kobi, "Close"));
    ASSERT_TRUE(playFromMainPage(kobi));
    EXPECT_TRUE(verified(kobi, 2)) << server_->log();
    for (const char* k : {"coins", "cannon", "gun", "car", "rocket"}) progress[k] = kobi.setting(k);
  }
  ASSERT_EQ(code.size(), 26u);
  EXPECT_EQ(server_->log().find(code[0] + " " + code[1] + " " + code[2]), std::string::npos)
      << "never logged";

  const std::string laptop = device("laptop");  // a fresh profile with a player of its own
  const std::string laptopPlayer = fileText(folder.path() + "/laptop/settings.scores/player.txt");
  {
    KobiProcess kobi({"--start", "Main_page"}, laptop);
    kobi.step(1.5);
    // The laptop's own progress, unlike the phone's, and a key the phone never had.
    for (const auto& [k, v] : std::map<std::string, int>{{"coins", 99999}, {"gun", 3}, {"laptop_only", 1}})
      kobi.command(json_pack("{s:s,s:s,s:i}", "cmd", "set", "key", k.c_str(), "value", v));
    ASSERT_TRUE(openCodeBox(kobi));
    // One word typed wrong: named, and nothing changes.
    std::string wrong;
    for (size_t i = 0; i < code.size(); ++i)
      wrong += (i == 4 ? std::string(code[4] == "abide" ? "able" : "abide") : code[i]) + " ";
    typeText(kobi, wrong);
    key(kobi, "Return");
    kobi.step(0.3);
    EXPECT_TRUE(shows(kobi, "Word 5, ")) << "the wrong word is named";
    EXPECT_EQ(fileText(folder.path() + "/laptop/settings.scores/player.txt"), laptopPlayer);
    EXPECT_EQ(kobi.setting("coins"), 99999);
    // The code as written down, numbered, typed again after Cancel.
    ASSERT_TRUE(tap(kobi, "Cancel") && tap(kobi, "Enter a code"));
    for (size_t i = 0; i < code.size(); ++i) typeText(kobi, std::to_string(i + 1) + ". " + code[i] + "\n");
    key(kobi, "Return");
    ASSERT_TRUE(waitFor(kobi, [&] { return shows(kobi, "your progress is on this device now"); }))
        << server_->log();
    kobi.step(0.5);
    EXPECT_EQ(kobi.screen(), "Main_page");
    for (const auto& [k, v] : progress) EXPECT_EQ(kobi.setting(k), v) << k;
    Json all = kobi.command(R"({"cmd":"settings"})");
    EXPECT_FALSE(json_object_get(json_object_get(all.get(), "settings"), "laptop_only"))
        << "the board's settings, exactly";
    EXPECT_NE(fileText(folder.path() + "/laptop/settings.scores/player.txt"), laptopPlayer);
    EXPECT_EQ(fileText(folder.path() + "/laptop/settings.scores/player.txt"),
              fileText(folder.path() + "/phone/settings.scores/player.txt"))
        << "the laptop plays as the phone's player";
    // Its next run, at once, is proved from the phone's history.
    kobi.step(1.0);
    ASSERT_TRUE(playFromMainPage(kobi));
    EXPECT_TRUE(verified(kobi, 3)) << server_->log();
  }
  // And so is one after a restart.
  KobiProcess kobi({"--start", "GameScene", "--seed", "11"}, laptop);
  ASSERT_TRUE(playRun(kobi));
  EXPECT_TRUE(verified(kobi, 4)) << server_->log();
}

// The code's saved file brought to two new devices as it is: pasted on one (the automation hands
// it over as the browser's paste event does), copied beside the settings of the other and opened
// there. A pasted text that is no code is refused first and changes nothing.
TEST_P(RecoveryE2e, TheSavedFilePastedOrOpenedOnAnotherDeviceBringsItsProgressThere) {
  const std::string phone = device("phone");
  std::map<std::string, long long> progress;
  {
    KobiProcess kobi({"--start", "GameScene"}, phone);
    ASSERT_TRUE(playRun(kobi));
    ASSERT_TRUE(verified(kobi, 1)) << server_->log();
    ASSERT_TRUE(open_leaderboard(kobi) && tap(kobi, "Recovery code") && tap(kobi, "Show my code") &&
                tap(kobi, "Show it") && tap(kobi, "Save to a file"));
    for (const char* k : {"coins", "cannon", "gun", "car", "rocket"}) progress[k] = kobi.setting(k);
  }
  const std::string saved = fileText(folder.path() + "/phone/settings.recovery-code.txt");
  ASSERT_NE(saved.find("26. "), std::string::npos) << saved;

  struct Case {
    const char* device;
    bool open;  // the file copied beside the settings and opened, else pasted
  } cases[] = {{"tablet", false}, {"laptop", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    const std::string settings = device(c.device);
    const std::string player = folder.path() + "/" + c.device + "/settings.scores/player.txt";
    const std::string own = fileText(player);
    KobiProcess kobi({"--start", "Main_page"}, settings);
    kobi.step(1.5);
    kobi.command(json_pack("{s:s,s:s,s:i}", "cmd", "set", "key", "coins", "value", 4242));
    ASSERT_TRUE(openCodeBox(kobi));
    if (c.open) {
      ASSERT_TRUE(tap(kobi, "Open the saved file"));
      EXPECT_TRUE(shows(kobi, "No saved code here")) << "where to put it, before it is there";
      std::ofstream(folder.path() + "/" + c.device + "/settings.recovery-code.txt") << saved;
      ASSERT_TRUE(tap(kobi, "Open the saved file"));
    } else {
      ASSERT_TRUE(tap(kobi, "Paste"));
      EXPECT_TRUE(shows(kobi, "clipboard cannot be read"))
          << "a headless game has no clipboard of the player's";
      Json refused =
          kobi.command(json_pack("{s:s,s:s}", "cmd", "paste", "text", "Meet at noon by the old mill"));
      EXPECT_TRUE(json_is_true(json_object_get(refused.get(), "pasted")));
      kobi.step(0.3);
      EXPECT_TRUE(shows(kobi, "The pasted text holds no recovery code"));
      EXPECT_EQ(kobi.setting("coins"), 4242);
      EXPECT_EQ(fileText(player), own);
      kobi.command(json_pack("{s:s,s:s}", "cmd", "paste", "text", saved.c_str()));
      kobi.step(0.3);
    }
    EXPECT_TRUE(shows(kobi, "The code is in the box: press Restore"));
    EXPECT_EQ(fileText(player), own) << "nothing changes before Restore";
    key(kobi, "Return");
    ASSERT_TRUE(waitFor(kobi, [&] { return shows(kobi, "your progress is on this device now"); }))
        << server_->log();
    for (const auto& [k, v] : progress) EXPECT_EQ(kobi.setting(k), v) << k;
    EXPECT_EQ(fileText(player), fileText(folder.path() + "/phone/settings.scores/player.txt"));
  }
  EXPECT_EQ(server_->log().find(saved.substr(saved.find("1. "), 20)), std::string::npos) << "never logged";
}

INSTANTIATE_TEST_SUITE_P(Db, RecoveryE2e, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

#endif  // KOBI_SCORES_BINARY
