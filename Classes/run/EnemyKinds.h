// What each kind of enemy does when it meets the car or a shot, as one row per kind: the run's
// collision code reads the row instead of asking which kind it holds. A new kind adds its row
// here, its numbers in rules/GameRules.h and its pictures in CustomSprite's catalogue.
#pragma once

#include "engine/engine.h"

namespace run {

/// How an enemy shot down leaves.
enum class Death {
  Falls,     ///< its dying animation, then it is taken away (after `removal_delay`)
  Bursts,    ///< a fireball: its burst, taken away at once
  Monster,   ///< the monster's own end (Monsters::dies)
};

/// What a blast or a sweep of the screen does to it.
enum class Sweep {
  Flung,     ///< spun off the screen, paid for
  Straight,  ///< a fireball: off in a straight line from a rocket's blast, hidden by the monster's sweep
  Blasted,   ///< the monster: a cannon or rocket blast damages it, sweeps pass it by
};

/// Which of the screen's reward labels the "+5 Coins" of a kill is kept in, if it shows one.
enum class KillLabel { None, Reward, Booster };

struct EnemyKind {
  bool puff_on_contact;         ///< a hit puff where it runs into the car
  bool stays_on_contact;        ///< not taken away when it runs into the car (the monster)
  float hit_puff_scale;         ///< the puff when a shot hits it, times scale_y; 0: none
  engine::Color3B puff_tint;
  Death death;
  const char* death_sound;      ///< played when it is shot down; null: none
  int death_effect;             ///< particle effect where it is shot down; 0: none
  bool death_shakes;            ///< a heavy shake of the screen when it is shot down
  float removal_delay;          ///< Falls: seconds of dying animation before it is taken away
  KillLabel kill_label;
  Sweep sweep;
};

/// The row of kind number `kind` (CustomSprite's kind::EnemyType); an unknown kind gets the
/// ground troops' row without the puff.
const EnemyKind& enemy_kind(int kind);

}  // namespace run
