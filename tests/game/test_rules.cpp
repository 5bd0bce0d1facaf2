// The table of the game's numbers against the values the game was released with: a change of
// a number is a change of the game's rules, and must be made here as well as in the table. The
// lookups' edges (levels and monster numbers outside the table, kinds it does not list) too.
#include <gtest/gtest.h>

#include "run/CustomSprite.h"
#include "rules/GameRules.h"

namespace {

// Level 4 is the fallback as well as a level: at() gives its value for anything but 1, 2 or 3, so
// 0 and -1 read as the highest level, not the lowest. Car health at level 0 is therefore 1000, not
// 200.
TEST(Rules, PerLevelNumbersAndLevelsOutsideOneToThreeReadAsFour) {
  struct Case {
    const char* what;
    // A reference, so the rows look at the rule tables themselves and not at copies.
    const rules::PerLevel& table;
    int one, two, three, four;
  };
  const Case cases[] = {
      {"car health", rules::kCarHealth, 200, 400, 600, 1000},
      {"bullet damage", rules::kBulletDamage, 100, 200, 300, 500},
      {"refill seconds", rules::kRefillSeconds, 240, 90, 60, 30},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.table.at(1), c.one) << c.what;
    EXPECT_EQ(c.table.at(2), c.two) << c.what;
    EXPECT_EQ(c.table.at(3), c.three) << c.what;
    for (int level : {4, 0, -1, 5, 1000}) EXPECT_EQ(c.table.at(level), c.four) << c.what << " at " << level;
  }
}

// Kinds 0 and 99 stand for those the table does not list, which read as damage 200, reward 1 and
// box 1.1. The `ground_vick` and `ground_monster` rows hold the same three numbers. A monster has
// 0 for damage and reward here; its own numbers depend on which monster it is and come from
// rules::monster().
TEST(Rules, EachEnemyKindsDamageRewardAndBulletBox) {
  struct Case {
    int kind, damage, reward;
    float box;
  };
  const Case cases[] = {
      {kind::ground_run, 100, 1, 1.1f},   {kind::ground_stone, 200, 1, 1.4f}, {kind::ground_sword, 200, 1, 1.6f},
      {kind::ground_fire, 200, 1, 1.8f},  {kind::witch, 200, 5, 1.1f},        {kind::bird, 100, 1, 1.1f},
      {kind::missile, 500, 5, 1.1f},      {kind::monster, 0, 0, 1.1f},        {kind::fireball, 200, 3, 1.1f},
      {kind::ground_army, 200, 1, 1.3f},  {kind::ground_vick, 200, 1, 1.1f},  {kind::ground_monster, 200, 1, 1.1f},
      {0, 200, 1, 1.1f},                  {99, 200, 1, 1.1f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rules::enemy(c.kind).damage_to_car, c.damage) << c.kind;
    EXPECT_EQ(rules::enemy(c.kind).reward, c.reward) << c.kind;
    EXPECT_FLOAT_EQ(rules::enemy(c.kind).bullet_box, c.box) << c.kind;
  }
}

// Only 1, 2 and 3 have rows of their own. Number 0 reads as the last row too, so a monster number
// that was never set gives the strongest monster and not the first.
TEST(Rules, MonstersByNumberWithFourAndBeyondSharingTheLastRow) {
  struct Case {
    int number, hit_points, reward, cannon, rocket;
    // Close to hit points divided by damage, as 20000 / 3000 = 6.67 against 6.7, but numbers in
    // their own right: for monster 2, 40000 / 8500 is 4.71 where the table has 4.8. Computing them
    // from the other columns would change the game, and a change to hit points or damage does not
    // carry over to them.
    float cannon_divisor, rocket_divisor;
  };
  const Case cases[] = {
      {1, 20000, 250, 3000, 6500, 6.7f, 3.1f},       {2, 40000, 500, 5000, 8500, 8.0f, 4.8f},
      {3, 100000, 750, 15000, 20000, 6.7f, 5.0f},    {4, 200000, 1000, 20000, 10000, 10.0f, 20.0f},
      {7, 200000, 1000, 20000, 10000, 10.0f, 20.0f}, {0, 200000, 1000, 20000, 10000, 10.0f, 20.0f},
  };
  for (const Case& c : cases) {
    const rules::MonsterNumbers& m = rules::monster(c.number);
    EXPECT_EQ(m.hit_points, c.hit_points) << c.number;
    EXPECT_EQ(m.reward, c.reward) << c.number;
    EXPECT_EQ(m.cannon_damage, c.cannon) << c.number;
    EXPECT_EQ(m.rocket_damage, c.rocket) << c.number;
    EXPECT_FLOAT_EQ(m.cannon_bar_divisor, c.cannon_divisor) << c.number;
    EXPECT_FLOAT_EQ(m.rocket_bar_divisor, c.rocket_divisor) << c.number;
  }
}

TEST(Rules, DistancesTimesPricesAndRewards) {
  struct Case {
    const char* what;
    // Double holds both the whole numbers and the float constants without loss, so one table can
    // serve them all.
    double value, released;
  };
  // The f suffixes matter because the comparison is exact: 0.03f widened to double is not the
  // double 0.03, so dropping the suffix would make a float constant fail its row.
  const Case cases[] = {
      {"stage metres", rules::kStageMetres, 300},
      {"first monster metres", rules::kFirstMonsterMetres, 300},
      {"metres between monsters", rules::kMonsterStepMetres, 300},
      {"fixed monsters", rules::kFixedMonsters, 7},
      {"monster prefetch metres", rules::kMonsterPrefetchMetres, 40},
      {"health pack metres", rules::kHealthPackMetres, 400},
      {"witch burst metres", rules::kWitchBurstMetres, 1275},
      {"distance tick", rules::kDistanceTick, 0.25f},
      {"booster distance tick", rules::kBoosterDistanceTick, 0.03f},
      {"gun interval", rules::kGunInterval, 0.5f},
      {"missile interval", rules::kMissileInterval, 7.0f},
      {"second missile interval", rules::kSecondMissileInterval, 7.1f},
      {"witch interval", rules::kWitchInterval, 7.0f},
      {"bird interval", rules::kBirdInterval, 2.5f},
      {"ground interval", rules::kGroundInterval, 1.0f},
      {"save-me seconds", rules::kSaveMeSeconds, 3.0f},
      {"seconds per purchase", rules::kSecondsPerPurchase, 5},
      {"cannons at start", rules::kCannonsAtStart, 2},
      {"rockets at start", rules::kRocketsAtStart, 1},
      {"continue price at start", rules::kContinuePriceAtStart, 250},
      {"booster price", rules::kBoosterPrice, 300},
      {"cannon price", rules::kCannonPrice, 100},
      {"rocket price", rules::kRocketPrice, 300},
      {"double damage price", rules::kDoubleDamagePrice, 100},
      {"triple damage price", rules::kTripleDamagePrice, 150},
      {"booster reward", rules::kBoosterReward, 100},
      {"other upgrade price", rules::kOtherUpgradePrice, 10000},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, c.released) << c.what;

  // Rows are items and columns the successive steps, each twice the price of the one before. The
  // third item alone starts at 5000 instead of 3000.
  const int upgrades[4][3] = {{3000, 6000, 12000}, {3000, 6000, 12000}, {5000, 10000, 20000}, {3000, 6000, 12000}};
  for (int item = 0; item < 4; ++item)
    for (int step = 0; step < 3; ++step) EXPECT_EQ(rules::kUpgradePrices[item][step], upgrades[item][step]);
  const int packs[4] = {5000, 15000, 40000, 125000};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rules::kCoinPacks[i], packs[i]);
  // Listed from the farthest start to the nearest, so index 0 holds the densest spacing. With
  // these rows 2250 m falls under the third (from 2151, every 150), 2800 m under the second and
  // 3150 m under the first, as DistanceTable in test_progress.cpp expects.
  const rules::RandomMonsters random[3] = {{3121, 50}, {2721, 100}, {2151, 150}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rules::kRandomMonsters[i].from, random[i].from);
    EXPECT_EQ(rules::kRandomMonsters[i].every, random[i].every);
  }
}

TEST(Rules, StageTable) {
  // Rows count from 0 while stages count from 1: row 0 is stage 1 and row 6 is stage 7. The ten
  // columns are the values that StageTableSetsTheSpawnValues finds at the front of
  // `enemy_switches`, so a changed number has to be changed there too.
  const int released[7][10] = {
      {80, 0, 0, 0, 0, 100, 0, 0, 0, 0},         {60, 80, 0, 0, 0, 100, 0, 0, 0, 0},
      {20, 40, 60, 0, 100, 80, 0, 0, 0, 0},      {20, 40, 60, 80, 100, 90, 0, 0, 0, 0},
      {20, 40, 60, 80, 100, 90, 100, 100, 0, 0}, {10, 30, 50, 60, 100, 80, 100, 80, 100, 0},
      {10, 20, 30, 40, 60, 80, 100, 60, 80, 100},
  };
  // `stage` is the row index, so a failure reported as 2/4 means stage 3, fifth value.
  for (int stage = 0; stage < 7; ++stage)
    for (int i = 0; i < 10; ++i) EXPECT_EQ(rules::kStageSwitches[stage][i], released[stage][i]) << stage << "/" << i;
}

}  // namespace
