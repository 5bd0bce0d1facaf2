// The player's car with its weapons mounted, the road's timer (run/Road.*), and the touches that
// aim the gun (run/Gun.*).
#include "run/GameScene.h"
#include "rules/GameRules.h"

using namespace run_ids;

using engine::Director;
using engine::Vec2;

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

int level(const char* key) { return Director::get()->settings().getInt(key); }

/// The picture for an upgrade level: index 0 for levels 1 and 2, 1 for level 3, 2 otherwise.
const char* by_level(int lvl, const char* low, const char* mid, const char* high) {
  return lvl == 1 || lvl == 2 ? low : lvl == 3 ? mid : high;
}

}  // namespace

void GameScene::initialize_car_animation() {
  const int car = level("car");
  for (int i = 1; i <= 3; ++i) {
    std::string frame;
    if (car == 1 || car == 2)
      frame = "car_body.png";
    else if (car == 3)
      frame = "car_body2.png";
    else
      frame = "car_body3" + std::to_string(i) + ".png";
    car_animation->addFrame(frame);
  }
  car_animation->setDelayPerUnit(0.07f);
  car_animation->setRestoreOriginalFrame(true);
}

void GameScene::add_car() {
  const float width = screen_size.width;
  const int gun_level = level("gun"), cannon_level = level("cannon"), rocket_level = level("rocket");
  const char* gun_picture = by_level(gun_level, "gun1.png", "gun21.png", "gun31.png");
  const char* gun_flash = by_level(gun_level, "gun2.png", "gun22.png", "gun32.png");
  const char* cannon_picture = by_level(cannon_level, "cannon1.png", "cannon21.png", "cannon31.png");
  const char* cannon_flash = by_level(cannon_level, "cannon2.png", "cannon22.png", "cannon32.png");
  const char* launcher_picture = by_level(rocket_level, "rocket1.png", "rocket2.png", "rocket3.png");

  car_body = engine::Sprite::create("car_body.png");
  back_wheel = engine::Sprite::create("wheel.png");
  front_wheel = engine::Sprite::create("wheel.png");
  car_body->setPosition(car_body->getContentSize().width / 2 * scale_x + 70 * scale_x, 315 * scale_y);
  car_body->setScale(scale_y, scale_y);

  gun.mount(car_body.get(), gun_picture, gun_flash);
  rocket.mount(car_body.get(), launcher_picture);
  cannon.mount(car_body.get(), cannon_picture, cannon_flash, width >= 1200 ? -55.0f : -65.0f);
  for (auto [wheel, x] : {std::pair{back_wheel, 60.0f}, std::pair{front_wheel, 295.0f}}) {
    wheel->setPosition(x, 60);
    car_body->addChild(wheel, 999);
    wheel->runAction(engine::RepeatForever::create(engine::RotateBy::create(3, 360)));
  }

  addChild(car_body, kCarZ);
  create_particle_effect(kExhaustEffect, car_body->getPosition());
  car_body->runAction(engine::RepeatForever::create(engine::Animate::create(car_animation)));
  car_body->runAction(engine::RepeatForever::create(
      engine::Sequence::create({engine::RotateBy::create(0.5f, -3), engine::RotateBy::create(0.5f, 3)})));

  road.lay();
  schedule(GAME_TIMER(run_path), 0.01f);
}

void GameScene::run_path() { road.scroll(); }

float GameScene::rotate_missile(float x1, float y1, float x2, float y2) {
  return -(engine::math::atan2(y1 - y2, x1 - x2) * kDegreesPerRadian);
}

void GameScene::aim_at(Vec2 touch) { gun.aim_at(touch); }

void GameScene::onTouchBegan(const engine::Touch& touch) {
  aim_at(touch.location);
  add_fire_to_screen();
  schedule(GAME_TIMER(add_fire_to_screen), rules::kGunInterval);
}

void GameScene::onTouchMoved(const engine::Touch& touch) { aim_at(touch.location); }

void GameScene::onTouchEnded(const engine::Touch&) { unschedule("add_fire_to_screen"); }
