// What a health pack does to the car when shot, and the speed booster: a timed race ahead with
// no collisions, followed by 3 s of grace.
#include <algorithm>

#include "run/GameScene.h"
#include "rules/GameRules.h"

using namespace run_ids;

namespace {

constexpr float kBoosterGraceSeconds = 3.0f;
constexpr float kWheelTurnSeconds = 3.0f;
constexpr float kBoostedWheelTurnSeconds = 0.5f;
constexpr int kNormalCloudSpeed = 80;
constexpr int kBoostedCloudSpeed = 1800;

// Cloud tags with their height fraction k and start-x factor m.
struct CloudLoop {
  int tag;
  float k, m;
};
constexpr CloudLoop kCloudLoops[3] = {{98, 0.65f, 1.5f}, {99, 0.75f, 1.25f}, {100, 0.85f, 1.75f}};

engine::Ptr<engine::FiniteTimeAction> fade(float seconds, uint8_t opacity) {
  return engine::FadeTo::create(seconds, opacity);
}

}  // namespace

// ---- Healing (the health packs are run/HealthPacks.*) --------------------------------------------

void GameScene::increase_health() {
  auto label = engine::Label::create("+50% Life", "SketchBlock.ttf", 100 * scale_y);
  label->setColor(engine::Color3B::red());
  label->setPosition(screen_size.width / 2, screen_size.height * 0.85f);
  addChild(label, kHudZ);
  label->runAction(engine::Sequence::create({
      fade(1.8f, 0),
      engine::CallFuncN::create([this](Node* n) { remove_label(n); }),
  }));

  const int most = max_car_health();
  if (car_health < most) car_health = std::min(car_health + most / 2, most);

  hud.show_health(health_fraction());
}

// ---- Speed booster --------------------------------------------------------------------------

void GameScene::restart_cloud_loops() {
  const float width = screen_size.width, height = screen_size.height;
  for (const CloudLoop& loop : kCloudLoops) {
    Node* cloud = getChildByTag(loop.tag);
    if (!cloud) continue;
    const float cw = cloud->getContentSize().width;
    cloud->stopAllActions();
    cloud->runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::MoveTo::create(width * loop.m / float(cloud_speed), engine::Vec2(-cw * scale_x, height * loop.k)),
        engine::MoveTo::create(0.0f, engine::Vec2(width * loop.m, height * loop.k)),
    })));
  }
}

void GameScene::speed_booster() {
  missiles.race(true);
  witches.race(true);
  road_step = 25;
  ground.race(true);
  birds.race(true);

  if (car_body) {
    car_body->removeChildByTag(kExhaustTag);
    create_particle_effect(kBoosterExhaustEffect, car_body->getPosition());
  }

  scheduleOnce(GAME_TIMER(run_schedulers), 0.1f);
  unschedule("game_over");

  cloud_speed = kBoostedCloudSpeed;
  restart_cloud_loops();

  if (back_wheel) {
    back_wheel->stopAllActions();
    back_wheel_boost_spin = back_wheel->runAction(
        engine::RepeatForever::create(engine::RotateBy::create(kBoostedWheelTurnSeconds, 360.0f)));
  }
  if (front_wheel) {
    front_wheel->stopAllActions();
    front_wheel_boost_spin = front_wheel->runAction(
        engine::RepeatForever::create(engine::RotateBy::create(kBoostedWheelTurnSeconds, 360.0f)));
  }

  // The car is dimmed while it races; its parts blink four times into the grace time.
  const float d = float(shop.booster_seconds());
  if (car_body) car_body->runAction(engine::Sequence::create({fade(0.1f, 102), engine::DelayTime::create(d), fade(0.1f, 255)}));
  for (Node* part : {static_cast<Node*>(cannon_barrel.get()), static_cast<Node*>(gun.barrel().get()),
                     static_cast<Node*>(rocket_launcher.get()), static_cast<Node*>(back_wheel.get()),
                     static_cast<Node*>(front_wheel.get())}) {
    if (!part) continue;
    std::vector<Ptr<engine::FiniteTimeAction>> steps = {fade(0.1f, 102), engine::DelayTime::create(d), fade(0.1f, 255)};
    for (int blink = 0; blink < 4; ++blink) {
      steps.push_back(fade(0.1f, 102));
      steps.push_back(fade(0.1f, 255));
    }
    part->runAction(engine::Sequence::create(steps));
  }

  runAction(engine::Sequence::create({
      engine::DelayTime::create(d),
      engine::CallFuncN::create([this](Node*) { stop_speed_booster(); }),
  }));
}

void GameScene::stop_speed_booster() {
  missiles.race(false);
  witches.race(false);
  road_step = 2;
  cloud_speed = kNormalCloudSpeed;
  birds.race(false);
  ground.race(false);
  booster_on = false;

  if (car_body) {
    car_body->removeChildByTag(kBoosterExhaustTag);
    create_particle_effect(kExhaustEffect, car_body->getPosition());
  }

  // Only the fast spin ends: the blinking fade on the wheels goes on.
  if (back_wheel) {
    if (back_wheel_boost_spin) back_wheel->stopAction(back_wheel_boost_spin);
    back_wheel->runAction(engine::RepeatForever::create(engine::RotateBy::create(kWheelTurnSeconds, 360.0f)));
  }
  if (front_wheel) {
    if (front_wheel_boost_spin) front_wheel->stopAction(front_wheel_boost_spin);
    front_wheel->runAction(engine::RepeatForever::create(engine::RotateBy::create(kWheelTurnSeconds, 360.0f)));
  }
  back_wheel_boost_spin = nullptr;
  front_wheel_boost_spin = nullptr;

  restart_cloud_loops();

  runAction(engine::Sequence::create({
      engine::DelayTime::create(kBoosterGraceSeconds),
      engine::CallFuncN::create([this](Node*) { open_detect_collision_after_booster(); }),
  }));
  schedule(GAME_TIMER(update_distance), rules::kDistanceTick);
  hud.show_booster_distance(false);
  unschedule("update_booster_distance_label");
}

void GameScene::open_detect_collision_after_booster() {
  scheduleOnce(GAME_TIMER(run_schedulers), 0.1f);
  schedule(GAME_TIMER(game_over), 0.01f);
}
