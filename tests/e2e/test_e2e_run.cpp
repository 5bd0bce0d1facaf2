// One run through the real binary: close the shop, hold a finger down for ten seconds of
// game time, and let the first stage's enemies reach the car.
#include <gtest/gtest.h>

#include "kobi_process.h"

namespace {

/// The first node of `kind` with `tag` in a nodes list, or null.
json_t* findNode(json_t* nodes, const char* kind, int tag) {
  size_t i;
  json_t* n;
  json_array_foreach(nodes, i, n) {
    if (KobiProcess::text(n, "kind") == kind && json_integer_value(json_object_get(n, "tag")) == tag) return n;
  }
  return nullptr;
}

int countEffect(json_t* audioAnswer, const std::string& file) {
  int count = 0;
  size_t i;
  json_t* call;
  json_array_foreach(json_object_get(audioAnswer, "calls"), i, call) {
    if (KobiProcess::text(call, "op") == "playEffect" && KobiProcess::text(call, "file") == file) ++count;
  }
  return count;
}

TEST(E2eRun, ShopThenTenSecondsOfFireThenTheCarIsHit) {
  // A car of level 4 (1000 health), so that the run outlasts the first hits.
  KobiProcess first;
  ASSERT_TRUE(first.started());
  first.set("car", 4);
  first.step(0.1);
  first.finish();
  KobiProcess kobi({"--start", "GameScene", "--seed", "7"}, first.settingsPath());
  ASSERT_TRUE(kobi.started());
  ASSERT_EQ(kobi.screen(), "GameScene");
  kobi.step(1.0);

  // Nothing of play runs while the shop is up.
  Json state = kobi.command(R"({"cmd":"state"})");
  ASSERT_TRUE(KobiProcess::isOk(state.get()));
  EXPECT_EQ(json_array_size(json_object_get(state.get(), "enemies")), 0u);
  EXPECT_EQ(kobi.setting("distance"), 0);

  Json nodes = kobi.nodes();
  json_t* close = findNode(nodes.get(), "button", 6);
  ASSERT_TRUE(close) << "the shop's close button";
  kobi.tap(KobiProcess::number(close, "x"), KobiProcess::number(close, "y"));
  kobi.step(0.2);
  state = kobi.command(R"({"cmd":"state"})");
  EXPECT_TRUE(json_is_true(json_object_get(state.get(), "touch_enabled")));
  const long long health = json_integer_value(json_object_get(state.get(), "car_health"));
  EXPECT_EQ(health, 1000);
  kobi.command(R"({"cmd":"audio"})");  // drop what played so far

  // Behind and above the car: the bullets fly off to the left and hit nothing coming from the right.
  kobi.command(R"({"cmd":"touch","phase":"began","x":20,"y":250})");
  int shots = 0;
  for (int i = 0; i < 20; ++i) {
    kobi.step(0.5);
    Json calls = kobi.command(R"({"cmd":"audio"})");
    shots += countEffect(calls.get(), "gun.mp3");
  }
  kobi.command(R"({"cmd":"touch","phase":"ended","x":20,"y":250})");
  // One at touch-down, then one every half second: 21 in ten seconds (the last may fall on the edge).
  EXPECT_GE(shots, 20);
  EXPECT_LE(shots, 21);
  kobi.step(1.0);
  Json quiet = kobi.command(R"({"cmd":"audio"})");
  EXPECT_EQ(countEffect(quiet.get(), "gun.mp3"), 0) << "lifting the finger stops the fire";

  EXPECT_NEAR(double(kobi.setting("distance")), 44, 1);  // four metres a second for 11.2 s since the close

  // A bird spawned in the first seconds flies to the car in 7 to 9 s; by now it has arrived.
  state = kobi.command(R"({"cmd":"state"})");
  const long long later = json_integer_value(json_object_get(state.get(), "car_health"));
  EXPECT_LT(later, health);
  Json timers = kobi.command(R"({"cmd":"state"})");
  bool tick = false;
  size_t i;
  json_t* t;
  json_array_foreach(json_object_get(timers.get(), "timers"), i, t) {
    if (KobiProcess::text(t, "name") == "game_over") tick = true;
  }
  EXPECT_TRUE(tick || json_is_true(json_object_get(state.get(), "car_down")));
}

}  // namespace
