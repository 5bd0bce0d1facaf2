// The car's set-up, health and wreck.
#include "run/Car.h"

#include <algorithm>

#include "rules/GameRules.h"
#include "run/GameScene.h"

using namespace run_ids;

using engine::Vec2;

namespace {

// Puts the player's car together, keeps its health and plays its end. `start` resets the health
// and makes an empty animation; `drive_in` fills it, builds the sprites and mounts the weapons on
// the body. `hit` and `wreck` use those parts without null checks, so they must come after
// `drive_in`. Full health and pictures follow the upgrade levels, read from the settings whenever
// they are needed.
int level(const char* key) { return engine::Director::get()->settings().getInt(key); }

/// The picture for an upgrade level: index 0 for levels 1 and 2, 1 for level 3, 2 otherwise.
const char* by_level(int lvl, const char* low, const char* mid, const char* high) {
  return lvl == 1 || lvl == 2 ? low : lvl == 3 ? mid : high;
}

}  // namespace

void Car::start() {
  // A fresh animation for each run: `fill_animation` only appends, so reusing the old one would
  // pile up frames.
  animation_ = engine::Animation::create(0.07f, true);
  health_ = max_health();
}

int Car::max_health() const { return rules::kCarHealth.at(level("car")); }

void Car::fill_animation() {
  const int car = level("car");
  for (int i = 1; i <= 3; ++i) {
    std::string frame;
    // Levels 1 to 3 repeat one picture three times; any other level steps through car_body31.png,
    // car_body32.png and car_body33.png.
    if (car == 1 || car == 2)
      frame = "car_body.png";
    else if (car == 3)
      frame = "car_body2.png";
    else
      frame = "car_body3" + std::to_string(i) + ".png";
    animation_->addFrame(frame);
  }
  animation_->setDelayPerUnit(0.07f);
  animation_->setRestoreOriginalFrame(true);
}

void Car::drive_in() {
  fill_animation();
  const float width = run_.screen_size.width, scale_x = run_.scale_x, scale_y = run_.scale_y;
  const int gun_level = level("gun"), cannon_level = level("cannon"), rocket_level = level("rocket");
  const char* gun_picture = by_level(gun_level, "gun1.png", "gun21.png", "gun31.png");
  const char* gun_flash = by_level(gun_level, "gun2.png", "gun22.png", "gun32.png");
  const char* cannon_picture = by_level(cannon_level, "cannon1.png", "cannon21.png", "cannon31.png");
  const char* cannon_flash = by_level(cannon_level, "cannon2.png", "cannon22.png", "cannon32.png");
  const char* launcher_picture = by_level(rocket_level, "rocket1.png", "rocket2.png", "rocket3.png");

  body_ = engine::Sprite::create("car_body.png");
  back_wheel_ = engine::Sprite::create("wheel.png");
  front_wheel_ = engine::Sprite::create("wheel.png");
  // With equal scales the left edge is 70 in from the screen's side: a body 400 wide at scale 1
  // has its centre at 200 + 70 = 270.
  body_->setPosition(body_->getContentSize().width / 2 * scale_x + 70 * scale_x, 315 * scale_y);
  body_->setScale(scale_y, scale_y);

  run_.gun.mount(body_.get(), gun_picture, gun_flash);
  run_.rocket.mount(body_.get(), launcher_picture);
  run_.cannon.mount(body_.get(), cannon_picture, cannon_flash, width >= 1200 ? -55.0f : -65.0f);
  // Wheels are children of the body, so 60 and 295 are in its coordinates, and they bob and scale
  // with it.
  for (auto [wheel, x] : {std::pair{back_wheel_, 60.0f}, std::pair{front_wheel_, 295.0f}}) {
    wheel->setPosition(x, 60);
    body_->addChild(wheel, 999);
    wheel->runAction(engine::RepeatForever::create(engine::RotateBy::create(3, 360)));
  }

  run_.addChild(body_, kCarZ);
  run_.create_particle_effect(kExhaustEffect, body_->getPosition());
  body_->runAction(engine::RepeatForever::create(engine::Animate::create(animation_)));
  body_->runAction(engine::RepeatForever::create(
      engine::Sequence::create({engine::RotateBy::create(0.5f, -3), engine::RotateBy::create(0.5f, 3)})));
}

void Car::hit(int damage) {
  // Not clamped: health can go below zero, which `health_fraction` and `heal_by_half` accept.
  health_ -= damage;
  for (engine::Sprite* part : {body_.get(), run_.cannon.barrel().get(), run_.gun.barrel().get(),
                               run_.rocket.launcher().get(), back_wheel_.get(), front_wheel_.get()}) {
    part->stopActionByTag(kCarBlinkTag);  // a blink still running starts again, it is not stacked
    // Fades to 102 of 255, 40%, then back within 0.2 s. It ends on an absolute 255, so a restarted
    // blink leaves no part dim.
    auto blink =
        engine::Sequence::create({engine::FadeTo::create(0.1f, 102), engine::FadeTo::create(0.1f, 255)});
    blink->setTag(kCarBlinkTag);
    part->runAction(blink);
  }
}

void Car::heal_by_half() {
  const int most = max_health();
  // With 300 as full health, 200 left gives 200 + 150 = 350, cut to 300, while 100 left gives 250.
  if (health_ < most) health_ = std::min(health_ + most / 2, most);
}

void Car::repair() { health_ = max_health(); }

float Car::health_fraction() const {
  const int steps = max_health() / 100;  // one step of the bar for every 100 health
  static const float kLevel3[] = {0.17f, 0.34f, 0.52f, 0.68f, 0.85f, 1.0f};
  // The first bucket takes 100 and everything below it, zero and negatives too.
  int bucket = health_ <= 100 ? 0 : (health_ - 1) / 100;
  // Keeps the table index below `steps`, and returns before the division when `steps` is 0.
  if (bucket >= steps) return 0.0001f;
  if (level("car") == 3) return kLevel3[bucket];
  // The 1 taken off above puts exact hundreds in the lower bucket: of 300, health 200 gives 199 /
  // 100 + 1 = 2 of 3 steps, and 201 gives all 3.
  return float(bucket + 1) / float(steps);
}

void Car::wreck() {
  const float width = run_.screen_size.width, height = run_.screen_size.height;
  const float scale_x = run_.scale_x, scale_y = run_.scale_y;
  // Ends the body's animation, bob and blink, so no blink can fade it back in; weapons and wheels
  // keep their own actions.
  body_->stopAllActions();
  body_->removeChildByTag(kExhaustTag);
  run_.create_particle_effect(kCarBurstEffect, body_->getPosition());

  engine::Sprite* cannon = run_.cannon.barrel().get();
  engine::Sprite* gun = run_.gun.barrel().get();
  engine::Sprite* launcher = run_.rocket.launcher().get();
  for (engine::Sprite* part : {cannon, gun, launcher})
    part->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.5f, 360)));
  // The parts fly off in the car's own coordinates.
  cannon->runAction(engine::MoveTo::create(3, Vec2(250, 3 * height)));
  gun->runAction(engine::MoveTo::create(3, Vec2(250, 3 * height)));
  launcher->runAction(engine::MoveTo::create(3, Vec2(3 * width, 3 * height)));
  back_wheel_->runAction(engine::MoveTo::create(3, Vec2(3 * width, 3 * height)));
  front_wheel_->runAction(engine::MoveTo::create(3, Vec2(400, 3 * height)));

  // The body is made invisible, not removed, because the flying wheels are its children.
  body_->runAction(engine::Sequence::create({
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
  // The same spot `drive_in` computes, so the pieces appear where the car was placed; change both
  // together.
  const Vec2 start(body_->getContentSize().width / 2 * scale_x + 70 * scale_x, 315 * scale_y);
  for (Wreck w :
       {Wreck{"car_body_part1.png", 178, Vec2(50, -80)}, Wreck{"car_body_part2.png", 90, Vec2(500, -100)},
        Wreck{"car_body_part3.png", 178, Vec2(800, -80)}}) {
    Ptr<engine::Sprite> piece = engine::Sprite::create(w.picture);
    piece->setPosition(start);
    piece->setScale(scale_y, scale_y);
    run_.addChild(piece, kWreckZ);
    piece->runAction(engine::RotateTo::create(3, w.angle));
    // Runs alongside the 3-second turn; the flame starts once the drift is over, at the piece's
    // final place. The callback keeps `this`, so the car must outlive the move.
    piece->runAction(engine::Sequence::create({
        engine::MoveBy::create(3, w.drift * scale_y),
        engine::CallFuncN::create([this](engine::Node* n) { flame_from(n); }),
    }));
  }
  run_.heavy_shake_screen();
}

void Car::flame_from(engine::Node* piece) {
  run_.create_particle_effect(kBlastFireEffect, piece->getPosition());
}
