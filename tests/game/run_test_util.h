// Helpers for the tests of the run's second half: a run's screen on a chosen car level,
// enemies placed by hand, and a press of a button through the touch path.
#pragma once

#include <cmath>
#include <string>

#include "rules/GameRules.h"
#include "run/GameScene.h"
#include "game_fixture.h"

namespace gametest {

class RunTest : public GameTest {
 protected:
  /// A run's screen, set up and running, for a car of `car_level`. The in-run shop is not
  /// opened (no time passes), so no spawner runs unless a test starts one.
  GameScene* startRun(int car_level = 1) {
    settings->setInt("car", car_level);
    game = run<GameScene>(GameScene::scene());
    return game;
  }

  /// A typed enemy added to the screen and to `enemies`, with no actions of its own. The test
  /// keeps it alive, so it can be looked at after the game has let it go.
  CustomSprite* addEnemy(int type, Vec2 at, int category = 0) {
    Ptr<CustomSprite> enemy = CustomSprite::create(type == kind::monster ? "mons11.png" : "bird1.png");
    enemy->set_values(type, category);
    enemy->setPosition(at);
    enemy->setScale(game->scale_y);
    game->addChild(enemy, 1000);
    game->enemies.push_back(enemy);
    kept.push_back(enemy);
    return enemy.get();
  }

  bool inEnemies(Node* node) const {
    for (const auto& e : game->enemies)
      if (e.get() == node) return true;
    return false;
  }

  /// Down and up at the button's centre, as a finger does, then one frame.
  void press(Node* button) {
    ASSERT_TRUE(button);
    Vec2 at = button->getWorldPosition();
    director()->touchBegan(at);
    director()->touchEnded(at);
    frames(1);
  }

  /// Buys `boosters` boosters in the shop (once it is up) and closes it: the booster is on.
  void closeShopWithBoosters(int boosters) {
    step(0.9);  // the shop is up
    settings->setInt("coins", boosters * rules::kBoosterPrice);
    for (int i = 0; i < boosters; ++i) game->store_pressed(buttonWithTag(RunShop::kBoosterItem, game->shop.layer().get()));
    ASSERT_EQ(settings->getInt("booster"), boosters);
    game->close_ingame_store();
  }

  /// Names of the messages sent so far, counted.
  int sentCount(const std::string& name) {
    int n = 0;
    for (const std::string& s : sentMessages())
      if (s == name) ++n;
    return n;
  }
  Dictionary lastSent(const std::string& name) {
    sentMessages();
    for (size_t i = sent_names.size(); i-- > 0;)
      if (sent_names[i] == name) return sent_params[i];
    return {};
  }

  float width() const { return game->screen_size.width; }
  float height() const { return game->screen_size.height; }

  GameScene* game = nullptr;
  std::vector<Ptr<Node>> kept;
};

}  // namespace gametest
