// End-to-end: launching the real binary headless, first-launch progress, the splash, the
// automation interface's error handling, the shape an upright window lays out for, settings that
// survive a kill, and the no-display error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>

#include "kobi_process.h"

namespace {

// The four names checked at the end must be missing altogether: one stored as 0 would fail too.
// Seeded keys are looked up by name, so a further key outside both lists would go unnoticed.
TEST(Launch, FreshSettingsHoldTheTwentySeededKeys) {
  KobiProcess kobi;
  ASSERT_TRUE(kobi.started());
  Json r = kobi.command(R"({"cmd":"settings"})");
  ASSERT_TRUE(KobiProcess::isOk(r.get())) << kobi.errors();
  json_t* settings = json_object_get(r.get(), "settings");
  const std::map<std::string, long long> seeded = {
      {"coins", 500},       {"distance", 0},      {"total_distance", 0},
      {"best_distance", 0}, {"cannon", 1},        {"gun", 1},
      {"car", 1},           {"rocket", 1},        {"booster", 0},
      {"sound_on", 1},      {"monster_no", 0},    {"save_coins", 250},
      {"fb_coins", 0},      {"tw_coins", 0},      {"director_paused", 0},
      {"total_cannons", 2}, {"total_rockets", 1}, {"monster_on_screen", 0},
      {"add_counter", 1},   {"comic_show", 0}};
  for (const auto& [key, value] : seeded) {
    json_t* v = json_object_get(settings, key.c_str());
    // A missing key has to stop the test here, because json_integer_value gives 0 for null and
    // would match the many keys seeded with 0.
    ASSERT_TRUE(json_is_integer(v)) << key;
    EXPECT_EQ(json_integer_value(v), value) << key;
  }
  for (const char* unseeded : {"from_comic", "double_damage", "triple_damage", "coins_tag_add"})
    EXPECT_EQ(json_object_get(settings, unseeded), nullptr) << unseeded;
}

TEST(Launch, SplashLeadsToTheMainPage) {
  KobiProcess kobi;
  EXPECT_EQ(kobi.screen(), "IntroLayer");
  Json r = kobi.step(2.5);  // 1 s on the splash, then a 1 s fade
  ASSERT_TRUE(KobiProcess::isOk(r.get())) << kobi.errors();
  // Launching and asking for the screen must not move the clock: the time equals the seconds
  // stepped.
  EXPECT_NEAR(KobiProcess::number(r.get(), "time"), 2.5, 1e-9);
  Json s = kobi.command(R"({"cmd":"screen"})");
  EXPECT_NE(KobiProcess::text(s.get(), "screen"), "IntroLayer");
  EXPECT_EQ(KobiProcess::text(s.get(), "screen"), "Main_page");
  // The name alone could already be the new screen's while the fade still runs, so the end of the
  // fade is checked as well.
  EXPECT_FALSE(json_is_true(json_object_get(s.get(), "transitioning")));
}

TEST(Launch, GameSceneShowsTheDistanceLabel) {
  KobiProcess kobi({"--start", "GameScene", "--seed", "7"});
  EXPECT_EQ(kobi.screen(), "GameScene");
  Json nodes = kobi.nodes();
  ASSERT_TRUE(json_is_array(nodes.get())) << kobi.errors();
  bool found = false;
  size_t i;
  json_t* n;
  // The macro needs its index and element declared beforehand. Each n is borrowed from nodes,
  // which must stay alive through the loop.
  json_array_foreach(nodes.get(), i, n) {
    // The whole text is compared, zero included, so the nodes are read before any step could add
    // distance.
    if (KobiProcess::text(n, "kind") == "label" && KobiProcess::text(n, "text") == "Distance: 0 m") {
      found = true;
      EXPECT_GT(KobiProcess::number(n, "w"), 0) << "the label has a rendered size";
    }
  }
  EXPECT_TRUE(found);
}

TEST(Automation, BadCommandsAndGarbageRepliesNeverStopTheGame) {
  KobiProcess kobi;
  // The array below keeps only a pointer into this string of over a million characters, so the
  // string must outlive the loop.
  const std::string longKey = R"({"cmd":"set","key":")" + std::string(1 << 20, 'k') + R"(","value":1})";
  const char* bad[] = {
      "",  // a blank line is answered too, so a driver waiting for one answer a line never blocks
      " \t ",
      longKey.c_str(),  // a key the settings file could not be read back with
      "not json",
      "[1,2,3]",
      R"({"nocmd":1})",
      R"({"cmd":"fly"})",
      R"({"cmd":"step"})",
      R"({"cmd":"step","seconds":"2"})",
      R"({"cmd":"step","seconds":-1})",
      R"({"cmd":"touch","phase":"sideways","x":1,"y":1})",
      R"({"cmd":"tap","x":"1"})",
      R"({"cmd":"set","key":"coins","value":"lots"})",
      R"({"cmd":"set","key":"coins","value":99999999999})",
      R"({"cmd":"screenshot"})",
      R"({"cmd":"reply"})",
  };
  // One process takes all the lines in turn, so damage done by one also shows in the answers to
  // those after it.
  for (const char* line : bad) {
    Json r = kobi.command(line);
    ASSERT_TRUE(r) << line << "\n" << kobi.errors();
    EXPECT_FALSE(KobiProcess::isOk(r.get())) << line;
    EXPECT_FALSE(KobiProcess::text(r.get(), "error").empty()) << line;
  }
  // Replies the bridge must drop: not JSON, and an object without calling_method_name.
  EXPECT_TRUE(KobiProcess::isOk(kobi.command(R"({"cmd":"reply","message":"not json"})").get()));
  // The command itself is well formed and is answered ok although its message is dropped; only the
  // error log checked at the end shows the drop.
  EXPECT_TRUE(KobiProcess::isOk(kobi.command(R"({"cmd":"reply","message":{"x":"1"}})").get()));
  // A short step lets any effect of the replies appear before the checks. At 0.1 s it stays well
  // within the 1 s splash, so IntroLayer is still expected.
  EXPECT_TRUE(KobiProcess::isOk(kobi.step(0.1).get()));
  EXPECT_EQ(kobi.screen(), "IntroLayer");
  // Still the seeded amount: neither refused write to coins, the text nor the number beyond 32
  // bits, left a trace.
  EXPECT_EQ(kobi.setting("coins"), 500);
  EXPECT_NE(kobi.errors().find("dropped"), std::string::npos) << kobi.errors();
}

TEST(Automation, ScreenshotWritesAPng) {
  KobiProcess kobi;
  kobi.step(0.5);
  const std::string path = kobi.folder() + "/shot.png";
  Json r = kobi.command(json_pack("{s:s,s:s}", "cmd", "screenshot", "path", path.c_str()));
  ASSERT_TRUE(KobiProcess::isOk(r.get())) << kobi.errors();
  std::ifstream f(path, std::ios::binary);
  // Zeroed so that a missing or short file fails the comparison instead of comparing stray memory.
  // The array has no terminator, hence the explicit length of 8.
  char magic[8] = {};
  f.read(magic, 8);
  EXPECT_EQ(std::string(magic, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

// An upright window (a remembered 500x900) lays out at 4:3 across it, and the picture is drawn
// at that size; the other shapes are the letterbox's own tests.
TEST(Automation, AnUprightWindowLaysOutAtFourByThree) {
  KobiProcess kobi({"--size", "500x900", "--start", "Main_page"});
  kobi.step(0.5);
  Json state = kobi.command(R"({"cmd":"state"})");
  json_t* size = json_object_get(state.get(), "screen_size");
  // The width is kept and the height follows from it: 500 * 3 / 4 = 375, not the window's 900.
  // Without two elements the reads below would just give 0.
  ASSERT_EQ(json_array_size(size), 2u) << kobi.errors();
  EXPECT_EQ(json_number_value(json_array_get(size, 0)), 500);
  EXPECT_EQ(json_number_value(json_array_get(size, 1)), 375);
  const std::string path = kobi.folder() + "/shot.png";
  Json r = kobi.command(json_pack("{s:s,s:s}", "cmd", "screenshot", "path", path.c_str()));
  ASSERT_TRUE(KobiProcess::isOk(r.get())) << kobi.errors();
  std::ifstream f(path, std::ios::binary);
  // A PNG starts with an 8-byte signature, then the header chunk's 4-byte length and 4-byte type,
  // so the width is at byte 16 and the height at 20. Bytes are unsigned because 500 is stored as
  // 0, 0, 1, 244, and a signed 244 would turn negative and spoil the result.
  unsigned char head[24] = {};
  f.read(reinterpret_cast<char*>(head), 24);
  auto be32 = [&](int at) {
    return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
  };
  EXPECT_EQ(be32(16), 500) << "the picture's width";
  EXPECT_EQ(be32(20), 375) << "the picture's height";
}

TEST(Settings, AWriteSurvivesAKillAfterItsFrame) {
  std::string settings;
  KobiProcess first;
  settings = first.settingsPath();
  ASSERT_TRUE(KobiProcess::isOk(first.set("coins", 1234).get()));
  // This one frame is what must store the value: SIGKILL cannot be caught, so no exit code gets to
  // save it.
  ASSERT_TRUE(KobiProcess::isOk(first.step(1.0 / 60).get()));
  first.kill(SIGKILL);
  // Waits for the killed process, so the second launch does not meet it still holding the same
  // settings file.
  int status = first.finish();
  EXPECT_TRUE(WIFSIGNALED(status));
  KobiProcess second({}, settings);
  EXPECT_EQ(second.setting("coins"), 1234) << second.errors();
  EXPECT_EQ(second.setting("gun"), 1);  // not reseeded
}

TEST(Settings, EndOfInputFlushesAndExitsCleanly) {
  std::string settings;
  KobiProcess first;
  settings = first.settingsPath();
  ASSERT_TRUE(KobiProcess::isOk(first.set("best_distance", 77).get()));
  int status = first.finish();  // no frame ran after the write: the exit flush keeps it
  // The exit code means something only after a normal exit, so this is asserted before WEXITSTATUS
  // is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  KobiProcess second({}, settings);
  EXPECT_EQ(second.setting("best_distance"), 77);
}

TEST(CommandLine, BadOptionsExitWithStatusTwoAndOneLine) {
  // The first list spells out its type so that the loop can deduce it; the bare braces after it
  // then convert.
  for (std::vector<std::string> args : {std::vector<std::string>{"--bogus"},
                                        {"--headless", "--start", "Nowhere"},
                                        {"--headless", "--size", "big"}}) {
    KobiProcess::Outcome o = KobiProcess::runToEnd(args);
    ASSERT_TRUE(WIFEXITED(o.status)) << args[0];
    EXPECT_EQ(WEXITSTATUS(o.status), 2) << args.back();
    EXPECT_EQ(std::count(o.errors.begin(), o.errors.end(), '\n'), 1) << o.errors;
    EXPECT_TRUE(o.output.empty());
  }
  // For an unknown screen the message must also help, by naming one that exists.
  KobiProcess::Outcome o = KobiProcess::runToEnd({"--headless", "--start", "Nowhere"});
  EXPECT_NE(o.errors.find("Main_page"), std::string::npos) << o.errors;
}

TEST(CommandLine, VersionPrintsOneLineAndStartsNothing) {
  KobiProcess::Outcome o =
      KobiProcess::runToEnd({"--version", "--settings", "/tmp/kobi-e2e-never-written/v.txt"},
                            {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  ASSERT_TRUE(WIFEXITED(o.status));
  EXPECT_EQ(WEXITSTATUS(o.status), 0);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(o.output.rfind("kobi ", 0), 0u) << o.output;
  EXPECT_EQ(std::count(o.output.begin(), o.output.end(), '\n'), 1) << o.output;
  // "kobi " and the newline make 6 characters, so more than 6 means that something stands between
  // them.
  EXPECT_GT(o.output.size(), std::string("kobi 1\n").size() - 1);
  EXPECT_FALSE(std::ifstream("/tmp/kobi-e2e-never-written/v.txt")) << "no game was started";
}

TEST(CommandLine, NoDisplayNamesTheHeadlessOption) {
  KobiProcess::Outcome o = KobiProcess::runToEnd({"--settings", "/tmp/kobi-e2e-never-written/settings.txt"},
                                                 {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  ASSERT_TRUE(WIFEXITED(o.status));
  // Unlike the bad options above, any failing status will do here; what counts is that the message
  // points to the way out.
  EXPECT_NE(WEXITSTATUS(o.status), 0);
  EXPECT_NE(o.errors.find("--headless"), std::string::npos) << o.errors;
}

}  // namespace
