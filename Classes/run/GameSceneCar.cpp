// The car on the road (run/Car.*), the road's timer (run/Road.*), and the touches that aim the
// gun (run/Gun.*).
#include "run/GameScene.h"
#include "rules/GameRules.h"

using engine::Vec2;

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

}  // namespace

void GameScene::add_car() {
  car.drive_in();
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
