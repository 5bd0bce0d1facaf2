// Shots by every gun level against the enemies whose power it does not divide, and a witch that
// comes in a run: she is one of the enemies, so she hurts the car and can be shot for her coins.
#include "first_half_util.h"

namespace gametest {
namespace {

using HitTest = FirstHalfTest;

TEST_F(HitTest, EveryGunLevelKillsEachKindAndPaysItsCoins) {
  // Damage per hit by gun level, and each kind's power and coins.
  const struct { int gun, damage; } guns[] = {{1, 100}, {2, 200}, {3, 300}, {4, 500}};
  const struct { int type, power, coins; } kinds[] = {
      {kind::bird, 100, 1},         {kind::ground_run, 100, 1},  {kind::fireball, 100, 3},
      {kind::ground_stone, 500, 1}, {kind::ground_army, 500, 1}, {kind::missile, 500, 5},
      {kind::witch, 1000, 5},
  };
  for (const auto& g : guns) {
    for (const auto& k : kinds) {
      SCOPED_TRACE("gun " + std::to_string(g.gun) + ", kind " + std::to_string(k.type));
      startRun(1, g.gun);
      settings->setInt("coins", 0);
      Ptr<CustomSprite> enemy = addEnemy(k.type, Vec2(800, 600));
      ASSERT_EQ(enemy->get_power(), k.power);
      const int hits = (k.power + g.damage - 1) / g.damage;
      for (int i = 1; i <= hits; ++i) {
        addBullet(Vec2(800, 600));
        EXPECT_FALSE(game->detect_collision());
        const bool last = i == hits;
        EXPECT_EQ(enemy->get_power(), last ? 0 : k.power - i * g.damage) << "hit " << i;
        EXPECT_EQ(view().enemies.empty(), last) << "hit " << i;
        EXPECT_EQ(settings->getInt("coins"), last ? k.coins : 0) << "hit " << i;
      }
      step(0.7);  // the dying animation
      EXPECT_FALSE(enemy->getParent());
    }
  }
}

TEST_F(HitTest, AWitchThatComesHitsTheCarAndIsShotForHerCoins) {
  for (bool shot : {false, true}) {
    SCOPED_TRACE(shot ? "shot" : "into the car");
    startRun(4);
    game->witches.burst();
    const run::RunView came = view();
    ASSERT_FALSE(came.enemies.empty()) << "the witches are not among the enemies";
    for (const run::EnemyView& e : came.enemies) EXPECT_EQ(e.kind, "witch");
    Ptr<CustomSprite> witch(enemyOfKind(kind::witch));
    EXPECT_TRUE(witch->getParent());
    witch->stopAllActions();  // held still where the test puts her
    if (!shot) {
      witch->setPosition(view().car);
      EXPECT_TRUE(game->detect_collision());
      EXPECT_EQ(view().health, 1000 - 200);
      EXPECT_FALSE(inEnemies(witch.get()));
      EXPECT_EQ(view().enemies.size(), came.enemies.size() - 1);
    } else {
      settings->setInt("coins", 0);
      witch->setPosition(Vec2(800, 600));
      for (int i = 0; i < 10; ++i) {  // 1000 power, 100 a hit at gun level 1
        addBullet(Vec2(800, 600));
        game->detect_collision();
      }
      EXPECT_EQ(witch->get_power(), 0);
      EXPECT_FALSE(inEnemies(witch.get()));
      EXPECT_EQ(settings->getInt("coins"), 5);
    }
  }
}

}  // namespace
}  // namespace gametest
