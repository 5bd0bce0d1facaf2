// The run's set-up: per-run keys, values by upgrade level, HUD layout and the automation state.
#include <map>

#include "first_half_util.h"

namespace gametest {
namespace {

using RunSetupTest = FirstHalfTest;

TEST_F(RunSetupTest, PerRunKeysAreResetWhateverTheyHeld) {
  // 7 differs from the expected start values, so a key that the set-up forgets to reset is
  // noticed.
  for (const char* key : {"double_damage", "double_damage_timer", "triple_damage", "triple_damage_timer", "booster",
                          "monster_no", "distance"})
    settings->setInt(key, 7);
  // The stocks begin empty and save_coins far too high, to show that a run replaces what the last
  // one left instead of adding to it.
  settings->setInt("total_cannons", 0);
  settings->setInt("total_rockets", 0);
  settings->setInt("save_coins", 4000);
  startRun();
  // A save_coins of 250 is half the price, so the first continue of a run costs 500.
  const std::map<std::string, int> expected = {
      {"total_cannons", 2}, {"total_rockets", 1}, {"save_coins", 250}, {"monster_no", 0}, {"distance", 0},
      {"double_damage", 0}, {"double_damage_timer", 0}, {"triple_damage", 0}, {"triple_damage_timer", 0}, {"booster", 0}};
  for (const auto& [key, value] : expected) EXPECT_EQ(settings->getInt(key), value) << key;
  // The booster is bought in the shop: its button and count start hidden.
  const run::RunView v = view();
  EXPECT_FALSE(hudButton(run_ids::kBoosterButton)->isVisible());
  EXPECT_FALSE(v.booster_count.node->isVisible());
  EXPECT_TRUE(v.cannon.button->getColor() == Color3B::green());
  EXPECT_TRUE(v.rocket.button->getColor() == Color3B::green());
}

TEST_F(RunSetupTest, HealthAndRefillTimesFollowTheUpgradeLevels) {
  struct Case { int level, health, refill; };
  // Level 0 gets the same values as level 4, 1000 health and 30 s. From 1 to 4 health rises and
  // the refill time falls.
  for (Case c : {Case{0, 1000, 30}, Case{1, 200, 240}, Case{2, 400, 90}, Case{3, 600, 60}, Case{4, 1000, 30}}) {
    SCOPED_TRACE(c.level);
    // The same level goes to health, cannon and rocket, so one row checks the three of them.
    startRun(c.level, 1, c.level, c.level);
    const run::RunView v = view();
    EXPECT_EQ(v.health, c.health);
    EXPECT_EQ(v.max_health, c.health);
    EXPECT_EQ(v.cannon.refill_seconds, c.refill);
    EXPECT_EQ(v.rocket.refill_seconds, c.refill);
    // The text is filled in from the start although the label is still hidden.
    EXPECT_EQ(v.cannon.refill.text, std::to_string(c.refill));
    EXPECT_FALSE(v.cannon.refill.node->isVisible());
  }
}

TEST_F(RunSetupTest, TheRoadNeverOpensAGapAtAnySpeed) {
  // The road moves 2 pixels a tick, 25 under the speed booster.
  struct Case { float width, height; bool booster; int step; };
  for (Case c : {Case{1024, 768, false, 2}, Case{1024, 768, true, 25}, Case{1471, 680, true, 25},
                 Case{2048, 947, true, 25}, Case{800, 480, false, 2}, Case{800, 480, true, 25}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " step " << c.step);
    // The size has to be set before startRun, which lays out the road for the screen it finds.
    director()->setWinSize({c.width, c.height});
    startRun();
    if (c.booster) startBoosted();
    ASSERT_EQ(reported("road_step"), c.step);
    const Node* road_a = view().road_a;
    const Node* road_b = view().road_b;
    // Positions are tile centres, so half the scaled width leads from a position to the tile's
    // edge.
    const float half = road_a->getContentSize().width / 2 * game->scale_x;
    for (int tick = 0; tick < 1000; ++tick) {
      // Called directly, one call being one tick. After 1000 ticks the road has moved 2000 pixels,
      // or 25000 with the booster, so tiles must be sent back to the other side for the checks to
      // hold.
      game->road.scroll();
      // The tiles swap sides when one is sent back, so left and right are worked out anew on every
      // tick.
      const float left = std::min(road_a->getPositionX(), road_b->getPositionX());
      const float right = std::max(road_a->getPositionX(), road_b->getPositionX());
      // The two tiles meet edge to edge and together reach across the screen.
      ASSERT_NEAR(right - left, 2 * half, 0.01f) << "tick " << tick;
      // The left edge may lie up to 5 pixels inside the screen; the right edge gets no such
      // allowance.
      ASSERT_LE(left - half, 5.0f) << "tick " << tick;
      ASSERT_GE(right + half, c.width) << "tick " << tick;
    }
  }
}

TEST_F(RunSetupTest, RunValuesScaleWithTheScreenHeight) {
  // At 1536 pixels high the scale is 1, so these are the unscaled speeds.
  director()->setWinSize({2048, 1536});
  startRun();
  EXPECT_EQ(view().bullet_speed, 1920);
  EXPECT_EQ(view().missile_speed, 1200);
  director()->setWinSize({800, 480});
  startRun();
  // 480 / 1536 = 0.3125. The speeds follow: 1920 x 0.3125 = 600 and 1200 x 0.3125 = 375.
  EXPECT_FLOAT_EQ(game->scale_y, 0.3125f);
  const run::RunView v = view();
  EXPECT_EQ(v.bullet_speed, 600);
  EXPECT_EQ(v.missile_speed, 375);
  EXPECT_EQ(v.health_packet_speed, 218);  // 218.75 truncated
  // The road step stays at 2 pixels on the small screen; it does not scale.
  EXPECT_EQ(reported("road_step"), 2);
  EXPECT_EQ(v.cloud_speed, 80);
  EXPECT_EQ(v.stage, 1);
  // The fifteen switches stay off until the shop closes and the first stage sets its values.
  EXPECT_EQ(v.enemy_switches, std::vector<int>(15, 0));
}

TEST_F(RunSetupTest, HealthBarAnchorsKeepTheMarginRule) {
  // The right end of each anchor sits m x scale_y left of (label x - L/2 x scale_y):
  // m = 20 from 700 pixels high, 50 below.
  struct Case { float w, h, margin; };
  // 700 and 699 lie on either side of the change of margin. At 768 the scale is 0.5 and the gap 20
  // x 0.5 = 10 pixels; at 480 it is 50 x 0.3125 = 15.625 pixels.
  for (Case c : {Case{1024, 768, 20}, Case{1024, 700, 20}, Case{1024, 699, 50}, Case{800, 480, 50}}) {
    SCOPED_TRACE(c.h);
    director()->setWinSize({c.w, c.h});
    startRun();
    const float s = game->scale_y;
    const run::RunView v = view();
    struct Pair { const Node* anchor; const Node* label; const Node* bar; };
    for (Pair p : {Pair{v.health_bar_anchor, v.health_label.node, v.health_bar},
                   Pair{v.monster_health_bar_anchor, v.monster.node, v.monster_health_bar}}) {
      // Nodes are placed by their centre, so an edge is the position plus or minus half the scaled
      // width.
      const float anchor_right = p.anchor->getPositionX() + p.anchor->getContentSize().width / 2 * s;
      const float label_left = p.label->getPositionX() - p.label->getContentSize().width / 2 * s;
      EXPECT_NEAR(label_left - anchor_right, c.margin * s, 0.01);
      // The bar starts where its anchor ends.
      EXPECT_NEAR(p.bar->getPositionX() - p.bar->getContentSize().width / 2 * s, anchor_right, 0.01);
      EXPECT_FLOAT_EQ(p.bar->getPositionY(), 0.93f * c.h);
      // The anchor is there to be measured from, not to be seen: it marks where the bar begins.
      EXPECT_FALSE(p.anchor->isVisible());
    }
    EXPECT_TRUE(v.health_bar->isVisible());
    EXPECT_FALSE(v.monster_health_bar->isVisible());
    EXPECT_TRUE(static_cast<const Sprite*>(v.monster_health_bar)->getColor() == Color3B::red());
  }
}

TEST_F(RunSetupTest, HudLabelsKeepTheirLeftEdge100ScaledPixelsIn) {
  startRun();
  // One metre more makes the number a digit longer. A label placed by its centre would then grow
  // to the left too, unless the update moves it.
  settings->setInt("distance", 99999);
  game->update_distance();
  for (const Label* l : {view().distance.node, view().coins.node}) {
    SCOPED_TRACE(l->getString());
    EXPECT_NEAR(l->getPositionX() - l->getContentSize().width / 2 * game->scale_x, 100 * game->scale_x, 0.01);
  }
  EXPECT_EQ(view().distance.text, "Distance: 100000 m");
  EXPECT_TRUE(labelWithText("Coins : 500", game));
}

TEST_F(RunSetupTest, SkyButtonsAndShopTimer) {
  startRun();
  for (int tag : {98, 99, 100}) {
    Node* cloud = game->getChildByTag(tag);
    ASSERT_TRUE(cloud) << tag;
    EXPECT_EQ(cloud->getNumberOfRunningActions(), 1);
  }
  // 1.5 x 1024 = 1536, half a screen beyond the right edge, so this cloud starts out of sight.
  EXPECT_FLOAT_EQ(game->getChildByTag(98)->getPositionX(), 1.5f * 1024);
  for (int tag : {1, 2, 3, 10, 15, 16}) EXPECT_TRUE(buttonWithTag(tag, game)) << tag;
  // The button exists from the start and is merely hidden, so later code can show it without
  // creating it.
  EXPECT_FALSE(buttonWithTag(15, game)->isVisible());
  // Nothing of play runs before the shop: only the road and the shop's own timer.
  EXPECT_TRUE(scheduled("run_path"));
  EXPECT_TRUE(scheduled("cretae_ingame_store"));
  EXPECT_FLOAT_EQ(intervalOf("cretae_ingame_store"), 0.8f);
  for (const char* name : {"update_distance", "game_over", "add_birds_to_screen", "add_ground_enemies"})
    EXPECT_FALSE(scheduled(name)) << name;
  // Touches on the playfield stay off until the shop closes.
  EXPECT_FALSE(game->isTouchEnabled());
  // 0.75 s is just short of the shop's 0.8 s; the next step brings 0.85 s.
  step(0.75);
  EXPECT_FALSE(view().shop);
  step(0.1);
  ASSERT_TRUE(view().shop);
  EXPECT_TRUE(view().shop->isVisible());
  // The timer fires once and is then taken off, or a second shop would follow 0.8 s later.
  EXPECT_FALSE(scheduled("cretae_ingame_store"));
}

TEST_F(RunSetupTest, MusicOnlyWhenSoundIsOn) {
  startRun();
  EXPECT_EQ(audio.music(), "ingame.mp3");
  EXPECT_TRUE(audio.musicLooping());
  EXPECT_FLOAT_EQ(audio.musicVolume(), 0.4f);
  // The first run and its recorder are cleared away before sound is switched off, so music from
  // that run cannot be taken for the second one's.
  Director::get()->reset();
  audio = RecordingAudio();
  settings->setInt("sound_on", 0);
  install_services();
  startRun();
  EXPECT_EQ(audio.music(), "");
}

// Keeps what a screen reports: numbers by name, the first record of each list.
class Fields : public StateVisitor {
 public:
  // Whole numbers, fractions and flags share this map as doubles, with true stored as 1. A name
  // reported twice keeps its last value.
  std::map<std::string, double> numbers;
  std::map<std::string, engine::Vec2> points;
  std::map<std::string, std::vector<int>> lists;
  std::map<std::string, int> counts;
  std::map<std::string, std::map<std::string, double>> first;
  void field(const char* name, int value) override { numbers[name] = value; }
  void field(const char* name, double value) override { numbers[name] = value; }
  void field(const char* name, bool value) override { numbers[name] = value; }
  void field(const char* name, engine::Vec2 value) override { points[name] = value; }
  void field(const char* name, const std::vector<int>& values) override { lists[name] = values; }
  void records(const char* name, int count, const std::function<void(int, StateVisitor&)>& each) override {
    counts[name] = count;
    // An empty list is still counted, but asking for record 0 would reach for an entry that does
    // not exist.
    if (count == 0) return;
    // A visitor of its own collects the record, so its names do not mix with the screen's.
    Fields record;
    each(0, record);
    // Points and lists inside a record are dropped, so a record's position can be checked only if
    // it is reported as plain numbers such as x.
    first[name] = record.numbers;
  }
};

TEST_F(RunSetupTest, StateShowsTheRunsFieldsByName) {
  startRun();
  closeShop();
  tapAt(Vec2(700, 500));  // the aim follows the finger
  const Vec2 aim = view().aim;
  // Guards the comparisons below: looking up a point that was never reported creates a new entry,
  // which must not pass for the aim.
  ASSERT_NE(aim.x, 0.0f);
  addEnemy(kind::bird, Vec2(500, 400));
  Fields state;
  game->inspect(state);
  // Uses count because the [] operator would add a missing name and hide that it was never
  // reported.
  for (const char* key : {"car_health", "stage", "is_paused", "booster_on", "monster_on", "car_down",
                          "cannon_ball_active", "rocket_active", "road_step", "cloud_speed", "bullet_speed",
                          "projectiles", "health_packets", "scale_y"})
    EXPECT_TRUE(state.numbers.count(key)) << key;
  EXPECT_EQ(state.numbers["car_health"], 200);
  EXPECT_EQ(state.points["fire_target"].x, aim.x);
  EXPECT_EQ(state.points["fire_target"].y, aim.y);
  EXPECT_EQ(state.points["screen_size"].x, game->screen_size.width);
  ASSERT_EQ(state.counts["enemies"], 1);
  EXPECT_EQ(state.first["enemies"]["type"], kind::bird);
  EXPECT_EQ(state.first["enemies"]["power"], 100);
  EXPECT_EQ(state.first["enemies"]["x"], 500);
  EXPECT_EQ(state.lists["enemy_switches"].size(), 15u);
}

TEST_F(RunSetupTest, DestroyingTheRunDropsTheScreensBridgeCallbacks) {
  startRun();
  closeShop();  // closing the shop asks the host to show its banner again
  EXPECT_TRUE(bridge.hasCallback("unhide_banner"));
  ASSERT_EQ(sentMessages().size(), 1u);
  EXPECT_EQ(sent_params[0].at("to_be_called"), "unhide_banner");
  // Replacing the scene destroys the run once the next frame has made the change. A callback left
  // in the bridge would then reach a screen that is gone.
  director()->runWithScene(Scene::create());
  frames(1);
  EXPECT_FALSE(bridge.hasCallback("unhide_banner"));
}

}  // namespace
}  // namespace gametest
