// Visual effects of the run: numbered particle effects, the two screen shakes with their red
// flash, and the car breaking apart at the end.
#include "run/GameScene.h"

using namespace run_ids;

using engine::BlendFactor;
using engine::BlendFunc;
using engine::CallFuncN;
using engine::Color4F;
using engine::ParticlePreset;
using engine::ParticleSystem;
using engine::Vec2;

namespace {

constexpr int kMaxContactEmitters = 3;  // a contact repeated every tick shows no more than these

// Colours as the emitters take them, components above 1 clamped when drawn.
const Color4F kFlameStart(227, 143, 92, 100), kFlameVar(0.2f, 0.2f, 0.2f, 0.5f), kFlameEnd(58, 25, 0, 31);

void set_colours(ParticleSystem& p, Color4F start, Color4F var, Color4F end) {
  p.startColor = start;
  p.startColorVar = var;
  p.endColor = end;
}

/// The fireball burst of the monster's death, a rocket hit and the car bursting: fast, without
/// gravity, shrinking to 9.21 points; `s` is the screen's scale.
void set_burst(ParticleSystem& p, float s, float duration, float life, float start_size, float start_size_var,
               Color4F start) {
  p.duration = duration;
  p.life = life;
  p.speed = 112, p.speedVar = 730;
  p.gravity = Vec2(0, 0);
  p.startSize = start_size * s, p.startSizeVar = start_size_var * s;
  p.endSize = 9.21f * s, p.endSizeVar = 0;
  set_colours(p, start, kFlameVar, kFlameEnd);
}

}  // namespace

void GameScene::create_particle_effect(int number, Vec2 point) {
  const float s = scale_y;
  const float width = screen_size.width, height = screen_size.height;
  Ptr<ParticleSystem> p;
  float remove_after = -1;  // < 0: stays with its parent
  Node* parent = this;
  int z = kEffectZ, tag = -1;
  Vec2 at = point;

  switch (number) {
    case kMonsterRainEffect:  // rain while a monster comes in: from the top centre, whatever the point
      p = ParticleSystem::createPreset(ParticlePreset::Rain);
      p->setTexture("drop.png");
      p->duration = 20;
      p->life = 1.5f, p->lifeVar = 0.3926f;
      p->speed = 25, p->speedVar = 55;
      p->gravity = Vec2(-width / 2, -height);
      p->startSize = 13 * s, p->startSizeVar = 3 * s;
      p->endSize = 10 * s, p->endSizeVar = 3 * s;
      p->blend = BlendFunc{BlendFactor::DstAlpha, BlendFactor::OneMinusSrcAlpha};
      p->posVar = Vec2(1000, 0);
      p->emissionRate = 800;
      at = Vec2(width / 2, height);
      z = 5;
      remove_after = 20;
      break;
    case kMonsterDeathEffect:
    case kCarContactEffect:
    case kMonsterHitEffect:
    case kRocketHitEffect:
    case kCarBurstEffect:
      p = ParticleSystem::createPreset(ParticlePreset::Explosion);
      p->setTexture("fireball.png");
      p->blend = BlendFunc::alphaPremultiplied();
      if (number == kMonsterDeathEffect) {  // the monster's death
        set_burst(*p, s, 1, 1, 60, 34, kFlameStart);
        p->lifeVar = 0.5f;
        remove_after = 2;
      } else if (number == kCarContactEffect) {  // an enemy hitting the car
        int alive = 0;
        for (const Ptr<Node>& child : getChildren()) alive += child->getTag() == kContactEffectTag;
        if (alive >= kMaxContactEmitters) return;
        tag = kContactEffectTag;
        p->life = 2, p->lifeVar = 0.5f;
        p->gravity = Vec2(-800, 0);
        p->startSize = 3 * s;
        p->endSize = 0, p->endSizeVar = 10 * s;
        set_colours(*p, Color4F(219, 104, 29, 100), kFlameVar, Color4F(219, 104, 29, 31));
        p->blend = BlendFunc::additive();
        remove_after = 2;
      } else if (number == kMonsterHitEffect) {  // a bullet hitting the monster
        p->life = 0.5f, p->lifeVar = 0.5f;
        p->gravity = Vec2(-200, 0);
        p->startSize = 0, p->startSizeVar = 10 * s;
        p->endSize = 0, p->endSizeVar = 10 * s;
        set_colours(*p, Color4F(255, 0, 0, 100), kFlameVar, kFlameEnd);
        remove_after = 0.5f;
      } else if (number == kRocketHitEffect) {  // a rocket hit
        set_burst(*p, s, 0.5f, 0.5f, 60, 34, Color4F(200, 0, 0, 100));
        remove_after = 1;
      } else {  // the car bursting
        set_burst(*p, s, 0.2f, 0.5f, 30, 17, kFlameStart);
        remove_after = 0.2f;
      }
      break;
    case kBlastFireEffect:
    case kFireballDownEffect:
    case kWitchDownEffect:
    case kMissileDownEffect:
      p = ParticleSystem::createPreset(ParticlePreset::Fire);
      p->setTexture(number == kWitchDownEffect ? "fireball_mons5.png" : "fireball.png");
      p->duration = 2;
      p->gravity = Vec2(-200, 0);
      p->startSize = (number == kMissileDownEffect ? 15 : 2) * s, p->startSizeVar = 30 * s;
      if (number == kWitchDownEffect)
        set_colours(*p, Color4F(115, 0, 171, 100), kFlameVar, Color4F(115, 0, 171, 31));
      else
        set_colours(*p, kFlameStart, kFlameVar, kFlameEnd);
      p->blend = BlendFunc::alphaPremultiplied();
      remove_after = 2;
      break;
    case kRocketTrailEffect:  // the rocket's exhaust, riding on the rocket
      p = ParticleSystem::createPreset(ParticlePreset::Meteor);
      p->setTexture("fireball.png");
      p->life = 1, p->lifeVar = 0.5f;
      p->gravity = Vec2(-200, 0);
      p->endSize = 0, p->endSizeVar = 10 * s;
      set_colours(*p, Color4F(118, 180, 252, 100), kFlameVar, kFlameEnd);
      p->blend = BlendFunc::alphaPremultiplied();
      if (!rocket_sprite) return;
      parent = rocket_sprite.get();
      at = Vec2(117, 71);
      break;
    case kSkullsEffect:  // skulls over the game-over title
      p = ParticleSystem::createPreset(ParticlePreset::Spiral);
      p->setTexture("skull.png");
      p->duration = 4;
      p->speed = 650, p->speedVar = 0;
      p->startSize = 200 * s, p->startSizeVar = 0;
      p->startColor = Color4F(255, 255, 255, 255);
      p->endColor = Color4F(255, 255, 255, 255);
      p->blend = BlendFunc::alphaPremultiplied();
      p->totalParticles = 40;
      p->emissionRate = 5;
      p->angle = 45;
      p->tangentialAccel = -100;
      remove_after = 4;
      break;
    case kExhaustEffect:
    case kBoosterExhaustEffect:  // the car's exhaust, normal and boosted; found again by tag
      p = ParticleSystem::createPreset(ParticlePreset::Meteor);
      p->setTexture("fireball.png");
      p->life = 1, p->lifeVar = 0.5f;
      p->gravity = Vec2(-100, 0);
      p->startSize = 20, p->startSizeVar = 20;
      p->endSize = 0, p->endSizeVar = 10;
      p->startColor = Color4F(118, 180, 252, 100);
      p->blend = number == kExhaustEffect
                     ? BlendFunc{BlendFactor::OneMinusSrcAlpha, BlendFactor::OneMinusSrcAlpha}
                     : BlendFunc::alphaPremultiplied();
      if (!car_body) return;
      parent = car_body.get();
      at = Vec2(0, 120);
      tag = number == kExhaustEffect ? kExhaustTag : kBoosterExhaustTag;
      break;
    default:
      return;  // no other effect is asked for
  }

  p->setPosition(at);
  parent->addChild(p, z, tag);
  if (remove_after >= 0)
    p->runAction(engine::Sequence::create({
        engine::DelayTime::create(remove_after),
        CallFuncN::create([this](Node* n) { release_particle_effects_this(n); }),
    }));
}

void GameScene::release_particle_effects_this(Node* node) { node->removeFromParent(); }

namespace {

/// Rounds of six jolts that end where they started, and a red flash fading over `fade` s. One
/// shake and one flash run at a time: a new one while one runs starts it again from the screen's
/// place instead of adding to it (a monster over the car touches it every tick).
void shake(GameScene& screen, int rounds, float amount, float fade) {
  if (screen.getActionByTag(kShakeTag)) {
    screen.stopActionByTag(kShakeTag);
    screen.setPosition(0, 0);  // where the jolts cut short started
  }
  std::vector<engine::Ptr<engine::FiniteTimeAction>> steps;
  const Vec2 offsets[] = {{0, amount}, {0, -2 * amount}, {0, amount}, {amount, 0}, {-2 * amount, 0}, {amount, 0}};
  for (int r = 0; r < rounds; ++r)
    for (Vec2 o : offsets) steps.push_back(engine::MoveBy::create(0.015f, o));
  auto jolts = engine::Sequence::create(steps);
  jolts->setTag(kShakeTag);
  screen.runAction(jolts);

  engine::Ptr<engine::Sprite> flash = screen.shake_flash;
  if (flash && flash->getParent() == &screen) {
    flash->stopAllActions();
  } else {
    flash = engine::Sprite::create("blue-color.jpg");
    flash->setPosition(screen.screen_size.width / 2, screen.screen_size.height / 2);
    flash->setScale(2000);
    flash->setColor(engine::Color3B::red());
    screen.addChild(flash, kFlashZ);
    screen.shake_flash = flash;
  }
  flash->setOpacity(160);
  GameScene* self = &screen;
  flash->runAction(engine::Sequence::create({
      engine::FadeTo::create(fade, 0),
      CallFuncN::create([self](engine::Node* n) { self->release_particle_effects_this(n); }),
  }));
}

}  // namespace

void GameScene::shake_screen() { shake(*this, 9, 4, 2); }

void GameScene::heavy_shake_screen() { shake(*this, 15, 8, 3); }

void GameScene::destroy_car() {
  const float width = screen_size.width, height = screen_size.height;
  unschedule("run_path");
  car_body->stopAllActions();
  car_body->removeChildByTag(kExhaustTag);
  create_particle_effect(kCarBurstEffect, car_body->getPosition());

  for (engine::Sprite* part : {cannon.barrel().get(), gun.barrel().get(), rocket.launcher().get()})
    part->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.5f, 360)));
  // The parts fly off in the car's own coordinates.
  cannon.barrel()->runAction(engine::MoveTo::create(3, Vec2(250, 3 * height)));
  gun.barrel()->runAction(engine::MoveTo::create(3, Vec2(250, 3 * height)));
  rocket.launcher()->runAction(engine::MoveTo::create(3, Vec2(3 * width, 3 * height)));
  back_wheel->runAction(engine::MoveTo::create(3, Vec2(3 * width, 3 * height)));
  front_wheel->runAction(engine::MoveTo::create(3, Vec2(400, 3 * height)));

  car_body->runAction(engine::Sequence::create({
      engine::FadeTo::create(0.00001f, 0),
      engine::DelayTime::create(2.8f),
      engine::RotateTo::create(0.2f, 178),
      engine::MoveBy::create(0.2f, Vec2(0, -30)),
  }));

  struct Wreck {
    const char* picture;
    float angle;
    Vec2 drift;
  };
  const Vec2 start(car_body->getContentSize().width / 2 * scale_x + 70 * scale_x, 315 * scale_y);
  for (Wreck w : {Wreck{"car_body_part1.png", 178, Vec2(50, -80)}, Wreck{"car_body_part2.png", 90, Vec2(500, -100)},
                  Wreck{"car_body_part3.png", 178, Vec2(800, -80)}}) {
    Ptr<engine::Sprite> piece = engine::Sprite::create(w.picture);
    piece->setPosition(start);
    piece->setScale(scale_y, scale_y);
    addChild(piece, kWreckZ);
    piece->runAction(engine::RotateTo::create(3, w.angle));
    piece->runAction(engine::Sequence::create({
        engine::MoveBy::create(3, w.drift * scale_y),
        CallFuncN::create([this](Node* n) { flame_from_parts(n); }),
    }));
  }
  heavy_shake_screen();
}

void GameScene::flame_from_parts(Node* part) {
  create_particle_effect(kBlastFireEffect, part->getPosition());
}
