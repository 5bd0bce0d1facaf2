// Visual effects of the run: numbered particle effects (their looks in run/ParticlePresets), the
// two screen shakes with their red flash, and the road stopping as the car breaks apart (run/Car.*).
#include "run/GameScene.h"
#include "run/ParticlePresets.h"

using namespace run_ids;

using engine::CallFuncN;
using engine::Vec2;

void GameScene::create_particle_effect(int number, Vec2 point) {
  const run::ParticleRow* row = run::particle_row(number);
  if (!row) return;  // no other effect is asked for
  Node* parent = this;
  Vec2 at = point;
  switch (row->place) {
    case run::EffectPlace::AtPoint:
      break;
    case run::EffectPlace::TopCentre:
      at = Vec2(screen_size.width / 2, screen_size.height);
      break;
    case run::EffectPlace::OnRocket:
      if (!rocket_sprite) return;
      parent = rocket_sprite.get();
      at = row->offset;
      break;
    case run::EffectPlace::OnCar:
      if (!car.body()) return;
      parent = car.body().get();
      at = row->offset;
      break;
  }
  if (row->max_alive > 0) {
    int alive = 0;
    for (const Ptr<Node>& child : parent->getChildren()) alive += child->getTag() == row->tag;
    if (alive >= row->max_alive) return;
  }

  Ptr<engine::ParticleSystem> p = run::make_emitter(row->look, scale_y, screen_size);
  p->setPosition(at);
  parent->addChild(p, row->z, row->tag);
  if (row->remove_after >= 0)
    p->runAction(engine::Sequence::create({
        engine::DelayTime::create(row->remove_after),
        CallFuncN::create([this](Node* n) { release_particle_effects_this(n); }),
    }));
}

void GameScene::release_particle_effects_this(Node* node) { node->removeFromParent(); }

namespace {

/// Rounds of six jolts that end where they started, and a red flash fading over `fade` s. One
/// shake and one flash run at a time: a new one while one runs starts it again from the screen's
/// place instead of adding to it (a monster over the car touches it every tick).
void shake(GameScene& screen, engine::Ptr<engine::Sprite>& shown_flash, int rounds, float amount, float fade) {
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

  engine::Ptr<engine::Sprite> flash = shown_flash;
  if (flash && flash->getParent() == &screen) {
    flash->stopAllActions();
  } else {
    flash = engine::Sprite::create("blue-color.jpg");
    flash->setPosition(screen.screen_size.width / 2, screen.screen_size.height / 2);
    flash->setScale(2000);
    flash->setColor(engine::Color3B::red());
    screen.addChild(flash, kFlashZ);
    shown_flash = flash;
  }
  flash->setOpacity(160);
  flash->runAction(engine::Sequence::create({
      engine::FadeTo::create(fade, 0),
      CallFuncN::create([](engine::Node* n) { n->removeFromParent(); }),
  }));
}

}  // namespace

void GameScene::shake_screen() { shake(*this, shake_flash, 9, 4, 2); }

void GameScene::heavy_shake_screen() { shake(*this, shake_flash, 15, 8, 3); }

void GameScene::destroy_car() {
  unschedule("run_path");
  car.wreck();
}
