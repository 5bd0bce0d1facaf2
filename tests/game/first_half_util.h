// Helpers for the tests of the run's first half: a run's screen on chosen upgrade levels and
// typed enemies placed by hand.
#pragma once

#include <string>

#include "rules/GameRules.h"
#include "run/GameScene.h"
#include "game_fixture.h"

namespace gametest {

class FirstHalfTest : public GameTest {
 protected:
  /// A run's screen, set up and running; the shop is not opened until time passes.
  GameScene* startRun(int car = 1, int gun = 1, int cannon = 1, int rocket = 1) {
    settings->setInt("car", car);
    settings->setInt("gun", gun);
    settings->setInt("cannon", cannon);
    settings->setInt("rocket", rocket);
    game = run<GameScene>(GameScene::scene());
    return game;
  }
  /// A typed enemy on the screen and in `enemies`, without actions. The test's own pointer
  /// keeps it alive after the game has removed it, so it can be checked afterwards.
  Ptr<CustomSprite> addEnemy(int type, Vec2 at, int category = 0) {
    Ptr<CustomSprite> enemy = CustomSprite::create("bird1.png");
    enemy->set_values(type, category);
    enemy->initialize_animations(type, category);
    enemy->setPosition(at);
    enemy->setScale(game->scale_y);
    game->addChild(enemy, 1000);
    game->enemies.push_back(enemy);
    return enemy;
  }
  /// A still bullet in `projectiles` at `at`.
  Ptr<Sprite> addBullet(Vec2 at) {
    Ptr<Sprite> bullet = Sprite::create("bullet0.png");
    bullet->setPosition(at);
    game->addChild(bullet);
    game->projectiles.push_back(bullet);
    return bullet;
  }
  bool scheduled(const std::string& name) const { return game->isScheduled(name); }
  float intervalOf(const std::string& name) const {
    for (const TimerInfo& t : game->scheduledTimers())
      if (t.name == name) return t.interval;
    return -1;
  }
  /// The shop's button with `tag` (the shop is built by then).
  MenuItem* shopButton(int tag) { return buttonWithTag(tag, game->shop.layer()); }
  /// Buys one booster in the shop (first letting it open) and closes it: the booster is on from
  /// here, and its race starts 0.1 s later.
  void startBooster() {
    if (!game->shop.layer()) step(0.9);
    settings->setInt("coins", settings->getInt("coins") + rules::kBoosterPrice);
    game->store_pressed(shopButton(RunShop::kBoosterItem));
    game->store_pressed(shopButton(RunShop::kCloseItem));
    ASSERT_TRUE(game->booster.on());
  }

  GameScene* game = nullptr;
};

}  // namespace gametest
