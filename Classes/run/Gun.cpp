// The gun's aim, bullets and flashes.
#include "run/Gun.h"

#include <cmath>

#include "run/GameScene.h"
#include "screens/ScreenCommon.h"

using engine::CallFuncN;
using engine::Director;
using engine::Vec2;

namespace {

constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;
// Where the gun sits inside the car picture; aiming measures from here.
const Vec2 kGunMount(307, 192);

using screen_common::settings;

const char* bullet_picture() {
  switch (settings().getInt("gun")) {
    case 1: return "bullet0.png";
    case 2: return "bullet1.png";
    case 3: return "bullet2.png";
    default: return "bullet3.png";
  }
}

void aim_part(engine::Sprite* part, float angle) {
  part->setRotation(angle);
  part->runAction(engine::RotateTo::create(0.1f, angle));
}

}  // namespace

void Gun::start() { bullet_speed_ = int(1920 * run_.scale_y); }

void Gun::mount(engine::Node* car, const char* picture, const char* flash) {
  auto part = [car](const char* file, bool visible) {
    Ptr<engine::Sprite> s = engine::Sprite::create(file);
    s->setPosition(kGunMount);
    s->setVisible(visible);
    car->addChild(s, 999);
    return s;
  };
  barrel_ = part(picture, true);
  flame_ = part(flash, false);
  second_ = part(picture, false);
  second_flame_ = part(flash, false);
  third_ = part(picture, false);
  third_flame_ = part(flash, false);
}

float Gun::rotation() const {
  // Aiming measures from the gun's mount inside the car picture, not from its place on the screen.
  Vec2 gun = barrel_ ? barrel_->getPosition() : kGunMount;
  return -(engine::math::atan2(target_.y - gun.y, target_.x - gun.x) * kDegreesPerRadian);
}

void Gun::aim_at(Vec2 touch) {
  const Vec2 origin = run_.car.body()->getPosition();
  const int offX = int(touch.x - origin.x);
  const int offY = int(touch.y - origin.y);
  engine::Ptr<engine::Texture> close = Director::get()->textures().get("CloseNormal.png");
  const float m = close ? float(close->width()) : 0.0f;
  int realX = int(run_.screen_size.width + m / 2);
  int realY;
  if (offX == 0) {
    // A touch straight above or below the car has no slope: aim straight up, as far away as
    // a forward shot would reach, so the target stays finite.
    realY = int(origin.y + float(realX));
    realX = int(origin.x);
  } else {
    const float ratio = float(offY) / float(offX);
    realY = int(float(realX) * ratio + origin.y);
    // Behind and above the car aims backwards; behind and below keeps the mirrored forward slope.
    if (offX <= 0 && offY > 0) {
      realX = -realX;
      realY = -realY;
    }
  }
  target_ = Vec2(float(realX), float(realY));
  const int dx = int(float(realX) - origin.x), dy = int(float(realY) - origin.y);
  const float length = std::sqrt(float(dx) * float(dx) + float(dy) * float(dy));
  flight_time_ = length / float(bullet_speed_);
}

void Gun::fire() {
  if (run_.ending.paused()) return;
  run_.play_effect("gun.mp3");
  const float scale_x = run_.scale_x, scale_y = run_.scale_y;
  const Vec2 muzzle(380 * scale_x, 365 * scale_y);
  const float a = rotation();

  // One bullet: grows from nothing at the muzzle, flashes its barrel, flies, and is removed.
  auto shoot = [&](float turn, Vec2 at, void (Gun::*flash)()) {
    Ptr<engine::Sprite> bullet = engine::Sprite::create(bullet_picture());
    bullet->setPosition(muzzle);
    bullet->setScale(0.0001f);
    bullet->setRotation(turn);
    run_.addChild(bullet, 0);
    bullet->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(0.0001f, 0.0001f), engine::ScaleTo::create(0.2f, scale_y)}));
    bullet->runAction(engine::Sequence::create({
        CallFuncN::create([this, flash](engine::Node*) { (this->*flash)(); }),
        engine::MoveTo::create(flight_time_, at),
        CallFuncN::create([this](engine::Node* n) { run_.remove_fire(n); }),
    }));
    run_.projectiles.push_back(bullet);
  };

  shoot(a, target_, &Gun::show_flame);
  const float dx = target_.x - muzzle.x, dy = target_.y - muzzle.y;
  const float d = std::sqrt(dx * dx + dy * dy);
  // The extra bullets fly to points measured from the screen's origin, fanning out below the aim.
  auto fan_point = [&](float spread, float stretch) {
    const float angle = (spread - a) * kRadiansPerDegree;
    return Vec2(stretch * d * engine::math::cos(angle), stretch * d * engine::math::sin(angle));
  };
  if (settings().getInt("triple_damage") == 1) {
    shoot(a - 60, fan_point(60, 1.0f), &Gun::show_flame_triple);
    shoot(a - 35, fan_point(35, 1.3f), &Gun::show_flame_triple);
  } else if (settings().getInt("double_damage") == 1) {
    shoot(a - 35, fan_point(35, 1.3f), &Gun::show_flame_double);
  }
}

void Gun::show_flame() {
  const float g = settings().getInt("triple_damage") == 1 ? rotation() - 30 : rotation();
  aim_part(barrel_, g);
  aim_part(flame_, g);
  flame_->setVisible(true);
  run_.runAction(engine::Sequence::create(
      {engine::DelayTime::create(0.1f), CallFuncN::create([this](engine::Node*) { flame_->setVisible(false); })}));
}

void Gun::show_flame_double() {
  const float g = rotation() - 30;
  aim_part(second_, g);
  aim_part(second_flame_, g);
  second_->setVisible(true);
  second_flame_->setVisible(true);
  run_.runAction(engine::Sequence::create(
      {engine::DelayTime::create(0.1f), CallFuncN::create([this](engine::Node*) { second_flame_->setVisible(false); })}));
}

void Gun::show_flame_triple() {
  const float g = rotation();
  aim_part(second_, g - 60);
  aim_part(second_flame_, g - 60);
  aim_part(third_, g);
  aim_part(third_flame_, g);
  for (engine::Sprite* s : {second_.get(), second_flame_.get(), third_.get(), third_flame_.get()}) s->setVisible(true);
  for (int pair = 0; pair < 2; ++pair)
    run_.runAction(engine::Sequence::create({engine::DelayTime::create(0.1f), CallFuncN::create([this](engine::Node*) {
                                               second_flame_->setVisible(false);
                                               third_flame_->setVisible(false);
                                             })}));
}

void Gun::boost_ends(bool triple) {
  second_->setVisible(false);
  if (triple) third_->setVisible(false);
}
