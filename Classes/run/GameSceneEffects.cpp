// Visual effects of the run: numbered particle effects (their looks in run/ParticlePresets), the
// two screen shakes with their red flash, and the car breaking apart at the end.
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
      if (!car_body) return;
      parent = car_body.get();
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
