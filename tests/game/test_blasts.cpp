// Blasts and screen clears: damage to the monster by number, the fling directions at the
// dividing x, what each sweep pays, and the cannon's explosion.
#include "run_test_util.h"

namespace gametest {
namespace {

class BlastTest : public RunTest {
 protected:
  /// The middle of the cannon's blast area, which lies in front of the car.
  Vec2 blastCentre() const {
    const Vec2 car = game->car_body->getPosition();
    const Size size = game->car_body->getContentSize();
    const float s = game->scale_y;
    return {car.x + size.width * 0.75f * s / 2 + 1.5f * size.width * s, car.y - size.height / 2 * s / 2 + 1.5f * size.height * s};
  }
  CustomSprite* monsterInBlast(int number) {
    settings->setInt("monster_no", number);
    settings->setInt("monster_on_screen", 1);
    return addEnemy(kind::monster, blastCentre(), number);
  }
  Ptr<Sprite> rocketAt(float x) {
    Ptr<Sprite> rocket = Sprite::create("rocket1.png");
    rocket->setPosition(x, 140);
    game->addChild(rocket, 999, 555);
    return rocket;
  }
  /// The bar's left end, which every change of its scale keeps in place.
  float barLeft() const {
    Sprite* bar = game->hud.monster_health_bar();
    return bar->getPositionX() - bar->getContentSize().width / 2 * bar->getScaleX();
  }
  float anchorRight() const {
    Sprite* anchor = game->hud.monster_health_bar_anchor();
    return anchor->getPositionX() + anchor->getContentSize().width / 2 * game->scale_y;
  }
};

// ---- Damage to the monster --------------------------------------------------------------------

struct BlastCase {
  int number;
  int start_power;
  int cannon_damage;
  float cannon_divisor;
  int rocket_damage;
  float rocket_divisor;
};

class MonsterBlastTest : public BlastTest, public ::testing::WithParamInterface<BlastCase> {};

TEST_P(MonsterBlastTest, CannonAndRocketHitTheMonsterByItsNumber) {
  const BlastCase c = GetParam();
  startRun(1);
  CustomSprite* monster = monsterInBlast(c.number);
  ASSERT_EQ(monster->get_power(), c.start_power);
  const float s = game->scale_y;
  ASSERT_FLOAT_EQ(game->hud.monster_health_bar()->getScaleX(), s);

  game->remove_all_enemies_from_screen_for_cannon();
  EXPECT_EQ(monster->get_power(), c.start_power - c.cannon_damage);
  EXPECT_NEAR(game->hud.monster_health_bar()->getScaleX(), s - s / c.cannon_divisor, 1e-5);
  EXPECT_NEAR(barLeft(), anchorRight(), 0.01);
  EXPECT_TRUE(inEnemies(monster));  // the monster is hit, never flung

  Ptr<Sprite> rocket = rocketAt(200);
  game->remove_all_enemies_from_screen_rocket(rocket);
  EXPECT_EQ(monster->get_power(), c.start_power - c.cannon_damage - c.rocket_damage);
  EXPECT_NEAR(game->hud.monster_health_bar()->getScaleX(), s - s / c.cannon_divisor - s / c.rocket_divisor, 1e-5);
  EXPECT_NEAR(barLeft(), anchorRight(), 0.01);
  EXPECT_TRUE(monster->getParent());
}

INSTANTIATE_TEST_SUITE_P(ByNumber, MonsterBlastTest,
                         ::testing::Values(BlastCase{1, 20000, 3000, 6.7f, 6500, 3.1f},
                                           BlastCase{2, 40000, 5000, 8.0f, 8500, 4.8f},
                                           BlastCase{3, 100000, 15000, 6.7f, 20000, 5.0f},
                                           BlastCase{4, 200000, 20000, 10.0f, 10000, 20.0f},
                                           BlastCase{5, 200000, 20000, 10.0f, 10000, 20.0f},
                                           BlastCase{6, 200000, 20000, 10.0f, 10000, 20.0f},
                                           BlastCase{7, 200000, 20000, 10.0f, 10000, 20.0f}));

TEST_F(BlastTest, TheBarNeverTakesANegativeScale) {
  startRun(1);
  monsterInBlast(1);
  game->hud.monster_health_bar()->setScaleX(game->scale_y / 10);
  Ptr<Sprite> rocket = rocketAt(200);
  game->remove_all_enemies_from_screen_rocket(rocket);
  EXPECT_FLOAT_EQ(game->hud.monster_health_bar()->getScaleX(), 0.0001f);
}

TEST_F(BlastTest, ABlastThatEndsTheMonsterPaysItsRewardASecondLater) {
  startRun(1);
  settings->setInt("coins", 0);
  CustomSprite* monster = monsterInBlast(1);
  monster->set_power(5000);
  Ptr<Node> keep(monster);
  game->remove_all_enemies_from_screen_for_cannon();
  EXPECT_EQ(monster->get_power(), 2000);
  EXPECT_TRUE(monster->getParent());
  Ptr<Sprite> rocket = rocketAt(200);
  game->remove_all_enemies_from_screen_rocket(rocket);
  EXPECT_EQ(monster->get_power(), 0);
  EXPECT_FALSE(monster->getParent());
  EXPECT_EQ(settings->getInt("monster_on_screen"), 0);
  EXPECT_EQ(settings->getInt("coins"), 0);
  step(1.1);
  EXPECT_EQ(settings->getInt("coins"), 250);
}

TEST_F(BlastTest, AMonsterAlreadyDeadIsNotHitAgain) {
  startRun(1);
  CustomSprite* monster = monsterInBlast(2);
  monster->set_power(0);
  settings->setInt("monster_on_screen", 0);
  game->hud.monster_health_bar()->setScaleX(0.2f);
  game->remove_all_enemies_from_screen_for_cannon();
  EXPECT_EQ(monster->get_power(), 0);
  EXPECT_FLOAT_EQ(game->hud.monster_health_bar()->getScaleX(), 0.2f);
  EXPECT_TRUE(monster->getParent());  // no second death
}

// ---- Fling directions ---------------------------------------------------------------------------

TEST_F(BlastTest, TheMonsterSweepFlingsAnEnemyExactlyAtTheMiddleToTheLeft) {
  startRun(1);
  const float mid = width() / 2;
  CustomSprite* left = addEnemy(kind::bird, {mid - 1, 400});
  CustomSprite* middle = addEnemy(kind::bird, {mid, 400});
  CustomSprite* right = addEnemy(kind::bird, {mid + 1, 400});
  game->remove_all_enemies_from_screen_monster();
  EXPECT_FALSE(inEnemies(left) || inEnemies(middle) || inEnemies(right));
  step(1.0);
  EXPECT_LT(left->getPositionX(), mid - 1);
  EXPECT_LT(middle->getPositionX(), mid);
  EXPECT_GT(right->getPositionX(), mid + 1);
}

TEST_F(BlastTest, TheCannonSweepFlingsAnEnemyExactlyAtTheMiddleToTheLeft) {
  startRun(1);
  const float mid = width() / 2;
  // The car is moved so that its blast covers the middle of the screen.
  game->car_body->setPositionX(mid - game->car_body->getContentSize().width * game->scale_y);
  const float y = blastCentre().y;
  CustomSprite* middle = addEnemy(kind::ground_run, {mid, y});
  CustomSprite* right = addEnemy(kind::ground_run, {mid + 1, y});
  game->remove_all_enemies_from_screen_for_cannon();
  EXPECT_FALSE(inEnemies(middle) || inEnemies(right));
  step(1.0);
  EXPECT_LT(middle->getPositionX(), mid);
  EXPECT_GT(right->getPositionX(), mid + 1);
}

TEST_F(BlastTest, TheRocketSweepFlingsAnEnemyExactlyAtTheRocketToTheLeft) {
  startRun(1);
  Ptr<Sprite> rocket = rocketAt(300);
  CustomSprite* at = addEnemy(kind::witch, {300, 400});
  CustomSprite* right = addEnemy(kind::witch, {301, 400});
  CustomSprite* far_left = addEnemy(kind::bird, {20, 600});  // the rocket sweep takes everything
  game->remove_all_enemies_from_screen_rocket(rocket);
  EXPECT_TRUE(game->enemies.empty());
  step(1.0);
  EXPECT_LT(at->getPositionX(), 300);
  EXPECT_GT(right->getPositionX(), 301);
  EXPECT_LT(far_left->getPositionX(), 20);
}

TEST_F(BlastTest, ASweptEnemyLeavesTheArrayAtOnceAndTheScreenThreeSecondsLater) {
  startRun(1);
  CustomSprite* bird = addEnemy(kind::bird, {700, 400});
  Ptr<Node> keep(bird);
  game->remove_all_enemies_from_screen();
  EXPECT_FALSE(inEnemies(bird));
  step(2.9);
  EXPECT_TRUE(bird->getParent());
  EXPECT_NE(bird->getRotation(), 0.0f);  // it spins as it flies
  step(0.2);
  EXPECT_FALSE(bird->getParent());
  EXPECT_NEAR(bird->getPositionX(), 2 * width(), 0.5f);
  EXPECT_NEAR(bird->getPositionY(), height() / 2, 0.5f);
}

TEST_F(BlastTest, TheRocketSendsAFireballOffWithoutSpinning) {
  startRun(1);
  CustomSprite* ball = addEnemy(kind::fireball, {600, 500});
  ball->runAction(RepeatForever::create(RotateBy::create(0.5f, 360)));
  ball->runAction(MoveTo::create(5.0f, Vec2(100, 100)));  // its arc
  CustomSprite* bird = addEnemy(kind::bird, {600, 400});
  Ptr<Sprite> rocket = rocketAt(200);
  game->remove_all_enemies_from_screen_rocket(rocket);
  const float spin = ball->getRotation();
  step(1.0);
  EXPECT_FLOAT_EQ(ball->getRotation(), spin);
  EXPECT_NE(bird->getRotation(), 0.0f);
  EXPECT_GT(ball->getPositionX(), 600);  // the arc no longer pulls it left
}

// ---- Paying -------------------------------------------------------------------------------------

TEST_F(BlastTest, ASweepPaysForEveryKindItTakes) {
  startRun(1);
  settings->setInt("coins", 40);
  for (int type : {kind::bird, kind::ground_run, kind::ground_vick, kind::ground_monster, kind::witch, kind::missile,
                   kind::fireball})
    addEnemy(type, {500, 400});
  Ptr<Sprite> rocket = rocketAt(200);
  game->remove_all_enemies_from_screen_rocket(rocket);
  const int paid = 1 + 1 + 1 + 1 + 5 + 5 + 3;
  EXPECT_EQ(settings->getInt("coins"), 40 + paid);
  Label* reward = labelWithText("+17 Coins", game);
  ASSERT_TRUE(reward);
  EXPECT_EQ(reward, game->reward_label.get());
  EXPECT_EQ(reward->getLocalZOrder(), run_ids::kHudZ);
  EXPECT_TRUE(reward->getColor() == Color3B::red());
  EXPECT_TRUE(labelWithText("Coins: 57", game));
  step(1.9);
  EXPECT_FALSE(reward->getParent());  // faded out and removed
}

TEST_F(BlastTest, TheRocketPausesBirdAndGroundSpawnersForTwoSeconds) {
  startRun(1);
  game->run_schedulers();
  game->shoot_cannon_ball();  // a ball in the air
  Ptr<Sprite> rocket = rocketAt(200);
  game->remove_all_enemies_from_screen_rocket(rocket);
  for (const char* paused : {"add_birds_to_screen", "add_birds_to_screen_from_up", "add_ground_enemies"})
    EXPECT_FALSE(game->isScheduled(paused)) << paused;
  EXPECT_TRUE(game->isScheduled("add_flappy"));
  frames(1);
  EXPECT_FALSE(game->cannon.in_flight());
  step(1.9);
  EXPECT_FALSE(game->isScheduled("add_ground_enemies"));
  step(0.2);
  for (const char* back : {"add_birds_to_screen", "add_birds_to_screen_from_up", "add_ground_enemies"})
    EXPECT_TRUE(game->isScheduled(back)) << back;
}

TEST_F(BlastTest, ACannonBlastThatCoversNothingStillClearsItsPicturesAndPaysZero) {
  startRun(1);
  settings->setInt("coins", 7);
  CustomSprite* far_bird = addEnemy(kind::bird, {width() - 10, height() - 10});
  game->shoot_cannon_ball();
  for (int n = 0; n < 600 && !game->getChildByTag(501); ++n) frames(1);  // until the ball bursts
  EXPECT_TRUE(game->getChildByTag(499));
  EXPECT_TRUE(game->getChildByTag(500));
  EXPECT_TRUE(game->getChildByTag(501));
  EXPECT_EQ(effectsPlayed("blast.mp3"), 1);
  step(0.55);
  EXPECT_TRUE(game->getChildByTag(500));
  EXPECT_FALSE(labelWithText("+0 Coins", game));
  step(0.1);
  EXPECT_FALSE(game->getChildByTag(499));
  EXPECT_FALSE(game->getChildByTag(500));
  EXPECT_FALSE(game->getChildByTag(501));
  EXPECT_TRUE(labelWithText("+0 Coins", game));
  EXPECT_EQ(settings->getInt("coins"), 7);
  EXPECT_TRUE(inEnemies(far_bird));
  frames(2);
  EXPECT_FALSE(game->cannon.in_flight());
}

TEST_F(BlastTest, TheCannonSweepTakesOnlyWhatTheBlastCovers) {
  startRun(1);
  settings->setInt("coins", 0);
  CustomSprite* near = addEnemy(kind::missile, blastCentre());
  CustomSprite* far_bird = addEnemy(kind::bird, {width() - 10, height() - 10});
  game->remove_all_enemies_from_screen_for_cannon();
  EXPECT_FALSE(inEnemies(near));
  EXPECT_TRUE(inEnemies(far_bird));
  EXPECT_EQ(settings->getInt("coins"), 5);
}

}  // namespace
}  // namespace gametest
