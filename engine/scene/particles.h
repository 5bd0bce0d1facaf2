// Particle emitters with the presets the game names; every parameter can be overridden.
#pragma once

#include <vector>

#include "engine/base/random.h"
#include "engine/render/graphics.h"
#include "engine/scene/node.h"

namespace engine {

enum class ParticlePreset { Rain, Explosion, Fire, Meteor, Spiral };

/// Gravity-mode emitter. Particles are emitted at the emitter's world position and then move
/// on their own (they do not follow a moving emitter). Colours are 0..1 floats; components
/// above 1 are clamped when drawn. A duration of -1 emits for ever.
class ParticleSystem : public Node {
 public:
  static Ptr<ParticleSystem> createPreset(ParticlePreset preset);
  explicit ParticleSystem(ParticlePreset preset);
  const char* kind() const override { return "particles"; }

  // Parameters, public on purpose: the game sets them after creation.
  float duration = -1;          ///< seconds of emission, -1 for ever
  float life = 1, lifeVar = 0;  ///< seconds a particle lives
  float speed = 0, speedVar = 0;        ///< pixels per second
  float angle = 90, angleVar = 0;       ///< emission direction, degrees counter-clockwise from +x
  Vec2 gravity;                         ///< pixels per second squared
  float radialAccel = 0, radialAccelVar = 0;
  float tangentialAccel = 0, tangentialAccelVar = 0;
  float startSize = 10, startSizeVar = 0;   ///< pixels
  float endSize = -1, endSizeVar = 0;       ///< -1: same as the start size
  float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
  Color4F startColor, startColorVar, endColor, endColorVar;
  Vec2 posVar;                  ///< emission area half-extent
  float emissionRate = 10;      ///< particles per second
  int totalParticles = 100;     ///< at most this many alive
  BlendFunc blend;

  void setTexture(const std::string& file);
  Texture* getTexture() const { return texture_.get(); }
  ParticlePreset preset() const { return preset_; }
  int particleCount() const { return int(particles_.size()); }
  bool isActive() const { return active_; }   ///< still emitting
  void stopSystem();                          ///< stops emitting; live particles finish
  void resetSystem();                         ///< starts emitting again from time 0

  /// Advanced by the director each frame while running (the emitter's own update).
  void update(float dt);
  /// Instead of update() where no frame is shown (a replay, a verifier): only the time is kept.
  /// The particles are drawing-only, so nothing the game reads changes; should the emitter be
  /// drawn after all (a screenshot), it first plays the last particle lifetime of that time.
  void skip(float dt);
  float skippedSeconds() const { return behind_; }
  void draw(Graphics& g, const Affine& transform, float opacity) override;
  void onEnter() override;
  void onExit() override;

 private:
  struct Particle {
    Vec2 pos, startPos, dir;
    float radialAccel, tangentialAccel;
    Color4F color, deltaColor;
    float size, deltaSize, rotation, deltaRotation, timeToLive;
  };
  void emit();
  void advance(float dt);
  void catchUp();
  float rnd();  // -1..1
  ParticlePreset preset_;
  Ptr<Texture> texture_;
  std::vector<Particle> particles_;
  std::vector<Vertex> vertices_;
  float elapsed_ = 0, emitCounter_ = 0;
  float behind_ = 0;  // seconds skipped since the particles last moved
  bool active_ = true;
  Random31 rng_;  // the engine's own generator: the same draws on every standard library
};

}  // namespace engine
