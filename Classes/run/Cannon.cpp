// The cannon's ball, its arc and its countdown.
#include "run/Cannon.h"

#include "run/GameScene.h"
#include "screens/ScreenCommon.h"

using engine::CallFuncN;

// Both pictures share one point and one angle in the car's own coordinates, so the flash lines up
// with the barrel and both move with the car.
void Cannon::mount(engine::Node* car, const char* picture, const char* flash, float angle) {
  auto part = [car](const char* file, bool visible) {
    Ptr<engine::Sprite> s = engine::Sprite::create(file);
    s->setPosition(engine::Vec2(101, 193));
    s->setVisible(visible);
    car->addChild(s, 999);
    return s;
  };
  barrel_ = part(picture, true);
  barrel_->setRotation(angle);
  flame_ = part(flash, false);
  flame_->setRotation(angle);
}

// Does not check for a ball already in the air, so the caller must look at in_flight() first.
void Cannon::fire() {
  const float scale_x = run_.scale_x, scale_y = run_.scale_y;
  in_flight_ = true;
  run_.runAction(engine::Sequence::create({
      CallFuncN::create([this](engine::Node*) { flame_->setVisible(true); }),
      engine::DelayTime::create(0.5f),
      CallFuncN::create([this](engine::Node*) { flame_->setVisible(false); }),
  }));
  ball_ = engine::Sprite::create("canon_ball.png");
  ball_->setPosition(185 * scale_x, 380 * scale_y);
  ball_->setScale(scale_y, scale_y);
  run_.addChild(ball_, 0);
  ball_->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.5f, 360)));
  ball_->runAction(engine::ScaleTo::create(3, 2.5f * scale_y));
  const bool narrow = run_.screen_size.width < 1200;
  ball_dx_ = narrow ? 300 : 500;
  ball_dy_ = narrow ? 750 : 800;
  run_.play_effect("canon.mp3");
  // fly() multiplies the speeds by the same 0.01, so the interval and that factor must change
  // together.
  run_.schedule("make_projectile_cannon_ball", [this] { fly(); }, 0.01f);
}

// At 800 up, the first step climbs 8 pixels and each later one 0.12 less, so the ball turns after
// about 67 steps, some 270 pixels up. It starts above the burst band and therefore meets it on the
// way down.
void Cannon::fly() {
  if (!ball_) {
    run_.unschedule("make_projectile_cannon_ball");
    return;
  }
  ball_->setPosition(ball_->getPositionX() + float(ball_dx_) * 0.01f, ball_->getPositionY() + float(ball_dy_) * 0.01f);
  ball_dy_ -= 12;
  const float y = ball_->getPositionY();
  if (y > 165 * run_.scale_y && y < 205 * run_.scale_y) {
    // in_flight_ stays set here, since the blast still has to sweep; blast_over() clears it. The
    // dropped ball below has no blast and clears it itself.
    run_.unschedule("make_projectile_cannon_ball");
    ball_->removeFromParent();
    run_.add_boom_to_screen();
    return;
  }
  // A ball that stepped over the burst band (small screens) or flew off the right edge is
  // dropped, and the weapons are free again.
  if (ball_->getPositionX() > run_.screen_size.width || y < 0) {
    run_.unschedule("make_projectile_cannon_ball");
    ball_->removeFromParent();
    in_flight_ = false;
  }
}

void Cannon::blast_over() { in_flight_ = false; }

void Cannon::reset_countdown() {
  refill_seconds_ = GameScene::refill_seconds(screen_common::settings().getInt("cannon"));
}

void Cannon::count_down() {
  // Stays at 0 until reset_countdown() is called.
  if (refill_seconds_ > 0) --refill_seconds_;
}
