// Blasts and screen clears: the cannon's explosion, the rocket's hit, the sweep after a
// monster's death and the one after a paid continue. Swept enemies spin off the screen.

#include "run/GameScene.h"
#include "screens/ScreenCommon.h"
#include "rules/GameRules.h"
#include "run/EnemyKinds.h"

using namespace run_ids;

namespace {

// Reads the sweep kind from the enemy's type. Blasted enemies take damage through blast_monster or
// are skipped, Straight ones get special handling in two sweeps, and the rest are flung off
// spinning.
run::Sweep sweep_of(const CustomSprite* enemy) { return run::enemy_kind(enemy->get_type()).sweep; }

constexpr float kFlingSeconds = 3.0f;
// One full turn takes 2 s and the flight 3 s, so a flung enemy turns one and a half times before
// it is removed.
constexpr float kFlingSpinSeconds = 2.0f;

}  // namespace


// Only starts the flight; the caller takes the enemy out of the list with erase_enemy, so it flies
// on as mere scenery. On a screen 1000 wide the target is x 2000 or x -1000 at mid-height, reached
// in 3 s from any starting point.
void GameScene::fling_enemy(CustomSprite* enemy, bool to_right, bool spin) {
  const engine::Vec2 side = to_right ? engine::Vec2(2 * screen_size.width, screen_size.height / 2)
                                     : engine::Vec2(-screen_size.width, screen_size.height / 2);
  // A RepeatForever never finishes, so it runs beside the sequence below; placed inside it, the
  // removal step would never be reached.
  if (spin) enemy->runAction(engine::RepeatForever::create(engine::RotateBy::create(kFlingSpinSeconds, -360.0f)));
  enemy->runAction(engine::Sequence::create({
      engine::MoveTo::create(kFlingSeconds, side),
      engine::CallFuncN::create([this](Node* n) { remove_child_from_this(n); }),
  }));
}

// Makes one payment for a whole sweep. The count is raised before the HUD is told to show it. A
// sum of 0 takes the same path and shows "+0 Coins".
void GameScene::pay_sweep(int coins) {
  screen_common::add_to_count("coins", coins);
  hud.show_coins();
  reward_label = engine::Label::create(screen_common::format_int("+%d Coins", coins), "SketchBlock.ttf", 100 * scale_y);
  reward_label->setColor(engine::Color3B::red());
  reward_label->setPosition(screen_size.width / 2, 0.85f * screen_size.height);
  addChild(reward_label, kHudZ);
  // The callback removes the node it is handed, not reward_label, because a later payment or kill
  // may have pointed that field at a newer label.
  reward_label->runAction(engine::Sequence::create({
      engine::FadeTo::create(1.8f, 0),
      engine::CallFuncN::create([this](Node* n) { remove_label(n); }),
  }));
}

// Does nothing unless the setting "monster_on_screen" is 1. Power and bar are lowered separately:
// power by the damage, the bar by a share of scale_y. With scale_y 1 and a divisor of 4, each
// blast takes 0.25 off the bar.
void GameScene::blast_monster(CustomSprite* monster, bool by_rocket) {
  auto& settings = engine::Director::get()->settings();
  if (!monster || settings.getInt("monster_on_screen") != 1) return;
  const rules::MonsterNumbers& blast = rules::monster(settings.getInt("monster_no"));
  const int damage = by_rocket ? blast.rocket_damage : blast.cannon_damage;
  const float shrink = scale_y / (by_rocket ? blast.rocket_bar_divisor : blast.cannon_bar_divisor);
  int power = monster->get_power() - damage;
  // Power 30 less damage 50 gives -20, which is stored as 0 and leads to the death call below.
  if (power < 0) power = 0;
  monster->set_power(power);
  // Never a negative scale: the bar would draw mirrored to the left of its anchor.
  const float left = hud.monster_bar_scale() - shrink;
  hud.set_monster_bar_scale(left < 0 ? 0.0001f : left);
  if (power <= 0) monsters.dies(monster);
  hud.place_monster_bar();
}

// Stacks three pictures on one point and starts their animations together. The sweep of enemies is
// not immediate: it follows 0.6 s later, through an action on the explosion sprite.
void GameScene::add_boom_to_screen() {
  play_effect("blast.mp3");
  const engine::Vec2 at(screen_size.width / 2, 300 * scale_y);
  auto explosion = engine::Sprite::create("boom-explosion.png");
  auto boom = engine::Sprite::create("boom.png");
  auto white = engine::Sprite::create("just_white.jpg");
  for (const auto& picture : {explosion, boom, white}) {
    picture->setPosition(at);
    picture->setScale(scale_y);
  }
  addChild(explosion, kBlastExplosionZ, kBlastExplosionTag);
  addChild(boom, kBlastBoomZ, kBlastBoomTag);
  addChild(white, kBlastWhiteZ, kBlastWhiteTag);

  create_particle_effect(kBlastFireEffect, boom->getPosition());
  if (!ending.car_down()) shake_screen();

  white->runAction(engine::ScaleBy::create(1.5f, 1000.0f));
  white->runAction(engine::FadeTo::create(1.5f, 0));
  explosion->runAction(engine::Sequence::create({
      engine::ScaleBy::create(1.5f, 5.0f),
      engine::CallFuncN::create([this](Node* n) { remove_ball_from_screen(n); }),
  }));
  explosion->runAction(engine::FadeTo::create(1.5f, 5));
  // This delay runs beside the 1.5 s growth and fade, so the sweep comes while the explosion is
  // still growing. The sprite must stay on the screen until then, since it carries the timer.
  explosion->runAction(engine::Sequence::create({
      engine::DelayTime::create(0.6f),
      engine::CallFuncN::create([this](Node*) { remove_all_enemies_from_screen_for_cannon(); }),
  }));
}

void GameScene::remove_all_enemies_from_screen_for_cannon() {
  // The first children with these tags: a missile's warning sign also carries that number and may be
  // the one found, leaving "boom.png" behind.
  removeChildByTag(kBlastBoomTag);
  removeChildByTag(kBlastWhiteTag);
  removeChildByTag(kBlastExplosionTag);

  // The blast covers a box in front of the car, three car sizes wide and high.
  engine::Rect area;
  if (car.body()) {
    const engine::Vec2 car_at = car.body()->getPosition();
    const engine::Size size = car.body()->getContentSize();
    // With the car at (200, 100), a content size of 100 by 80 and scale_y 1, the box starts at
    // (237.5, 80) and measures 300 by 240. The extra halving matches the half-scale car box in
    // detect_collision.
    area = engine::Rect(car_at.x + size.width * 0.75f * scale_y / 2, car_at.y - size.height / 2 * scale_y / 2,
                        size.width * 3 * scale_y, size.height * 3 * scale_y);
  }

  const std::vector<Ptr<CustomSprite>> scan = enemies;  // a monster's death edits the array
  // These raw pointers stay valid to the end of the method because scan holds a counted reference
  // to each enemy.
  std::vector<CustomSprite*> swept;
  int coins = 0;
  for (const Ptr<CustomSprite>& enemy : scan) {
    const engine::Vec2 p = enemy->getPosition();
    const engine::Size s = enemy->getContentSize();
    const engine::Rect box(p.x - s.width * scale_y / 2, p.y - s.height * scale_y / 2, s.width * scale_y,
                           s.height * scale_y);
    // Enemies outside the box stay in the list, unhurt and unpaid; the rocket's sweep has no such
    // limit.
    if (!box.intersects(area)) continue;
    if (sweep_of(enemy) == run::Sweep::Blasted) {
      blast_monster(enemy, false);
    } else {
      fling_enemy(enemy, p.x > screen_size.width / 2);
      swept.push_back(enemy);
      coins += rules::enemy(enemy->get_type()).reward;
    }
  }
  for (CustomSprite* enemy : swept) erase_enemy(enemy);
  pay_sweep(coins);
  runAction(engine::CallFuncN::create([this](Node*) { reschedule_everything(); }));
}

// Stops the three spawn timers first, then handles every listed enemy wherever it is. It must run
// before the rocket is cleared away, because its position decides which way enemies fly.
void GameScene::remove_all_enemies_from_screen_rocket(Node* rocket) {
  if (!ending.car_down()) shake_screen();
  unschedule("add_birds_to_screen");
  unschedule("add_birds_to_screen_from_up");
  unschedule("add_ground_enemies");

  // With the rocket at x 600, an enemy at 700 flies right and one at exactly 600 flies left.
  // Without a rocket the middle of the screen divides them.
  const float divide = rocket ? rocket->getPositionX() : screen_size.width / 2;
  const std::vector<Ptr<CustomSprite>> scan = enemies;
  std::vector<CustomSprite*> swept;
  int coins = 0;
  for (const Ptr<CustomSprite>& enemy : scan) {
    if (sweep_of(enemy) == run::Sweep::Blasted) {
      // If the rocket struck the monster itself, this damage comes on top of the bullet damage
      // already taken in shot_hits_enemy.
      blast_monster(enemy, true);
      continue;
    }
    const bool to_right = enemy->getPositionX() > divide;
    if (sweep_of(enemy) == run::Sweep::Straight) {
      // A fireball leaves in a straight line: its spin and arc stop, and it gets no fling spin.
      enemy->stopAllActions();
      fling_enemy(enemy, to_right, false);
    } else {
      fling_enemy(enemy, to_right);
    }
    swept.push_back(enemy);
    coins += rules::enemy(enemy->get_type()).reward;
  }
  for (CustomSprite* enemy : swept) erase_enemy(enemy);
  pay_sweep(coins);
  // The spawn timers were stopped above, so run_schedulers is called here after a 2 s pause; the
  // sweep after a monster's death calls it without one.
  runAction(engine::Sequence::create({
      engine::CallFuncN::create([this](Node*) { reschedule_everything(); }),
      engine::DelayTime::create(2.0f),
      engine::CallFuncN::create([this](Node*) { run_schedulers(); }),
  }));
}

// Blasted enemies are passed over, neither flung nor hurt. Erasing inside the loop is possible
// because it walks a copy of the list.
void GameScene::remove_all_enemies_from_screen_monster() {
  const std::vector<Ptr<CustomSprite>> scan = enemies;
  int coins = 0;
  for (const Ptr<CustomSprite>& enemy : scan) {
    if (sweep_of(enemy) == run::Sweep::Blasted) continue;
    fling_enemy(enemy, enemy->getPositionX() > screen_size.width / 2);
    // Straight enemies vanish at once but are still paid for, and the fling's last step still
    // removes their hidden node.
    if (sweep_of(enemy) == run::Sweep::Straight) enemy->setVisible(false);
    coins += rules::enemy(enemy->get_type()).reward;
    erase_enemy(enemy);
  }
  // The dead monster's own reward is added here, so it shares one payment and one label with the
  // swept enemies.
  coins += rules::monster(engine::Director::get()->settings().getInt("monster_no")).reward;
  pay_sweep(coins);
  runAction(engine::Sequence::create({
      engine::CallFuncN::create([this](Node*) { reschedule_everything(); }),
      engine::CallFuncN::create([this](Node*) { run_schedulers(); }),
  }));
}

// Clears the field without paying coins, and leaves Blasted enemies in place with their power
// unchanged.
void GameScene::remove_all_enemies_from_screen() {
  const std::vector<Ptr<CustomSprite>> scan = enemies;
  for (const Ptr<CustomSprite>& enemy : scan) {
    if (sweep_of(enemy) == run::Sweep::Blasted) continue;
    fling_enemy(enemy, enemy->getPositionX() > screen_size.width / 2);
    erase_enemy(enemy);
  }
  runAction(engine::CallFuncN::create([this](Node*) { reschedule_everything(); }));
}

void GameScene::remove_child_from_this(Node* node) {
  if (node) node->removeFromParent();
}
