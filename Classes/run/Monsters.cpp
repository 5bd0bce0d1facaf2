// The monsters' entry, hover, fireballs and death.
#include "run/Monsters.h"

#include <cstdio>

#include "rules/GameRules.h"
#include "run/GameScene.h"
#include "screens/ScreenCommon.h"

using namespace run_ids;

using engine::Node;

namespace {

// Hover points in design units (2048 x 1536).
constexpr engine::Vec2 kHoverPoints[7] = {
    {1030, 1310}, {1420, 1100}, {1735, 1350}, {930, 800}, {1430, 520}, {1460, 420}, {1820, 900},
};
// Monsters 6 and 7 hover faster, and enter once instead of over and over.
bool is_fast_monster(int monster_no) { return monster_no == 6 || monster_no == 7; }

}  // namespace

void Monsters::start() {
  speed_ = int(1000 * run_.scale_y);
  fireball_speed_ = int(1000 * run_.scale_y);
}

void Monsters::enter() {
  auto& settings = engine::Director::get()->settings();
  const float width = run_.screen_size.width, height = run_.screen_size.height;
  screen_common::play_music("monsterbgmusic.mp3", 0.8f);
  run_.hud.show_monster_bar();
  fighting_ = true;

  // Birds and ground troops keep coming; witches, missiles and the distance wait for the fight.
  run_.unschedule("add_missiles");
  run_.unschedule("add_missiles2");
  run_.unschedule("add_flappy");
  run_.unschedule("update_distance");

  const int number = settings.getInt("monster_no");
  sprite_ = CustomSprite::create("mons11.png");
  CustomSprite* monster = sprite_.get();
  monster->set_values(kind::monster, number);
  monster->initialize_animations(kind::monster, number);

  const float a = run_.random_float(0.3f, 0.7f);
  const float cw = monster->getContentSize().width;
  monster->setPosition(width + cw * run_.scale_x, height * a);
  monster->setScale(run_.scale_y);
  run_.addChild(sprite_, kFlyerZ);

  run_.create_particle_effect(kMonsterRainEffect, monster->getPosition());
  monster->runAction(engine::RepeatForever::create(engine::Animate::create(monster->get_moving_animation())));

  const float d = speed_ > 0 ? (width + cw * run_.scale_x) / float(speed_) : 0.0f;
  auto entry = engine::MoveTo::create(d, engine::Vec2(width - cw * run_.scale_x, height * a));
  if (is_fast_monster(number)) {
    entry->setTag(kMonsterEntryTag);
    monster->runAction(entry);
  } else {
    auto again = engine::RepeatForever::create(entry);
    again->setTag(kMonsterEntryTag);
    monster->runAction(again);
  }
  auto first_hover = engine::Sequence::create({
      engine::DelayTime::create(d),
      engine::CallFuncN::create([this](Node* n) { hover(n); }),
  });
  first_hover->setTag(kMonsterHoverStartTag);
  monster->runAction(first_hover);
  monster->runAction(engine::RepeatForever::create(engine::Sequence::create({
      engine::RotateBy::create(1.0f, -5.0f),
      engine::RotateBy::create(1.0f, 5.0f),
  })));

  run_.enemies.push_back(sprite_);
  run_.play_effect("monster_laugh.mp3");
}

void Monsters::hover(Node* monster) {
  if (!fighting_ || !monster) return;
  // Moves add up: an entry move still repeating beside the hover would pull each hover step off
  // its point, and over a few rounds the errors walk the monster anywhere, even onto the car.
  // From the first hover step on, the hover alone places the monster.
  monster->stopActionByTag(kMonsterEntryTag);
  const int number = engine::Director::get()->settings().getInt("monster_no");
  const engine::Vec2 point = kHoverPoints[engine::systemRandom().next() % 7];
  target_x_ = int(point.x * run_.scale_x);
  target_y_ = int(point.y * run_.scale_y);
  const bool fast = is_fast_monster(number);
  monster->runAction(engine::Sequence::create({
      engine::MoveTo::create(fast ? 0.6f : 0.8f, engine::Vec2(float(target_x_), float(target_y_))),
      engine::DelayTime::create(fast ? 1.2f : 2.0f),
      engine::CallFuncN::create([this](Node* n) { hover(n); }),
      engine::CallFuncN::create([this](Node*) { throw_fireball(); }),
  }));
}

void Monsters::throw_fireball() {
  if (!sprite_) return;
  const int number = engine::Director::get()->settings().getInt("monster_no");
  char picture[48];
  std::snprintf(picture, sizeof picture, "fireball_mons%d.png", number);
  Ptr<CustomSprite> ball = CustomSprite::create(picture);
  ball->set_values(kind::fireball, 0);
  ball->initialize_animations(kind::fireball, 0);
  ball->setPosition(sprite_->getPositionX() - 130 * run_.scale_x, sprite_->getPositionY() + 50 * run_.scale_y);
  ball->setScale(run_.scale_y);
  run_.addChild(ball, 999);
  run_.enemies.push_back(ball);
  ball->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.5f, 360.0f)));
  fireball_ = ball;
  send_fireball();
}

void Monsters::send_fireball() {
  if (!fireball_ || !run_.car.body()) return;
  run_.play_effect("monster_cannon_ball.mp3");
  const float height = run_.screen_size.height;
  const engine::Vec2 ball = fireball_->getPosition();
  const engine::Vec2 car = run_.car.body()->getPosition();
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
    const float seconds = fireball_speed_ > 0 ? end.x / float(fireball_speed_) : 0.0f;
    legs.push_back(engine::MoveTo::create(seconds, end));
  }
  legs.push_back(engine::CallFuncN::create([this](Node* n) { fireball_lands(n); }));
  fireball_->runAction(engine::Sequence::create(legs));
}

void Monsters::fireball_lands(Node* node) {
  if (!node) return;
  Ptr<Node> keep(node);
  run_.erase_enemy(node);
  node->removeFromParent();
}

void Monsters::dies(Node* monster) {
  // A monster that has already left the screen died once; its reward must not be paid twice.
  if (!monster || monster->getParent() != &run_) return;
  Ptr<Node> keep(monster);
  auto& settings = engine::Director::get()->settings();
  settings.setInt("monster_on_screen", 0);
  run_.play_effect("hurray.mp3");
  screen_common::play_music("ingame.mp3", 0.4f);

  run_.hud.hide_monster_bar();
  fighting_ = false;

  run_.create_particle_effect(kMonsterDeathEffect,
                         sprite_ ? sprite_->getPosition() : monster->getPosition());
  if (!run_.ending.car_down()) run_.shake_screen();
  run_.play_effect("monster_dead.mp3");
  run_.schedule("update_distance", [this] { run_.update_distance(); }, rules::kDistanceTick);

  run_.erase_enemy(monster);
  monster->removeFromParent();
  run_.runAction(engine::Sequence::create({
      engine::DelayTime::create(1.0f),
      engine::CallFuncN::create([this](Node*) { run_.remove_all_enemies_from_screen_monster(); }),
  }));
}
