// The enemy kinds' rows.
#include "run/EnemyKinds.h"

#include "run/CustomSprite.h"
#include "run/GameSceneIds.h"

namespace run {

namespace {

using engine::Color3B;
using namespace run_ids;

// Holds one constant row of behaviour per enemy kind and finds it by kind number. Rows are filled
// by position, so they must follow the field order of `EnemyKind`. The colours stand first because
// the rows copy them while the constants are initialised from top to bottom.
const Color3B kGreen = Color3B::green();
const Color3B kWitchViolet(115, 0, 171);
const Color3B kBirdGrey(128, 128, 128);

EnemyKind ground_troop(float removal_delay, float hit_puff_scale) {
  return {true,  false, hit_puff_scale, kGreen, Death::Falls, nullptr, 0, false, removal_delay, KillLabel::None,
          Sweep::Flung};
}

struct Row {
  int kind;
  EnemyKind what;
};

// Row order does not matter, as the lookup compares kind numbers. The 0.56 s is a dying animation
// of four frames at 0.14 s.
const Row kRows[] = {
    {kind::ground_run, ground_troop(0.56f, 1)},
    {kind::ground_stone, ground_troop(0.56f, 1)},
    {kind::ground_sword, ground_troop(0.56f, 1)},
    {kind::ground_fire, ground_troop(0.56f, 1)},
    {kind::ground_army, ground_troop(0, 2)},
    {kind::ground_vick, ground_troop(0, 2)},
    {kind::ground_monster, ground_troop(0, 2)},
    {kind::witch, {true, false, 1, kWitchViolet, Death::Falls, "flappy_dead.mp3", kWitchDownEffect, true, 0,
                   KillLabel::Booster, Sweep::Flung}},
    {kind::bird, {true, false, 1, kBirdGrey, Death::Falls, nullptr, 0, false, 0, KillLabel::None, Sweep::Flung}},
    {kind::missile, {false, false, 0, kGreen, Death::Falls, "missile_kill.mp3", kMissileDownEffect, true, 0,
                     KillLabel::Reward, Sweep::Flung}},
    {kind::monster, {false, true, 0, kGreen, Death::Monster, nullptr, 0, false, 0, KillLabel::None, Sweep::Blasted}},
    {kind::fireball, {false, false, 0, kGreen, Death::Bursts, nullptr, kFireballDownEffect, false, 0, KillLabel::None,
                      Sweep::Straight}},
};

// Scale 0 drops only the puff of a shot; the contact puff stays on.
const EnemyKind kUnknown = ground_troop(0, 0);

}  // namespace

// The reference is to a constant that lives as long as the program, so callers may keep it.
const EnemyKind& enemy_kind(int kind) {
  for (const Row& row : kRows)
    if (row.kind == kind) return row.what;
  return kUnknown;
}

}  // namespace run
