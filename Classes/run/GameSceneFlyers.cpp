// Airborne enemies: witches (one at a time or in a burst of fifty), missiles announced by a
// blinking warning sign, and birds from the right and from above.
#include "run/GameScene.h"

using namespace run_ids;

using engine::CallFuncN;
using engine::Vec2;

namespace {

constexpr int kWitchSwitch = 4, kBirdSwitch = 5, kMissileSwitch = 6;
constexpr int kBurstSize = 50;

/// Takes `node` out of `list` (if there) and off the screen.
void drop_enemy(std::vector<engine::Ptr<CustomSprite>>& list, engine::Node* node) {
  engine::Ptr<engine::Node> keep(node);
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == node) {
      list.erase(it);
      break;
    }
  }
  node->removeFromParent();
}

}  // namespace

// ---- Where witches and missiles come in ------------------------------------------------------

GameScene::FlyerStart GameScene::place_flyer(CustomSprite* flyer, float& fraction, int& side_roll) {
  const float width = screen_size.width, height = screen_size.height;
  const engine::Size size = flyer->getContentSize();
  FlyerStart start;
  start.height_fraction = random_float(0.3f, 0.99f);
  fraction = random_float(0.5f, 0.99f);
  side_roll = int(random.next() % 100);
  start.from_top = side_roll > 49;
  const float a = start.height_fraction;
  if (start.from_top) {
    flyer->setPosition(width * fraction, height + size.height / 2 * scale_y);
    flyer->setRotation(rotate_missile(car_body->getPositionX(), 0.1f * height, width * fraction,
                                      height + size.height * scale_y));
  } else {
    flyer->setPosition(width + size.width / 2 * scale_x, height * a);
    flyer->setRotation(rotate_missile(-size.width * scale_x, 0.15f * height, width + size.width * scale_x, height * a));
  }
  return start;
}

// ---- Witches -------------------------------------------------------------------------------

engine::Ptr<CustomSprite> GameScene::make_flappy() {
  const float width = screen_size.width, height = screen_size.height;
  Ptr<CustomSprite> witch = CustomSprite::create("witch1.png");
  witch->set_values(kind::witch, 0);
  witch->initialize_animations(kind::witch, 0);
  const engine::Size size = witch->getContentSize();

  const bool from_top = place_flyer(witch.get(), flappy_fraction, flappy_side_roll).from_top;
  const Vec2 car = car_body->getPosition();
  witch->setScale(scale_y, scale_y);
  witch->setFlippedX(true);
  witch->setFlippedY(true);
  addChild(witch, kFlyerZ);
  witch->runAction(engine::RepeatForever::create(engine::Animate::create(witch->get_moving_animation())));

  const float f1 = random_float(0.3f, 0.99f);
  const float f2 = random_float(0.5f, 0.99f);
  const float d = from_top ? width * flappy_fraction / float(flappy_speed)
                           : (width + size.width * scale_x) / float(flappy_speed);
  // Repeated, but the removal at the end of the first round ends it: two legs, once.
  witch->runAction(engine::RepeatForever::create(engine::Sequence::create({
      engine::MoveTo::create(d, Vec2(width / 2 * f2, height * f1)),
      engine::MoveTo::create(d, Vec2(car.x, 0.1f * height)),
      CallFuncN::create([this](engine::Node* n) { remove_flappy(n); }),
  })));
  return witch;
}

void GameScene::add_flappy() {
  if (enemy_switches[kWitchSwitch] == 0) return;
  enemies.push_back(make_flappy());
  play_effect("witch.mp3");
}

void GameScene::witches_burst() {
  for (int i = 0; i < kBurstSize; ++i) enemies.push_back(make_flappy());
  play_effect("witch.mp3");
}

void GameScene::remove_flappy(Node* node) { drop_enemy(enemies, node); }

// ---- Missiles ------------------------------------------------------------------------------

void GameScene::add_missiles() {
  if (enemy_switches[kMissileSwitch] == 0) return;
  prepare_missile(false);
}

void GameScene::add_second_missile() {
  if (enemy_switches[kMissileSwitch] == 0 || stage <= 3) return;
  prepare_missile(true);
}

void GameScene::prepare_missile(bool second) {
  const float width = screen_size.width, height = screen_size.height;
  Ptr<CustomSprite> missile = CustomSprite::create("missile1.png");
  missile->set_values(kind::missile, 0);
  missile->initialize_animations(kind::missile, 0);

  // The first spawner shares its draws with the witches: a witch spawned during the warning
  // changes the side this missile's flight time is taken from.
  float& fraction = second ? second_missile_fraction : flappy_fraction;
  const FlyerStart start = place_flyer(missile.get(), fraction, second ? second_missile_side_roll : flappy_side_roll);
  const bool from_top = start.from_top;
  const float a = start.height_fraction;
  missile->setScale(scale_y, scale_y);
  missile->setTag(0);
  missile->setFlippedX(true);
  missile->setVisible(false);
  addChild(missile, kFlyerZ);
  missile->runAction(engine::RepeatForever::create(engine::Animate::create(missile->get_moving_animation())));

  Ptr<engine::Sprite> sign = engine::Sprite::create("buzzer.png");
  const engine::Size sign_size = sign->getContentSize();
  if (from_top)
    sign->setPosition(width * fraction, height - sign_size.height / 2);
  else
    sign->setPosition(width - sign_size.width / 2, height * a);
  addChild(sign, kFlyerZ, kWarningSignTag);
  play_effect("missile_buzzer.mp3");
  sign->runAction(engine::RepeatForever::create(
      engine::Sequence::create({engine::FadeTo::create(0.25f, 127), engine::FadeTo::create(0.25f, 255)})));

  missile->runAction(engine::Sequence::create({
      engine::DelayTime::create(4),
      CallFuncN::create([this, second](engine::Node* n) { launch_missile(n, second); }),
  }));
}

void GameScene::launch_missile(Node* node, bool second) {
  // The oldest sign still shown goes, whichever missile it announced.
  removeChildByTag(kWarningSignTag);
  auto* missile = dynamic_cast<CustomSprite*>(node);
  if (!missile) return;
  missile->setVisible(true);
  const int side_roll = second ? second_missile_side_roll : flappy_side_roll;
  const engine::Size size = missile->getContentSize();
  const float d = side_roll <= 49 ? (screen_size.width + size.width * scale_x) / float(missile_speed)
                                  : (screen_size.height + size.height * scale_y) / float(missile_speed);
  const Vec2 car = car_body->getPosition();
  missile->runAction(engine::RepeatForever::create(engine::Sequence::create({
      engine::MoveTo::create(d, Vec2(car.x, 0.1f * screen_size.height)),
      CallFuncN::create([this](engine::Node* n) { remove_missiles(n); }),
  })));
  enemies.push_back(missile);
}

void GameScene::remove_missiles(Node* node) { drop_enemy(enemies, node); }

// ---- Birds -------------------------------------------------------------------------------

void GameScene::add_birds_to_screen() {
  if (enemy_switches[kBirdSwitch] == 0) return;
  add_bird(false);
}

void GameScene::add_birds_to_screen_from_up() {
  if (enemy_switches[kBirdSwitch] == 0) return;
  add_bird(true);
}

void GameScene::add_bird(bool from_up) {
  const float width = screen_size.width, height = screen_size.height;
  Ptr<CustomSprite> bird = CustomSprite::create("bird1.png");
  bird->set_values(kind::bird, 0);
  bird->initialize_animations(kind::bird, 0);
  const engine::Size size = bird->getContentSize();
  if (from_up) {
    const float a = random_float(0.5f, 0.99f);
    bird->setPosition(width * a, height + size.height * scale_y);
  } else {
    const float a = random_float(0.4f, 0.99f);
    bird->setPosition(width + size.width * scale_x, height * a);
  }
  bird->setScale(scale_y, scale_y);
  addChild(bird, from_up ? kFlyerZ : 0);
  bird->runAction(engine::RepeatForever::create(engine::Animate::create(bird->get_moving_animation())));

  int t = 7 + int(random.next() % 3);
  if (booster_on) t = 7;
  const float flight = float(bird_time_offset + t);
  bird->runAction(engine::RepeatForever::create(engine::Sequence::create({
      engine::MoveTo::create(flight, car_body->getPosition()),
      CallFuncN::create([this](engine::Node* n) { remove_birds(n); }),
  })));
  enemies.push_back(bird);
}

void GameScene::remove_birds(Node* node) { drop_enemy(enemies, node); }
