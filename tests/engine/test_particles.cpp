// Particle emitters: where particles start, emission limits, duration, pause, drawing, presets.
#include <cmath>

#include "engine/scene/particles.h"
#include "test_engine_fixture.h"

namespace enginetest {
namespace {

// Seconds per frame, for turning a frame count into expected motion. It has to match the step that
// frames() advances by, or the position worked out in GravityAndSpeedMoveParticles is off.
constexpr float kFrame = 1.0f / 60.0f;

// Each test takes a deterministic emitter from plain() or a preset, adds it to screen, and steps
// time with frames(). Counts are read from the emitter, positions and colours from the recorded
// draws.
class ParticlesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    screen = runScreen();
  }
  /// A plain emitter: one particle every 0.1 s, living 1 s, no randomness.
  Ptr<ParticleSystem> plain() {
    // Fields not set below keep the Fire preset's values, so a test that depends on one, such as
    // angle, blend or texture, sets it itself.
    Ptr<ParticleSystem> p = ParticleSystem::createPreset(ParticlePreset::Fire);
    p->duration = -1;
    p->emissionRate = 10;
    p->totalParticles = 100;
    p->life = 1, p->lifeVar = 0;
    p->speed = 0, p->speedVar = 0;
    p->angleVar = 0;
    p->posVar = {0, 0};
    p->gravity = {0, 0};
    p->radialAccel = p->radialAccelVar = p->tangentialAccel = p->tangentialAccelVar = 0;
    // The negative end size means the size does not change: the first test still expects a width
    // of 10 within 0.001 from a particle that has begun to age.
    p->startSize = 10, p->startSizeVar = 0, p->endSize = -1;
    p->startColor = {1, 1, 1, 1};
    p->startColorVar = p->endColorVar = {0, 0, 0, 0};
    p->endColor = {1, 1, 1, 1};
    return p;
  }
  Ptr<Layer> screen;
};

TEST_F(ParticlesTest, EmitsAtTheWorldPositionAndDoesNotFollowTheEmitter) {
  Ptr<Node> holder = Node::create();
  holder->setPosition(100, 50);
  holder->setScale(2);
  Ptr<ParticleSystem> p = plain();
  p->setPosition(10, 10);  // world (120, 70)
  holder->addChild(p);
  screen->addChild(holder);
  // At 10 per second a particle is due every 6 frames. The seventh leaves room for rounding and is
  // well short of the second particle at 12.
  frames(7);  // one particle
  ASSERT_EQ(p->particleCount(), 1);
  // Moved only after the emission, so a particle that followed its emitter would be drawn far from
  // (120, 70).
  holder->setPosition(500, 500);
  director()->drawScene();
  ASSERT_EQ(graphics.draws.size(), 1u);
  const auto& v = graphics.draws[0].vertices;
  ASSERT_EQ(v.size(), 6u);
  // A 10-pixel square around (120, 70), whatever the emitter's parent did since.
  EXPECT_NEAR((v[0].pos.x + v[2].pos.x) / 2, 120, 1e-3);
  EXPECT_NEAR((v[0].pos.y + v[2].pos.y) / 2, 70, 1e-3);
  // The holder's scale of 2 moves the start point but does not enlarge the particle, which would
  // otherwise be 20 wide.
  EXPECT_NEAR(v[2].pos.x - v[0].pos.x, 10, 1e-3);
}

TEST_F(ParticlesTest, EmissionRateTotalAndLife) {
  struct Case {
    float rate;
    int total;
    float life;
    int frameCount;
    int expected;
  };
  const Case cases[] = {
      {10, 100, 5, 60, 10},    // a second at 10 per second
      {1000, 30, 5, 60, 30},   // never more alive than the total
      {10, 100, 0.5f, 120, 5}, // each lives half a second: about five alive at a time
  };
  for (const auto& c : cases) {
    Ptr<ParticleSystem> p = plain();
    p->emissionRate = c.rate;
    p->totalParticles = c.total;
    p->life = c.life;
    screen->addChild(p);
    frames(c.frameCount);
    // The margin of one absorbs rounding where a birth or a death falls right on a frame boundary.
    EXPECT_NEAR(p->particleCount(), c.expected, 1) << "rate " << c.rate << " total " << c.total;
    p->removeFromParent();
  }
}

TEST_F(ParticlesTest, DurationEndsEmissionAndTheLastParticlesDie) {
  Ptr<ParticleSystem> p = plain();
  p->duration = 0.5f;
  p->life = 0.5f;
  screen->addChild(p);
  // Emission lasts 30 frames: 20 is before its end and 40 after it. Particles born near the end
  // live until about frame 60, so some remain at 40 and none at 80.
  frames(20);
  EXPECT_TRUE(p->isActive());
  frames(20);
  EXPECT_FALSE(p->isActive());
  EXPECT_GT(p->particleCount(), 0);
  frames(40);
  EXPECT_EQ(p->particleCount(), 0);
  p->resetSystem();
  EXPECT_TRUE(p->isActive());
}

TEST_F(ParticlesTest, NothingMovesWhilePausedOrOffTheScene) {
  Ptr<ParticleSystem> p = plain();
  frames(30);
  EXPECT_EQ(p->particleCount(), 0);  // not on the scene yet
  screen->addChild(p);
  frames(30);
  const int alive = p->particleCount();
  EXPECT_GT(alive, 0);
  director()->pause();
  // Two seconds is twice a particle's life, so an emitter that ignored the pause would have
  // reached 10 instead of staying at about 5.
  frames(120);
  EXPECT_EQ(p->particleCount(), alive);
  director()->resume();
  frames(120);
  EXPECT_EQ(p->particleCount(), 10);  // a full life later: the steady state
}

TEST_F(ParticlesTest, GravityAndSpeedMoveParticles) {
  Ptr<ParticleSystem> p = plain();
  p->emissionRate = 1000;
  // With room for one particle and a life longer than the 31 frames run, the high rate emits it in
  // the first frame and nothing replaces it.
  p->totalParticles = 1;
  p->angle = 0;  // to the right
  p->speed = 100;
  p->gravity = {0, -200};
  p->setPosition(0, 500);
  screen->addChild(p);
  frames(1);  // emitted, then moved for one frame
  frames(30);
  director()->drawScene();
  const auto& v = graphics.draws.at(0).vertices;
  const float cx = (v[0].pos.x + v[2].pos.x) / 2, cy = (v[0].pos.y + v[2].pos.y) / 2;
  const float t = 31 * kFrame;
  // At t = 31/60, about 0.517 s, the expected centre is near (51.7, 473.3). The tolerance of 3
  // covers about one frame of motion, under 2 pixels on either axis.
  EXPECT_NEAR(cx, 100 * t, 3);
  EXPECT_NEAR(cy, 500 - 0.5f * 200 * t * t, 3);
}

TEST_F(ParticlesTest, ColoursAboveOneAreClampedAndOpacityApplies) {
  Ptr<ParticleSystem> p = plain();
  p->startColor = p->endColor = {227, 0.5f, -3, 100};
  p->setOpacity(51);
  p->blend = BlendFunc::additive();
  graphics.addPicture("fireball.png", 32, 32);
  p->setTexture("fireball.png");
  screen->addChild(p);
  frames(7);
  director()->drawScene();
  ASSERT_EQ(graphics.draws.size(), 1u);
  const auto& d = graphics.draws[0];
  EXPECT_EQ(d.texture->name(), "fireball.png");
  EXPECT_EQ(d.blend.src, BlendFactor::One);
  EXPECT_EQ(d.blend.dst, BlendFactor::One);
  // Each channel is clamped to 0..1 before scaling: 227 gives 255, 0.5 gives 128 and -3 gives 0.
  // Alpha 100 clamps to 1 and then takes the opacity, 51. Red stays 255, so opacity does not
  // darken the colour.
  const Color4B c = d.vertices[0].color;
  EXPECT_EQ(c.r, 255);
  EXPECT_EQ(c.g, 128);
  EXPECT_EQ(c.b, 0);
  EXPECT_EQ(c.a, 51);
}

TEST_F(ParticlesTest, PresetsLookLikeTheirNames) {
  struct Case {
    ParticlePreset preset;
    const char* name;
    bool endsByItself;
    // Mean velocity direction after a while: +1 up, -1 down, 0 either.
    int vertical;
  };
  const Case cases[] = {
      {ParticlePreset::Rain, "rain", false, -1},
      {ParticlePreset::Explosion, "explosion", true, 0},
      {ParticlePreset::Fire, "fire", false, +1},
      {ParticlePreset::Meteor, "meteor", false, 0},
      {ParticlePreset::Spiral, "spiral", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ptr<ParticleSystem> p = ParticleSystem::createPreset(c.preset);
    EXPECT_EQ(p->preset(), c.preset);
    if (c.preset != ParticlePreset::Rain) p->setPosition(512, 384);
    screen->addChild(p);
    frames(30);
    EXPECT_GT(p->particleCount(), 0);
    // After half a second the explosion must have stopped emitting while its particles are still
    // alive.
    EXPECT_EQ(p->isActive(), !c.endsByItself);
    director()->drawScene();
    ASSERT_FALSE(graphics.draws.empty());
    if (c.vertical != 0) {
      const Vec2 origin = p->getWorldPosition();
      const auto& v = graphics.draws[0].vertices;
      double meanY = 0;
      for (const auto& vx : v) meanY += vx.pos.y;
      meanY /= double(v.size());
      EXPECT_EQ(meanY > origin.y, c.vertical > 0) << "mean y " << meanY << " origin " << origin.y;
    }
    // Left on the screen, this emitter would be drawn in the next round too, and draws[0] could be
    // its particles.
    p->removeFromParent();
  }
}

TEST_F(ParticlesTest, RainFallsOverTheWholeWidth) {
  Ptr<ParticleSystem> p = ParticleSystem::createPreset(ParticlePreset::Rain);
  p->emissionRate = 800;
  screen->addChild(p);
  frames(60);
  director()->drawScene();
  float minX = 1e9f, maxX = -1e9f;
  for (const auto& v : graphics.draws.at(0).vertices) {
    minX = std::min(minX, v.pos.x);
    maxX = std::max(maxX, v.pos.x);
  }
  EXPECT_LT(minX, 100);
  EXPECT_GT(maxX, 924);
}

TEST_F(ParticlesTest, StopSystemLetsLiveParticlesFinish) {
  Ptr<ParticleSystem> p = plain();
  screen->addChild(p);
  frames(30);
  const int alive = p->particleCount();
  p->stopSystem();
  frames(1);
  EXPECT_LE(p->particleCount(), alive);
  EXPECT_GT(p->particleCount(), 0);
  // With the frame above this makes 61 frames since the stop, just over the one-second life, so
  // even the youngest particle is gone.
  frames(60);
  EXPECT_EQ(p->particleCount(), 0);
}

// Where no frame is shown (a replay, a verifier) emitters only keep the time; a screenshot taken
// then first plays the last lifetime of it, so the picture shows what a shown run would.
TEST_F(ParticlesTest, WhereNoFrameIsShownParticlesWaitAndCatchUpWhenDrawn) {
  struct Case {
    const char* what;
    float duration, life;
    int skipped;   // frames not shown before the screenshot
    int expected;  // particles alive in a shown run at that moment
  };
  const Case cases[] = {
      {"steady, skipped longer than a life", -1, 1, 600, 10},
      {"steady, skipped less than a life", -1, 1, 30, 5},
      {"ended long before the screenshot", 2, 1, 600, 0},
      {"ended a moment before", 2, 1, 150, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Ptr<ParticleSystem> shown = plain(), skipped = plain();
    for (ParticleSystem* p : {shown.get(), skipped.get()}) {
      p->duration = c.duration;
      p->life = c.life;
    }
    screen->addChild(shown);
    frames(c.skipped);
    shown->removeFromParent();
    graphics.setShowsFrames(false);
    screen->addChild(skipped);
    frames(c.skipped);
    EXPECT_EQ(skipped->particleCount(), 0);
    EXPECT_NEAR(skipped->skippedSeconds(), c.skipped * kFrame, 1e-3);
    EXPECT_NEAR(shown->particleCount(), c.expected, 1);
    director()->drawScene();  // as a screenshot does
    EXPECT_EQ(skipped->skippedSeconds(), 0);
    EXPECT_NEAR(skipped->particleCount(), shown->particleCount(), 1);
    EXPECT_EQ(skipped->isActive(), shown->isActive());
    skipped->removeFromParent();
    graphics.setShowsFrames(true);
  }
}

TEST_F(ParticlesTest, PausedEmittersSkipNoTimeWhereNoFrameIsShown) {
  graphics.setShowsFrames(false);
  Ptr<ParticleSystem> p = plain();
  screen->addChild(p);
  frames(30);
  director()->pause();
  frames(120);
  EXPECT_NEAR(p->skippedSeconds(), 30 * kFrame, 1e-3);
  director()->resume();
  graphics.setShowsFrames(true);
  frames(1);  // shown again: the skipped time is played before this frame
  EXPECT_EQ(p->skippedSeconds(), 0);
  EXPECT_NEAR(p->particleCount(), 5, 1);  // half a second of emission, not the pause too
}

}  // namespace
}  // namespace enginetest
