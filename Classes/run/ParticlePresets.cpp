// The particle effects' rows, and the emitter made from one.
#include "run/ParticlePresets.h"

#include "GameSceneIds.h"

namespace run {

namespace {

using engine::BlendFactor;
using engine::BlendFunc;
using engine::Color4F;
using engine::ParticlePreset;
using engine::Vec2;
using namespace run_ids;

// Colours as the emitters take them, components above 1 clamped when drawn.
constexpr Color4F kFlameStart(227, 143, 92, 100), kFlameVar(0.2f, 0.2f, 0.2f, 0.5f), kFlameEnd(58, 25, 0, 31);
// Red and blue clamp to 1 and green stays 0, at the start and at the end alike.
constexpr Color4F kWitchViolet(115, 0, 171, 100), kWitchVioletEnd(115, 0, 171, 31);
constexpr Color4F kExhaustBlue(118, 180, 252, 100);
constexpr Color4F kWhite(255, 255, 255, 255);

// The blend of the rows that name none. The car contact adds its light instead, and the rain and
// the normal exhaust bring their own factors.
constexpr BlendFunc kPremultiplied = BlendFunc::alphaPremultiplied();

// Every look below starts here. Each with_ call returns a changed copy, so a later call overrides
// an earlier one in the same chain.
constexpr ParticleLook look(ParticlePreset preset, const char* texture, BlendFunc blend = kPremultiplied) {
  return ParticleLook(preset, texture, blend);
}

/// The fireball burst of the monster's death, a rocket hit and the car bursting: fast, without
/// gravity, shrinking to 9.21 points.
constexpr ParticleLook burst(float duration, float life, float start_size, float start_size_var,
                             Color4F start) {
  // Every particle shrinks only while start_size less its variance stays above 9.21: 60 and 34
  // start at 26 or more, 30 and 17 at 13 or more. The life's variance stays the preset's; the
  // monster's death row sets its own with a second with_life.
  return look(ParticlePreset::Explosion, "fireball.png")
      .with_duration(duration)
      .with_life(life)
      .with_speed(112, 730)
      .with_gravity(0, 0)
      .with_start_size(start_size, start_size_var)
      .with_end_size(9.21f, 0)
      .with_colours(start, kFlameVar, kFlameEnd);
}

/// The flame left where a blast went off or something was shot down in flames.
constexpr ParticleLook flame(const char* texture, float start_size, Color4F start, Color4F end) {
  // Life, speed and end size stay those of the Fire preset. The gravity has no vertical part and
  // pulls the particles left. The duration of 2 equals remove_after in the rows that use this
  // look, so change them together.
  return look(ParticlePreset::Fire, texture)
      .with_duration(2)
      .with_gravity(-200, 0)
      .with_start_size(start_size, 30)
      .with_colours(start, kFlameVar, end);
}

/// The car's exhaust, normal and boosted: sizes in the car's own coordinates.
constexpr ParticleLook exhaust(BlendFunc blend) {
  // The two exhausts differ only in their blend. With unscaled sizes make_emitter uses a factor of
  // 1, so the start size of 20 stays 20 at any screen scale. The end colour is left to the Meteor
  // preset.
  return look(ParticlePreset::Meteor, "fireball.png", blend)
      .with_life(1, 0.5f)
      .with_gravity(-100, 0)
      .with_start_size(20, 20)
      .with_end_size(0, 10)
      .with_start_colour(kExhaustBlue)
      .unscaled_sizes();
}

// Rows without a tag give 0 for max_alive, as the limit is counted by tag.
constexpr int kNoTag = -1;
constexpr int kRainZ = 5;
// For the emitters that ride on the rocket or the car and last as long as their carrier.
constexpr float kStays = -1;
constexpr int kMaxContactEmitters = 3;  // a contact repeated every tick shows no more than these
constexpr Vec2 kNoOffset{};

// The values go by position, so a field added to or moved within ParticleRow shifts what follows
// it in each row. Effect numbers must be unique, because particle_row stops at the first match.
const ParticleRow kRows[] = {
    // Rain while a monster comes in.
    {kMonsterRainEffect,
     look(ParticlePreset::Rain, "drop.png", BlendFunc{BlendFactor::DstAlpha, BlendFactor::OneMinusSrcAlpha})
         .with_duration(20)
         .with_life(1.5f, 0.3926f)
         .with_speed(25, 55)
         .with_gravity_in_screens(-0.5f, -1)
         .with_start_size(13, 3)
         .with_end_size(10, 3)
         .with_pos_var(1000, 0)
         .with_emission(800),
     EffectPlace::TopCentre, kNoOffset, kRainZ, kNoTag, 0, 20},
    {kMonsterDeathEffect, burst(1, 1, 60, 34, kFlameStart).with_life(1, 0.5f), EffectPlace::AtPoint,
     kNoOffset, kEffectZ, kNoTag, 0, 2},
    // An enemy hitting the car.
    {kCarContactEffect,
     look(ParticlePreset::Explosion, "fireball.png", BlendFunc::additive())
         .with_life(2, 0.5f)
         .with_gravity(-800, 0)
         .with_start_size(3)
         .with_end_size(0, 10)
         .with_colours(Color4F(219, 104, 29, 100), kFlameVar, Color4F(219, 104, 29, 31)),
     EffectPlace::AtPoint, kNoOffset, kEffectZ, kContactEffectTag, kMaxContactEmitters, 2},
    // A bullet hitting the monster.
    {kMonsterHitEffect,
     look(ParticlePreset::Explosion, "fireball.png")
         .with_life(0.5f, 0.5f)
         .with_gravity(-200, 0)
         .with_start_size(0, 10)
         .with_end_size(0, 10)
         .with_colours(Color4F(255, 0, 0, 100), kFlameVar, kFlameEnd),
     EffectPlace::AtPoint, kNoOffset, kEffectZ, kNoTag, 0, 0.5f},
    {kRocketHitEffect, burst(0.5f, 0.5f, 60, 34, Color4F(200, 0, 0, 100)), EffectPlace::AtPoint, kNoOffset,
     kEffectZ, kNoTag, 0, 1},
    {kCarBurstEffect, burst(0.2f, 0.5f, 30, 17, kFlameStart), EffectPlace::AtPoint, kNoOffset, kEffectZ,
     kNoTag, 0, 0.2f},
    {kBlastFireEffect, flame("fireball.png", 2, kFlameStart, kFlameEnd), EffectPlace::AtPoint, kNoOffset,
     kEffectZ, kNoTag, 0, 2},
    {kFireballDownEffect, flame("fireball.png", 2, kFlameStart, kFlameEnd), EffectPlace::AtPoint, kNoOffset,
     kEffectZ, kNoTag, 0, 2},
    {kWitchDownEffect, flame("fireball_mons5.png", 2, kWitchViolet, kWitchVioletEnd), EffectPlace::AtPoint,
     kNoOffset, kEffectZ, kNoTag, 0, 2},
    {kMissileDownEffect, flame("fireball.png", 15, kFlameStart, kFlameEnd), EffectPlace::AtPoint, kNoOffset,
     kEffectZ, kNoTag, 0, 2},
    // The rocket's exhaust.
    {kRocketTrailEffect,
     look(ParticlePreset::Meteor, "fireball.png")
         .with_life(1, 0.5f)
         .with_gravity(-200, 0)
         .with_end_size(0, 10)
         .with_colours(kExhaustBlue, kFlameVar, kFlameEnd),
     EffectPlace::OnRocket, Vec2(117, 71), kEffectZ, kNoTag, 0, kStays},
    // Skulls over the game-over title.
    {kSkullsEffect,
     look(ParticlePreset::Spiral, "skull.png")
         .with_duration(4)
         .with_speed(650, 0)
         .with_start_size(200, 0)
         .with_start_colour(kWhite)
         .with_end_colour(kWhite)
         .with_total(40)
         .with_emission(5)
         .with_angle(45)
         .with_tangential_accel(-100),
     EffectPlace::AtPoint, kNoOffset, kEffectZ, kNoTag, 0, 4},
    // The car's exhaust, found again by its tag when the booster starts and ends.
    {kExhaustEffect, exhaust(BlendFunc{BlendFactor::OneMinusSrcAlpha, BlendFactor::OneMinusSrcAlpha}),
     EffectPlace::OnCar, Vec2(0, 120), kEffectZ, kExhaustTag, 0, kStays},
    {kBoosterExhaustEffect, exhaust(kPremultiplied), EffectPlace::OnCar, Vec2(0, 120), kEffectZ,
     kBoosterExhaustTag, 0, kStays},
};

// An unset setting leaves the preset's value alone. A set 0 still counts: the burst's gravity of
// 0, 0 replaces whatever the preset had.
void apply(float& field, Setting s, float times = 1) {
  if (s.set) field = s.value * times;
}

void apply(Color4F& field, ColourSetting s) {
  if (s.set) field = s.value;
}

}  // namespace

// The result points into the constant table, so it stays valid and the caller must not free it.
const ParticleRow* particle_row(int effect) {
  for (const ParticleRow& row : kRows)
    if (row.effect == effect) return &row;
  return nullptr;
}

// The preset comes first and the look's settings go over it; the other way round the preset would
// wipe them. Place, z, tag and removal are not handled here: they stand in the row, which this
// function does not see.
engine::Ptr<engine::ParticleSystem> make_emitter(const ParticleLook& look, float scale, engine::Size screen) {
  engine::Ptr<engine::ParticleSystem> p = engine::ParticleSystem::createPreset(look.preset);
  engine::ParticleSystem& e = *p;
  // Texture and blend need no check for being set, as a look cannot be built without them.
  e.setTexture(look.texture);
  e.blend = look.blend;
  apply(e.duration, look.duration);
  apply(e.life, look.life);
  apply(e.lifeVar, look.life_var);
  apply(e.speed, look.speed);
  apply(e.speedVar, look.speed_var);
  apply(e.angle, look.angle);
  apply(e.tangentialAccel, look.tangential_accel);
  // One factor serves sizes and variances alike, so the spread keeps its proportion: at scale 0.5
  // a burst of 60 with variance 34 becomes 30 with 17.
  const float size = look.sizes_scaled ? scale : 1;
  apply(e.startSize, look.start_size, size);
  apply(e.startSizeVar, look.start_size_var, size);
  apply(e.endSize, look.end_size, size);
  apply(e.endSizeVar, look.end_size_var, size);
  apply(e.emissionRate, look.emission_rate);
  // A Setting holds a float while the count is an int, which apply cannot take by reference. The
  // skulls' 40 goes in as 40.0 and comes out as 40.
  if (look.total_particles.set) e.totalParticles = int(look.total_particles.value);
  // The rain's -0.5, -1 on a screen of 2048 x 1536 becomes -1024, -1536. A gravity not given in
  // screens is used as it is, without the scale.
  apply(e.gravity.x, look.gravity_x, look.gravity_in_screens ? screen.width : 1);
  apply(e.gravity.y, look.gravity_y, look.gravity_in_screens ? screen.height : 1);
  // Not scaled either: the rain's 1000 is the same on a screen of any width.
  apply(e.posVar.x, look.pos_var_x);
  apply(e.posVar.y, look.pos_var_y);
  apply(e.startColor, look.start_colour);
  apply(e.startColorVar, look.start_colour_var);
  // A look has no variance for the end colour, so the preset's remains.
  apply(e.endColor, look.end_colour);
  return p;
}

}  // namespace run
