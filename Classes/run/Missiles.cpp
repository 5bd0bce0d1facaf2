// The missiles' warning, launch and end.
#include "run/Missiles.h"

#include "run/GameScene.h"

using engine::CallFuncN;
using engine::Vec2;

namespace {

// Takes a missile from a hidden wait through its flight to its removal. spawn adds it to the
// screen invisible, beside a blinking sign, and queues launch for 4 seconds later. launch shows
// it, aims it and only then puts it in the run's enemies, so a waiting missile is not among them.
// leaves hands it back to the run at the end of the move.
constexpr int kMissileSwitch = 6;

}  // namespace

void Missiles::start() { speed_ = int(1200 * run_.scale_y); }

// Counts for missiles launched from now on, since launch turns the speed into a fixed duration. At
// scale_y 0.5 the two speeds are 1800 and 600.
void Missiles::race(bool on) { speed_ = int((on ? 3600 : 1200) * run_.scale_y); }

void Missiles::spawn(bool second) {
  if (run_.enemy_switches[kMissileSwitch] == 0) return;
  if (second && run_.stage <= 3) return;
  const float width = run_.screen_size.width, height = run_.screen_size.height;
  engine::Ptr<CustomSprite> missile = CustomSprite::create("missile1.png");
  missile->set_values(kind::missile, 0);
  missile->initialize_animations(kind::missile, 0);

  // The first spawner shares its draws with the witches: a witch spawned during the warning
  // changes the side this missile's flight time is taken from.
  FlyerDraws& entry = draws(second);
  const FlyerStart start = place_flyer(run_, missile.get(), entry);
  const bool from_top = start.from_top;
  const float a = start.height_fraction;
  missile->setScale(run_.scale_y, run_.scale_y);
  missile->setTag(0);
  missile->setFlippedX(true);
  missile->setVisible(false);
  run_.addChild(missile, run_ids::kFlyerZ);
  missile->runAction(engine::RepeatForever::create(engine::Animate::create(missile->get_moving_animation())));

  engine::Ptr<engine::Sprite> sign = engine::Sprite::create("buzzer.png");
  const engine::Size sign_size = sign->getContentSize();
  // The sign sits inside the edge the missile comes from, moved in by half its own size so that it
  // shows whole.
  if (from_top)
    sign->setPosition(width * entry.fraction, height - sign_size.height / 2);
  else
    sign->setPosition(width - sign_size.width / 2, height * a);
  run_.addChild(sign, run_ids::kFlyerZ, run_ids::kWarningSignTag);
  run_.play_effect("missile_buzzer.mp3");
  sign->runAction(engine::RepeatForever::create(
      engine::Sequence::create({engine::FadeTo::create(0.25f, 127), engine::FadeTo::create(0.25f, 255)})));

  missile->runAction(engine::Sequence::create({
      engine::DelayTime::create(4),
      CallFuncN::create([this, second](engine::Node* n) { launch(n, second); }),
  }));
}

void Missiles::launch(engine::Node* node, bool second) {
  // The oldest sign still shown goes, whichever missile it announced.
  run_.removeChildByTag(run_ids::kWarningSignTag);
  auto* missile = dynamic_cast<CustomSprite*>(node);
  if (!missile) return;
  missile->setVisible(true);
  const int side_roll = draws(second).side_roll;
  const engine::Size size = missile->getContentSize();
  const float width = run_.screen_size.width, height = run_.screen_size.height;
  // The roll picks the distance behind the duration, not the target. With a width of 2048, a
  // sprite 152 wide, scale 1 and speed 1200, a roll of 49 gives 2200 / 1200, about 1.83 s.
  const float d = side_roll <= 49 ? (width + size.width * run_.scale_x) / float(speed_)
                                  : (height + size.height * run_.scale_y) / float(speed_);
  const Vec2 car = run_.car.body()->getPosition();
  // The car's x is read once, above, so the missile does not follow a car that moves later.
  missile->runAction(engine::RepeatForever::create(engine::Sequence::create({
      engine::MoveTo::create(d, Vec2(car.x, 0.1f * height)),
      CallFuncN::create([this](engine::Node* n) { leaves(n); }),
  })));
  run_.enemies.push_back(missile);
}

void Missiles::leaves(engine::Node* missile) { run_.remove_enemies(missile); }
