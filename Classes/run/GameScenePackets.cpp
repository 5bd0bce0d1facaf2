// What a health pack does to the car when shot, and the clouds' loops, which the speed booster
// (run/SpeedBooster.*) restarts at its pace.

#include "run/GameScene.h"
#include "rules/GameRules.h"

using namespace run_ids;

namespace {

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

  car.heal_by_half();
  hud.show_health(car.health_fraction());
}

// ---- Clouds ---------------------------------------------------------------------------------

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
