// How each of the run's numbered particle effects looks and where its emitter goes, one row per
// effect: the run's screen makes the emitter from the row. A new effect adds its number in
// GameSceneIds.h and its row in particle_presets.cpp.
#pragma once

#include "engine/engine.h"

namespace run {

/// One emitter parameter a look sets; one it leaves unset keeps the engine preset's value.
struct Setting {
  bool set = false;
  float value = 0;
};
struct ColourSetting {
  bool set = false;
  engine::Color4F value;
};

/// An engine preset with the parameters the game sets over it. Sizes are given for a screen
/// scale of 1 and multiplied by the screen's scale unless `unscaled_sizes()` says otherwise;
/// a gravity given `in_screens` is in screen widths and heights per second squared.
struct ParticleLook {
  constexpr ParticleLook(engine::ParticlePreset preset_, const char* texture_, engine::BlendFunc blend_)
      : preset(preset_), texture(texture_), blend(blend_) {}

  engine::ParticlePreset preset;
  const char* texture;
  engine::BlendFunc blend;
  Setting duration, life, life_var, speed, speed_var, angle, tangential_accel;
  Setting start_size, start_size_var, end_size, end_size_var, emission_rate, total_particles;
  Setting gravity_x, gravity_y, pos_var_x, pos_var_y;
  ColourSetting start_colour, start_colour_var, end_colour;
  bool gravity_in_screens = false;
  bool sizes_scaled = true;

  // Each returns the look with that parameter (and its variance, where given) set.
  constexpr ParticleLook with_duration(float v) const { return with(&ParticleLook::duration, v); }
  constexpr ParticleLook with_life(float v) const { return with(&ParticleLook::life, v); }
  constexpr ParticleLook with_life(float v, float var) const {
    return with_life(v).with(&ParticleLook::life_var, var);
  }
  constexpr ParticleLook with_speed(float v, float var) const {
    return with(&ParticleLook::speed, v).with(&ParticleLook::speed_var, var);
  }
  constexpr ParticleLook with_angle(float v) const { return with(&ParticleLook::angle, v); }
  constexpr ParticleLook with_tangential_accel(float v) const {
    return with(&ParticleLook::tangential_accel, v);
  }
  constexpr ParticleLook with_start_size(float v) const { return with(&ParticleLook::start_size, v); }
  constexpr ParticleLook with_start_size(float v, float var) const {
    return with_start_size(v).with(&ParticleLook::start_size_var, var);
  }
  constexpr ParticleLook with_end_size(float v, float var) const {
    return with(&ParticleLook::end_size, v).with(&ParticleLook::end_size_var, var);
  }
  constexpr ParticleLook with_gravity(float x, float y) const {
    return with(&ParticleLook::gravity_x, x).with(&ParticleLook::gravity_y, y);
  }
  constexpr ParticleLook with_gravity_in_screens(float x, float y) const {
    ParticleLook l = with_gravity(x, y);
    l.gravity_in_screens = true;
    return l;
  }
  constexpr ParticleLook with_pos_var(float x, float y) const {
    return with(&ParticleLook::pos_var_x, x).with(&ParticleLook::pos_var_y, y);
  }
  constexpr ParticleLook with_emission(float per_second) const {
    return with(&ParticleLook::emission_rate, per_second);
  }
  constexpr ParticleLook with_total(int particles) const {
    return with(&ParticleLook::total_particles, float(particles));
  }
  constexpr ParticleLook with_start_colour(engine::Color4F c) const {
    return with(&ParticleLook::start_colour, c);
  }
  constexpr ParticleLook with_end_colour(engine::Color4F c) const {
    return with(&ParticleLook::end_colour, c);
  }
  constexpr ParticleLook with_colours(engine::Color4F start, engine::Color4F var, engine::Color4F end) const {
    return with_start_colour(start).with(&ParticleLook::start_colour_var, var).with_end_colour(end);
  }
  constexpr ParticleLook unscaled_sizes() const {
    ParticleLook l = *this;
    l.sizes_scaled = false;
    return l;
  }

 private:
  constexpr ParticleLook with(Setting ParticleLook::*field, float v) const {
    ParticleLook l = *this;
    l.*field = Setting{true, v};
    return l;
  }
  constexpr ParticleLook with(ColourSetting ParticleLook::*field, engine::Color4F c) const {
    ParticleLook l = *this;
    l.*field = ColourSetting{true, c};
    return l;
  }
};

/// Where an effect's emitter goes.
enum class EffectPlace {
  AtPoint,    ///< on the run's screen, where the effect was asked for
  TopCentre,  ///< on the run's screen at the top centre, whatever the point
  OnRocket,   ///< rides on the rocket at `offset`; no effect without a rocket
  OnCar,      ///< rides on the car's body at `offset`; no effect without the car
};

struct ParticleRow {
  int effect;  ///< run_ids::ParticleEffect
  ParticleLook look;
  EffectPlace place;
  engine::Vec2 offset;  ///< OnRocket, OnCar: in the carrier's own coordinates
  int z;
  int tag;             ///< -1: none
  int max_alive;       ///< with a tag: no new one while this many of the parent's children carry it; 0: any
  float remove_after;  ///< seconds until it is taken away; < 0: it stays with its parent
};

/// The row of effect `effect`, or null for a number no effect has.
const ParticleRow* particle_row(int effect);

/// A new emitter dressed as `look` says, on a screen of `screen` pixels at scale `scale`.
engine::Ptr<engine::ParticleSystem> make_emitter(const ParticleLook& look, float scale, engine::Size screen);

}  // namespace run
