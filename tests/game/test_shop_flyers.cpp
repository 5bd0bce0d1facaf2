// The in-run shop, what closing it starts, the damage boosts, and the airborne spawners.
#include <algorithm>

#include "first_half_util.h"

namespace gametest {
namespace {

// Gives its tests a run standing at the open shop, and a way to time boosts without enemies
// getting in the way.
class ShopTest : public FirstHalfTest {
 protected:
  void openShop() {
    startRun();
    // Just past the 0.8 s after which the shop opens.
    step(0.9);
    ASSERT_EQ(view().panel, run::Panel::Shop);
  }
  /// A tap on the shop's button `tag`.
  void buy(int tag) { press(shopButton(tag)); }
  /// Lets play start, then stops the spawners so nothing ends the run while boosts are timed.
  void quietRun() {
    // The spawners start about 0.1 s after the shop closes. Stopping them sooner would let them
    // start afterwards. These 0.2 s count towards the boost times in the tests.
    step(0.2);
    game->stop_schedulers();
  }
};

TEST_F(ShopTest, PurchasesAtExactlyThePriceAndOneShort) {
  struct Case { int tag, price; };
  // Tag and price of each item. Item 1 is tried with 299 coins, which must be refused, then with
  // 300, which must leave 0.
  for (Case c : {Case{1, 300}, Case{2, 100}, Case{3, 300}, Case{4, 100}, Case{5, 150}}) {
    SCOPED_TRACE(c.tag);
    openShop();
    // Opening the shop again for each item must not leave messages that the comparison below would
    // pick up.
    sent_names.clear();
    settings->setInt("coins", c.price - 1);
    buy(c.tag);
    EXPECT_EQ(settings->getInt("coins"), c.price - 1);
    EXPECT_EQ(sentMessages(), std::vector<std::string>{"less_coins"});
    EXPECT_EQ(sent_params.back().at("to_be_called"), "less_coins");
    EXPECT_TRUE(bridge.hasCallback("less_coins"));
    EXPECT_EQ(effectsPlayed("coins_deduction.mp3"), 0);
    settings->setInt("coins", c.price);
    buy(c.tag);
    EXPECT_EQ(settings->getInt("coins"), 0);
    EXPECT_EQ(view().shop_coins.text, "0");
    EXPECT_EQ(effectsPlayed("coins_deduction.mp3"), 1);
    // Clears the sound of this purchase, so the next item's refused attempt starts from zero
    // again.
    audio_log.clear();
  }
}

TEST_F(ShopTest, ItemsAndTheirLabels) {
  openShop();
  settings->setInt("coins", 10000);
  EXPECT_EQ(view().shop_cannons.text, "2");
  buy(1);
  buy(1);
  buy(2);
  buy(3);
  buy(5);
  buy(5);
  buy(4);
  // Two boosters at 5 s each give the label 10sec: the key holds the number bought, the label
  // their total time.
  EXPECT_EQ(settings->getInt("booster"), 2);
  EXPECT_EQ(view().shop_booster.text, "10sec");
  EXPECT_EQ(view().shop_cannons.text, "3");
  EXPECT_EQ(view().shop_rockets.text, "2");
  EXPECT_EQ(settings->getInt("total_cannons"), 3);
  // Unlike the booster key, this one holds seconds: two purchases of 5 s each.
  EXPECT_EQ(settings->getInt("triple_damage_timer"), 10);
  EXPECT_EQ(view().shop_triple_damage.text, "10sec");
  EXPECT_EQ(view().shop_double_damage.text, "5sec");
  EXPECT_EQ(settings->getInt("coins"), 10000 - 600 - 100 - 300 - 300 - 100);
}

TEST_F(ShopTest, ClosingWithoutPurchasesStartsPlay) {
  openShop();
  buy(6);
  EXPECT_EQ(sentMessages(), std::vector<std::string>{"unhide_banner"});
  EXPECT_TRUE(game->isTouchEnabled());
  EXPECT_FLOAT_EQ(intervalOf("update_distance"), 0.25f);
  // 240 s is the refill time of upgrade level 1; the counter checked further down shows what is
  // left of it.
  EXPECT_FLOAT_EQ(intervalOf("update_cannon_counter"), 240);
  EXPECT_FLOAT_EQ(intervalOf("update_rocket_counter"), 240);
  EXPECT_FLOAT_EQ(intervalOf("update_refill_timers"), 1);
  EXPECT_EQ(view().enemy_switches[0], 80);
  // Closing the shop does not start the game-over check and the spawners at once; they follow
  // within the next 0.15 s.
  EXPECT_FALSE(scheduled("game_over"));
  step(0.15);
  EXPECT_FLOAT_EQ(intervalOf("game_over"), 0.01f);
  EXPECT_TRUE(scheduled("add_birds_to_screen"));
  step(1.0);
  // 1.15 s have passed at one metre per 0.25 s: four full ticks, so 4. The one-second refill timer
  // has ticked once, from 240 to 239.
  EXPECT_EQ(settings->getInt("distance"), 4);
  EXPECT_EQ(view().cannon.refill_seconds, 239);
  EXPECT_EQ(view().coins.text, "Coins: 500");
}

TEST_F(ShopTest, BoosterRewardCountsEveryBoosterBought) {
  openShop();
  // Pays for exactly two boosters at 300, so the coins found at the end are the reward alone.
  settings->setInt("coins", 600);
  buy(1);
  buy(1);
  buy(6);
  EXPECT_TRUE(view().booster_on);
  // Closing the shop uses up one of the two at once; the other is still in stock.
  EXPECT_EQ(settings->getInt("booster"), 1);
  EXPECT_FLOAT_EQ(intervalOf("update_distance"), 0.03f);
  EXPECT_TRUE(scheduled("show_booster_coins"));
  // Two boosters last 2 x 5 = 10 s, and each pays 100 coins when the time is up.
  step(10.05);
  EXPECT_EQ(settings->getInt("coins"), 200);
  EXPECT_TRUE(labelWithText("+200 Coins", game));
}

TEST_F(ShopTest, TapsOnTheShrinkingShopChangeNothing) {
  openShop();
  // After one booster 100 coins remain, exactly the price of double damage, so the late tap cannot
  // fail merely for lack of money.
  settings->setInt("coins", 400);
  buy(1);
  // Two quick taps on the close button, then one on the double-damage button, all through the
  // touch path while the shop is still shrinking away.
  for (int tag : {6, 6, 4}) {
    // Read again for every tap, because the button moves as the shop shrinks.
    const Vec2 at = shopButton(tag)->getWorldPosition();
    director()->touchBegan(at);
    director()->touchEnded(at);
    frames(1);
  }
  const std::vector<std::string>& sent = sentMessages();
  // The second tap on the close button must not close the shop again, which would ask for the
  // banner twice.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "unhide_banner"), 1);
  EXPECT_EQ(settings->getInt("booster"), 0);
  EXPECT_EQ(settings->getInt("double_damage"), 0);
  EXPECT_EQ(settings->getInt("coins"), 100);
  EXPECT_FLOAT_EQ(intervalOf("update_distance"), 0.03f);
  quietRun();
  // Past the 5 s of the single booster; its reward raises 100 coins to 200.
  step(5.0);
  EXPECT_EQ(settings->getInt("coins"), 200);
}

TEST_F(ShopTest, TripleDamageEndsFirstThenDoubleRunsItsOwnTime) {
  openShop();
  settings->setInt("coins", 10000);
  buy(5);
  buy(5);
  buy(4);
  buy(6);
  // With both boosts bought the triple badge is shown first, and the double one waits for its
  // turn.
  EXPECT_TRUE(hudButton(run_ids::kTripleDamageButton)->isVisible());
  EXPECT_FALSE(hudButton(run_ids::kDoubleDamageButton)->isVisible());
  quietRun();
  // With quietRun's 0.2 s this makes 9.9 s, just inside the 10 s of triple damage; the next step
  // ends it at 10.1 s.
  step(9.7);
  EXPECT_EQ(settings->getInt("triple_damage"), 1);
  step(0.2);
  EXPECT_EQ(settings->getInt("triple_damage"), 0);
  EXPECT_EQ(settings->getInt("double_damage"), 1);
  EXPECT_FALSE(hudButton(run_ids::kTripleDamageButton)->isVisible());
  EXPECT_TRUE(hudButton(run_ids::kDoubleDamageButton)->isVisible());
  // 14.9 s since closing. Double damage gets its full 5 s after the triple's 10, so it ends
  // between this step and the next, at 15 s.
  step(4.8);
  EXPECT_EQ(settings->getInt("double_damage"), 1);
  step(0.2);
  EXPECT_EQ(settings->getInt("double_damage"), 0);
  EXPECT_FALSE(hudButton(run_ids::kDoubleDamageButton)->isVisible());
}

TEST_F(ShopTest, WithTheBoosterDamageBadgesWaitForTheBoosterTime) {
  openShop();
  settings->setInt("coins", 10000);
  buy(1);
  buy(4);
  buy(6);
  EXPECT_FALSE(hudButton(run_ids::kDoubleDamageButton)->isVisible());
  // The boost is marked as on from the start although its badge is still hidden.
  EXPECT_EQ(settings->getInt("double_damage"), 1);
  quietRun();
  // 0.2 + 4.9 = 5.1 s, past the booster's 5 s. Double damage counts its own 5 s from there and is
  // over after the next step, at 10.1 s.
  step(4.9);
  EXPECT_TRUE(hudButton(run_ids::kDoubleDamageButton)->isVisible());
  step(5.0);
  EXPECT_EQ(settings->getInt("double_damage"), 0);
}

using FlyerTest = FirstHalfTest;

TEST_F(FlyerTest, SpawnersRespectTheirSwitches) {
  startRun();
  // The shop is still to come, so the switches are 0 and a spawner called by hand must bring
  // neither an enemy nor a sound.
  game->witches.spawn();
  game->missiles.spawn(false);
  game->birds.spawn(false);
  game->birds.spawn(true);
  EXPECT_EQ(view().enemies.size(), 0u);
  EXPECT_EQ(effectsPlayed("witch.mp3") + effectsPlayed("missile_buzzer.mp3"), 0);
  // A burst does not ask the switch: it brings its 50 witches at once, with a single sound for the
  // lot.
  game->witches.burst();
  EXPECT_EQ(view().enemies.size(), 50u);
  EXPECT_EQ(effectsPlayed("witch.mp3"), 1);
}

TEST_F(FlyerTest, SecondMissileSpawnerWaitsForTheStageThatBringsMissiles) {
  startRun();
  for (int stage : {1, 2, 3, 4}) {
    game->drive_to_stage(stage);
    // The argument true picks the second spawner. The warning sign, tag 500, shows whether it did
    // anything.
    game->missiles.spawn(true);
    EXPECT_FALSE(game->getChildByTag(500)) << stage;
  }
  game->drive_to_stage(5);
  game->missiles.spawn(true);
  EXPECT_TRUE(game->getChildByTag(500));
}

TEST_F(FlyerTest, AMissileIsHarmlessDuringItsWarningAndTheOldestSignGoes) {
  startRun();
  game->drive_to_stage(5);  // missiles on
  game->missiles.spawn(false);
  // The second missile starts 2 s after the first, so both warnings overlap and the signs must be
  // told apart.
  step(2);
  game->missiles.spawn(false);
  EXPECT_EQ(findAll([](Node* n) { return n->getTag() == 500; }, game).size(), 2u);
  EXPECT_TRUE(view().enemies.empty());
  Ptr<Node> older = game->getChildByTag(500);  // kept alive to see it leave
  // 4.05 s after the first launch its 4 s warning is over and the missile counts as an enemy. The
  // second is 2.05 s old and keeps its sign until the last step.
  step(2.05);
  ASSERT_EQ(view().enemies.size(), 1u);
  EXPECT_EQ(view().enemies[0].kind, "missile");
  EXPECT_TRUE(view().enemies[0].sprite->isVisible());
  EXPECT_FALSE(older->getParent());
  EXPECT_EQ(findAll([](Node* n) { return n->getTag() == 500; }, game).size(), 1u);
  step(2);
  EXPECT_EQ(findAll([](Node* n) { return n->getTag() == 500; }, game).size(), 0u);
}

TEST_F(FlyerTest, BirdsFlyToTheCarInSevenToNineSecondsOrOneUnderTheBooster) {
  // Under the booster every bird takes the shortest time, seven seconds less the booster's six.
  for (bool booster : {false, true}) {
    SCOPED_TRACE(booster);
    startRun();
    // Under the booster the spawners bring birds of their own: the test follows its ten.
    if (booster) startBoosted();
    else game->drive_to_stage(1);  // the first stage's values, which closing the shop sets
    // With the switch off the spawner would add nothing, and lastEnemy below would not give a new
    // bird.
    ASSERT_EQ(view().enemy_switches[5], 100);  // birds on from the first stage
    // Holding the birds keeps them alive after they leave the run, so the lookups below never work
    // with a freed sprite.
    std::vector<Ptr<CustomSprite>> birds;
    for (int i = 0; i < 10; ++i) {
      game->birds.spawn(false);
      birds.push_back(lastEnemy());
      ASSERT_EQ(birds.back()->get_type(), kind::bird);
    }
    // Just before the shortest flight ends, at 7 s or at 7 - 6 = 1 s with the booster, so no bird
    // may have arrived yet.
    step(booster ? 0.95 : 6.95);
    for (const auto& b : birds) EXPECT_TRUE(inEnemies(b));
    // Brings the total to 9.05 s, past the longest flight, or to 1.05 s with the booster.
    step(booster ? 0.1 : 2.1);
    for (const auto& b : birds) EXPECT_FALSE(inEnemies(b));
  }
}

}  // namespace
}  // namespace gametest
