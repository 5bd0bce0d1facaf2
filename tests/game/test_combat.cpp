// Aiming, weapons, collisions and rewards, and the typed sprite's catalogue.
#include <cmath>

#include "first_half_util.h"

namespace gametest {
namespace {

using CombatTest = FirstHalfTest;

// Each expected target carries the touch's slope from the car's height over 1064 pixels and drops
// the fraction: 0.5 * 1064 + 157.5 = 689.5 gives 689, and -532 + 157.5 = -374.5 gives -374. A
// touch behind and below has the same slope, -50 / -100 = 0.5, as one ahead and above, so both
// expect the same target.
TEST_F(CombatTest, AimingQuadrants) {
  startRun();
  closeShop();
  const Vec2 car = view().car;
  ASSERT_EQ(car, Vec2(135, 157.5f));  // on the 1024 x 768 screen
  // The target lies one screen width plus half the close button's picture (80) out, 1064.
  struct Case {
    const char* name;
    Vec2 touch;
    Vec2 aim;
    float flight;    // seconds at 960 pixels a second, from the car to the target
    bool rising;     // target above the car
  };
  for (Case c : {Case{"ahead above", car + Vec2(100, 50), {1064, 689}, 1.114633f, true},
                 Case{"ahead below", car + Vec2(100, -50), {1064, -374}, 1.114633f, false},
                 Case{"behind above", car + Vec2(-100, 50), {-1064, 374}, 1.269063f, true},
                 Case{"behind below", car + Vec2(-100, -50), {1064, 689}, 1.114633f, true}}) {
    SCOPED_TRACE(c.name);
    tapAt(c.touch);
    const run::RunView v = view();
    EXPECT_FLOAT_EQ(v.aim.x, c.aim.x);
    EXPECT_FLOAT_EQ(v.aim.y, c.aim.y);
    EXPECT_EQ(v.aim.y > car.y, c.rising);
    // The times fit whole-pixel offsets: from (135, 157.5) to (1064, 689) they are 929 and 531, a
    // path of 1070.05 pixels, and 1070.05 / 960 = 1.114633 s. With 531.5 kept it would be about
    // 1.11489, well outside this tolerance.
    EXPECT_NEAR(v.bullet_flight_time, c.flight, 1e-5);
  }
}

TEST_F(CombatTest, ATouchStraightAboveTheCarGivesAFiniteAim) {
  startRun();
  closeShop();
  const Vec2 car = view().car;
  // At 0.4 pixels sideways the slope is 500 for the first touch and -250 for the second, and it
  // would have no finite value if the offset were cut to whole pixels. Both touches must aim above
  // the car, even the one made below it.
  for (float dy : {200.0f, -100.0f}) {
    tapAt(car + Vec2(0.4f, dy));
    const run::RunView v = view();
    EXPECT_TRUE(std::isfinite(v.aim.x));
    EXPECT_TRUE(std::isfinite(v.aim.y));
    EXPECT_GT(v.aim.y, car.y);
    EXPECT_TRUE(std::isfinite(v.bullet_flight_time));
    EXPECT_GT(v.bullet_flight_time, 0);
  }
}

TEST_F(CombatTest, BulletsPerShotFollowTheDamageBoosts) {
  struct Case { int triple, twice, bullets; };
  // With both boosts on, the triple one wins: three bullets, not five or six.
  for (Case c : {Case{0, 0, 1}, Case{0, 1, 2}, Case{1, 0, 3}, Case{1, 1, 3}}) {
    SCOPED_TRACE(c.bullets);
    startRun();
    closeShop();
    // Emptied so that the count below covers the tap alone: one gun sound however many bullets
    // leave.
    audio_log.clear();
    // The boosts are written after the run has begun, so the shot has to pick them up when it is
    // fired.
    settings->setInt("triple_damage", c.triple);
    settings->setInt("double_damage", c.twice);
    tapAt(view().car + Vec2(300, 100));
    EXPECT_EQ(view().projectiles.size(), size_t(c.bullets));
    EXPECT_EQ(effectsPlayed("gun.mp3"), 1);
    audio_log.clear();
  }
}

TEST_F(CombatTest, NoShotWhilePausedAndABulletLeavesWhenItArrives) {
  startRun();
  closeShop();
  press(hudButton(run_ids::kPauseButton));
  ASSERT_TRUE(view().paused);
  tapAt(view().car + Vec2(300, 300));
  EXPECT_TRUE(view().projectiles.empty());
  step(0.6);  // the panel slides in
  press(buttonWithTag(run_ids::kResumeButton, view().overlay_menu));
  ASSERT_FALSE(view().paused);
  tapAt(view().car + Vec2(300, 300));
  ASSERT_EQ(view().projectiles.size(), 1u);
  // A bullet that has arrived must leave both the list and the screen, so each is checked.
  step(view().bullet_flight_time + 0.1);
  EXPECT_TRUE(view().projectiles.empty());
  EXPECT_TRUE(spritesShowing("bullet0.png", game).empty());
}

// The shop is left open here, unlike in the aiming tests, since the purchase at the end needs it.
// The run begins with two cannon balls and one rocket: the first shot leaves one ball, and presses
// during its flight take nothing from either stock.
TEST_F(CombatTest, CannonStockAndTheWeaponsLock) {
  startRun();
  MenuItem* cannon = hudButton(run_ids::kCannonButton);
  MenuItem* rocket = hudButton(run_ids::kRocketButton);
  press(cannon);
  EXPECT_TRUE(view().cannon.flying);
  EXPECT_EQ(settings->getInt("total_cannons"), 1);
  EXPECT_EQ(view().cannon.count.text, "x 1");
  // While the ball flies neither weapon fires.
  press(cannon);
  press(rocket);
  EXPECT_EQ(settings->getInt("total_cannons"), 1);
  EXPECT_EQ(settings->getInt("total_rockets"), 1);
  EXPECT_FALSE(view().rocket.flying);
  // The wait ends with the blast, whatever its length; the limit of 600 frames keeps a ball that
  // never bursts from hanging the test, and the assertion after the loop reports it.
  for (int i = 0; i < 600 && view().cannon.flying; ++i) frames(1);  // the ball bursts, its blast sweeps
  ASSERT_FALSE(view().cannon.flying);
  press(cannon);
  EXPECT_EQ(settings->getInt("total_cannons"), 0);
  EXPECT_TRUE(view().cannon.button->getColor() == Color3B::red());
  EXPECT_TRUE(view().cannon.refill.node->isVisible());
  EXPECT_TRUE(view().cannon.empty_cover);
  // One bought in the shop before the run refills it as its timer would.
  settings->setInt("coins", 1000);
  // The item is looked up in the shop's layer, so the shop has to be the open panel before the
  // press.
  if (view().panel != run::Panel::Shop) step(1.5);
  press(buttonWithTag(RunShop::kCannonItem, shopLayer()));
  EXPECT_EQ(settings->getInt("total_cannons"), 1);
  EXPECT_TRUE(view().cannon.button->getColor() == Color3B::green());
  EXPECT_FALSE(view().cannon.refill.node->isVisible());
}

TEST_F(CombatTest, ACannonBallBurstsAboveTheRoadOrIsDroppedOffScreen) {
  for (Vec2 size : {Vec2(1024, 768), Vec2(2048, 1536), Vec2(320, 240)}) {
    SCOPED_TRACE(size.x);
    // Set before the run starts, so that the ball's step is chosen for this size: widths 1024 and
    // 320 expect 300, 2048 expects 500.
    director()->setWinSize({size.x, size.y});
    startRun();
    press(hudButton(run_ids::kCannonButton));
    ASSERT_TRUE(view().cannon.flying);
    EXPECT_EQ(reported("cannon_ball_dx"), size.x < 1200 ? 300 : 500);
    EXPECT_EQ(spritesShowing("canon_ball.png", game).size(), 1u);
    step(4);
    // However the ball ends, its scheduled step must stop as well as its picture go, or the step
    // would run on with no ball to move.
    EXPECT_FALSE(game->isScheduled("make_projectile_cannon_ball"));
    EXPECT_TRUE(spritesShowing("canon_ball.png", game).empty());
  }
}

TEST_F(CombatTest, ARocketFliesOffAndFreesTheWeapons) {
  startRun();
  press(hudButton(run_ids::kRocketButton));
  EXPECT_TRUE(view().rocket.flying);
  // The rocket shares this list with the bullets; its tag tells it apart.
  ASSERT_EQ(view().projectiles.size(), 1u);
  EXPECT_EQ(view().projectiles[0]->getTag(), 555);
  EXPECT_EQ(settings->getInt("total_rockets"), 0);
  EXPECT_TRUE(view().rocket.empty_cover);
  step(2.1);
  EXPECT_FALSE(view().rocket.flying);
  EXPECT_TRUE(view().projectiles.empty());
}

TEST_F(CombatTest, HealthBarBucketsByCarLevel) {
  // Every contact takes 100, 200 or 500 and a pack gives half the maximum: the healths play
  // leaves are whole hundreds, and each bucket of the bar is met at one. (Below zero the bar
  // shows for one tick only: AMissileTakesALevelOneCarBelowZero... follows it.)
  struct Case { int level, health; float fraction; };
  // The fractions are steps set for each level, not a plain division: at level 3, 500 of 600 is
  // 0.833 but shows 0.85, and 300 of 600 shows 0.52. Level 0 expects 0.2 for 200, as if out of
  // 1000.
  const Case cases[] = {{1, 200, 1.0f},   {1, 100, 0.5f},  {2, 400, 1.0f},  {2, 300, 0.75f},
                        {2, 100, 0.25f},  {3, 600, 1.0f},  {3, 500, 0.85f}, {3, 400, 0.68f}, {3, 300, 0.52f},
                        {3, 200, 0.34f},  {3, 100, 0.17f}, {4, 1000, 1.0f}, {4, 900, 0.9f},  {4, 100, 0.1f},
                        {0, 200, 0.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.health));
    startRun(c.level);
    hurtCar(view().max_health - c.health);
    const run::RunView v = view();
    EXPECT_NEAR(v.health_fraction, c.fraction, 1e-6);
    EXPECT_NEAR(v.health_bar->getScaleX(), game->scale_y * c.fraction, 1e-6);
    // The bar is placed by its centre, so a smaller scale alone would pull in both ends. Its
    // position has to move with the scale to keep the left end against the anchor's right edge.
    const float anchor_right =
        v.health_bar_anchor->getPositionX() + v.health_bar_anchor->getContentSize().width / 2 * game->scale_y;
    const float bar_left =
        v.health_bar->getPositionX() - v.health_bar->getContentSize().width / 2 * v.health_bar->getScaleX();
    EXPECT_NEAR(bar_left, anchor_right, 0.01);
  }
}

TEST_F(CombatTest, OneContactPerTick) {
  startRun(4);
  const Vec2 car = view().car;
  Ptr<CustomSprite> first = addEnemy(kind::missile, car);
  Ptr<CustomSprite> second = addEnemy(kind::bird, car);
  // One call stands for one tick's check. The missile, added first, is met first: 1000 - 500 =
  // 500, while the bird stays in the list though it touches the car too. The next call takes the
  // bird and 100 more.
  game->game_over();
  EXPECT_EQ(view().health, 500);
  EXPECT_FALSE(first->getParent());
  EXPECT_EQ(view().enemies.size(), 1u);
  EXPECT_EQ(effectsPlayed("car_hit.mp3"), 1);
  game->game_over();
  EXPECT_EQ(view().health, 400);
  EXPECT_FALSE(second->getParent());
  EXPECT_TRUE(view().enemies.empty());
  EXPECT_FALSE(game->detect_collision());
}

TEST_F(CombatTest, AContactBlinksEveryPartOfTheCarAndASecondRestartsTheBlink) {
  startRun(4);
  const run::RunView v = view();
  const std::vector<const Node*> parts = {v.car_body, v.back_wheel, v.front_wheel, v.gun_barrel};
  auto opacity = [](const Node* part) { return int(static_cast<const Sprite*>(part)->getOpacity()); };
  std::vector<int> running;
  // A part may already run actions of its own, so blinks are counted above this starting number.
  for (const Node* part : parts) running.push_back(part->getNumberOfRunningActions());
  // After each step: the opacity every part shows, and how many blinks run on it.
  auto expect_parts = [&](int shows, int blinks) {
    for (size_t i = 0; i < parts.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(opacity(parts[i]), shows, 3);
      EXPECT_EQ(parts[i]->getNumberOfRunningActions(), running[i] + blinks);
    }
  };

  addEnemy(kind::bird, v.car);
  game->game_over();
  step(0.1);
  // The blink falls from 255 to 102 in 0.1 s and climbs back at the same pace, so 0.05 s later it
  // stands at 102 + 153 / 2, about 178. The second contact starts from there without a jump,
  // reaches 102 after another 0.1 s and is over within 0.25 s.
  expect_parts(102, 1);
  step(0.05);  // on the way back up
  addEnemy(kind::bird, v.car);
  game->game_over();
  expect_parts(178, 1);  // the second contact's blink takes the place of the first
  step(0.1);
  expect_parts(102, 1);
  step(0.15);
  expect_parts(255, 0);
  EXPECT_EQ(view().health, 800);
}

TEST_F(CombatTest, DamageToTheCarByKind) {
  struct Case { int type, lost; bool stays; };
  for (Case c : {Case{kind::ground_run, 100, false}, Case{kind::ground_stone, 200, false},
                 Case{kind::ground_vick, 200, false}, Case{kind::witch, 200, false}, Case{kind::bird, 100, false},
                 Case{kind::missile, 500, false}, Case{kind::fireball, 200, false}, Case{kind::monster, 0, true}}) {
    SCOPED_TRACE(c.type);
    // Level 4 starts with 1000 health, enough to outlast the missile's 500, so every loss can be
    // read off directly.
    startRun(4);
    addEnemy(c.type, view().car, c.type == kind::monster ? 1 : 0);
    // Touching a monster counts as a contact although it costs no health and leaves the monster in
    // place.
    EXPECT_TRUE(game->detect_collision());
    EXPECT_EQ(view().health, 1000 - c.lost);
    EXPECT_EQ(view().enemies.size(), c.stays ? 1u : 0u);
  }
}

TEST_F(CombatTest, AMissileTakesALevelOneCarBelowZeroAndTheNextTickOpensTheSaveMe) {
  startRun(1);
  addEnemy(kind::missile, view().car);
  game->game_over();
  // A level 1 car has 200, and 200 - 500 = -300. The bar still shows half after this tick; the
  // next call finds the car down and cuts the bar to a sliver, not to zero.
  EXPECT_EQ(view().health, -300);
  EXPECT_NEAR(view().health_bar->getScaleX(), game->scale_y * 0.5f, 1e-6);
  game->game_over();
  EXPECT_FLOAT_EQ(view().health_bar->getScaleX(), 0.0001f);
  EXPECT_TRUE(view().car_down);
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
    // Holding the enemy here keeps it alive once the game has dropped it, so its power and parent
    // can still be read below.
    Ptr<CustomSprite> enemy = addEnemy(c.type, Vec2(800, 600));
    // The checks come before each shot, so the reward may arrive only with the last hit: a witch
    // takes ten hits of 100 and pays nothing for the first nine.
    for (int i = 0; i < c.hits; ++i) {
      EXPECT_TRUE(inEnemies(enemy));
      EXPECT_EQ(settings->getInt("coins"), 0);
      addBullet(Vec2(800, 600));
      // The result tells of contacts with the car only, so a bullet's hit still gives false.
      EXPECT_FALSE(game->detect_collision());
      EXPECT_TRUE(view().projectiles.empty());  // the bullet is used up
    }
    EXPECT_EQ(enemy->get_power(), 0);
    EXPECT_EQ(settings->getInt("coins"), c.coins);
    EXPECT_TRUE(view().enemies.empty());
    EXPECT_EQ(view().coins.text, "Coins: " + std::to_string(c.coins));
    if (c.label) {
      Label* shown = labelWithText("+5 Coins", game);
      ASSERT_TRUE(shown);
      // Both labels read the same, so only the node tells which of the two was used.
      EXPECT_EQ(std::string(c.label) == "reward_label" ? view().reward.node : view().booster_coins.node, shown);
    }
    step(0.7);
    EXPECT_FALSE(enemy->getParent());
  }
}

TEST_F(CombatTest, BulletsHitWiderBoxesForBigGroundKinds) {
  // A bullet just outside a bird's box (1.1) but inside a fire troop's (1.8).
  for (auto [type, hit] : {std::pair{kind::bird, false}, std::pair{kind::ground_fire, true}}) {
    SCOPED_TRACE(type);
    startRun();
    Ptr<CustomSprite> enemy = addEnemy(type, Vec2(600, 400));
    const float half = enemy->getContentSize().width / 2 * game->scale_y;
    Ptr<Sprite> bullet = addBullet(Vec2(0, 400));
    // The gap of 1.4 half widths lies between the bird's 1.1 and the fire troop's 1.8. It is
    // measured with the bullet's own width, so the bullet is made first and moved afterwards.
    bullet->setPositionX(600 + half * 1.4f + bullet->getContentSize().width / 2 * game->scale_y / 2);
    game->detect_collision();
    // A hit shows as lost power: under 100 for the bird, under 500 for the troop.
    EXPECT_EQ(enemy->get_power() < 100 || (type != kind::bird && enemy->get_power() < 500), hit);
  }
}

TEST_F(CombatTest, MonsterHitsShrinkItsBar) {
  startRun();
  settings->setInt("distance", 299);
  game->update_distance();  // the first monster comes at 300 m, with its bar
  ASSERT_EQ(settings->getInt("monster_no"), 1);
  ASSERT_TRUE(view().monster_health_bar->isVisible());
  Ptr<CustomSprite> monster(held(view().monster_sprite));
  // Its own movement would carry it away from the bullet placed at the same point.
  monster->stopAllActions();
  monster->setPosition(700, 400);
  addBullet(Vec2(700, 400));
  game->detect_collision();
  EXPECT_EQ(monster->get_power(), 19900);
  // One hit of 100 out of 20000 is 1/200 of the power, so the bar loses 1/200 of its full scale.
  EXPECT_NEAR(view().monster_health_bar->getScaleX(), game->scale_y - game->scale_y / 200, 1e-6);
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
    // The starting picture doesn't matter: the type and category passed next decide the power and
    // the frames.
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
  // No power is set for this pair, so the 42 given before must survive.
  odd->set_values(8, 9);
  EXPECT_EQ(odd->get_power(), 42);
  // A missing picture gives an empty sprite of width 0, not null.
  Ptr<CustomSprite> missing = CustomSprite::create("no_such_picture.png");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->getContentSize().width, 0);
}

TEST_F(CombatTest, MonsterFiveHasTwoLooks) {
  std::set<std::string> looks;
  // The look is drawn at random. If both are equally likely, 40 sprites share one look with a
  // chance of 2 in 2^40, so a failure here means that a look is gone.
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
