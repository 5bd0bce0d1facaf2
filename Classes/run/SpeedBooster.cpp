// The speed booster's start, race, end and grace.
#include "run/SpeedBooster.h"

#include <vector>

#include "rules/GameRules.h"
#include "run/GameScene.h"
#include "screens/ScreenCommon.h"

using namespace run_ids;

using engine::Node;
// Runs the speed booster as a chain of timed steps on the run's scene. start() spends a booster
// and calls race() 0.1 seconds later; race() speeds the world up and, after the seconds bought in
// the shop, calls stop(), which restores normal speed and leads to grace_over() three seconds
// later. on_ is true from start() to stop(), while the game-over check stays off from race() until
// grace_over().
template <class T>
using Ptr = engine::Ptr<T>;

namespace {

constexpr float kBoosterGraceSeconds = 3.0f;
// Seconds for one full turn, so a smaller number spins faster: 360 degrees in 0.5 seconds is six
// times the speed of 360 in 3.
constexpr float kWheelTurnSeconds = 3.0f;
constexpr float kBoostedWheelTurnSeconds = 0.5f;
constexpr int kNormalCloudSpeed = 80;
constexpr int kBoostedCloudSpeed = 1800;

Ptr<engine::FiniteTimeAction> fade(float seconds, uint8_t opacity) { return engine::FadeTo::create(seconds, opacity); }

}  // namespace

// The stock is lowered without a check, so the caller must make sure there is a booster to spend.
void SpeedBooster::start() {
  run_.hud.show_coins();
  on_ = true;
  run_.hud.hide_booster_badge();
  run_.scheduleOnce("speed_booster", [this] { race(); }, 0.1f);
  // stop() schedules this same key again with the normal tick.
  run_.schedule("update_distance", [this] { run_.update_distance(); }, rules::kBoosterDistanceTick);
  run_.schedule("update_booster_distance_label", [this] { count_metre(); }, rules::kBoosterDistanceTick);
  engine::SettingsStore& store = screen_common::settings();
  store.setInt("booster", store.getInt("booster") - 1);
  run_.cloud_speed = kNormalCloudSpeed;
}

// Runs once per booster distance tick until stop() unschedules it.
void SpeedBooster::count_metre() {
  run_.hud.show_booster_distance(true);
  ++distance_;
}

void SpeedBooster::race() {
  run_.missiles.race(true);
  run_.witches.race(true);
  run_.road.race(true);
  run_.ground.race(true);
  run_.birds.race(true);

  if (run_.car.body()) {
    run_.car.body()->removeChildByTag(kExhaustTag);
    run_.create_particle_effect(kBoosterExhaustEffect, run_.car.body()->getPosition());
  }

  run_.scheduleOnce("run_schedulers", [this] { run_.run_schedulers(); }, 0.1f);
  // Without this check the run cannot end through it during the race; grace_over() schedules it
  // again.
  run_.unschedule("game_over");

  // The speed is set before the loops restart so that they can pick it up; stop() keeps the same
  // order.
  run_.cloud_speed = kBoostedCloudSpeed;
  run_.restart_cloud_loops();

  if (run_.car.back_wheel()) {
    // Clears the normal spin, which would otherwise add to the fast one. This must come before the
    // fades further down, or it would stop them too.
    run_.car.back_wheel()->stopAllActions();
    back_wheel_spin_ = run_.car.back_wheel()->runAction(
        engine::RepeatForever::create(engine::RotateBy::create(kBoostedWheelTurnSeconds, 360.0f)));
  }
  if (run_.car.front_wheel()) {
    run_.car.front_wheel()->stopAllActions();
    front_wheel_spin_ = run_.car.front_wheel()->runAction(
        engine::RepeatForever::create(engine::RotateBy::create(kBoostedWheelTurnSeconds, 360.0f)));
  }

  // The car is dimmed while it races; its parts blink four times into the grace time.
  const float d = float(run_.shop.booster_seconds());
  if (run_.car.body())
    run_.car.body()->runAction(
        engine::Sequence::create({fade(0.1f, 102), engine::DelayTime::create(d), fade(0.1f, 255)}));
  // With d = 10 a part is dimmed until 10.1 seconds, is back to full at 10.2 and blinks until
  // 11.0. stop() comes at about 10, so the blinking falls within the grace time.
  for (Node* part :
       {static_cast<Node*>(run_.cannon.barrel().get()), static_cast<Node*>(run_.gun.barrel().get()),
        static_cast<Node*>(run_.rocket.launcher().get()), static_cast<Node*>(run_.car.back_wheel().get()),
        static_cast<Node*>(run_.car.front_wheel().get())}) {
    if (!part) continue;
    std::vector<Ptr<engine::FiniteTimeAction>> steps = {fade(0.1f, 102), engine::DelayTime::create(d), fade(0.1f, 255)};
    for (int blink = 0; blink < 4; ++blink) {
      steps.push_back(fade(0.1f, 102));
      steps.push_back(fade(0.1f, 255));
    }
    part->runAction(engine::Sequence::create(steps));
  }

  // The timer runs on the scene rather than the car, so stop() is reached even when there is no
  // car body.
  run_.runAction(engine::Sequence::create({
      engine::DelayTime::create(d),
      engine::CallFuncN::create([this](Node*) { stop(); }),
  }));
}

void SpeedBooster::stop() {
  run_.missiles.race(false);
  run_.witches.race(false);
  run_.road.race(false);
  run_.cloud_speed = kNormalCloudSpeed;
  run_.birds.race(false);
  run_.ground.race(false);
  on_ = false;

  if (run_.car.body()) {
    run_.car.body()->removeChildByTag(kBoosterExhaustTag);
    run_.create_particle_effect(kExhaustEffect, run_.car.body()->getPosition());
  }

  // Only the fast spin ends: the blinking fade on the wheels goes on.
  if (run_.car.back_wheel()) {
    // The handle kept by race() lets this one action be stopped; it is null if there was no wheel
    // to spin then.
    if (back_wheel_spin_) run_.car.back_wheel()->stopAction(back_wheel_spin_);
    run_.car.back_wheel()->runAction(
        engine::RepeatForever::create(engine::RotateBy::create(kWheelTurnSeconds, 360.0f)));
  }
  if (run_.car.front_wheel()) {
    if (front_wheel_spin_) run_.car.front_wheel()->stopAction(front_wheel_spin_);
    run_.car.front_wheel()->runAction(
        engine::RepeatForever::create(engine::RotateBy::create(kWheelTurnSeconds, 360.0f)));
  }
  back_wheel_spin_ = nullptr;
  front_wheel_spin_ = nullptr;

  run_.restart_cloud_loops();

  run_.runAction(engine::Sequence::create({
      engine::DelayTime::create(kBoosterGraceSeconds),
      engine::CallFuncN::create([this](Node*) { grace_over(); }),
  }));
  run_.schedule("update_distance", [this] { run_.update_distance(); }, rules::kDistanceTick);
  run_.hud.show_booster_distance(false);
  run_.unschedule("update_booster_distance_label");
}

void SpeedBooster::grace_over() {
  run_.scheduleOnce("run_schedulers", [this] { run_.run_schedulers(); }, 0.1f);
  run_.schedule("game_over", [this] { run_.game_over(); }, 0.01f);
}
