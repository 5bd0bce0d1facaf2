// The game's numbers in one place, for whoever tunes the game: what the car and its weapons
// can take and do by upgrade level, what each enemy does and pays, the monsters, the prices,
// the distances at which things happen, the spawn intervals and the difficulty stages.
// Change a number here and the game follows; tests/game/test_rules.cpp holds the values the
// game was released with, so a change shows up there too. Speeds and sizes on the screen stay
// beside the code that draws them (they scale with the screen).
#pragma once

namespace rules {

/// A number per upgrade level 1 to 4; a level outside 1 to 3 reads as level 4.
struct PerLevel {
  int values[4];
  constexpr int at(int level) const { return level >= 1 && level <= 3 ? values[level - 1] : values[3]; }
};

// ---- The car and its weapons, by upgrade level ------------------------------------------------
inline constexpr PerLevel kCarHealth{{200, 400, 600, 1000}};     ///< by `car`
inline constexpr PerLevel kBulletDamage{{100, 200, 300, 500}};   ///< one bullet or rocket hit, by `gun`
inline constexpr PerLevel kRefillSeconds{{240, 90, 60, 30}};     ///< one more cannon or rocket, by its level
inline constexpr float kGunInterval = 0.5f;                      ///< seconds between two shots while aiming
inline constexpr int kCannonsAtStart = 2;                        ///< `total_cannons` at a run's start
inline constexpr int kRocketsAtStart = 1;                        ///< `total_rockets`

// ---- Enemies, by kind (the kinds are CustomSprite's kind::EnemyType) ---------------------------
/// What an enemy does and pays.
struct EnemyNumbers {
  int damage_to_car;    ///< health the car loses when the enemy runs into it
  int reward;           ///< coins for shooting it down, or for a blast sweeping it away
  float bullet_box;     ///< how much larger than its picture it is for bullets
};
/// By kind number; any kind not listed takes `kOtherEnemy`.
struct EnemyRow {
  int kind;
  EnemyNumbers numbers;
};
inline constexpr EnemyNumbers kOtherEnemy{200, 1, 1.1f};
inline constexpr EnemyRow kEnemies[] = {
    {1, {100, 1, 1.1f}},   // ground_run
    {2, {200, 1, 1.4f}},   // ground_stone
    {3, {200, 1, 1.6f}},   // ground_sword
    {4, {200, 1, 1.8f}},   // ground_fire
    {5, {200, 5, 1.1f}},   // witch
    {6, {100, 1, 1.1f}},   // bird
    {7, {500, 5, 1.1f}},   // missile
    {8, {0, 0, 1.1f}},     // monster: it hurts with its fireballs
    {10, {200, 3, 1.1f}},  // fireball
    {11, {200, 1, 1.3f}},  // ground_army
};
constexpr const EnemyNumbers& enemy(int kind) {
  for (const EnemyRow& row : kEnemies)
    if (row.kind == kind) return row.numbers;
  return kOtherEnemy;
}

// ---- Monsters, by number 1 to 7 (4 and beyond share the last row) ------------------------------
struct MonsterNumbers {
  int hit_points;
  int reward;               ///< coins when the sweep after its death runs
  int cannon_damage;        ///< one cannon blast
  float cannon_bar_divisor; ///< the health bar loses scale_y / divisor of its length to a blast
  int rocket_damage;        ///< one rocket
  float rocket_bar_divisor;
};
inline constexpr MonsterNumbers kMonsters[4] = {
    {20000, 250, 3000, 6.7f, 6500, 3.1f},
    {40000, 500, 5000, 8.0f, 8500, 4.8f},
    {100000, 750, 15000, 6.7f, 20000, 5.0f},
    {200000, 1000, 20000, 10.0f, 10000, 20.0f},
};
constexpr const MonsterNumbers& monster(int number) {
  return kMonsters[number >= 1 && number <= 3 ? number - 1 : 3];
}

// ---- Distances, in metres ----------------------------------------------------------------------
inline constexpr int kStageMetres = 300;            ///< every 300 m the next difficulty stage
inline constexpr int kFirstMonsterMetres = 300;     ///< monster 1 at 300 m, 2 at 600 m ... 7 at 2100 m
inline constexpr int kMonsterStepMetres = 300;
inline constexpr int kFixedMonsters = 7;
inline constexpr int kMonsterPrefetchMetres = 40;   ///< a monster's pictures are asked for this far ahead
inline constexpr int kHealthPackMetres = 400;       ///< a health pack falls every 400 m
inline constexpr int kWitchBurstMetres = 1275;      ///< a burst of witches, once
/// Beyond the fixed monsters a random one comes every `every` metres from `from` on.
struct RandomMonsters {
  int from;
  int every;
};
inline constexpr RandomMonsters kRandomMonsters[] = {{3121, 50}, {2721, 100}, {2151, 150}};  // first match wins

// ---- Times, in seconds -------------------------------------------------------------------------
inline constexpr float kDistanceTick = 0.25f;        ///< one metre
inline constexpr float kBoosterDistanceTick = 0.03f; ///< one metre under the speed booster
inline constexpr float kMissileInterval = 7.0f;
inline constexpr float kSecondMissileInterval = 7.1f;
inline constexpr float kWitchInterval = 7.0f;
inline constexpr float kBirdInterval = 2.5f;         ///< from the right, and as many from above
inline constexpr float kGroundInterval = 1.0f;
inline constexpr float kSaveMeSeconds = 3.0f;        ///< the save-me prompt waits, after its slide
inline constexpr int kSecondsPerPurchase = 5;        ///< the booster's and the damage boosters' seconds per purchase

// ---- Prices and rewards, in coins --------------------------------------------------------------
inline constexpr int kContinuePriceAtStart = 250;    ///< `save_coins` at a run's start (doubled when asked)
inline constexpr int kBoosterPrice = 300;            ///< the run's shop, per purchase
inline constexpr int kCannonPrice = 100;
inline constexpr int kRocketPrice = 300;
inline constexpr int kDoubleDamagePrice = 100;
inline constexpr int kTripleDamagePrice = 150;
inline constexpr int kBoosterReward = 100;           ///< coins per booster purchase when the booster ends
/// The upgrade store's price of a step from level 1, 2 and 3, by item (cannon, gun, rocket, car);
/// a step from any other level costs kOtherUpgradePrice.
inline constexpr int kUpgradePrices[4][3] = {
    {3000, 6000, 12000}, {3000, 6000, 12000}, {5000, 10000, 20000}, {3000, 6000, 12000}};
inline constexpr int kOtherUpgradePrice = 10000;
inline constexpr int kCoinPacks[4] = {5000, 15000, 40000, 125000};  ///< coins of pack 1 to 4

// ---- Difficulty stages ---------------------------------------------------------------------------
/// Spawn values per stage 1 to 7 (the last row holds from stage 7 on), entries 0 to 9: the ground
/// kinds' bounds 0-3, witches 4, birds 5, missiles 6, more ground bounds 7-9.
inline constexpr int kStageSwitches[7][10] = {
    {80, 0, 0, 0, 0, 100, 0, 0, 0, 0},         {60, 80, 0, 0, 0, 100, 0, 0, 0, 0},
    {20, 40, 60, 0, 100, 80, 0, 0, 0, 0},      {20, 40, 60, 80, 100, 90, 0, 0, 0, 0},
    {20, 40, 60, 80, 100, 90, 100, 100, 0, 0}, {10, 30, 50, 60, 100, 80, 100, 80, 100, 0},
    {10, 20, 30, 40, 60, 80, 100, 60, 80, 100},
};

}  // namespace rules
