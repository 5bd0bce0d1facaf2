// A whole seeded run replayed: the same seed and the same touches must give the same game, frame
// for frame, so that a run can be reproduced from its seed and its inputs alone.
#include <gtest/gtest.h>

#include <string>

#include "kobi_process.h"

namespace {

// Plays a scripted run on a fresh install and returns its final state and settings as text.
// Timers are left out: their order is not part of the game's outcome.
std::string play(int seed) {
  KobiProcess first;
  first.set("car", 4);  // enough health to be still driving when the script ends
  first.set("gun", 2);
  first.step(0.1);
  first.finish();

  KobiProcess kobi({"--start", "GameScene", "--seed", std::to_string(seed)}, first.settingsPath());
  if (!kobi.started()) return "not started";
  kobi.step(1.2);  // the shop opens
  Json nodes = kobi.nodes();
  size_t i;
  json_t* node;
  json_array_foreach(nodes.get(), i, node) {
    if (KobiProcess::text(node, "kind") == "button" && json_integer_value(json_object_get(node, "tag")) == 6) {
      kobi.tap(KobiProcess::number(node, "x"), KobiProcess::number(node, "y"));
      break;
    }
  }
  // Sweep the aim up and down the right half of the screen while firing.
  kobi.command(R"({"cmd":"touch","phase":"began","x":900,"y":200})");
  for (int k = 0; k < 24; ++k) {
    kobi.step(0.5);
    const int y = 150 + (k % 6) * 90;
    kobi.command(R"({"cmd":"touch","phase":"moved","x":900,"y":)" + std::to_string(y) + "}");
  }
  kobi.command(R"({"cmd":"touch","phase":"ended","x":900,"y":200})");
  kobi.step(2.0);

  Json state = kobi.command(R"({"cmd":"state"})");
  Json settings = kobi.command(R"({"cmd":"settings"})");
  if (!state || !settings) return "no answer";
  json_object_del(state.get(), "timers");
  char* a = json_dumps(state.get(), JSON_SORT_KEYS | JSON_COMPACT);
  char* b = json_dumps(json_object_get(settings.get(), "settings"), JSON_SORT_KEYS | JSON_COMPACT);
  std::string out = std::string(a) + "\n" + b;
  free(a);
  free(b);
  return out;
}

TEST(E2eReplay, TheSameSeedAndTouchesReplayTheSameRun) {
  const std::string once = play(42);
  const std::string again = play(42);
  ASSERT_NE(once.find("car_health"), std::string::npos) << once;
  EXPECT_EQ(once, again);
  // The script really played: distance counted and enemies came.
  EXPECT_NE(once.find("\"distance\":"), std::string::npos);
  EXPECT_EQ(once.find("\"distance\":0,"), std::string::npos) << once;
  EXPECT_EQ(once.find("\"enemies\":[]"), std::string::npos) << once;
}

TEST(E2eReplay, AnotherSeedPlaysAnotherRun) {
  EXPECT_NE(play(42), play(43));
}

}  // namespace
