// Ground troops: which kind a roll gives under each stage's spawn values, and how a troop
// walks in along its lane and leaves.
#include <set>

#include "run_test_util.h"

namespace gametest {
namespace {

// The spawn values the stages write, entries 0 to 9.
std::vector<int> stageSwitches(int stage) {
  // Each row holds rising upper bounds for a roll from 0 to 99. In stage 7 entries 0 to 3 bound
  // the first four kinds at 10, 20, 30 and 40, and entries 7 to 9 bound the last three at 60, 80
  // and 100. A zero bound means that its kind is not in play.
  static const std::vector<std::vector<int>> rows = {
      {80, 0, 0, 0, 0, 100, 0, 0, 0, 0},       {60, 80, 0, 0, 0, 100, 0, 0, 0, 0},
      {20, 40, 60, 0, 100, 80, 0, 0, 0, 0},    {20, 40, 60, 80, 100, 90, 0, 0, 0, 0},
      {20, 40, 60, 80, 100, 90, 100, 100, 0, 0}, {10, 30, 50, 60, 100, 80, 100, 80, 100, 0},
      {10, 20, 30, 40, 60, 80, 100, 60, 80, 100},
  };
  std::vector<int> s = rows[size_t(stage - 1)];
  // Padded with zeros to 15 entries because the result is compared whole with the run's own list,
  // and vectors of different lengths are never equal.
  s.resize(15, 0);
  return s;
}

struct KindCase {
  int stage;
  int roll;
  int expected;
};

TEST(GroundKind, EachRollFallsInItsKindsRangeAndTheLastKindTakesTheRest) {
  using namespace kind;
  // The rolls sit on both sides of each bound: in stage 2, 59 is still a runner and 60 a stone
  // troop. Rolls past the last bound in use go to the last kind, as with 80 to 99 in stage 1,
  // where the only bound is 80.
  const KindCase cases[] = {
      {1, 0, ground_run},     {1, 79, ground_run},    {1, 80, ground_run},    {1, 99, ground_run},
      {2, 59, ground_run},    {2, 60, ground_stone},  {2, 79, ground_stone},  {2, 99, ground_stone},
      {3, 19, ground_run},    {3, 20, ground_stone},  {3, 39, ground_stone},  {3, 40, ground_sword},
      {3, 99, ground_sword},   {4, 59, ground_sword},   {4, 60, ground_fire},   {4, 99, ground_fire},
      {5, 79, ground_fire},   {5, 80, ground_army},   {5, 99, ground_army},   {6, 9, ground_run},
      {6, 59, ground_fire},   {6, 60, ground_army},   {6, 79, ground_army},   {6, 80, ground_vick},
      {6, 99, ground_vick},   {7, 9, ground_run},     {7, 10, ground_stone},  {7, 19, ground_stone},
      {7, 20, ground_sword},   {7, 29, ground_sword},   {7, 30, ground_fire},   {7, 39, ground_fire},
      {7, 40, ground_army},   {7, 59, ground_army},   {7, 60, ground_vick},   {7, 79, ground_vick},
      {7, 80, ground_monster}, {7, 99, ground_monster},
  };
  for (const KindCase& c : cases) {
    EXPECT_EQ(GroundTroops::choose_kind(stageSwitches(c.stage), c.roll), c.expected)
        << "stage " << c.stage << " roll " << c.roll;
  }
}

TEST(GroundKind, WithoutTheLastSwitchTheEighthIsNoBound) {
  std::vector<int> s = stageSwitches(6);
  s[8] = 90;  // e9 stays 0: vick takes every roll from e7 up, whatever e8 holds
  // 89 and 90 lie on either side of the changed entry, so they would give different kinds if it
  // were used as a bound.
  for (int roll : {80, 89, 90, 99}) EXPECT_EQ(GroundTroops::choose_kind(s, roll), kind::ground_vick) << roll;
}

class GroundTest : public RunTest {};

TEST_F(GroundTest, TroopsWalkInAlongTheirLanesAndLeaveOnePictureShortOfTheEdge) {
  startRun(1);
  game->drive_to_stage(7);
  ASSERT_EQ(view().enemy_switches, stageSwitches(7));
  // The width of this one picture sets the start and end of the walk for all kinds, whatever their
  // own width.
  const float cw = CustomSprite::create("fire1.png")->getContentSize().width;
  // The list keeps the troops alive after they leave the game, so their last positions can be
  // checked.
  std::vector<Ptr<CustomSprite>> troops;
  for (int i = 0; i < 60; ++i) {
    game->ground.spawn();
    troops.push_back(lastEnemy());
  }
  std::set<int> kinds;
  for (const auto& t : troops) {
    const int type = t->get_type();
    kinds.insert(type);
    // These defaults hold for kinds that name no value of their own: the last two cases change the
    // lane but keep scale 1.
    float lane = 0.17f, scale = 1.0f;
    bool flipped = false;
    switch (type) {
      case kind::ground_run: scale = 1.3f; break;
      case kind::ground_stone: scale = 1.5f; break;
      case kind::ground_sword: scale = 1.7f; break;
      case kind::ground_fire: scale = 1.9f; break;
      case kind::ground_army: scale = 1.3f; break;
      case kind::ground_vick: lane = 0.2f; flipped = true; break;
      case kind::ground_monster: lane = 0.19f; break;
      default: FAIL() << "not a ground kind: " << type;
    }
    EXPECT_FLOAT_EQ(t->getPositionX(), width() + cw) << type;
    EXPECT_FLOAT_EQ(t->getPositionY(), lane * height()) << type;
    EXPECT_FLOAT_EQ(t->getScaleX(), scale * game->scale_y) << type;
    EXPECT_EQ(t->isFlippedX(), flipped) << type;
    EXPECT_EQ(t->get_category(), 0);
  }
  // Kinds are rolled at random, so not all seven are demanded. With even rolls, a kind with 10 of
  // the 100 values is missed by all 60 spawns about once in 550 runs, and four kinds have so small
  // a range.
  EXPECT_GE(kinds.size(), 5u);  // stage 7 enables all seven kinds

  step(6.9);
  for (const auto& t : troops) EXPECT_TRUE(inEnemies(t)) << "walks at least 7 s";
  step(2.2);
  for (const auto& t : troops) {
    EXPECT_FALSE(inEnemies(t)) << "walks at most 9 s";
    EXPECT_FALSE(t->getParent());
    // The walk ends with the picture's centre at x = cw, still on the screen, and removal leaves
    // that position unchanged.
    EXPECT_NEAR(t->getPositionX(), cw, 0.01f);
  }
}

TEST_F(GroundTest, EarlyStagesOnlyBringTheirKinds) {
  startRun(1);
  game->drive_to_stage(2);
  for (int i = 0; i < 40; ++i) game->ground.spawn();
  std::set<std::string> kinds;
  for (const run::EnemyView& t : view().enemies) kinds.insert(t.kind);
  // Both kinds must turn up as well as no others. With 60 values for the runner and 40 for the
  // stone troop, 40 even rolls would hardly ever miss one.
  EXPECT_EQ(kinds, (std::set<std::string>{"ground_run", "ground_stone"}));
}

TEST_F(GroundTest, UnderTheBoosterEveryTroopWalksTheShortestTime) {
  startRun(1);
  startBoosted();
  game->drive_to_stage(7);
  std::vector<Ptr<CustomSprite>> troops;
  for (int i = 0; i < 20; ++i) {
    game->ground.spawn();
    troops.push_back(lastEnemy());
  }
  // All are there at 0.95 s and gone at 1.05 s, so each walk takes about one second instead of the
  // usual 7 to 9.
  step(0.95);
  for (const auto& t : troops) EXPECT_TRUE(inEnemies(t)) << t->get_type();
  step(0.1);
  for (const auto& t : troops) EXPECT_FALSE(inEnemies(t)) << t->get_type();
}

TEST_F(GroundTest, TroopsThatLeaveGoFromListAndScreenAndASecondLeaveIsHarmless) {
  startRun(1);
  CustomSprite* a = addEnemy(kind::ground_run, {500, 100});
  CustomSprite* b = addEnemy(kind::ground_army, {600, 100});
  // Only the troop passed in may go; the other stays in the list.
  game->ground.leaves(a);
  EXPECT_FALSE(inEnemies(a));
  EXPECT_TRUE(inEnemies(b));
  EXPECT_FALSE(a->getParent());
  game->ground.leaves(b);
  EXPECT_TRUE(view().enemies.empty());
  EXPECT_FALSE(b->getParent());
  game->ground.leaves(b);
  game->ground.leaves(nullptr);
  EXPECT_TRUE(view().enemies.empty());
}

TEST_F(GroundTest, ShotDownTroopsAndTheirHitPuffsGoAfterTheirTimes) {
  startRun(1);
  // A running troop falls for 0.56 s before it goes; an army troop goes at once.
  CustomSprite* runner = addEnemy(kind::ground_run, {500, 100});
  CustomSprite* soldier = addEnemy(kind::ground_army, {700, 100});
  for (CustomSprite* troop : {runner, soldier}) {
    // With a power of 1, a single bullet brings down either kind.
    troop->set_power(1);
    Ptr<Sprite> bullet = Sprite::create("bullet0.png");
    bullet->setPosition(troop->getPosition());
    game->addChild(bullet);
    // The bullet needs both steps: as a child of the game it has a place on the screen, and as a
    // shot it is tested for hits.
    game->add_shot(bullet);
    game->detect_collision();
  }
  EXPECT_TRUE(view().enemies.empty());  // out of the list at once
  // Held here so that each puff can still be asked for its parent after its removal.
  std::vector<Ptr<Node>> puffs;
  for (Node* n : findAll(
           [](Node* n) {
             auto* s = dynamic_cast<Sprite*>(n);
             return s && s->getPictureName() == "poof_cloud0.png";
           },
           game))
    puffs.push_back(n);
  ASSERT_EQ(puffs.size(), 2u);
  step(0.1);
  EXPECT_FALSE(soldier->getParent());
  EXPECT_TRUE(runner->getParent());
  // The clock stands at 0.45 s, before the runner's 0.56 s are up; the last step takes it to 0.65
  // s, when the runner and both puffs must be gone.
  step(0.35);
  for (const Ptr<Node>& p : puffs) EXPECT_TRUE(p->getParent());
  EXPECT_TRUE(runner->getParent());
  step(0.2);
  for (const Ptr<Node>& p : puffs) EXPECT_FALSE(p->getParent());
  EXPECT_FALSE(runner->getParent());
}

}  // namespace
}  // namespace gametest
