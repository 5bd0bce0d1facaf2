// Blasts and screen clears: damage to the monster by number, the fling directions at the
// dividing x, what each sweep pays, and the cannon's explosion.
#include "run_test_util.h"

namespace gametest {
namespace {

// Shared helpers for the two weapons. The cannon is fired through its button and has to fly, burst
// and then sweep, so its helpers let time pass. The rocket's sweep is called directly with a
// sprite placed by hand and has its effect at once. The bar helpers work out the ends of the
// health bar, whose position changes together with its scale.
class BlastTest : public RunTest {
 protected:
  /// The middle of the cannon's blast area, which lies in front of the car.
  Vec2 blastCentre() const {
    // The area begins 0.375 of the car's scaled width to the right of the car's position and is
    // three widths wide, so its middle lies 1.875 widths to the right. Vertically it is a quarter
    // of the scaled height down and one and a half up, 1.25 heights above the car's position.
    const Vec2 car = view().car;
    const Size size = view().car_body->getContentSize();
    const float s = game->scale_y;
    return {car.x + size.width * 0.75f * s / 2 + 1.5f * size.width * s, car.y - size.height / 2 * s / 2 + 1.5f * size.height * s};
  }
  CustomSprite* monsterInBlast(int number) {
    // The monster's number goes into the settings and also into the enemy as its category, and
    // monster_on_screen marks it as alive. The tests that start with a dead monster set that mark
    // back to 0.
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
  float barScale() const { return view().monster_health_bar->getScaleX(); }
  /// Fires the cannon with its button, as a player does before the shop comes up.
  void fireCannon() {
    press(hudButton(run_ids::kCannonButton));
    ASSERT_TRUE(view().cannon.flying);
  }
  /// Fires the cannon and lets its ball fly, burst and its blast sweep the area in front of the
  /// car (0.6 s after the burst shows).
  void blastWithCannon() {
    // The wait ends when the node tagged 500 appears, with a limit of 300 frames (5 s) so that a
    // ball that never bursts fails the test instead of hanging it. The 0.65 s after that go just
    // past the sweep, which takes the node away again.
    fireCannon();
    for (int i = 0; i < 300 && !game->getChildByTag(500); ++i) frames(1);
    ASSERT_TRUE(game->getChildByTag(500)) << "the ball never burst";
    step(0.65);
    ASSERT_FALSE(game->getChildByTag(500)) << "the blast has not swept yet";
  }
  /// The bar's left end, which every change of its scale keeps in place.
  float barLeft() const {
    // The position is the bar's centre, so the left end is half the scaled width before it.
    // Changing the scale alone would move both ends, so the game must shift the bar too.
    const Node* bar = view().monster_health_bar;
    return bar->getPositionX() - bar->getContentSize().width / 2 * bar->getScaleX();
  }
  float anchorRight() const {
    // The bar begins where this node ends, so its right edge is the place the bar's left end must
    // keep.
    const Node* anchor = view().monster_health_bar_anchor;
    return anchor->getPositionX() + anchor->getContentSize().width / 2 * game->scale_y;
  }
};

// ---- Damage to the monster --------------------------------------------------------------------

struct BlastCase {
  int number;
  int start_power;
  int cannon_damage;
  // A hit shortens the bar by its full scale divided by this number, not by a share worked out
  // from the power. For monster 1 that is 1/6.7, about 0.149, against 3000/20000 = 0.15 of its
  // power.
  float cannon_divisor;
  int rocket_damage;
  float rocket_divisor;
};

class MonsterBlastTest : public BlastTest, public ::testing::WithParamInterface<BlastCase> {};

// Traced for monster 1: power goes from 20000 to 17000 by the cannon and to 10500 by the rocket.
// The bar keeps 1 - 1/6.7 - 1/3.1, about 0.528 of its full scale, close to the 0.525 of power that
// is left.
TEST_P(MonsterBlastTest, CannonAndRocketHitTheMonsterByItsNumber) {
  const BlastCase c = GetParam();
  startRun(1);
  CustomSprite* monster = monsterInBlast(c.number);
  // The starting power comes from the category given to set_values, and a full bar has the game's
  // own scale. The later sums rest on both, so they are checked first.
  ASSERT_EQ(monster->get_power(), c.start_power);
  const float s = game->scale_y;
  ASSERT_FLOAT_EQ(barScale(), s);

  blastWithCannon();
  EXPECT_EQ(monster->get_power(), c.start_power - c.cannon_damage);
  EXPECT_NEAR(barScale(), s - s / c.cannon_divisor, 1e-5);
  EXPECT_NEAR(barLeft(), anchorRight(), 0.01);
  EXPECT_TRUE(inEnemies(monster));  // the monster is hit, never flung

  Ptr<Sprite> rocket = rocketAt(200);
  // The sweep acts within the call, so the power and the bar are read without letting a frame
  // pass.
  game->remove_all_enemies_from_screen_rocket(rocket);
  EXPECT_EQ(monster->get_power(), c.start_power - c.cannon_damage - c.rocket_damage);
  EXPECT_NEAR(barScale(), s - s / c.cannon_divisor - s / c.rocket_divisor, 1e-5);
  EXPECT_NEAR(barLeft(), anchorRight(), 0.01);
  EXPECT_TRUE(monster->getParent());
}

// Monsters 4 to 7 share one set of figures. There the divisors match the power exactly: 20000 of
// 200000 is a tenth and 10000 is a twentieth.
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
  // Play never leaves the bar shorter than the monster's health (each hit takes a little less
  // of the bar than of the power), so only a bar cut short by hand shows the guard.
  for (Node* bar : allNodes(view().monster_health_bar)) {
    // allNodes lists its root first, so the loop changes only the bar and then stops. It also
    // gives the tree's own node, which can be changed, where the view gives a const one.
    bar->setScaleX(game->scale_y / 10);
    break;
  }
  Ptr<Sprite> rocket = rocketAt(200);
  game->remove_all_enemies_from_screen_rocket(rocket);
  // The rocket would take 1/3.1 of the full scale from a bar that has only a tenth left. The
  // result would be negative, so the bar is held at this tiny positive scale.
  EXPECT_FLOAT_EQ(barScale(), 0.0001f);
}

TEST_F(BlastTest, ABlastThatEndsTheMonsterPaysItsRewardASecondLater) {
  startRun(1);
  settings->setInt("coins", 0);
  CustomSprite* monster = monsterInBlast(1);
  // With 5000 left the monster survives the cannon's 3000 and dies of the rocket's 6500. Its power
  // then reads 0, not -4500.
  monster->set_power(5000);
  // Death takes the monster out of the tree, so a reference is held to read its power and parent
  // afterwards.
  Ptr<Node> keep(monster);
  blastWithCannon();
  EXPECT_EQ(monster->get_power(), 2000);
  EXPECT_TRUE(monster->getParent());
  Ptr<Sprite> rocket = rocketAt(200);
  game->remove_all_enemies_from_screen_rocket(rocket);
  EXPECT_EQ(monster->get_power(), 0);
  EXPECT_FALSE(monster->getParent());
  EXPECT_EQ(settings->getInt("monster_on_screen"), 0);
  // The reward is not paid by the hit itself. The balance is still 0 here and reaches 250 only
  // after the second that follows.
  EXPECT_EQ(settings->getInt("coins"), 0);
  step(1.1);
  EXPECT_EQ(settings->getInt("coins"), 250);
}

TEST_F(BlastTest, AMonsterAlreadyDeadIsNotHitAgain) {
  startRun(1);
  CustomSprite* monster = monsterInBlast(2);
  // The monster stays in the blast area with its power and its on-screen mark both at 0, so a
  // blast that covers it must change neither its bar nor its place in the tree.
  monster->set_power(0);
  settings->setInt("monster_on_screen", 0);
  const float bar = barScale();
  blastWithCannon();
  EXPECT_EQ(monster->get_power(), 0);
  EXPECT_FLOAT_EQ(barScale(), bar);
  EXPECT_TRUE(monster->getParent());  // no second death
}

// ---- Fling directions ---------------------------------------------------------------------------

TEST_F(BlastTest, TheMonsterSweepFlingsAnEnemyExactlyAtTheMiddleToTheLeft) {
  startRun(1);
  const float mid = width() / 2;
  // Three birds one unit apart pin down the dividing line: the one exactly on it has to go with
  // the left side.
  CustomSprite* left = addEnemy(kind::bird, {mid - 1, 400});
  CustomSprite* middle = addEnemy(kind::bird, {mid, 400});
  CustomSprite* right = addEnemy(kind::bird, {mid + 1, 400});
  CustomSprite* monster = monsterInBlast(1);
  // The death is called directly, so no weapon's blast can take the birds before the monster's own
  // sweep does.
  game->monsters.dies(monster);
  step(1.05);  // the sweep comes a second after the monster's death
  EXPECT_FALSE(inEnemies(left) || inEnemies(middle) || inEnemies(right));
  // The birds have left the array but are still flying. It takes some flight time before their
  // positions show which way they were sent.
  step(1.0);
  EXPECT_LT(left->getPositionX(), mid - 1);
  EXPECT_LT(middle->getPositionX(), mid);
  EXPECT_GT(right->getPositionX(), mid + 1);
}

TEST_F(BlastTest, TheCannonSweepFlingsAnEnemyExactlyAtTheMiddleToTheLeft) {
  startRun(1);
  const float mid = width() / 2;
  // The blast in front of the car covers the middle of the screen.
  const float car_width = view().car_body->getContentSize().width * game->scale_y;
  // Makes sure the middle of the screen lies inside the blast with ten units to spare on both
  // sides. Otherwise the two enemies might not be swept at all and the test would say nothing
  // about direction.
  ASSERT_LT(view().car.x + car_width * 0.75f / 2, mid - 10);
  ASSERT_GT(view().car.x + car_width * 0.75f / 2 + 3 * car_width, mid + 10);
  const float y = blastCentre().y;
  CustomSprite* middle = addEnemy(kind::ground_run, {mid, y});
  CustomSprite* right = addEnemy(kind::ground_run, {mid + 1, y});
  blastWithCannon();
  EXPECT_FALSE(inEnemies(middle) || inEnemies(right));
  step(1.0);
  EXPECT_LT(middle->getPositionX(), mid);
  EXPECT_GT(right->getPositionX(), mid + 1);
}

TEST_F(BlastTest, TheRocketSweepFlingsAnEnemyExactlyAtTheRocketToTheLeft) {
  startRun(1);
  // The rocket stands at 300, well left of the middle of the 1024 wide window. An enemy at 301
  // that flies right therefore proves that the split is at the rocket and not at the middle.
  Ptr<Sprite> rocket = rocketAt(300);
  CustomSprite* at = addEnemy(kind::witch, {300, 400});
  CustomSprite* right = addEnemy(kind::witch, {301, 400});
  CustomSprite* far_left = addEnemy(kind::bird, {20, 600});  // the rocket sweep takes everything
  game->remove_all_enemies_from_screen_rocket(rocket);
  EXPECT_TRUE(view().enemies.empty());
  step(1.0);
  EXPECT_LT(at->getPositionX(), 300);
  EXPECT_GT(right->getPositionX(), 301);
  EXPECT_LT(far_left->getPositionX(), 20);
}

TEST_F(BlastTest, ASweptEnemyLeavesTheArrayAtOnceAndTheScreenThreeSecondsLater) {
  startRun(1);
  // Enough coins to pay for going on after the wreck.
  settings->setInt("coins", 600);
  wreckCar();
  step(0.6);  // the save-me prompt is in
  CustomSprite* bird = addEnemy(kind::bird, {700, 400});
  Ptr<Node> keep(bird);
  // A missing menu is passed on as a null button, which makes press fail. Given a null root,
  // buttonWithTag would search the whole running scene and could press some other button with tag
  // 1.
  press(view().overlay_menu ? buttonWithTag(1, view().overlay_menu) : nullptr);  // pays to continue
  EXPECT_FALSE(inEnemies(bird));
  // The checks at 2.9 s and 3.1 s close in on the moment of removal.
  step(2.9);
  EXPECT_TRUE(bird->getParent());
  EXPECT_NE(bird->getRotation(), 0.0f);  // it spins as it flies
  step(0.2);
  EXPECT_FALSE(bird->getParent());
  // The bird started right of the middle, so its flight ends two screen widths along and at half
  // height: 2048 and 384 in this window.
  EXPECT_NEAR(bird->getPositionX(), 2 * width(), 0.5f);
  EXPECT_NEAR(bird->getPositionY(), height() / 2, 0.5f);
}

TEST_F(BlastTest, TheRocketSendsAFireballOffWithoutSpinning) {
  startRun(1);
  CustomSprite* ball = addEnemy(kind::fireball, {600, 500});
  // An endless spin and a pull towards x = 100 are already running on the ball. The sweep has to
  // stop both, or they would go on turning it and drawing it left against the fling.
  ball->runAction(RepeatForever::create(RotateBy::create(0.5f, 360)));
  ball->runAction(MoveTo::create(5.0f, Vec2(100, 100)));  // its arc
  CustomSprite* bird = addEnemy(kind::bird, {600, 400});
  Ptr<Sprite> rocket = rocketAt(200);
  game->remove_all_enemies_from_screen_rocket(rocket);
  // Read after the sweep, so the comparison a second later covers only what happens during the
  // flight.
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
  // The amounts follow the order of the kinds above: 1 for the bird and for each of the three
  // ground kinds, 5 each for the witch and the missile, 3 for the fireball. That is 17, and 40 +
  // 17 gives the 57 on the coins label.
  const int paid = 1 + 1 + 1 + 1 + 5 + 5 + 3;
  EXPECT_EQ(settings->getInt("coins"), 40 + paid);
  Label* reward = labelWithText("+17 Coins", game);
  ASSERT_TRUE(reward);
  EXPECT_EQ(reward, view().reward.node);
  EXPECT_EQ(reward->getLocalZOrder(), run_ids::kHudZ);
  EXPECT_TRUE(reward->getColor() == Color3B::red());
  EXPECT_TRUE(labelWithText("Coins: 57", game));
  step(1.9);
  EXPECT_FALSE(reward->getParent());  // faded out and removed
}

TEST_F(BlastTest, TheRocketPausesBirdAndGroundSpawnersForTwoSeconds) {
  startRun(1);
  // The ball is put in the air first, because the test also checks that the rocket's sweep ends
  // its flight.
  fireCannon();
  closeShop();
  step(0.2);  // the spawners start
  Ptr<Sprite> rocket = rocketAt(200);
  game->remove_all_enemies_from_screen_rocket(rocket);
  for (const char* paused : {"add_birds_to_screen", "add_birds_to_screen_from_up", "add_ground_enemies"})
    EXPECT_FALSE(game->isScheduled(paused)) << paused;
  // The sweep pauses only the three spawners above; this one keeps its schedule.
  EXPECT_TRUE(game->isScheduled("add_flappy"));
  frames(1);
  EXPECT_FALSE(view().cannon.flying);
  // With the frame already run this makes about 1.92 s, still inside the pause. The next 0.2 s go
  // past its end.
  step(1.9);
  EXPECT_FALSE(game->isScheduled("add_ground_enemies"));
  step(0.2);
  for (const char* back : {"add_birds_to_screen", "add_birds_to_screen_from_up", "add_ground_enemies"})
    EXPECT_TRUE(game->isScheduled(back)) << back;
}

TEST_F(BlastTest, ACannonBlastThatCoversNothingStillClearsItsPicturesAndPaysZero) {
  startRun(1);
  settings->setInt("coins", 7);
  // Ten units from the top right corner, far outside the blast.
  CustomSprite* far_bird = addEnemy(kind::bird, {width() - 10, height() - 10});
  fireCannon();
  for (int i = 0; i < 300 && !game->getChildByTag(500); ++i) frames(1);  // the ball bursts
  EXPECT_TRUE(game->getChildByTag(499));
  EXPECT_TRUE(game->getChildByTag(500));
  EXPECT_TRUE(game->getChildByTag(501));
  EXPECT_EQ(effectsPlayed("blast.mp3"), 1);
  // Just short of the 0.6 s at which the sweep comes, so the pictures are still up and nothing has
  // been paid. The next 0.1 s carries it past that moment.
  step(0.55);
  EXPECT_TRUE(game->getChildByTag(500));
  EXPECT_FALSE(labelWithText("+0 Coins", game));
  step(0.1);
  EXPECT_FALSE(game->getChildByTag(499));
  EXPECT_FALSE(game->getChildByTag(500));
  EXPECT_FALSE(game->getChildByTag(501));
  // The reward label comes up even when the sum is 0.
  EXPECT_TRUE(labelWithText("+0 Coins", game));
  EXPECT_EQ(settings->getInt("coins"), 7);
  EXPECT_TRUE(inEnemies(far_bird));
  frames(2);
  EXPECT_FALSE(view().cannon.flying);
}

TEST_F(BlastTest, TheCannonSweepTakesOnlyWhatTheBlastCovers) {
  startRun(1);
  settings->setInt("coins", 0);
  CustomSprite* near = addEnemy(kind::missile, blastCentre());
  CustomSprite* far_bird = addEnemy(kind::bird, {width() - 10, height() - 10});
  blastWithCannon();
  EXPECT_FALSE(inEnemies(near));
  EXPECT_TRUE(inEnemies(far_bird));
  // The missile alone pays 5. Had the far bird been taken as well, the balance would be 6.
  EXPECT_EQ(settings->getInt("coins"), 5);
}

}  // namespace
}  // namespace gametest
