// The ground troops' kinds, looks, lanes and walk.
#include "run/GroundTroops.h"

#include "run/GameScene.h"

using engine::Node;

namespace {

// Lanes as fractions of the screen height, walking times in seconds.
constexpr float kGroundLane = 0.17f;
constexpr float kVickLane = 0.2f;
constexpr float kGroundMonsterLane = 0.19f;
constexpr int kBaseWalkSeconds = 7;   // plus 0, 1 or 2
constexpr int kWalkSecondsSpread = 3;

struct GroundLook {
  float scale;   // times scale_y, both axes
  bool flipped;  // horizontally
  float lane;    // times the screen height
};

GroundLook ground_look(int type) {
  switch (type) {
    case kind::ground_run: return {1.3f, false, kGroundLane};
    case kind::ground_stone: return {1.5f, false, kGroundLane};
    case kind::ground_sword: return {1.7f, false, kGroundLane};
    case kind::ground_fire: return {1.9f, false, kGroundLane};
    case kind::ground_army: return {1.3f, false, kGroundLane};
    case kind::ground_vick: return {1.0f, true, kVickLane};
    case kind::ground_monster: return {1.0f, false, kGroundMonsterLane};
    default: return {1.0f, false, kGroundLane};
  }
}

}  // namespace

int GroundTroops::choose_kind(const std::vector<int>& switches, int roll) {
  auto value = [&](size_t i) { return i < switches.size() ? switches[i] : 0; };
  auto on = [&](size_t i) { return value(i) != 0; };
  // The bounds split 0..99 in the order run, stone, sword, fire, army, vick, monster; the last
  // kind the stage enables takes every roll from its lower bound up.
  if (!on(1) || roll < value(0)) return kind::ground_run;
  if (!on(2) || roll < value(1)) return kind::ground_stone;
  if (!on(3) || roll < value(2)) return kind::ground_sword;
  if (!on(7) || roll < value(3)) return kind::ground_fire;
  if (roll < value(7)) return kind::ground_army;
  if (!on(9)) return kind::ground_vick;  // e8 is not a bound without e9
  if (roll < value(8)) return kind::ground_vick;
  return kind::ground_monster;
}

void GroundTroops::start() { time_offset_ = 0; }

void GroundTroops::race(bool on) { time_offset_ = on ? -6 : 0; }

void GroundTroops::spawn() {
  const float width = run_.screen_size.width, height = run_.screen_size.height;
  engine::Ptr<CustomSprite> enemy = CustomSprite::create("fire1.png");
  const float cw = enemy->getContentSize().width;
  enemy->setPosition(width + cw, kGroundLane * height);
  run_.addChild(enemy, 0);

  const int roll = int(run_.random.next() % 100);
  const int type = choose_kind(run_.enemy_switches, roll);
  enemy->set_values(type, 0);
  enemy->initialize_animations(type, 0);
  enemy->runAction(engine::RepeatForever::create(engine::Animate::create(enemy->get_moving_animation())));

  const GroundLook look = ground_look(type);
  enemy->setScale(look.scale * run_.scale_y);
  enemy->setFlippedX(look.flipped);
  const float lane = look.lane * height;
  if (type == kind::ground_vick || type == kind::ground_monster) enemy->setPosition(width + cw, lane);

  int seconds = kBaseWalkSeconds + int(run_.random.next() % kWalkSecondsSpread);
  if (run_.booster.on()) seconds = kBaseWalkSeconds;
  const float walk = float(time_offset_ + seconds);
  enemy->runAction(engine::Sequence::create({
      engine::MoveTo::create(walk, engine::Vec2(cw, lane)),
      engine::CallFuncN::create([this](Node* n) { leaves(n); }),
  }));
  run_.enemies.push_back(enemy);
}

void GroundTroops::leaves(engine::Node* troop) { run_.remove_enemies(troop); }
