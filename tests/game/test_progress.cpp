// Distance steps, stages, distance-triggered events and the run's timers.
#include "first_half_util.h"

namespace gametest {
namespace {

// Drives the run by direct calls rather than by playing it: a row's distance or stage is written
// into the run, one method is called, and the result is read back from the settings, the game
// object or its scheduler.
class ProgressTest : public FirstHalfTest {
 protected:
  /// Runs one distance step from `distance` - 1 and reports what it brought.
  struct Outcome {
    // `stage_ups` is a difference, not a stage, so the table does not depend on the stage a run
    // starts in. `monster_no` is the raw setting, which the table expects to be 0 when the step
    // brings no monster.
    int stage_ups, monster_no, packets, witches;
    bool monster;
  };
  // Starts a new run for each call, so packs, enemies or a monster from one row cannot be counted
  // in the next. The settings are written after startRun() and the booster, just before the single
  // update_distance(): for 1200 the run is put at 1199 and the step lands on 1200.
  Outcome stepTo(int distance, bool booster = false) {
    startRun();
    if (booster) startBooster();
    settings->setInt("distance", distance - 1);
    // Cleared so that a 1 found afterwards was set by this step, which DistanceTable relies on
    // when it compares the setting with `monster`.
    settings->setInt("monster_on_screen", 0);
    const int stage = game->stage;
    game->update_distance();
    Outcome o;
    o.stage_ups = game->stage - stage;
    o.monster = game->monsters.fighting();
    o.monster_no = settings->getInt("monster_no");
    o.packets = int(game->health_packs.packs().size());
    o.witches = 0;
    for (const auto& e : game->enemies)
      if (e->get_type() == kind::witch) ++o.witches;
    return o;
  }
};

TEST_F(ProgressTest, DistanceTable) {
  struct Case {
    int d;
    bool booster;
    int stage_ups;
    bool monster;
    int monster_no;  // -1: any of 1 to 7
    int packets, witches;
  };
  // Stages, fixed monsters and packs fall on multiples: 1200 is 4 x 300 and 3 x 400, so it brings
  // a stage, monster 4 and a pack. Past 2100 the monster's number is random and the spacing
  // narrows: 2250 is a multiple of 150, 2800 and 2900 of 100, 3150 of 50. The empty rows guard the
  // gaps: 2950 would fit a spacing of 50, but that does not apply yet there.
  const Case cases[] = {
      {299, false, 0, false, 0, 0, 0},  {300, false, 1, true, 1, 0, 0},   {600, false, 1, true, 2, 0, 0},
      {800, false, 0, false, 0, 1, 0},  {1200, false, 1, true, 4, 1, 0},  {1275, false, 0, false, 0, 0, 50},
      {2100, false, 1, true, 7, 0, 0},  {2200, false, 0, false, 0, 0, 0}, {2250, false, 0, true, -1, 0, 0},
      {2800, false, 0, true, -1, 1, 0}, {2900, false, 0, true, -1, 0, 0}, {2950, false, 0, false, 0, 0, 0},
      {3150, false, 0, true, -1, 0, 0}, {3170, false, 0, false, 0, 0, 0},
      // Under the booster only the stage still rises.
      {300, true, 1, false, 0, 0, 0},   {1200, true, 1, false, 0, 0, 0},  {1275, true, 0, false, 0, 0, 0},
      {3150, true, 0, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.d) + (c.booster ? " booster" : ""));
    Outcome o = stepTo(c.d, c.booster);
    EXPECT_EQ(o.stage_ups, c.stage_ups);
    EXPECT_EQ(o.monster, c.monster);
    // A random monster can only be held to its range; the fixed ones must match exactly.
    if (c.monster_no >= 0) {
      EXPECT_EQ(o.monster_no, c.monster_no);
    } else {
      EXPECT_GE(o.monster_no, 1);
      EXPECT_LE(o.monster_no, 7);
    }
    EXPECT_EQ(settings->getInt("monster_on_screen"), c.monster ? 1 : 0);
    EXPECT_EQ(o.packets, c.packets);
    EXPECT_EQ(o.witches, c.witches);
    EXPECT_EQ(settings->getInt("distance"), c.d);
  }
}

// The two counters are separate settings raised by the same step. The total starts from 1000 here,
// so a step that copied the run's distance into it, instead of adding 1, would show.
TEST_F(ProgressTest, EachStepCountsTotalDistanceAndUpdatesTheLabels) {
  startRun();
  settings->setInt("total_distance", 1000);
  game->update_distance();
  game->update_distance();
  EXPECT_EQ(settings->getInt("distance"), 2);
  EXPECT_EQ(settings->getInt("total_distance"), 1002);
  EXPECT_EQ(game->hud.distance_label()->getString(), "Distance: 2 m");
  EXPECT_EQ(game->hud.booster_distance_label()->getString(), "2 m");
}

// Stages above 7 keep the values of stage 7, which the row for 12 checks. One run serves the whole
// table, as enemies_appearing_logic() reads the stage afresh on each call.
TEST_F(ProgressTest, StageTableSetsTheSpawnValues) {
  startRun();
  struct Case { int stage; std::vector<int> first_ten; };
  const Case cases[] = {
      {1, {80, 0, 0, 0, 0, 100, 0, 0, 0, 0}},         {2, {60, 80, 0, 0, 0, 100, 0, 0, 0, 0}},
      {3, {20, 40, 60, 0, 100, 80, 0, 0, 0, 0}},      {4, {20, 40, 60, 80, 100, 90, 0, 0, 0, 0}},
      {5, {20, 40, 60, 80, 100, 90, 100, 100, 0, 0}}, {6, {10, 30, 50, 60, 100, 80, 100, 80, 100, 0}},
      {7, {10, 20, 30, 40, 60, 80, 100, 60, 80, 100}}, {12, {10, 20, 30, 40, 60, 80, 100, 60, 80, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    game->stage = c.stage;
    game->enemies_appearing_logic();
    // Must be an ASSERT: the slices below step 10 elements in, which is undefined on a shorter
    // vector. The first ten values come from the stage's row, and the last five stay 0 at the
    // stages listed.
    ASSERT_EQ(game->enemy_switches.size(), 15u);
    EXPECT_EQ(std::vector<int>(game->enemy_switches.begin(), game->enemy_switches.begin() + 10), c.first_ten);
    EXPECT_EQ(std::vector<int>(game->enemy_switches.begin() + 10, game->enemy_switches.end()), std::vector<int>(5, 0));
  }
}

// Runs the schedulers twice on one game: first under the booster, when the spawners start but the
// `game_over` tick must not, then with the booster stopped, when the same call adds the tick. The
// order matters, since a tick started earlier would hide whether the booster holds it back.
TEST_F(ProgressTest, SchedulersStartEverySpawnerAndTheTickOnlyWithoutBooster) {
  startRun();
  startBooster();
  game->run_schedulers();
  const std::map<std::string, float> spawners = {{"add_missiles", 7.0f}, {"add_missiles2", 7.1f},
                                                 {"add_flappy", 7.0f}, {"add_birds_to_screen", 2.5f},
                                                 {"add_birds_to_screen_from_up", 2.5f}, {"add_ground_enemies", 1.0f}};
  for (const auto& [name, interval] : spawners) EXPECT_FLOAT_EQ(intervalOf(name), interval) << name;
  EXPECT_FALSE(scheduled("game_over"));
  game->booster.stop();
  game->run_schedulers();
  EXPECT_FLOAT_EQ(intervalOf("game_over"), 0.01f);
  // Has to take down the tick as well as the spawners, yet leave `run_path` scheduled.
  game->stop_schedulers();
  for (const auto& [name, interval] : spawners) EXPECT_FALSE(scheduled(name)) << name;
  EXPECT_FALSE(scheduled("game_over"));
  EXPECT_TRUE(scheduled("run_path"));  // the road is not a spawner
}

TEST_F(ProgressTest, RandomFloatsStayInTheirRange) {
  startRun();
  // Both start outside the range on the far side, so the first draw replaces them.
  float lo = 1, hi = 0;
  for (int i = 0; i < 20000; ++i) {
    const float r = game->random_float(0.3f, 0.99f);
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
  EXPECT_GE(lo, 0.3f);
  EXPECT_LE(hi, 0.99f);
  // An even spread puts about 1 draw in 69 within 0.01 of an end, some 290 of the 20000, so
  // missing an end by chance is practically impossible. A generator stuck on one value would pass
  // the range checks above but fail here.
  EXPECT_LT(lo, 0.31f);  // it really spreads over the range
  EXPECT_GT(hi, 0.98f);
}

TEST_F(ProgressTest, TheSameSeedGivesTheSameRun) {
  // A run's draws under a fixed seed. Two runs set up in the same second would draw alike even
  // if the seed were ignored, so another seed must draw differently.
  auto draws = [this](uint32_t seed) {
    // Set before startRun(), so that the new run starts under this seed.
    setFixedSeed(seed);
    startRun();
    std::vector<float> out;
    for (int i = 0; i < 5; ++i) out.push_back(game->random_float(0, 1));
    return out;
  };
  // The declarators are evaluated left to right, so the second draws(3) follows a complete earlier
  // run; equality also shows that nothing carries over from it. Exact comparison of floats is
  // right here, because equal seeds must repeat the same arithmetic.
  const std::vector<float> first = draws(3), again = draws(3), other = draws(4);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other) << "the run's generator does not follow the fixed seed";
}

}  // namespace
}  // namespace gametest
