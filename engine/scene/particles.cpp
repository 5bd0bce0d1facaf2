// Gravity-mode particle emitters: the five presets, emission, simulation in world space, drawing.
#include "engine/scene/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/base/math.h"
#include "engine/director/director.h"
#include "engine/scene/sprite.h"

namespace engine {

namespace {
// Emits particles, ages and moves them in world space, and draws them as one batch of triangles.
// Each update() runs advance(), which first emits new particles and then steps the live ones, the
// new ones included. skip() only adds to behind_; the next update() or draw() plays that time
// through catchUp() before anything else. Particle positions are already world positions, so
// draw() ignores the transform it is handed.
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }
// Clamping first keeps the conversion in a byte's range; 0.5 gives 127.5 + 0.5 = 128.
uint8_t toByte(float v) { return uint8_t(clamp01(v) * 255.0f + 0.5f); }  // rounded; lround is a call
}  // namespace

Ptr<ParticleSystem> ParticleSystem::createPreset(ParticlePreset preset) { return make<ParticleSystem>(preset); }

ParticleSystem::ParticleSystem(ParticlePreset preset) : preset_(preset) {
  markEmitter();
  const Size win = Director::get()->getWinSize();
  // Defaults chosen to look like their names on a screen of about 1024x768.
  switch (preset) {
    case ParticlePreset::Rain:  // many small drops falling over the whole width
      duration = -1;
      life = 4.5f, lifeVar = 0;
      speed = 130, speedVar = 30;
      angle = -90, angleVar = 5;
      gravity = {10, -10};
      radialAccelVar = 1, tangentialAccelVar = 1;
      startSize = 4, startSizeVar = 2, endSize = -1;
      startColor = {0.7f, 0.8f, 1.0f, 1.0f};
      endColor = {0.7f, 0.8f, 1.0f, 0.5f};
      startColorVar = endColorVar = {0, 0, 0, 0};
      // posVar is a half-extent: around an emitter at mid-width it covers x from 0 to the full
      // width.
      posVar = {win.width / 2, 0};
      setPosition(win.width / 2, win.height);
      totalParticles = 1000;
      emissionRate = 20;
      blend = {BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha};
      break;
    case ParticlePreset::Explosion:  // a short burst in every direction
      duration = 0.1f;
      life = 1.0f, lifeVar = 0.5f;
      speed = 150, speedVar = 60;
      angle = 90, angleVar = 180;
      startSize = 20, startSizeVar = 10, endSize = 5, endSizeVar = 0;
      startColor = {1.0f, 0.6f, 0.2f, 1.0f};
      startColorVar = {0.2f, 0.2f, 0.1f, 0};
      endColor = {0.5f, 0.1f, 0.0f, 0.0f};
      endColorVar = {0, 0, 0, 0};
      totalParticles = 300;
      // 3000 per second for 0.1 seconds is 300, the whole cap.
      emissionRate = 3000;
      blend = BlendFunc::additive();
      break;
    case ParticlePreset::Fire:  // a rising flame
      duration = -1;
      life = 2.0f, lifeVar = 0.25f;
      speed = 60, speedVar = 20;
      angle = 90, angleVar = 10;
      posVar = {20, 0};
      startSize = 40, startSizeVar = 10, endSize = -1;
      startColor = {0.76f, 0.25f, 0.12f, 1.0f};
      startColorVar = endColorVar = {0, 0, 0, 0};
      endColor = {0, 0, 0, 0};
      totalParticles = 250;
      emissionRate = 125;
      blend = BlendFunc::additive();
      break;
    case ParticlePreset::Meteor:  // a glowing ball leaving a trail
      duration = -1;
      life = 2.0f, lifeVar = 1.0f;
      speed = 15, speedVar = 5;
      angle = 90, angleVar = 180;
      gravity = {-200, 200};
      startSize = 40, startSizeVar = 10, endSize = -1;
      startColor = {0.2f, 0.4f, 0.7f, 1.0f};
      startColorVar = {0, 0, 0.2f, 0.1f};
      endColor = {0, 0, 0, 1};
      endColorVar = {0, 0, 0, 0};
      totalParticles = 150;
      emissionRate = 75;
      blend = BlendFunc::additive();
      break;
    case ParticlePreset::Spiral:  // particles swirling out and back around the centre
      duration = -1;
      life = 12.0f, lifeVar = 0;
      speed = 150, speedVar = 0;
      angle = 90, angleVar = 0;
      // All particles leave straight up at 150; the negative radial value pulls them back towards
      // the emission point, and the tangential one bends the path counter-clockwise.
      radialAccel = -380, tangentialAccel = 45;
      startSize = 20, startSizeVar = 0, endSize = 20;
      startColor = {0.5f, 0.5f, 0.5f, 1.0f};
      startColorVar = {0.5f, 0.5f, 0.5f, 0};
      endColor = {0.5f, 0.5f, 0.5f, 1.0f};
      endColorVar = {0.5f, 0.5f, 0.5f, 0};
      totalParticles = 500;
      emissionRate = 40;
      blend = {BlendFactor::SrcAlpha, BlendFactor::One};
      break;
  }
}

void ParticleSystem::setTexture(const std::string& file) { texture_ = Director::get()->textures().get(file); }

// Live particles stay and age out in advance(); only resetSystem() turns emission on again.
void ParticleSystem::stopSystem() {
  active_ = false;
  emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
  active_ = true;
  elapsed_ = 0;
  emitCounter_ = 0;
  // Time skipped before the restart must not be played into the new run.
  behind_ = 0;
  particles_.clear();
}

// Dividing by 2^30 and subtracting 1 maps draws from 0 up to 2^31 onto -1..1: a draw of 2^29 gives
// 0.5 - 1 = -0.5.
float ParticleSystem::rnd() { return float(double(rng_.next()) / 1073741824.0 - 1.0); }  // -1..1

// Does not check totalParticles; advance() does so before each call.
void ParticleSystem::emit() {
  const Vec2 origin = getWorldPosition();
  Particle p;
  p.timeToLive = std::max(0.0f, life + lifeVar * rnd());
  // The emitter's centre, not the scattered position, is the point that radial and tangential
  // acceleration refer to.
  p.startPos = origin;
  p.pos = origin + Vec2(posVar.x * rnd(), posVar.y * rnd());

  const float a = (angle + angleVar * rnd()) * kDegToRad;
  const float v = speed + speedVar * rnd();
  p.dir = Vec2(math::cos(a), math::sin(a)) * v;
  p.radialAccel = radialAccel + radialAccelVar * rnd();
  p.tangentialAccel = tangentialAccel + tangentialAccelVar * rnd();

  // The divisor for the per-second changes below; 1 stands in for a zero lifetime, whose particle
  // advance() removes in the same call.
  const float ttl = p.timeToLive > 0 ? p.timeToLive : 1.0f;
  const Color4F start(startColor.r + startColorVar.r * rnd(), startColor.g + startColorVar.g * rnd(),
                      startColor.b + startColorVar.b * rnd(), startColor.a + startColorVar.a * rnd());
  const Color4F end(endColor.r + endColorVar.r * rnd(), endColor.g + endColorVar.g * rnd(),
                    endColor.b + endColorVar.b * rnd(), endColor.a + endColorVar.a * rnd());
  p.color = start;
  p.deltaColor = Color4F((end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl,
                         (end.a - start.a) / ttl);

  p.size = std::max(0.0f, startSize + startSizeVar * rnd());
  // Any negative endSize counts as "same as start", not just -1.
  if (endSize < 0) {
    p.deltaSize = 0;  // keeps its start size
  } else {
    const float endS = std::max(0.0f, endSize + endSizeVar * rnd());
    // Change per second: from 20 to 5 over 1.5 seconds is -10.
    p.deltaSize = (endS - p.size) / ttl;
  }
  p.rotation = startSpin + startSpinVar * rnd();
  const float endSpinNow = endSpin + endSpinVar * rnd();
  p.deltaRotation = (endSpinNow - p.rotation) / ttl;
  particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
  if (behind_ > 0) catchUp();
  advance(dt);
}

void ParticleSystem::skip(float dt) {
  if (dt > 0) behind_ += dt;
}

// Particles alive now were all emitted within the longest lifetime: of the skipped time, only
// that last stretch is simulated (at 60 frames a second, from where the emitter is now); before
// it, only the emission clock runs.
void ParticleSystem::catchUp() {
  constexpr float kStep = 1.0f / 60.0f, kLongest = 30.0f;
  float behind = behind_;
  behind_ = 0;
  // rnd() has both signs, so a negative lifeVar lengthens lives too. For Explosion the window is
  // 1.5: of 10 skipped seconds, 8.5 go to the clock alone, which passes duration and stops
  // emission.
  const float window = std::min(kLongest, life + std::fabs(lifeVar));
  if (behind > window) {
    if (active_) {
      elapsed_ += behind - window;
      if (duration >= 0 && elapsed_ >= duration) stopSystem();
    }
    behind = window;
  }
  while (behind > 0) {
    // The last step takes the remainder, so behind reaches exactly 0.
    const float dt = std::min(kStep, behind);
    advance(dt);
    behind -= dt;
  }
}

void ParticleSystem::advance(float dt) {
  if (dt < 0) dt = 0;
  if (active_) {
    elapsed_ += dt;
    if (emissionRate > 0) {
      const float every = 1.0f / emissionRate;
      // A full emitter saves up no time, or it would release a burst as soon as places came free.
      if (particleCount() < totalParticles) emitCounter_ += dt;
      while (particleCount() < totalParticles && emitCounter_ >= every) {
        emit();
        // The remainder carries over: at 125 per second a 1/60 second step emits two and keeps
        // about 0.0007 seconds.
        emitCounter_ -= every;
      }
    }
    // Checked after emitting, so a single long frame still releases its share of a short burst.
    if (duration >= 0 && elapsed_ >= duration) stopSystem();
  }

  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.timeToLive -= dt;
    if (p.timeToLive <= 0) {
      // The last particle fills the gap, and i stays put so that it is stepped too. Drawing order
      // is not kept.
      particles_[i] = particles_.back();
      particles_.pop_back();
      continue;
    }
    // Radial acceleration points away from where the particle was emitted, tangential at right
    // angles to it; most presets have neither, and then gravity alone is the same sum.
    Vec2 accel = gravity;
    if (p.radialAccel != 0 || p.tangentialAccel != 0) {
      Vec2 radial = p.pos - p.startPos;
      const float len = std::sqrt(radial.x * radial.x + radial.y * radial.y);
      // A particle still at its start point has no direction; the zero vector avoids dividing by
      // zero.
      radial = len > 0 ? radial * (1.0f / len) : Vec2();
      const Vec2 tangential(-radial.y, radial.x);
      accel = gravity + radial * p.radialAccel + tangential * p.tangentialAccel;
    }
    // Velocity changes before position, so the move uses the new velocity; swapping the two would
    // alter every path.
    p.dir = p.dir + accel * dt;
    p.pos = p.pos + p.dir * dt;
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
    ++i;
  }
}

void ParticleSystem::draw(Graphics& g, const Affine&, float opacity) {
  // Needed when time was skipped and no update() came before this drawing.
  if (behind_ > 0) catchUp();
  if (particles_.empty()) return;
  std::vector<Vertex>& v = vertices_;  // kept between frames: no allocation per frame
  v.clear();
  for (const Particle& p : particles_) {
    const float h = p.size / 2;
    const float rad = p.rotation * kDegToRad;
    const float cs = math::cos(rad), sn = math::sin(rad);
    // Corners around the centre, turned clockwise by the particle's rotation.
    auto corner = [&](float x, float y) { return Vec2(p.pos.x + x * cs + y * sn, p.pos.y - x * sn + y * cs); };
    // Alpha is clamped before opacity applies: 1.2 at half opacity gives 0.5, not 0.6.
    const Color4B c(toByte(p.color.r), toByte(p.color.g), toByte(p.color.b), toByte(clamp01(p.color.a) * opacity));
    const Vertex bl{corner(-h, -h), {0, 1}, c}, br{corner(h, -h), {1, 1}, c};
    const Vertex tr{corner(h, h), {1, 0}, c}, tl{corner(-h, h), {0, 0}, c};
    // Two triangles sharing the bottom-left to top-right diagonal, six vertices per particle.
    v.insert(v.end(), {bl, br, tr, bl, tr, tl});
  }
  g.drawTriangles(texture_.get(), v.data(), int(v.size()), blend);
}

void ParticleSystem::onEnter() { Node::onEnter(); }

// Particles and clocks are left as they are.
void ParticleSystem::onExit() { Node::onExit(); }

}  // namespace engine
