// Ground troops: one walks in along its lane every spawn tick, its kind drawn from the kinds
// the current stage enables; and the small call-backs that take enemies and hit puffs away.
#include <algorithm>

#include "run/GameScene.h"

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

int GameScene::choose_ground_kind(const std::vector<int>& switches, int roll) {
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

void GameScene::add_ground_enemies() {
  const float width = screen_size.width, height = screen_size.height;
  Ptr<CustomSprite> enemy = CustomSprite::create("fire1.png");
  const float cw = enemy->getContentSize().width;
  enemy->setPosition(width + cw, kGroundLane * height);
  addChild(enemy, 0);

  const int roll = int(random.next() % 100);
  const int type = choose_ground_kind(enemy_switches, roll);
  enemy->set_values(type, 0);
  enemy->initialize_animations(type, 0);
  enemy->runAction(engine::RepeatForever::create(engine::Animate::create(enemy->get_moving_animation())));

  const GroundLook look = ground_look(type);
  enemy->setScale(look.scale * scale_y);
  enemy->setFlippedX(look.flipped);
  const float lane = look.lane * height;
  if (type == kind::ground_vick || type == kind::ground_monster) enemy->setPosition(width + cw, lane);

  int seconds = kBaseWalkSeconds + int(random.next() % kWalkSecondsSpread);
  if (booster_on) seconds = kBaseWalkSeconds;
  const float walk = float(ground_time_offset + seconds);
  enemy->runAction(engine::Sequence::create({
      engine::MoveTo::create(walk, engine::Vec2(cw, lane)),
      engine::CallFuncN::create([this](Node* n) { remove_ground_enemies(n); }),
  }));
  enemies.push_back(enemy);
}

void GameScene::erase_enemy(Node* node) {
  enemies.erase(std::remove_if(enemies.begin(), enemies.end(),
                               [node](const Ptr<CustomSprite>& e) { return e.get() == node; }),
                enemies.end());
}

void GameScene::remove_ground_enemies(Node* node) {
  if (!node) return;
  Ptr<Node> keep(node);  // the array may hold the last reference
  erase_enemy(node);
  node->removeFromParent();
}

void GameScene::remove_enemies(Node* node) {
  if (!node) return;
  Ptr<Node> keep(node);
  erase_enemy(node);
  node->removeFromParent();
}

void GameScene::remove_blood(Node* node) {
  if (node) node->removeFromParent();
}
