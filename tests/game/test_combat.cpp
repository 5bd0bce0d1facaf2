// Aiming, weapons, collisions and rewards, and the typed sprite's catalogue.
#include <cmath>

#include "first_half_util.h"

namespace gametest {
namespace {

using CombatTest = FirstHalfTest;

TEST_F(CombatTest, AimingQuadrants) {
  startRun();
  const Vec2 car = game->car_body->getPosition();
  const float far = 1024 + 80 / 2;  // screen width plus half the measured picture
  struct Case {
    const char* name;
    Vec2 touch;
    float sign_x;    // +1 forward, -1 backward
    bool rising;     // target above the car
  };
  for (Case c : {Case{"ahead above", car + Vec2(100, 50), 1, true}, Case{"ahead below", car + Vec2(100, -50), 1, false},
                 Case{"behind above", car + Vec2(-100, 50), -1, true},
                 Case{"behind below", car + Vec2(-100, -50), 1, true}}) {
    SCOPED_TRACE(c.name);
    game->aim_at(c.touch);
    EXPECT_FLOAT_EQ(game->gun.target().x, c.sign_x * far);
    const float slope = (c.touch.y - car.y) / (c.touch.x - car.x);
    float expected_y = float(int(far * slope + car.y));
    if (c.sign_x < 0) expected_y = -expected_y;
    EXPECT_FLOAT_EQ(game->gun.target().y, expected_y);
    EXPECT_EQ(game->gun.target().y > car.y, c.rising);
    const float dx = float(int(game->gun.target().x - car.x)), dy = float(int(game->gun.target().y - car.y));
    EXPECT_NEAR(game->gun.flight_time(), std::sqrt(dx * dx + dy * dy) / game->gun.bullet_speed(), 1e-5);
  }
}

TEST_F(CombatTest, ATouchStraightAboveTheCarGivesAFiniteAim) {
  startRun();
  const Vec2 car = game->car_body->getPosition();
  for (float dy : {200.0f, -100.0f}) {
    game->aim_at(car + Vec2(0.4f, dy));
    EXPECT_TRUE(std::isfinite(game->gun.target().x));
    EXPECT_TRUE(std::isfinite(game->gun.target().y));
    EXPECT_GT(game->gun.target().y, car.y);
    EXPECT_TRUE(std::isfinite(game->gun.flight_time()));
    EXPECT_GT(game->gun.flight_time(), 0);
  }
}

TEST_F(CombatTest, BulletsPerShotFollowTheDamageBoosts) {
  struct Case { int triple, twice, bullets; };
  for (Case c : {Case{0, 0, 1}, Case{0, 1, 2}, Case{1, 0, 3}, Case{1, 1, 3}}) {
    SCOPED_TRACE(c.bullets);
    startRun();
    settings->setInt("triple_damage", c.triple);
    settings->setInt("double_damage", c.twice);
    game->aim_at(game->car_body->getPosition() + Vec2(300, 100));
    game->add_fire_to_screen();
    EXPECT_EQ(game->projectiles.size(), size_t(c.bullets));
    EXPECT_EQ(effectsPlayed("gun.mp3"), 1);
    audio_log.clear();
  }
}

TEST_F(CombatTest, NoShotWhilePausedAndABulletLeavesWhenItArrives) {
  startRun();
  game->ending.pause_toggled();
  game->add_fire_to_screen();
  EXPECT_TRUE(game->projectiles.empty());
  game->ending.resume_pressed();
  game->aim_at(game->car_body->getPosition() + Vec2(300, 300));
  game->add_fire_to_screen();
  ASSERT_EQ(game->projectiles.size(), 1u);
  step(game->gun.flight_time() + 0.1);
  EXPECT_TRUE(game->projectiles.empty());
  EXPECT_TRUE(spritesShowing("bullet0.png", game).empty());
}

TEST_F(CombatTest, CannonStockAndTheWeaponsLock) {
  startRun();
  game->cannon_pressed(game->hud.cannon_button());
  EXPECT_TRUE(game->cannon.in_flight());
  EXPECT_EQ(settings->getInt("total_cannons"), 1);
  EXPECT_EQ(game->hud.cannon_count_label()->getString(), "x 1");
  // While the ball flies neither weapon fires.
  game->cannon_pressed(game->hud.cannon_button());
  game->rocket_pressed(game->hud.rocket_button());
  EXPECT_EQ(settings->getInt("total_cannons"), 1);
  EXPECT_EQ(settings->getInt("total_rockets"), 1);
  EXPECT_FALSE(game->rocket.in_flight());
  game->reschedule_everything();
  game->cannon_pressed(game->hud.cannon_button());
  EXPECT_EQ(settings->getInt("total_cannons"), 0);
  EXPECT_TRUE(game->hud.cannon_button()->getColor() == Color3B::red());
  EXPECT_TRUE(game->hud.cannon_refill_label()->isVisible());
  EXPECT_TRUE(game->hud.cannon_button_empty()->isVisible());
  game->update_cannon_counter();
  EXPECT_EQ(settings->getInt("total_cannons"), 1);
  EXPECT_TRUE(game->hud.cannon_button()->getColor() == Color3B::green());
  EXPECT_FALSE(game->hud.cannon_refill_label()->isVisible());
}

TEST_F(CombatTest, ACannonBallBurstsAboveTheRoadOrIsDroppedOffScreen) {
  for (Vec2 size : {Vec2(1024, 768), Vec2(2048, 1536), Vec2(320, 240)}) {
    SCOPED_TRACE(size.x);
    director()->setWinSize({size.x, size.y});
    startRun();
    game->shoot_cannon_ball();
    EXPECT_EQ(game->cannon.ball_dx(), size.x < 1200 ? 300 : 500);
    step(4);
    EXPECT_FALSE(game->isScheduled("make_projectile_cannon_ball"));
    EXPECT_FALSE(game->cannon.ball()->getParent());
  }
}

TEST_F(CombatTest, ARocketFliesOffAndFreesTheWeapons) {
  startRun();
  game->rocket_pressed(game->hud.rocket_button());
  EXPECT_TRUE(game->rocket.in_flight());
  ASSERT_EQ(game->projectiles.size(), 1u);
  EXPECT_EQ(game->projectiles[0]->getTag(), 555);
  EXPECT_EQ(settings->getInt("total_rockets"), 0);
  EXPECT_TRUE(game->hud.rocket_button_empty()->isVisible());
  step(2.1);
  EXPECT_FALSE(game->rocket.in_flight());
  EXPECT_TRUE(game->projectiles.empty());
}

TEST_F(CombatTest, HealthBarBucketsByCarLevel) {
  struct Case { int level, health; float fraction; };
  const Case cases[] = {{1, 200, 1.0f},  {1, 101, 1.0f},  {1, 100, 0.5f},  {1, -300, 0.5f}, {2, 400, 1.0f},
                        {2, 250, 0.75f}, {2, 100, 0.25f}, {3, 600, 1.0f},  {3, 500, 0.85f}, {3, 301, 0.68f},
                        {3, 1, 0.17f},   {4, 1000, 1.0f}, {4, 901, 1.0f},  {4, 900, 0.9f},  {0, 150, 0.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.health));
    startRun(c.level);
    game->car_health = c.health;
    EXPECT_NEAR(game->health_fraction(), c.fraction, 1e-6);
    game->show_health_fraction();
    EXPECT_NEAR(game->hud.health_bar()->getScaleX(), game->scale_y * c.fraction, 1e-6);
    const float anchor_right =
        game->hud.health_bar_anchor()->getPositionX() + game->hud.health_bar_anchor()->getContentSize().width / 2 * game->scale_y;
    const float bar_left =
        game->hud.health_bar()->getPositionX() - game->hud.health_bar()->getContentSize().width / 2 * game->hud.health_bar()->getScaleX();
    EXPECT_NEAR(bar_left, anchor_right, 0.01);
  }
}

TEST_F(CombatTest, OneContactPerTick) {
  startRun(4);
  const Vec2 car = game->car_body->getPosition();
  Ptr<CustomSprite> first = addEnemy(kind::missile, car);
  Ptr<CustomSprite> second = addEnemy(kind::bird, car);
  game->game_over();
  EXPECT_EQ(game->car_health, 500);
  EXPECT_FALSE(first->getParent());
  EXPECT_EQ(game->enemies.size(), 1u);
  EXPECT_EQ(effectsPlayed("car_hit.mp3"), 1);
  game->game_over();
  EXPECT_EQ(game->car_health, 400);
  EXPECT_FALSE(second->getParent());
  EXPECT_TRUE(game->enemies.empty());
  EXPECT_FALSE(game->detect_collision());
}

TEST_F(CombatTest, DamageToTheCarByKind) {
  struct Case { int type, lost; bool stays; };
  for (Case c : {Case{kind::ground_run, 100, false}, Case{kind::ground_stone, 200, false},
                 Case{kind::ground_vick, 200, false}, Case{kind::witch, 200, false}, Case{kind::bird, 100, false},
                 Case{kind::missile, 500, false}, Case{kind::fireball, 200, false}, Case{kind::monster, 0, true}}) {
    SCOPED_TRACE(c.type);
    startRun(4);
    addEnemy(c.type, game->car_body->getPosition(), c.type == kind::monster ? 1 : 0);
    EXPECT_TRUE(game->detect_collision());
    EXPECT_EQ(game->car_health, 1000 - c.lost);
    EXPECT_EQ(game->enemies.size(), c.stays ? 1u : 0u);
  }
}

TEST_F(CombatTest, AMissileTakesALevelOneCarBelowZeroAndTheNextTickOpensTheSaveMe) {
  startRun(1);
  addEnemy(kind::missile, game->car_body->getPosition());
  game->game_over();
  EXPECT_EQ(game->car_health, -300);
  EXPECT_NEAR(game->hud.health_bar()->getScaleX(), game->scale_y * 0.5f, 1e-6);
  game->game_over();
  EXPECT_FLOAT_EQ(game->hud.health_bar()->getScaleX(), 0.0001f);
  EXPECT_TRUE(game->ending.car_down());
}

TEST_F(CombatTest, KillRewardsByKind) {
  struct Case { int type; int hits; int coins; const char* label; };
  // Gun level 1 does 100 per hit.
  for (Case c : {Case{kind::ground_run, 1, 1, nullptr}, Case{kind::ground_stone, 5, 1, nullptr},
                 Case{kind::bird, 1, 1, nullptr}, Case{kind::witch, 10, 5, "booster_coins_label"},
                 Case{kind::missile, 5, 5, "reward_label"}, Case{kind::fireball, 1, 3, nullptr}}) {
    SCOPED_TRACE(c.type);
    startRun();
    settings->setInt("coins", 0);
    Ptr<CustomSprite> enemy = addEnemy(c.type, Vec2(800, 600));
    for (int i = 0; i < c.hits; ++i) {
      EXPECT_TRUE(std::find(game->enemies.begin(), game->enemies.end(), enemy) != game->enemies.end());
      EXPECT_EQ(settings->getInt("coins"), 0);
      addBullet(Vec2(800, 600));
      EXPECT_FALSE(game->detect_collision());
      EXPECT_TRUE(game->projectiles.empty());  // the bullet is used up
    }
    EXPECT_EQ(enemy->get_power(), 0);
    EXPECT_EQ(settings->getInt("coins"), c.coins);
    EXPECT_TRUE(game->enemies.empty());
    EXPECT_EQ(game->hud.coins_label()->getString(), "Coins: " + std::to_string(c.coins));
    if (c.label) {
      Label* shown = labelWithText("+5 Coins", game);
      ASSERT_TRUE(shown);
      EXPECT_EQ(std::string(c.label) == "reward_label" ? game->reward_label.get() : game->booster_coins_label.get(),
                shown);
    }
    step(0.7);
    EXPECT_FALSE(enemy->getParent());
  }
}

TEST_F(CombatTest, BulletsHitWiderBoxesForBigGroundKinds) {
  startRun();
  // A bullet just outside a bird's box (1.1) but inside a fire troop's (1.8).
  for (auto [type, hit] : {std::pair{kind::bird, false}, std::pair{kind::ground_fire, true}}) {
    SCOPED_TRACE(type);
    game->enemies.clear();
    game->projectiles.clear();
    Ptr<CustomSprite> enemy = addEnemy(type, Vec2(600, 400));
    const float half = enemy->getContentSize().width / 2 * game->scale_y;
    Ptr<Sprite> bullet = addBullet(Vec2(0, 400));
    bullet->setPositionX(600 + half * 1.4f + bullet->getContentSize().width / 2 * game->scale_y / 2);
    game->detect_collision();
    EXPECT_EQ(enemy->get_power() < 100 || (type != kind::bird && enemy->get_power() < 500), hit);
  }
}

TEST_F(CombatTest, MonsterHitsShrinkItsBar) {
  startRun();
  settings->setInt("monster_no", 1);
  game->hud.monster_health_bar()->setVisible(true);
  Ptr<CustomSprite> monster = addEnemy(kind::monster, Vec2(700, 400), 1);
  addBullet(Vec2(700, 400));
  game->detect_collision();
  EXPECT_EQ(monster->get_power(), 19900);
  EXPECT_NEAR(game->hud.monster_health_bar()->getScaleX(), game->scale_y - game->scale_y / 200, 1e-6);
}

TEST_F(CombatTest, SpriteKindsPowerAndFrames) {
  struct Case { int type, category, power; size_t moving, dying; const char* first; };
  const Case cases[] = {
      {kind::ground_run, 0, 100, 17, 4, "run17.png"}, {kind::ground_army, 0, 500, 18, 4, "army18.png"},
      {kind::ground_vick, 0, 500, 12, 4, "vick12.png"}, {kind::witch, 0, 1000, 3, 0, "witch1.png"},
      {kind::bird, 0, 100, 4, 0, "bird1.png"},        {kind::missile, 0, 500, 3, 0, "missile1.png"},
      {kind::monster, 3, 100000, 3, 0, "mons31.png"}, {kind::monster, 4, 200000, 3, 0, "mons41.png"},
      {kind::monster, 6, 200000, 9, 0, "mons61.png"}, {kind::monster, 7, 200000, 9, 0, "mons71.png"},
      {kind::fireball, 0, 100, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.category));
    Ptr<CustomSprite> s = CustomSprite::create("bird1.png");
    s->set_values(c.type, c.category);
    s->initialize_animations(c.type, c.category);
    EXPECT_EQ(s->get_power(), c.power);
    EXPECT_EQ(s->get_moving_animation()->getFrames().size(), c.moving);
    EXPECT_EQ(s->get_dying_animation()->getFrames().size(), c.dying);
    if (c.first) {
      EXPECT_EQ(s->get_moving_animation()->getFrames().front(), c.first);
    }
    EXPECT_EQ(s->get_blood_animation()->getFrames().size(), 7u);
    EXPECT_EQ(s->get_blood_animation()->getFrames().back(), "poof_cloud6.png");
  }
  Ptr<CustomSprite> odd = CustomSprite::create("bird1.png");
  odd->set_power(42);
  odd->set_values(8, 9);
  EXPECT_EQ(odd->get_power(), 42);
  Ptr<CustomSprite> missing = CustomSprite::create("no_such_picture.png");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->getContentSize().width, 0);
}

TEST_F(CombatTest, MonsterFiveHasTwoLooks) {
  std::set<std::string> looks;
  for (int i = 0; i < 40; ++i) {
    Ptr<CustomSprite> s = CustomSprite::create("mons11.png");
    s->set_values(8, 5);
    s->initialize_animations(8, 5);
    ASSERT_EQ(s->get_moving_animation()->getFrames().size(), 11u);
    looks.insert(s->get_moving_animation()->getFrames().front());
    EXPECT_FLOAT_EQ(s->get_moving_animation()->getDelayPerUnit(), 0.5f);
  }
  EXPECT_EQ(looks, (std::set<std::string>{"mons51.png", "mons511.png"}));
}

}  // namespace
}  // namespace gametest
