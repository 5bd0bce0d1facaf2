// What the run's tests share: the run's view, presses and taps as a finger makes them, the
// shop closed by its button, and enemies and shots put in by hand through the run's seams.
#pragma once

#include <map>
#include <string>

#include "run/GameScene.h"
#include "game_fixture.h"
#include "rules/GameRules.h"

namespace gametest {

class RunPlayTest : public GameTest {
 protected:
  /// What the run shows now.
  run::RunView view() const { return game->view(); }

  /// Down and up at the button's centre, as a finger does, then one frame.
  void press(const Node* button) {
    ASSERT_TRUE(button);
    const Vec2 at = button->getWorldPosition();
    director()->touchBegan(at);
    director()->touchEnded(at);
    frames(1);
  }
  /// The run's HUD button with `tag` (run_ids::kCannonButton...).
  MenuItem* hudButton(int tag) { return buttonWithTag(tag, game); }

  /// Lets the shop come up, then closes it with its close button as a player does: the run
  /// starts (touches aim, the spawners and the contact tick run).
  void closeShop() {
    if (view().panel != run::Panel::Shop) step(1.5);
    ASSERT_EQ(view().panel, run::Panel::Shop);
    press(buttonWithTag(kShopCloseTag, shopLayer()));
    ASSERT_EQ(view().panel, run::Panel::None);
  }
  /// The shop's layer while it is on the screen, or null.
  const Node* shopLayer() const { return view().shop; }
  /// A finger down at `at` and up again: the turret turns there and fires once.
  void tapAt(Vec2 at) {
    director()->touchBegan(at);
    director()->touchEnded(at);
  }
  static constexpr int kShopCloseTag = 6;

  /// Makes sure the run is in play with its contact tick running: the shop closed if it has not
  /// been, and the moment after the close let pass.
  void startPlay() {
    if (game->isScheduled("game_over")) return;
    if (!view().shop || view().panel == run::Panel::Shop) closeShop();
    step(0.2);
    ASSERT_TRUE(game->isScheduled("game_over"));
  }
  /// Brings the car down as play does: the shop closed if the run has not started yet, then an
  /// enemy of `type` put onto the car every frame until its health is gone (the save-me prompt
  /// or the game's end follows).
  void wreckCar(int type = kind::missile) {
    startPlay();
    for (int i = 0; i < 100 && !view().car_down; ++i) {
      putOnCar(type);
      frames(1);
    }
    ASSERT_TRUE(view().car_down);
  }
  /// Takes `damage` (a multiple of 100) off the car's health through play: missiles (500) and
  /// birds (100) run into it, one at a time, while the contact tick runs.
  void hurtCar(int damage) {
    startPlay();
    const int target = view().health - damage;
    while (view().health > target) {
      const int left = view().health - target;
      const Ptr<CustomSprite> enemy = putOnCar(left >= 500 ? kind::missile : kind::bird);
      for (int i = 0; i < 10 && inEnemies(enemy.get()); ++i) frames(1);
      ASSERT_FALSE(inEnemies(enemy.get())) << "it did not reach the car";
    }
    ASSERT_EQ(view().health, target);
  }
  /// An enemy of `type` put right onto the car.
  Ptr<CustomSprite> putOnCar(int type) {
    Ptr<CustomSprite> enemy = CustomSprite::create("bird1.png");
    enemy->set_values(type, 0);
    enemy->setPosition(view().car);
    enemy->setScale(game->scale_y);
    game->addChild(enemy, 1000);
    game->add_enemy(enemy);
    return enemy;
  }

  bool inEnemies(const Node* node) const {
    for (const run::EnemyView& e : view().enemies)
      if (e.sprite == node) return true;
    return false;
  }
  /// A node the run's view shows, as the tree's own node, which the test may hold, move or stop
  /// as it does the enemies it puts in by hand.
  template <class T>
  static T* held(const T* node) {
    for (Node* n : allNodes(node)) return static_cast<T*>(n);
    return nullptr;
  }
  static CustomSprite* held(const run::EnemyView& e) { return held(e.sprite); }
  /// The enemies of kind number `type` now.
  int countOfKind(int type) const {
    int n = 0;
    for (const run::EnemyView& e : view().enemies) n += e.type == type;
    return n;
  }
  /// The enemy that came last, or null.
  CustomSprite* lastEnemy() const {
    const run::RunView v = view();
    return v.enemies.empty() ? nullptr : held(v.enemies.back());
  }
  /// Lets the shop come up, buys `boosters` speed boosters in it (with the coins for them) and
  /// closes it: the run starts under the booster.
  void startBoosted(int boosters = 1) {
    settings->setInt("coins", settings->getInt("coins") + boosters * rules::kBoosterPrice);
    step(1.5);
    for (int i = 0; i < boosters; ++i) press(buttonWithTag(kShopBoosterTag, shopLayer()));
    closeShop();
    step(0.2);  // the booster starts a moment after the shop closes
    ASSERT_TRUE(view().booster_on);
  }
  static constexpr int kShopBoosterTag = 1;

  /// The first enemy of kind number `type` in the run, or null.
  CustomSprite* enemyOfKind(int type) {
    for (const run::EnemyView& e : view().enemies)
      if (e.type == type) return held(e);
    return nullptr;
  }

  /// A number the automation's `state` reports for the run (its screen's inspect), e.g.
  /// "cannon_ball_dx"; fails the test when the run reports no such number.
  double reported(const std::string& name) const {
    struct Numbers : StateVisitor {
      std::map<std::string, double> values;
      void field(const char* n, int v) override { values[n] = v; }
      void field(const char* n, double v) override { values[n] = v; }
      void field(const char* n, bool v) override { values[n] = v ? 1 : 0; }
      void field(const char*, Vec2) override {}
      void field(const char*, const std::vector<int>&) override {}
      void records(const char*, int, const std::function<void(int, StateVisitor&)>&) override {}
    } numbers;
    game->inspect(numbers);
    auto it = numbers.values.find(name);
    EXPECT_NE(it, numbers.values.end()) << "the run reports no " << name;
    return it == numbers.values.end() ? 0 : it->second;
  }

  GameScene* game = nullptr;
};

}  // namespace gametest
