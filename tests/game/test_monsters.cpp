// Monsters: their arrival, the hover loop, the fireball's arc onto the car and their death
// with its reward.
#include <algorithm>
#include <cmath>

#include "run_test_util.h"

namespace gametest {
namespace {

class MonsterTest : public RunTest {
 protected:
  /// Drives the run to the metre where monster `number` comes (300 m apart from 300 m on).
  CustomSprite* bringMonster(int number) {
    settings->setInt("distance", 300 * number - 1);
    game->update_distance();
    EXPECT_EQ(settings->getInt("monster_no"), number);
    EXPECT_EQ(settings->getInt("monster_on_screen"), 1);
    return held(view().monster_sprite);
  }
};

TEST_F(MonsterTest, ArrivalStopsTheDistanceWitchesAndMissilesAndShowsTheBar) {
  startRun(1);
  game->schedule("update_distance", [g = game] { g->update_distance(); }, 0.25f);
  game->schedule(
      "add_missiles", [g = game] { g->missiles.spawn(false); }, 7.0f);
  game->schedule(
      "add_missiles2", [g = game] { g->missiles.spawn(true); }, 7.1f);
  game->schedule(
      "add_flappy", [g = game] { g->witches.spawn(); }, 7.0f);
  game->schedule(
      "add_birds_to_screen", [g = game] { g->birds.spawn(false); }, 2.5f);
  game->schedule(
      "add_ground_enemies", [g = game] { g->ground.spawn(); }, 1.0f);
  audioCalls();
  audio_log.clear();

  CustomSprite* monster = bringMonster(2);
  EXPECT_TRUE(view().monster_on);
  EXPECT_TRUE(view().monster_health_bar->isVisible());
  EXPECT_TRUE(view().monster.node->isVisible());
  for (const char* stopped : {"update_distance", "add_missiles", "add_missiles2", "add_flappy"})
    EXPECT_FALSE(game->isScheduled(stopped)) << stopped;
  for (const char* going : {"add_birds_to_screen", "add_ground_enemies"}) EXPECT_TRUE(game->isScheduled(going)) << going;
  EXPECT_TRUE(inEnemies(monster));
  EXPECT_EQ(monster->get_type(), kind::monster);
  EXPECT_EQ(monster->get_category(), 2);
  EXPECT_EQ(monster->get_power(), 40000);
  EXPECT_EQ(monster->getLocalZOrder(), 1000);
  EXPECT_FLOAT_EQ(monster->getScaleX(), game->scale_y);
  const float cw = monster->getContentSize().width;
  EXPECT_FLOAT_EQ(monster->getPositionX(), width() + cw * game->scale_x);
  EXPECT_GE(monster->getPositionY(), 0.3f * height() - 0.01f);
  EXPECT_LE(monster->getPositionY(), 0.7f * height() + 0.01f);

  bool music = false;
  for (const AudioCall& c : audioCalls())
    if (c.op == "playMusic" && c.file == "monsterbgmusic.mp3" && c.loop && c.volume == 0.8f) music = true;
  EXPECT_TRUE(music);
  EXPECT_EQ(effectsPlayed("monster_laugh.mp3"), 1);
}

TEST_F(MonsterTest, AfterItsEntryTheMonsterHoversAtOneOfTheSevenPointsAndThrows) {
  startRun(1);
  CustomSprite* monster = bringMonster(1);
  const float d = (width() + monster->getContentSize().width * game->scale_x) / float(view().monster_speed);
  step(d + 0.05);
  const Vec2 target = view().monster_target;
  const std::vector<Vec2> points = {{1030, 1310}, {1420, 1100}, {1735, 1350}, {930, 800},
                                    {1430, 520},  {1460, 420},  {1820, 900}};
  bool known = false;
  for (Vec2 p : points)
    if (int(target.x) == int(p.x * game->scale_x) && int(target.y) == int(p.y * game->scale_y)) known = true;
  EXPECT_TRUE(known) << target.x << "," << target.y;

  EXPECT_EQ(countOfKind(kind::fireball), 0);
  step(2.8);  // 0.8 s to the point, 2 s of hovering, then the throw
  EXPECT_EQ(countOfKind(kind::fireball), 1);
  EXPECT_EQ(enemyOfKind(kind::fireball)->getPictureName(), "fireball_mons1.png");
  EXPECT_EQ(effectsPlayed("monster_cannon_ball.mp3"), 1);
}

TEST_F(MonsterTest, TheFireballsLastLegEndsAboveWhereTheCarWasAtTheThrow) {
  startRun(1);
  CustomSprite* monster = bringMonster(3);
  monster->stopAllActions();
  monster->setPosition(0.8f * width(), 0.5f * height());
  game->monsters.throw_fireball();
  Ptr<Sprite> ball = lastEnemy();
  ASSERT_EQ(ball->getPictureName(), "fireball_mons3.png");
  EXPECT_FLOAT_EQ(ball->getPositionX(), 0.8f * width() - 130 * game->scale_x);
  EXPECT_FLOAT_EQ(ball->getPositionY(), 0.5f * height() + 50 * game->scale_y);
  const Vec2 car = view().car;
  held(view().car_body)->setPosition(car.x, car.y + 40);  // the car is elsewhere when the ball lands
  // The second leg reaches 0.95 of the height, the top of the arc.
  float highest = 0;
  for (int i = 0; i < 600 && ball->getParent(); ++i) {
    frames(1);
    highest = std::max(highest, ball->getPositionY());
  }
  EXPECT_FALSE(ball->getParent());
  EXPECT_FALSE(inEnemies(ball));
  EXPECT_NEAR(highest, 0.95f * height(), 4.0f);  // sampled once a frame
  EXPECT_NEAR(ball->getPositionX(), car.x, 0.5f);
  EXPECT_NEAR(ball->getPositionY(), car.y + 0.05f * height(), 0.5f);
}

TEST_F(MonsterTest, TheEntryMoveRepeatsForTheFirstFiveMonstersOnly) {
  for (int number : {1, 5, 6, 7}) {
    SCOPED_TRACE(number);
    startRun(1);
    CustomSprite* monster = bringMonster(number);
    const float d = (width() + monster->getContentSize().width * game->scale_x) / float(view().monster_speed);
    const Vec2 entry(width() - monster->getContentSize().width * game->scale_x, monster->getPositionY());
    // The entry runs until the first hover step takes the monster over, and ends on its point.
    const bool repeated = number <= 5;
    const Action* move = monster->getActionByTag(run_ids::kMonsterEntryTag);
    ASSERT_TRUE(move);
    EXPECT_EQ(dynamic_cast<const RepeatForever*>(move) != nullptr, repeated);
    step(d - 0.02);
    EXPECT_NEAR(monster->getPositionX(), entry.x, 0.02f * view().monster_speed + 0.5f);
    EXPECT_TRUE(monster->getActionByTag(run_ids::kMonsterEntryTag));
    step(0.05);
    EXPECT_FALSE(monster->getActionByTag(run_ids::kMonsterEntryTag));
  }
}

TEST_F(MonsterTest, NoHoverStepOrThrowOnceTheMonsterIsGone) {
  startRun(1);
  CustomSprite* monster = bringMonster(1);
  Ptr<Node> keep(monster);
  game->monsters.dies(monster);  // a hover step still due finds it gone
  monster->stopAllActions();
  game->monsters.hover(monster);
  EXPECT_EQ(monster->getNumberOfRunningActions(), 0);
  step(3.0);
  EXPECT_EQ(countOfKind(kind::fireball), 0);
}

TEST_F(MonsterTest, MonstersSixAndSevenHoverFaster) {
  for (int number : {1, 6}) {
    SCOPED_TRACE(number);
    startRun(1);
    CustomSprite* monster = bringMonster(number);
    monster->stopAllActions();
    game->monsters.hover(monster);
    const float cycle = number == 6 ? 1.8f : 2.8f;
    step(cycle - 0.05);
    EXPECT_EQ(countOfKind(kind::fireball), 0);
    step(0.1);
    EXPECT_EQ(countOfKind(kind::fireball), 1);
  }
}

// The reward is what the monster alone pays. Other enemies cleared by its death add their own
// coins to it.
struct RewardCase {
  int number;
  int power;
  int reward;
};

class MonsterRewardTest : public MonsterTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(MonsterRewardTest, DeathRestartsTheDistanceAndPaysTheRewardASecondLater) {
  const RewardCase c = GetParam();
  startRun(1);
  settings->setInt("coins", 100);
  CustomSprite* monster = bringMonster(c.number);
  EXPECT_EQ(monster->get_power(), c.power);
  // A rocket's blast has shortened the monster's bar before it dies.
  Ptr<Sprite> rocket = Sprite::create("rocket1.png");
  rocket->setPosition(200, 140);
  game->addChild(rocket, 999, GameScene::rocket_tag);
  game->remove_all_enemies_from_screen_rocket(rocket);
  ASSERT_LT(view().monster_health_bar->getScaleX(), game->scale_y);
  CustomSprite* bird = addEnemy(kind::bird, {300, 500});
  CustomSprite* ball = addEnemy(kind::fireball, {700, 500});
  Ptr<Node> keep(monster);

  game->monsters.dies(monster);
  EXPECT_EQ(settings->getInt("monster_on_screen"), 0);
  const run::RunView v = view();
  EXPECT_FALSE(v.monster_on);
  EXPECT_FALSE(monster->getParent());
  EXPECT_FALSE(inEnemies(monster));
  EXPECT_FALSE(v.monster_health_bar->isVisible());
  EXPECT_FALSE(v.monster.node->isVisible());
  EXPECT_FLOAT_EQ(v.monster_health_bar->getScaleX(), game->scale_y);
  EXPECT_FLOAT_EQ(v.monster_health_bar->getPositionX(),
                  v.monster_health_bar_anchor->getPositionX() +
                      v.monster_health_bar_anchor->getContentSize().width * game->scale_y);
  EXPECT_TRUE(game->isScheduled("update_distance"));
  EXPECT_EQ(effectsPlayed("monster_dead.mp3"), 1);
  EXPECT_EQ(spritesShowing("blue-color.jpg", game).size(), 1u);  // the shake's red flash

  step(0.9);
  EXPECT_EQ(settings->getInt("coins"), 100);
  step(0.2);
  EXPECT_EQ(settings->getInt("coins"), 100 + c.reward + 1 + 3);
  EXPECT_TRUE(labelWithText("+" + std::to_string(c.reward + 4) + " Coins", game));
  EXPECT_FALSE(inEnemies(bird));
  EXPECT_FALSE(inEnemies(ball));
  EXPECT_FALSE(ball->isVisible());
  EXPECT_TRUE(bird->isVisible());

  game->monsters.dies(monster);  // a second death pays nothing more
  step(1.2);
  EXPECT_EQ(settings->getInt("coins"), 100 + c.reward + 4);
}

INSTANTIATE_TEST_SUITE_P(ByNumber, MonsterRewardTest,
                         ::testing::Values(RewardCase{1, 20000, 250}, RewardCase{2, 40000, 500},
                                           RewardCase{3, 100000, 750}, RewardCase{4, 200000, 1000},
                                           RewardCase{5, 200000, 1000}, RewardCase{6, 200000, 1000},
                                           RewardCase{7, 200000, 1000}));

TEST_F(MonsterTest, DeathWhileTheCarIsDownDoesNotShakeTheScreen) {
  startRun(1);
  wreckCar();
  step(1);
  // The contacts that wrecked the car left their shake and flash (held under the save-me
  // prompt); the monster's death starts neither again.
  const std::vector<Sprite*> flashes = spritesShowing("blue-color.jpg", game);
  ASSERT_LE(flashes.size(), 1u);
  const int opacity = flashes.empty() ? -1 : flashes[0]->getOpacity();
  ASSERT_NE(opacity, 160);
  const Action* shake = game->getActionByTag(run_ids::kShakeTag);
  CustomSprite* monster = bringMonster(1);
  game->monsters.dies(monster);
  EXPECT_EQ(game->getActionByTag(run_ids::kShakeTag), shake);
  const std::vector<Sprite*> after = spritesShowing("blue-color.jpg", game);
  EXPECT_EQ(after.size(), flashes.size());
  if (!after.empty()) {
    EXPECT_EQ(after[0]->getOpacity(), opacity);
  }
}

TEST_F(MonsterTest, EveryHoverStepEndsOnItsPointHoweverLongTheFightLasts) {
  // Monster 1 enters over and over; the hover must still land on its points, round after round.
  for (int number : {1, 6}) {
    SCOPED_TRACE(number);
    startRun(1);
    CustomSprite* monster = bringMonster(number);
    const float d = (width() + monster->getContentSize().width * game->scale_x) / float(view().monster_speed);
    step(d + 0.01);
    Vec2 target = view().monster_target;
    Vec2 last = monster->getPosition();
    int steps_seen = 0;
    for (int frame = 0; frame < 60 * 60 && steps_seen < 20; ++frame) {
      frames(1);
      for (const run::EnemyView& e : view().enemies)
        if (e.type == kind::fireball) game->monsters.fireball_lands(held(e));  // keep the car whole
      const Vec2 now = view().monster_target;
      if (now != target || frame == 0) {
        // A new hover step has begun: the last one ended on its point.
        if (frame > 0) {
          SCOPED_TRACE(steps_seen);
          EXPECT_NEAR(last.x, target.x, 1.0);
          EXPECT_NEAR(last.y, target.y, 1.0);
        }
        ++steps_seen;
        target = now;
      }
      last = monster->getPosition();
    }
    EXPECT_GE(steps_seen, 20);
  }
}

/// Things of one kind alive under the screen now.
struct Alive {
  // Flashes are recognised by their picture and a horizontal scale of 2000, contact emitters by
  // being particle systems with tag 446.
  int flashes = 0, contact_emitters = 0;
};

TEST_F(MonsterTest, AMonsterHeldOverTheCarPilesUpNoEffects) {
  startRun(1);
  CustomSprite* monster = bringMonster(1);
  monster->stopAllActions();
  game->schedule("detect_collision", [g = game] { g->detect_collision(); }, 0.01f);
  audioCalls();
  audio_log.clear();

  auto alive = [&] {
    Alive a;
    for (Node* n : allNodes(game)) {
      if (!n->getParent()) continue;
      if (auto* s = dynamic_cast<Sprite*>(n))
        if (s->getPictureName() == "blue-color.jpg" && s->getScaleX() == 2000) ++a.flashes;
      if (dynamic_cast<engine::ParticleSystem*>(n) && n->getTag() == 446) ++a.contact_emitters;
    }
    return a;
  };
  int most_flashes = 0, most_emitters = 0;
  for (int frame = 0; frame < 180; ++frame) {  // 3 s
    monster->setPosition(view().car);
    frames(1);
    const Alive a = alive();
    most_flashes = std::max(most_flashes, a.flashes);
    most_emitters = std::max(most_emitters, a.contact_emitters);
    EXPECT_LE(std::abs(game->getPositionX()) + std::abs(game->getPositionY()), 2 * 8.0f) << "jolts added up";
  }
  EXPECT_EQ(most_flashes, 1);
  EXPECT_GE(most_emitters, 1);
  EXPECT_LE(most_emitters, 3);
  // One car-hit sound at a time: 0.3 s each over 3 s.
  const int sounds = effectsPlayed("car_hit.mp3");
  EXPECT_GE(sounds, 9);
  EXPECT_LE(sounds, 11);

  // Once it is gone, the last shake ends with the screen in its place.
  monster->setPosition(Vec2(2 * width(), 2 * height()));
  step(3);
  EXPECT_EQ(game->getPosition(), Vec2(0, 0));
  EXPECT_EQ(alive().flashes, 0);
}

TEST_F(MonsterTest, ASingleHitStillShakesFlashesAndSoundsOnce) {
  startRun(1);
  audioCalls();
  audio_log.clear();
  addEnemy(kind::bird, view().car);
  EXPECT_TRUE(game->detect_collision());
  frames(1);
  int flashes = 0;
  for (Node* n : allNodes(game))
    if (auto* s = dynamic_cast<Sprite*>(n))
      if (s->getPictureName() == "blue-color.jpg" && s->getScaleX() == 2000) {
        ++flashes;
        EXPECT_NEAR(s->getOpacity(), 160, 2);
      }
  EXPECT_EQ(flashes, 1);
  EXPECT_EQ(effectsPlayed("car_hit.mp3"), 1);
  EXPECT_NE(game->getPosition(), Vec2(0, 0));  // the jolts have begun
}

// A browser decodes a big picture in the background only when it is told ahead: each fixed
// monster's pictures are asked for 40 m before it comes, and they are the ones it then shows.
TEST_F(MonsterTest, EachFixedMonstersPicturesAreAskedForAheadAndAreTheOnesItShows) {
  startRun(1);
  // The run's end, shown in nearly every run, is asked for as the run is set up.
  for (const char* end : {"save_bg.png", "game_over_text.png"})
    EXPECT_NE(std::find(graphics.prefetched.begin(), graphics.prefetched.end(), end), graphics.prefetched.end()) << end;
  for (int number = 1; number <= 7; ++number) {
    SCOPED_TRACE(number);
    graphics.prefetched.clear();
    settings->setInt("distance", 300 * number - 41);
    game->update_distance();  // 40 m before the monster
    const std::vector<std::string> asked = graphics.prefetched;
    EXPECT_FALSE(view().monster_on);
    EXPECT_NE(std::find(asked.begin(), asked.end(), "fireball_mons" + std::to_string(number) + ".png"), asked.end());
    if (number == 5) {  // which of its two looks comes is rolled only when it appears
      for (const char* look : {"mons51.png", "mons511.png"})
        EXPECT_NE(std::find(asked.begin(), asked.end(), look), asked.end()) << look;
    }
    CustomSprite shown;
    shown.initialize_animations(kind::monster, number);
    ASSERT_FALSE(shown.get_moving_animation()->getFrames().empty());
    for (const std::string& frame : shown.get_moving_animation()->getFrames())
      EXPECT_NE(std::find(asked.begin(), asked.end(), frame), asked.end()) << frame;
  }
}

}  // namespace
}  // namespace gametest
