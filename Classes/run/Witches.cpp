// The witches' entry, flight and end.
#include "run/Witches.h"

#include "run/GameScene.h"

using engine::CallFuncN;
using engine::Vec2;

namespace {

constexpr int kWitchSwitch = 4;
constexpr int kBurstSize = 50;

}  // namespace

// Truncated to whole pixels. speed_ is 0 until this runs and make() divides by it, so this call
// must come before the first witch.
void Witches::start() { speed_ = int(1000 * run_.scale_y); }

void Witches::race(bool on) { speed_ = int((on ? 3000 : 1000) * run_.scale_y); }

engine::Ptr<CustomSprite> Witches::make() {
  const float width = run_.screen_size.width, height = run_.screen_size.height;
  const float scale_x = run_.scale_x, scale_y = run_.scale_y;
  engine::Ptr<CustomSprite> witch = CustomSprite::create("witch1.png");
  witch->set_values(kind::witch, 0);
  witch->initialize_animations(kind::witch, 0);
  const engine::Size size = witch->getContentSize();

  const bool from_top = place_flyer(run_, witch.get(), draws_).from_top;
  // The car's place is read once, here, so a witch heads for where the car stood when it was made.
  const Vec2 car = run_.car.body()->getPosition();
  witch->setScale(scale_y, scale_y);
  witch->setFlippedX(true);
  witch->setFlippedY(true);
  run_.addChild(witch, run_ids::kFlyerZ);
  witch->runAction(engine::RepeatForever::create(engine::Animate::create(witch->get_moving_animation())));

  const float f1 = run_.random_float(0.3f, 0.99f);
  const float f2 = run_.random_float(0.5f, 0.99f);
  // Each leg takes this same time however long it really is. From the top with width 2048,
  // fraction 0.5 and speed 1000 it is 1.024 s. A later race() leaves witches already in flight at
  // their old pace.
  const float d = from_top ? width * draws_.fraction / float(speed_) : (width + size.width * scale_x) / float(speed_);
  // Repeated, but the removal at the end of the first round ends it: two legs, once.
  witch->runAction(engine::RepeatForever::create(engine::Sequence::create({
      engine::MoveTo::create(d, Vec2(width / 2 * f2, height * f1)),
      engine::MoveTo::create(d, Vec2(car.x, 0.1f * height)),
      CallFuncN::create([this](engine::Node* n) { leaves(n); }),
  })));
  return witch;
}

void Witches::spawn() {
  if (run_.enemy_switches[kWitchSwitch] == 0) return;
  run_.enemies.push_back(make());
  run_.play_effect("witch.mp3");
}

void Witches::burst() {
  // Unlike spawn(), this does not ask the stage's switch, and one sound serves all fifty.
  for (int i = 0; i < kBurstSize; ++i) run_.enemies.push_back(make());
  run_.play_effect("witch.mp3");
}

void Witches::leaves(engine::Node* witch) { run_.remove_enemies(witch); }
