// The birds' entry and flight.
#include "run/Birds.h"

#include "run/GameScene.h"

using engine::CallFuncN;

namespace {

// The place of the birds' value in the stage's spawn values.
constexpr int kBirdSwitch = 5;

}  // namespace

void Birds::start() { time_offset_ = 0; }

// Affects birds spawned from now on; those in the air keep the flight time they started with. With
// the booster's 7 s, a racing bird takes 1 s.
void Birds::race(bool on) { time_offset_ = on ? -6 : 0; }

void Birds::spawn(bool from_up) {
  // Only zero matters here; the size of the value is not used as a chance.
  if (run_.enemy_switches[kBirdSwitch] == 0) return;
  const float width = run_.screen_size.width, height = run_.screen_size.height;
  const float scale_x = run_.scale_x, scale_y = run_.scale_y;
  engine::Ptr<CustomSprite> bird = CustomSprite::create("bird1.png");
  bird->set_values(kind::bird, 0);
  bird->initialize_animations(kind::bird, 0);
  const engine::Size size = bird->getContentSize();
  if (from_up) {
    const float a = run_.random_float(0.5f, 0.99f);
    bird->setPosition(width * a, height + size.height * scale_y);
  } else {
    const float a = run_.random_float(0.4f, 0.99f);
    bird->setPosition(width + size.width * scale_x, height * a);
  }
  bird->setScale(scale_y, scale_y);
  run_.addChild(bird, from_up ? run_ids::kFlyerZ : 0);
  bird->runAction(engine::RepeatForever::create(engine::Animate::create(bird->get_moving_animation())));

  // Drawn even when the booster then overrides it, so the booster does not change how many random
  // numbers a spawn uses.
  int t = 7 + int(run_.random.next() % 3);
  if (run_.booster.on()) t = 7;
  const float flight = float(time_offset_ + t);
  // The target is the car's position at this moment; the bird does not follow the car.
  bird->runAction(engine::RepeatForever::create(engine::Sequence::create({
      engine::MoveTo::create(flight, run_.car.body()->getPosition()),
      CallFuncN::create([this](engine::Node* n) { leaves(n); }),
  })));
  run_.enemies.push_back(bird);
}

void Birds::leaves(engine::Node* bird) { run_.remove_enemies(bird); }
