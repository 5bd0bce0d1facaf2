// Monsters: the entry from the right, the hover between seven points, the fireballs thrown in
// five legs onto the car, and the monster's death that restarts the distance.
#include <cstdio>

#include "run/GameScene.h"
#include "screens/ScreenCommon.h"
#include "rules/GameRules.h"

using namespace run_ids;

namespace {

// Hover points in design units (2048 x 1536).
constexpr engine::Vec2 kHoverPoints[7] = {
    {1030, 1310}, {1420, 1100}, {1735, 1350}, {930, 800}, {1430, 520}, {1460, 420}, {1820, 900},
};
// Monsters 6 and 7 hover faster, and enter once instead of over and over.
bool is_fast_monster(int monster_no) { return monster_no == 6 || monster_no == 7; }

}  // namespace

void GameScene::add_monster() {
  auto& settings = engine::Director::get()->settings();
  const float width = screen_size.width, height = screen_size.height;
  screen_common::play_music("monsterbgmusic.mp3", 0.8f);
  hud.show_monster_bar();
  monster_on = true;

  // Birds and ground troops keep coming; witches, missiles and the distance wait for the fight.
  unschedule("add_missiles");
  unschedule("add_missiles2");
  unschedule("add_flappy");
  unschedule("update_distance");

  const int number = settings.getInt("monster_no");
  monster_sprite = CustomSprite::create("mons11.png");
  CustomSprite* monster = monster_sprite.get();
  monster->set_values(kind::monster, number);
  monster->initialize_animations(kind::monster, number);

  const float a = random_float(0.3f, 0.7f);
  const float cw = monster->getContentSize().width;
  monster->setPosition(width + cw * scale_x, height * a);
  monster->setScale(scale_y);
  addChild(monster_sprite, kFlyerZ);

  create_particle_effect(kMonsterRainEffect, monster->getPosition());
  monster->runAction(engine::RepeatForever::create(engine::Animate::create(monster->get_moving_animation())));

  const float d = monster_speed > 0 ? (width + cw * scale_x) / float(monster_speed) : 0.0f;
  auto entry = engine::MoveTo::create(d, engine::Vec2(width - cw * scale_x, height * a));
  if (is_fast_monster(number)) {
    entry->setTag(kMonsterEntryTag);
    monster->runAction(entry);
  } else {
    auto again = engine::RepeatForever::create(entry);
    again->setTag(kMonsterEntryTag);
    monster->runAction(again);
  }
  monster->runAction(engine::Sequence::create({
      engine::DelayTime::create(d),
      engine::CallFuncN::create([this](Node* n) { shake_monster(n); }),
  }));
  monster->runAction(engine::RepeatForever::create(engine::Sequence::create({
      engine::RotateBy::create(1.0f, -5.0f),
      engine::RotateBy::create(1.0f, 5.0f),
  })));

  enemies.push_back(monster_sprite);
  play_effect("monster_laugh.mp3");
}

void GameScene::shake_monster(Node* monster) {
  if (!monster_on || !monster) return;
  // Moves add up: an entry move still repeating beside the hover would pull each hover step off
  // its point, and over a few rounds the errors walk the monster anywhere, even onto the car.
  // From the first hover step on, the hover alone places the monster.
  monster->stopActionByTag(kMonsterEntryTag);
  const int number = engine::Director::get()->settings().getInt("monster_no");
  const engine::Vec2 point = kHoverPoints[engine::systemRandom().next() % 7];
  monster_target_x = int(point.x * scale_x);
  monster_target_y = int(point.y * scale_y);
  const bool fast = is_fast_monster(number);
  monster->runAction(engine::Sequence::create({
      engine::MoveTo::create(fast ? 0.6f : 0.8f, engine::Vec2(float(monster_target_x), float(monster_target_y))),
      engine::DelayTime::create(fast ? 1.2f : 2.0f),
      engine::CallFuncN::create([this](Node* n) { shake_monster(n); }),
      engine::CallFuncN::create([this](Node*) { shoot_monster_ball(); }),
  }));
}

void GameScene::shoot_monster_ball() {
  if (!monster_sprite) return;
  const int number = engine::Director::get()->settings().getInt("monster_no");
  char picture[48];
  std::snprintf(picture, sizeof picture, "fireball_mons%d.png", number);
  Ptr<CustomSprite> ball = CustomSprite::create(picture);
  ball->set_values(kind::fireball, 0);
  ball->initialize_animations(kind::fireball, 0);
  ball->setPosition(monster_sprite->getPositionX() - 130 * scale_x, monster_sprite->getPositionY() + 50 * scale_y);
  ball->setScale(scale_y);
  addChild(ball, 999);
  enemies.push_back(ball);
  ball->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.5f, 360.0f)));
  monster_ball = ball;
  make_projectile_monster_ball();
}

void GameScene::make_projectile_monster_ball() {
  if (!monster_ball || !car_body) return;
  play_effect("monster_cannon_ball.mp3");
  const float height = screen_size.height;
  const engine::Vec2 ball = monster_ball->getPosition();
  const engine::Vec2 car = car_body->getPosition();
  const float dx = (ball.x - car.x) / 5;
  const float up = (0.95f * height - ball.y) / 2;
  const float down = (0.95f * height - car.y) / 3;
  // Up to the top of the arc in two legs, then down onto where the car is now in three.
  const engine::Vec2 ends[5] = {
      {ball.x - dx, ball.y + up},
      {ball.x - 2 * dx, ball.y + 2 * up},
      {ball.x - 3 * dx, height - down},
      {ball.x - 4 * dx, height - 2 * down},
      {ball.x - 5 * dx, height - 3 * down},
  };
  std::vector<Ptr<engine::FiniteTimeAction>> legs;
  for (const engine::Vec2& end : ends) {
    const float seconds = monster_ball_speed > 0 ? end.x / float(monster_ball_speed) : 0.0f;
    legs.push_back(engine::MoveTo::create(seconds, end));
  }
  legs.push_back(engine::CallFuncN::create([this](Node* n) { remove_monster_ball(n); }));
  monster_ball->runAction(engine::Sequence::create(legs));
}

void GameScene::remove_monster_ball(Node* node) {
  if (!node) return;
  Ptr<Node> keep(node);
  erase_enemy(node);
  node->removeFromParent();
}

void GameScene::remove_monster(Node* monster) {
  // A monster that has already left the screen died once; its reward must not be paid twice.
  if (!monster || monster->getParent() != this) return;
  Ptr<Node> keep(monster);
  auto& settings = engine::Director::get()->settings();
  settings.setInt("monster_on_screen", 0);
  play_effect("hurray.mp3");
  screen_common::play_music("ingame.mp3", 0.4f);

  hud.hide_monster_bar();
  monster_on = false;

  create_particle_effect(kMonsterDeathEffect,
                         monster_sprite ? monster_sprite->getPosition() : monster->getPosition());
  if (!ending.car_down()) shake_screen();
  play_effect("monster_dead.mp3");
  schedule(GAME_TIMER(update_distance), rules::kDistanceTick);

  erase_enemy(monster);
  monster->removeFromParent();
  runAction(engine::Sequence::create({
      engine::DelayTime::create(1.0f),
      engine::CallFuncN::create([this](Node*) { remove_all_enemies_from_screen_monster(); }),
  }));
}

void GameScene::king_sound() { play_effect("king_laugh.mp3"); }
