// The upgrade store: prices by level, purchases, refusals and the level-4 buttons.
#include "store/Store.h"
#include "screens_test_util.h"

namespace gametest {
namespace {

using StoreTest = ScreensTest;

// Indexed by button tag, so the empty entry at 0 only pads the array and tags 1 to 4 need no
// offset. Each key names the setting that holds the item's level.
const char* const kKeys[5] = {"", "cannon", "gun", "rocket", "car"};

// The price belongs to the step that starts at the given level. Levels outside 1 to 3 (here -2, 0,
// 4 and 7) give 10000 for whichever item is asked. For the rocket that is also the real price of
// its second step, so 10000 alone does not tell a bad level from a good one.
TEST_F(StoreTest, PriceOfEachStepByItemAndLevel) {
  struct Case { int tag, level, price; };
  const Case table[] = {
      {1, 1, 3000}, {1, 2, 6000},  {1, 3, 12000}, {1, 0, 10000}, {1, 4, 10000},
      {2, 1, 3000}, {2, 2, 6000},  {2, 3, 12000}, {2, 7, 10000},
      {3, 1, 5000}, {3, 2, 10000}, {3, 3, 20000}, {3, -2, 10000},
      {4, 1, 3000}, {4, 2, 6000},  {4, 3, 12000}, {4, 4, 10000},
  };
  for (const Case& c : table) EXPECT_EQ(Store::upgrade_price(c.tag, c.level), c.price) << c.tag << "/" << c.level;
}

// The name joins a letter for the item, the level and the extension. The car's letter is m, not c,
// which the cannon uses: tag 4 at level 1 gives ssm1.jpg.
TEST_F(StoreTest, PanelPictureSwitchesFromJpgToPngAtLevelThree) {
  struct Case { int tag, level; const char* picture; };
  const Case table[] = {{1, 1, "ssc1.jpg"}, {1, 2, "ssc2.jpg"}, {1, 3, "ssc3.png"}, {1, 4, "ssc4.png"},
                        {2, 2, "ssg2.jpg"}, {3, 3, "ssr3.png"}, {4, 1, "ssm1.jpg"}, {4, 4, "ssm4.png"}};
  for (const Case& c : table) EXPECT_EQ(Store::panel_picture(c.tag, c.level), c.picture);
}

// Tests the boundary where coins equal the price. The rocket, for example, starts with exactly
// 5000 and must end at level 2 with 0.
TEST_F(StoreTest, ExactlyThePriceBuysTheStepAndLeavesZero) {
  for (int tag = 1; tag <= 4; ++tag) {
    SCOPED_TRACE(tag);
    settings->setInt(kKeys[tag], 1);
    settings->setInt("coins", Store::upgrade_price(tag, 1));
    Store* store = run<Store>(Store::scene());
    ASSERT_TRUE(store);
    // The panels start off the screen and are in place after 0.6 seconds, so the tap comes after
    // the slide.
    step(0.6);
    // Counted before the tap and compared as a difference, so sounds of the earlier items in this
    // loop do not matter.
    const int before = effectsPlayed("coins_deduction.mp3");
    tapTag(tag);
    EXPECT_EQ(settings->getInt(kKeys[tag]), 2);
    EXPECT_EQ(settings->getInt("coins"), 0);
    EXPECT_EQ(store->coins_label->getString(), "0");
    // The new picture must show exactly once and the old one not at all, so a new panel laid over
    // the old one would fail.
    EXPECT_EQ(spritesShowing(Store::panel_picture(tag, 2)).size(), 1u);
    EXPECT_TRUE(spritesShowing(Store::panel_picture(tag, 1)).empty());
    EXPECT_EQ(effectsPlayed("coins_deduction.mp3"), before + 1);
    EXPECT_EQ(sentCount("less_coins"), 0);
  }
}

// A rocket at level 2 costs 10000, so 9999 is one coin short. The second press shows that the
// refusal is sent again for each press, not just the first time.
TEST_F(StoreTest, OneCoinShortSendsLessCoinsAndChangesNothing) {
  settings->setInt("rocket", 2);
  settings->setInt("coins", 9999);
  Store* store = run<Store>(Store::scene());
  step(0.6);
  for (int press = 1; press <= 2; ++press) {
    tapTag(3);
    EXPECT_EQ(sentCount("less_coins"), press);
    EXPECT_EQ(lastSent("less_coins")["to_be_called"], "less_coins");
  }
  EXPECT_EQ(settings->getInt("rocket"), 2);
  EXPECT_EQ(settings->getInt("coins"), 9999);
  EXPECT_EQ(store->coins_label->getString(), "9999");
  EXPECT_EQ(spritesShowing("ssr2.jpg").size(), 1u);
  // A refused press still clicks, hence two button sounds and no deduction sound.
  EXPECT_EQ(effectsPlayed("coins_deduction.mp3"), 0);
  EXPECT_EQ(effectsPlayed("buttons.mp3"), 2);
}

// The gun's step from 3 to 4 costs 12000, which leaves 8000 of the 20000 coins.
TEST_F(StoreTest, TheLastStepHidesTheButtonNowAndOnLaterVisits) {
  settings->setInt("gun", 3);
  settings->setInt("coins", 20000);
  Store* store = run<Store>(Store::scene());
  step(0.6);
  tapTag(2);
  EXPECT_EQ(settings->getInt("gun"), 4);
  EXPECT_EQ(settings->getInt("coins"), 8000);
  EXPECT_FALSE(store->gun_upgrade_btn->isVisible());
  EXPECT_EQ(spritesShowing("ssg4.png").size(), 1u);

  // The second visit builds its buttons from the saved level. No time is stepped, so the gun's
  // button must be hidden as soon as the scene runs.
  store = run<Store>(Store::scene());
  EXPECT_FALSE(store->gun_upgrade_btn->isVisible());
  EXPECT_TRUE(store->cannon_upgrade_btn->isVisible());
  EXPECT_TRUE(store->rocket_upgrade_btn->isVisible());
  EXPECT_TRUE(store->car_upgrade_btn->isVisible());
}

TEST_F(StoreTest, ANewPanelTakesTheOldOnesPlace) {
  settings->setInt("car", 2);
  settings->setInt("coins", 6000);
  Store* store = run<Store>(Store::scene());
  step(0.6);
  // Copied before the tap, because the purchase changes the panel to the level 3 picture.
  const Vec2 old_place = store->car_panel->getPosition();
  tapTag(4);
  ASSERT_EQ(store->car_panel->getPictureName(), "ssm3.png");
  EXPECT_NEAR(store->car_panel->getPositionX(), old_place.x, 0.5);
  // Same-height artwork lands where the old panel was; the stack is rebuilt from the heights.
  const float s = 768.f / 1536;
  // The car's panel is the lowest of the stack, so its centre lies half its scaled height above
  // the bottom edge.
  EXPECT_NEAR(store->car_panel->getPositionY(), store->car_panel->getContentSize().height / 2 * s, 0.5);
  EXPECT_EQ(store->car_panel->getLocalZOrder(), -998);
}

TEST_F(StoreTest, EveryItemAtFourShowsNoUpgradeButtonButTheOthersWork) {
  for (const char* key : {"cannon", "gun", "rocket", "car"}) settings->setInt(key, 4);
  run<Store>(Store::scene());
  step(0.6);
  for (int tag = 1; tag <= 4; ++tag) EXPECT_FALSE(buttonWithTag(tag)->isVisibleInTree()) << tag;
  tapTag(5);
  settle();
  EXPECT_EQ(screenName(), "StoreCoins");
  // The first visit ended on the coin store, so the upgrade store is opened afresh to try its
  // other exit.
  run<Store>(Store::scene());
  step(0.6);
  tapTag(7);
  settle();
  EXPECT_EQ(screenName(), "Main_page");
}

TEST_F(StoreTest, PanelsStackFromTheBottomAndSlideIntoPlace) {
  Store* store = run<Store>(Store::scene());
  // Top panels start above the screen, bottom ones below.
  EXPECT_GT(store->cannon_panel->getPositionY(), 768);
  EXPECT_LT(store->car_panel->getPositionY(), 0);
  step(0.6);
  const float s = 768.f / 1536;
  float bottom = 0;
  // Listed from the bottom up. Each box must start where the one before ended, so a gap or an
  // overlap of more than half a unit fails.
  for (Sprite* panel : {store->car_panel.get(), store->rocket_panel.get(), store->gun_panel.get(), store->cannon_panel.get()}) {
    Rect box = panel->getWorldBoundingBox();
    EXPECT_NEAR(box.minY(), bottom, 0.5) << panel->getPictureName();
    // Half of the 1024 width less 70 design units at scale 0.5: 512 - 35 = 477.
    EXPECT_NEAR(panel->getPositionX(), 512 - 70 * s, 0.5);
    bottom = box.maxY();
  }
  // Each upgrade button sits on its own panel.
  EXPECT_NEAR(store->car_upgrade_btn->getPositionY(), store->car_panel->getPositionY(), 0.5);
  EXPECT_NEAR(store->cannon_upgrade_btn->getPositionY(), store->cannon_panel->getPositionY(), 0.5);
}

TEST_F(StoreTest, CoinLabelSitsLowerOnShortScreens) {
  struct Case { float w, h, fraction; };
  // Heights 700 and 699 pin the switch: 700 still uses 0.9 of the height, 699 already uses 0.85.
  for (Case c : {Case{1024, 768, 0.9f}, Case{800, 480, 0.85f}, Case{1024, 700, 0.9f}, Case{1024, 699, 0.85f}}) {
    SCOPED_TRACE(c.h);
    // Must come before the scene is built, since the layout is worked out from the window size.
    director()->setWinSize({c.w, c.h});
    Store* store = run<Store>(Store::scene());
    step(0.6);
    const float s = c.h / 1536;
    EXPECT_NEAR(store->coins_label->getPositionY(),
                c.fraction * c.h - store->coins_label->getContentSize().height * s, 0.5);
    EXPECT_NEAR(store->coins_label->getPositionX(), store->coins_board->getPositionX(), 0.5);
  }
}

// Covers both outcomes of a press, a refusal and a purchase, as each has its own sound when sound
// is on.
TEST_F(StoreTest, SoundOffStaysSilent) {
  settings->setInt("sound_on", 0);
  run<Store>(Store::scene());
  step(0.6);
  tapTag(1);
  EXPECT_EQ(settings->getInt("cannon"), 1);  // 500 coins are not enough
  settings->setInt("coins", 3000);
  tapTag(1);
  EXPECT_EQ(settings->getInt("cannon"), 2);
  for (const AudioCall& c : audioCalls()) EXPECT_NE(c.op, "playEffect") << c.file;
}

}  // namespace
}  // namespace gametest
