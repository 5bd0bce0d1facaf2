// Health packs (their fall and the healing by car level) and the speed booster (its settings,
// the collision window and the return to normal afterwards).
#include "run_test_util.h"

namespace gametest {
namespace {

class PacketTest : public RunTest {
 protected:
  float barLeft() const {
    const Node* bar = view().health_bar;
    return bar->getPositionX() - bar->getContentSize().width / 2 * bar->getScaleX();
  }
  float anchorRight() const {
    const Node* anchor = view().health_bar_anchor;
    return anchor->getPositionX() + anchor->getContentSize().width / 2 * game->scale_y;
  }
};

// ---- Healing ------------------------------------------------------------------------------------

struct HealCase {
  int car_level;
  int health;
  int healed;
  float fraction;
};

class HealTest : public PacketTest, public ::testing::WithParamInterface<HealCase> {};

TEST_P(HealTest, APackAddsHalfTheMaximumUpToTheMaximumAndRedrawsTheBar) {
  const HealCase c = GetParam();
  startRun(c.car_level);
  closeShop();
  hurtCar(view().max_health - c.health);
  game->health_packs.drop();  // and shot
  game->health_packs.shot(game->health_packs.packs().back().get());
  EXPECT_EQ(view().health, c.healed);
  EXPECT_NEAR(view().health_bar->getScaleX(), game->scale_y * c.fraction, 1e-5);
  EXPECT_NEAR(barLeft(), anchorRight(), 0.01);
  Label* label = labelWithText("+50% Life", game);
  ASSERT_TRUE(label);
  EXPECT_TRUE(label->getColor() == Color3B::red());
  EXPECT_FLOAT_EQ(label->getPositionY(), 0.85f * height());
}

INSTANTIATE_TEST_SUITE_P(ByCarLevel, HealTest,
                         // Contacts take 100, 200 or 500: the healths play can leave.
                         ::testing::Values(HealCase{1, 100, 200, 1.0f},   // up to the maximum exactly
                                           HealCase{1, 200, 200, 1.0f},   // full: nothing added, bar redrawn
                                           HealCase{2, 300, 400, 1.0f},   // capped at the maximum
                                           HealCase{2, 100, 300, 0.75f},
                                           HealCase{3, 400, 600, 1.0f},   // capped
                                           HealCase{3, 200, 500, 0.85f},
                                           HealCase{3, 100, 400, 0.68f},
                                           HealCase{4, 300, 800, 0.8f},
                                           HealCase{4, 900, 1000, 1.0f}));

// ---- Falling packs --------------------------------------------------------------------------------

TEST_F(PacketTest, APackFallsFromTheTopAndDisappearsAtTheBottomWithoutHealing) {
  startRun(1);
  hurtCar(100);
  game->health_packs.drop();
  ASSERT_EQ(view().health_packets.size(), 1u);
  Ptr<Sprite> pack(static_cast<Sprite*>(held(view().health_packets.front())));
  EXPECT_EQ(pack->getTag(), 800);
  EXPECT_EQ(pack->getLocalZOrder(), 999);
  EXPECT_EQ(pack->getPictureName(), "health_pack.png");
  EXPECT_GE(pack->getPositionX(), 0.6f * width() - 0.01f);
  EXPECT_LE(pack->getPositionX(), 0.95f * width() + 0.01f);
  EXPECT_FLOAT_EQ(pack->getPositionY(), height() - pack->getContentSize().height / 2 * game->scale_y);
  const float fall = width() / float(view().health_packet_speed);
  step(fall - 0.1);
  EXPECT_EQ(view().health_packets.size(), 1u);
  EXPECT_GT(pack->getPositionY(), 0);
  step(0.15);
  EXPECT_TRUE(view().health_packets.empty());
  EXPECT_FALSE(pack->getParent());
  EXPECT_EQ(view().health, 100);
}

TEST_F(PacketTest, AShotPackCannotBeCollectedTwice) {
  startRun(2);
  game->health_packs.drop();
  Ptr<Sprite> pack(static_cast<Sprite*>(held(view().health_packets.front())));
  game->health_packs.remove(pack);
  EXPECT_TRUE(view().health_packets.empty());  // no second bullet can take it in the same frame
  EXPECT_TRUE(pack->getParent());             // it fades out first
  frames(2);
  EXPECT_FALSE(pack->getParent());
}

// ---- Speed booster --------------------------------------------------------------------------------

class BoosterTest : public PacketTest {
 protected:
  /// Buys `boosters` boosters in the shop, closes it and lets the booster start (0.2 s on).
  void closeShopWithBoosters(int boosters) { startBoosted(boosters); }
};

TEST_F(BoosterTest, NoCollisionsFromTheShopsCloseUntilThreeSecondsAfterBoosting) {
  startRun(1);
  closeShopWithBoosters(3);  // 15 s of boosting
  EXPECT_TRUE(view().booster_on);
  EXPECT_FALSE(game->isScheduled("game_over"));
  run::RunView v = view();
  EXPECT_EQ(reported("road_step"), 25);
  EXPECT_EQ(v.cloud_speed, 1800);
  EXPECT_EQ(v.ground_time_offset, -6);
  EXPECT_EQ(v.bird_time_offset, -6);
  EXPECT_EQ(v.missile_speed, int(3600 * game->scale_y));
  EXPECT_EQ(v.flappy_speed, int(3000 * game->scale_y));
  EXPECT_TRUE(v.car_body->getChildByTag(run_ids::kBoosterExhaustTag));
  EXPECT_FALSE(v.car_body->getChildByTag(run_ids::kExhaustTag));

  // Whatever reaches the car meanwhile does no harm.
  addEnemy(kind::missile, view().car);
  step(14.8);  // 15.0 s after the close: boosting ends at 15.1 s
  EXPECT_TRUE(view().booster_on);
  step(0.2);
  v = view();
  EXPECT_FALSE(v.booster_on);
  EXPECT_EQ(reported("road_step"), 2);
  EXPECT_EQ(v.cloud_speed, 80);
  EXPECT_EQ(v.ground_time_offset, 0);
  EXPECT_EQ(v.bird_time_offset, 0);
  EXPECT_EQ(v.missile_speed, int(1200 * game->scale_y));
  EXPECT_TRUE(v.car_body->getChildByTag(run_ids::kExhaustTag));
  EXPECT_FALSE(v.car_body->getChildByTag(run_ids::kBoosterExhaustTag));
  EXPECT_FALSE(game->isScheduled("game_over"));  // grace
  step(2.8);  // 18.0 s after the close
  EXPECT_FALSE(game->isScheduled("game_over"));
  EXPECT_EQ(view().health, 200);
  step(0.2);
  EXPECT_TRUE(game->isScheduled("game_over"));
  frames(2);
  EXPECT_LT(view().health, 200);  // collisions are back
}

TEST_F(BoosterTest, TheWheelsTurnFastWhileBoostingAndAsBeforeAfterwards) {
  startRun(1);
  auto turnIn = [&](double seconds) {
    const float before = view().back_wheel->getRotation();
    step(seconds);
    return view().back_wheel->getRotation() - before;
  };
  const float normal = turnIn(0.25);
  EXPECT_NEAR(normal, 30.0f, 1.0f);  // one turn in 3 s
  closeShopWithBoosters(1);
  EXPECT_NEAR(turnIn(0.25), 180.0f, 1.0f);  // one turn in 0.5 s
  step(5.0);
  EXPECT_FALSE(view().booster_on);
  EXPECT_NEAR(turnIn(0.25), 30.0f, 1.0f);
  EXPECT_EQ(view().front_wheel->getNumberOfRunningActions(), view().back_wheel->getNumberOfRunningActions());
}

TEST_F(BoosterTest, TheCarIsDimmedWhileBoostingAndItsPartsBlinkIntoTheGrace) {
  startRun(1);
  closeShopWithBoosters(2);  // 10 s
  auto opacity = [](const Node* part) { return static_cast<const Sprite*>(part)->getOpacity(); };
  step(0.3);
  EXPECT_EQ(opacity(view().car_body), 102);
  EXPECT_EQ(opacity(view().gun_barrel), 102);
  step(9.9);  // 10.4 s after the close: the body is back
  EXPECT_EQ(opacity(view().car_body), 255);
  step(1.0);
  EXPECT_EQ(opacity(view().gun_barrel), 255);  // four blinks of 0.2 s are over
}

TEST_F(BoosterTest, CloudsRaceWhileBoostingAndDriftAgainAfterwards) {
  startRun(1);
  Node* cloud = game->getChildByTag(98);
  ASSERT_TRUE(cloud);
  auto driftIn = [&](double seconds) {
    const float before = cloud->getPositionX();
    step(seconds);
    return before - cloud->getPositionX();
  };
  const float normal = driftIn(0.5);
  ASSERT_GT(normal, 0);
  closeShopWithBoosters(1);
  const float fast = driftIn(0.1);
  EXPECT_TRUE(fast > 2 * normal || fast < 0) << fast;  // 1800 pixels a second (or it wrapped round)
  step(5.0);
  const float after = driftIn(0.5);
  EXPECT_GT(after, 0);
  EXPECT_LT(after, 1.5f * normal);
}

}  // namespace
}  // namespace gametest
