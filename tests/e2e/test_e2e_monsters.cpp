// A seeded run played to the first monster through the automation interface: the monster
// arrives at 300 m and stops the distance, dies to rockets and bullets, pays its reward and the
// distance goes on; and a run left alone ends on the after-game screen with its score reported.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e_steps.h"
#include "kobi_process.h"

namespace {

class MonsterRunTest : public ::testing::Test {
 protected:
  bool press(KobiProcess& kobi, int tag, const std::string& picture) {
    NodeInfo b = visible_button(kobi, tag, picture);
    if (b.tag < 0) return false;
    kobi.tap(b.x, b.y);
    kobi.step(1.0 / 60);
    return true;
  }
  Json touch(KobiProcess& kobi, const char* phase, double x, double y) {
    return kobi.command(json_pack("{s:s,s:s,s:f,s:f}", "cmd", "touch", "phase", phase, "x", x, "y", y));
  }
  Json state(KobiProcess& kobi) { return kobi.command(R"({"cmd":"state"})"); }
  static bool flag(const Json& s, const char* key) { return json_is_true(json_object_get(s.get(), key)); }
  static bool hasTimer(const Json& s, const char* name, double* interval = nullptr) {
    size_t i;
    json_t* t;
    json_array_foreach(json_object_get(s.get(), "timers"), i, t) {
      if (KobiProcess::text(t, "name") == name) {
        if (interval) *interval = KobiProcess::number(t, "interval");
        return true;
      }
    }
    return false;
  }
  /// The monster in the state's enemies: sets its position and power; false when none.
  static bool monster(const Json& s, double& x, double& y, long long& power, long long* category = nullptr) {
    size_t i;
    json_t* e;
    json_array_foreach(json_object_get(s.get(), "enemies"), i, e) {
      if (json_integer_value(json_object_get(e, "type")) == 8) {
        x = KobiProcess::number(e, "x");
        y = KobiProcess::number(e, "y");
        power = json_integer_value(json_object_get(e, "power"));
        if (category) *category = json_integer_value(json_object_get(e, "category"));
        return true;
      }
    }
    return false;
  }
  /// Pays to continue when the save-me prompt is up (the price is always covered here).
  bool saveIfDown(KobiProcess& kobi) {
    Json s = state(kobi);
    if (!flag(s, "car_down")) return false;
    kobi.step(0.6);  // the prompt has slid in
    return press(kobi, 1, "save.png");
  }
  /// Messages sent to the host since the last look: names and, for "report_score", the score.
  void collectSent(KobiProcess& kobi, std::vector<std::string>& names, std::string& score) {
    Json r = kobi.command(R"({"cmd":"bridge"})");
    size_t i;
    json_t* m;
    json_array_foreach(json_object_get(r.get(), "sent"), i, m) {
      names.push_back(KobiProcess::text(m, "calling_method_name"));
      if (names.back() == "report_score")
        score = KobiProcess::text(json_object_get(m, "calling_method_params"), "score");
    }
  }
};

TEST_F(MonsterRunTest, MonsterOneStopsTheDistanceAndItsDeathPaysAndRestartsIt) {
  // A strong car and gun, and coins for continues and rockets, written before the run starts.
  KobiProcess setup;
  ASSERT_TRUE(setup.started());
  setup.set("car", 4);
  setup.set("gun", 4);
  setup.set("coins", 1000000);
  setup.step(1.0 / 60);
  ASSERT_EQ(setup.finish(), 0);

  KobiProcess kobi({"--start", "GameScene", "--seed", "11"}, setup.settingsPath());
  ASSERT_TRUE(kobi.started());
  kobi.step(1.0);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(press(kobi, 3, "buy_ingame.png"));  // four more rockets
  EXPECT_EQ(kobi.setting("total_rockets"), 5);
  ASSERT_TRUE(press(kobi, 6, "cross_red.png"));

  // Drive to the first monster, aiming along the road, paying to continue when the car is down.
  touch(kobi, "began", 900, 150);
  long long distance = 0;
  for (int chunk = 0; chunk < 60 && distance < 300; ++chunk) {
    kobi.step(2.0);
    if (saveIfDown(kobi)) touch(kobi, "began", 900, 150);  // the tap lifted the finger
    distance = kobi.setting("distance");
  }
  ASSERT_EQ(distance, 300);
  Json s = state(kobi);
  EXPECT_TRUE(flag(s, "monster_on"));
  EXPECT_FALSE(hasTimer(s, "update_distance"));
  EXPECT_FALSE(hasTimer(s, "add_missiles"));
  EXPECT_FALSE(hasTimer(s, "add_flappy"));
  EXPECT_EQ(kobi.setting("monster_no"), 1);
  EXPECT_EQ(kobi.setting("monster_on_screen"), 1);
  double mx = 0, my = 0;
  long long power = 0, category = 0;
  ASSERT_TRUE(monster(s, mx, my, power, &category));
  EXPECT_EQ(category, 1);
  EXPECT_EQ(power, 20000);

  // The distance stands while it is on the screen.
  kobi.step(3.0);
  if (saveIfDown(kobi)) touch(kobi, "began", 900, 150);
  EXPECT_EQ(kobi.setting("distance"), 300);

  // Fight: the finger follows the monster, rockets go whenever one can fly.
  bool alive = true;
  long long coins_at_death = 0;
  for (int tick = 0; tick < 400 && alive; ++tick) {
    s = state(kobi);
    if (!monster(s, mx, my, power)) {
      alive = false;
      break;
    }
    if (!flag(s, "rocket_active") && !flag(s, "cannon_ball_active") && !flag(s, "car_down")) {
      touch(kobi, "ended", mx, my);
      press(kobi, 3, "rocket_btn.png");
      touch(kobi, "began", mx, my);
    } else {
      touch(kobi, "moved", mx, my);
    }
    kobi.step(0.25);
    if (saveIfDown(kobi)) touch(kobi, "began", mx, my);
    coins_at_death = kobi.setting("coins");
  }
  ASSERT_FALSE(alive) << "monster 1 still has " << power;
  s = state(kobi);
  EXPECT_FALSE(flag(s, "monster_on"));
  EXPECT_EQ(kobi.setting("monster_on_screen"), 0);
  double interval = 0;
  EXPECT_TRUE(hasTimer(s, "update_distance", &interval));
  EXPECT_NEAR(interval, 0.25, 1e-6);

  // A second later the sweep pays the monster's 250 and whatever it flings.
  touch(kobi, "ended", mx, my);
  long long before = kobi.setting("coins");
  kobi.step(1.1);
  long long paid = kobi.setting("coins") - before;
  int shown = -1;
  for (const NodeInfo& n : node_list(kobi)) {
    int value = 0;
    if (n.kind == "label" && std::sscanf(n.text.c_str(), "+%d Coins", &value) == 1 && value >= 250) shown = value;
  }
  EXPECT_GE(shown, 250);
  EXPECT_GE(paid, shown);
  (void)coins_at_death;
  kobi.step(2.0);
  EXPECT_GT(kobi.setting("distance"), 300);
}

TEST_F(MonsterRunTest, ARunLeftAloneEndsOnTheAfterGameScreenWithItsScoreReported) {
  KobiProcess kobi({"--start", "GameScene", "--seed", "5"});
  ASSERT_TRUE(kobi.started());
  kobi.step(1.0);
  ASSERT_TRUE(press(kobi, 6, "cross_red.png"));
  std::vector<std::string> names;
  std::string score;
  std::string screen;
  long long distance = -1;
  for (int chunk = 0; chunk < 120 && screen != "AfterGameScreen"; ++chunk) {
    kobi.step(2.0);
    collectSent(kobi, names, score);
    screen = kobi.screen();
    if (screen == "GameScene") distance = kobi.setting("distance");
  }
  ASSERT_EQ(screen, "AfterGameScreen");
  ASSERT_FALSE(score.empty());
  EXPECT_EQ(score, std::to_string(kobi.setting("distance")));
  EXPECT_GE(std::stoll(score), distance);
  EXPECT_GT(std::stoll(score), 0);
  bool advert = false;
  for (const std::string& n : names) advert = advert || n == "load_full";
  EXPECT_TRUE(advert);
  EXPECT_EQ(kobi.setting("add_counter"), 2);
}

}  // namespace
