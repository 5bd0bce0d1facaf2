// The coin store and the crediting of paid coin packs.
#include "store/CoinPurchases.h"
#include "run/GameScene.h"
#include "screens/MainPage.h"
#include "store/Store.h"
#include "store/StoreCoins.h"
#include "screens_test_util.h"

namespace gametest {
namespace {

using StoreCoinsTest = ScreensTest;

// Ties a button to the pack it asks for. The pack number is text here because the message to the
// host carries it as text, while the settings store it as an integer.
struct PackCase {
  int tag;
  const char* coin_tag;
  int credit;
};
// Button tags and pack numbers differ in the middle: button 2 asks for pack 3 (40000 coins) and
// button 3 for pack 2 (15000). Mixing them up would credit the wrong amount.
const PackCase kPacks[] = {{1, "1", 5000}, {2, "3", 40000}, {3, "2", 15000}, {4, "4", 125000}};

// Follows a purchase from end to end: the tap saves the pack number and sends the request, and the
// reply then credits the saved pack. The success reply needs no pack number of its own.
TEST_F(StoreCoinsTest, EachPackButtonAsksForItsPackAndASuccessCreditsItsCoins) {
  for (const PackCase& c : kPacks) {
    SCOPED_TRACE(c.tag);
    settings->setInt("coins", 700);
    StoreCoins* store = run<StoreCoins>(StoreCoins::scene());
    ASSERT_TRUE(store);
    step(1.6);
    tapTag(c.tag);
    Dictionary sent = lastSent("purchase_coins");
    EXPECT_EQ(sent["coin_tag"], c.coin_tag);
    EXPECT_EQ(sent["to_be_called"], "purchase_coins");
    EXPECT_TRUE(bridge.hasCallback("purchase_coins"));
    // The waiting pack is on disk before any answer comes.
    EXPECT_EQ(onDisk("coins_tag_add"), std::stoi(c.coin_tag));

    purchaseReply("1");
    // The credit is added to the balance. For button 2 that is 700 + 40000 = 40700, and memory,
    // disk and label must agree.
    EXPECT_EQ(settings->getInt("coins"), 700 + c.credit);
    EXPECT_EQ(onDisk("coins"), 700 + c.credit);
    EXPECT_EQ(store->coins_label->getString(), std::to_string(700 + c.credit));
    // Empties the record of sent messages, so the next pass cannot mistake this pack's request for
    // its own.
    sent_names.clear();
    sent_params.clear();
  }
}

// Numbers outside 1 to 4 are worth 0 coins, including 0, the value stored when no pack is waiting.
TEST_F(StoreCoinsTest, PackAmountsByNumber) {
  const std::pair<int, int> table[] = {{0, 0}, {1, 5000}, {2, 15000}, {3, 40000}, {4, 125000}, {5, 0}, {-1, 0}};
  for (auto [pack, coins] : table) EXPECT_EQ(CoinPurchases::coins_for_pack(pack), coins) << pack;
}

// One setting holds the waiting pack, so the second tap overwrites the first. The reply pays
// 125000 for pack 4 and nothing for pack 1.
TEST_F(StoreCoinsTest, TheLastPackAskedForIsTheOneCredited) {
  run<StoreCoins>(StoreCoins::scene());
  step(1.6);
  tapTag(1);
  tapTag(4);
  purchaseReply("1");
  EXPECT_EQ(settings->getInt("coins"), 500 + 125000);
}

// The credit must not depend on the coin store still being there: the balance, the file and the
// label of whichever screen now runs are all updated.
TEST_F(StoreCoinsTest, AReplyAfterTheStoreIsGoneIsCreditedOnce) {
  run<StoreCoins>(StoreCoins::scene());
  step(1.6);
  tapTag(3);  // pack 2
  tapTag(7);  // back to the upgrade store before the host answers
  settle();
  ASSERT_EQ(screenName(), "Store");
  purchaseReply("1");
  EXPECT_EQ(settings->getInt("coins"), 500 + 15000);
  EXPECT_EQ(dynamic_cast<Store*>(director()->getRunningScreen())->coins_label->getString(), "15500");
  EXPECT_EQ(onDisk("coins"), 500 + 15000);
  // Zero means that no pack is waiting. Clearing it along with the credit is what makes a repeated
  // answer worth nothing.
  EXPECT_EQ(onDisk("coins_tag_add"), 0);
  // The same answer again pays nothing.
  purchaseReply("1");
  EXPECT_EQ(settings->getInt("coins"), 500 + 15000);
}

// The first success pays 5000 on top of the starting 500. The second finds no waiting pack, so
// balance, label and sound count stay as they are.
TEST_F(StoreCoinsTest, ADuplicateSuccessCreditsNothingAndMakesNoSound) {
  StoreCoins* store = run<StoreCoins>(StoreCoins::scene());
  step(1.6);
  tapTag(1);
  purchaseReply("1");
  ASSERT_EQ(settings->getInt("coins"), 5500);
  const int sounds = effectsPlayed("coins_deduction.mp3");
  EXPECT_EQ(sounds, 1);
  purchaseReply("1");
  EXPECT_EQ(settings->getInt("coins"), 5500);
  EXPECT_EQ(store->coins_label->getString(), "5500");
  EXPECT_EQ(effectsPlayed("coins_deduction.mp3"), sounds);
}

struct ReplyCase {
  const char* params;  // calling_method_params, or null for none
  bool ends_wait;      // a refusal: a later success must not pay for the pack
};

// A reply that carries a status other than "1" is a refusal and clears the waiting pack. One with
// no status where it is expected says nothing about the purchase, so the pack goes on waiting. The
// status "11" shows that the whole text is compared, not just its first character.
TEST_F(StoreCoinsTest, RepliesThatAreNoSuccessCreditNothingAndARefusalEndsTheWait) {
  const ReplyCase cases[] = {
      {R"({"coins_dictionary":{"status":"0"}})", true},
      {R"({"coins_dictionary":{"status":"11"}})", true},
      {R"({"coins_dictionary":{"status":"0","coin_tag":"1"}})", true},
      {R"({"coins_dictionary":{"state":"1"}})", false},
      {R"({"status":"1"})", false},
      {R"({})", false},
      {nullptr, false},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.params ? c.params : "no params");
    // Reset for each case, because the success at the end of a pass may have credited 5000 coins.
    settings->setInt("coins", 500);
    audioCalls();  // forget the sound of the last case's credit
    audio_log.clear();
    StoreCoins* store = run<StoreCoins>(StoreCoins::scene());
    step(1.6);
    tapTag(1);
    // The params go in as raw JSON, not as a quoted string. A null entry leaves the key out
    // altogether, which differs from sending an empty object.
    replyRaw(c.params ? std::string(R"({"calling_method_name":"purchase_coins","calling_method_params":)") + c.params + "}"
                      : std::string(R"({"calling_method_name":"purchase_coins"})"));
    EXPECT_EQ(settings->getInt("coins"), 500);
    EXPECT_EQ(store->coins_label->getString(), "500");
    EXPECT_EQ(effectsPlayed("coins_deduction.mp3"), 0);
    EXPECT_EQ(onDisk("coins_tag_add"), c.ends_wait ? 0 : 1);

    // A success afterwards pays the pack only if it was still waiting.
    purchaseReply("1");
    EXPECT_EQ(settings->getInt("coins"), c.ends_wait ? 500 : 5500);
  }
}

// When an answer names a pack, it counts only if that is the waiting one. This holds for successes
// and refusals alike.
TEST_F(StoreCoinsTest, AnAnswerNamingAnotherPackThanTheWaitingOneCreditsNothing) {
  run<StoreCoins>(StoreCoins::scene());
  step(1.6);
  tapTag(1);  // pack 1
  tapTag(4);  // then pack 4: the one waiting
  // Builds an answer with both a status and a pack number, unlike the plain success used
  // elsewhere, which names no pack.
  auto reply = [this](const char* status, const char* tag) {
    replyRaw(std::string(R"({"calling_method_name":"purchase_coins","calling_method_params":)") +
             R"({"coins_dictionary":{"status":")" + status + R"(","coin_tag":")" + tag + R"("}}})");
  };
  reply("1", "1");  // the late answer for pack 1
  EXPECT_EQ(settings->getInt("coins"), 500);
  reply("0", "1");  // nor does a refusal of pack 1 end the wait for pack 4
  EXPECT_EQ(onDisk("coins_tag_add"), 4);
  reply("1", "4");
  EXPECT_EQ(settings->getInt("coins"), 500 + 125000);
  reply("1", "4");  // exactly once
  EXPECT_EQ(settings->getInt("coins"), 500 + 125000);
}

TEST_F(StoreCoinsTest, APackPendingAtLaunchIsCreditedOnAnyScreen) {
  // The game was closed while the host's store was still busy: the answer comes on the next launch.
  settings->setInt("coins_tag_add", 3);
  // The full launch is used because no store is opened here: starting the app alone must be enough
  // for the answer to be received.
  AppDelegate app("Main_page");
  ASSERT_TRUE(app.applicationDidFinishLaunching());
  step(0.1);
  purchaseReply("1");
  EXPECT_EQ(settings->getInt("coins"), 500 + 40000);
  EXPECT_EQ(onDisk("coins_tag_add"), 0);
  auto* page = dynamic_cast<MainPage*>(director()->getRunningScreen());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->coins_label->getString(), "40500");
}

// Two counters show the balance during a run, the run's own and the shop's, and both must follow a
// credit that comes from outside the run.
TEST_F(StoreCoinsTest, AnAnswerDuringARunShowsOnTheRunsCounters) {
  settings->setInt("coins_tag_add", 2);
  // Installed by hand because this test starts the run directly and not through the application's
  // launch.
  CoinPurchases::install();
  GameScene* game = run<GameScene>(GameScene::scene());
  step(1);  // the in-game store is open over the run
  ASSERT_EQ(game->view().panel, run::Panel::Shop);
  ASSERT_TRUE(labelWithText("500", game->view().shop));  // the shop's counter
  purchaseReply("1");
  EXPECT_EQ(settings->getInt("coins"), 500 + 15000);
  EXPECT_EQ(game->view().coins.text, "Coins: 15500");
  EXPECT_TRUE(labelWithText("15500", game->view().shop));
  // The old text must be gone, so the shop's label was changed and not joined by a second one.
  EXPECT_FALSE(labelWithText("500", game->view().shop));
}

TEST_F(StoreCoinsTest, LeavingTheStoreKeepsThePurchaseCallback) {
  run<StoreCoins>(StoreCoins::scene());
  step(1.6);
  tapTag(2);
  director()->replaceScene(MainPage::scene(), 0.3f, Color3B::white());
  // Lets the 0.3 second transition finish, so the check is made after the store has been left.
  settle();
  // Screens drop their own callbacks; the purchase callback is not one of them.
  EXPECT_TRUE(bridge.hasCallback("purchase_coins"));
}

TEST_F(StoreCoinsTest, SoundOffPlaysNothing) {
  settings->setInt("sound_on", 0);
  run<StoreCoins>(StoreCoins::scene());
  step(1.6);
  tapTag(4);
  purchaseReply("1");
  EXPECT_EQ(settings->getInt("coins"), 125500);
  for (const AudioCall& c : audioCalls()) EXPECT_NE(c.op, "playEffect") << c.file;
}

// Two window shapes are used because the offsets scale separately by width and height.
TEST_F(StoreCoinsTest, LayoutPutsPacksAroundTheCentreWithPricesBelow) {
  struct Case { float w, h; };
  for (Case c : {Case{1024, 768}, Case{800, 480}}) {
    SCOPED_TRACE(c.w);
    director()->setWinSize({c.w, c.h});
    StoreCoins* store = run<StoreCoins>(StoreCoins::scene());
    ASSERT_TRUE(store);
    step(2);  // entrance over
    // Offsets in a 2048 by 1536 design: at 1024 by 768 they are 175 and 150, at 800 by 480 about
    // 136.7 and 93.75.
    const float dx = 350 * c.w / 2048, dy = 300 * c.h / 1536;
    // In order of button tag: left column top then bottom, then right column top then bottom. The
    // prices below follow the same order.
    const Vec2 expected[4] = {{c.w / 2 - dx, c.h / 2 + dy}, {c.w / 2 - dx, c.h / 2 - dy},
                              {c.w / 2 + dx, c.h / 2 + dy}, {c.w / 2 + dx, c.h / 2 - dy}};
    const char* prices[4] = {"1.99 $", "5.99 $", "3.99 $", "9.99 $"};
    for (int i = 0; i < 4; ++i) {
      MenuItem* b = buttonWithTag(i + 1);
      ASSERT_TRUE(b);
      EXPECT_NEAR(b->getPositionX(), expected[i].x, 0.5);
      EXPECT_NEAR(b->getPositionY(), expected[i].y, 0.5);
      Label* price = labelWithText(prices[i]);
      ASSERT_TRUE(price);
      EXPECT_NEAR(price->getPositionX(), expected[i].x, 0.5);
      EXPECT_LT(price->getPositionY(), b->getPositionY());
    }
    // The coin counter sits inside the top right corner.
    Rect board = store->coins_board->getWorldBoundingBox();
    EXPECT_NEAR(board.maxX(), c.w, 0.5);
    EXPECT_NEAR(board.maxY(), c.h, 0.5);
  }
}

TEST_F(StoreCoinsTest, BackLeadsToTheUpgradeStoreAndDestroyingDropsScreenCallbacks) {
  run<StoreCoins>(StoreCoins::scene());
  // Added once the store is up, to stand for a callback owned by a screen. Unlike the purchase
  // callback, it must be gone after the store is left.
  bridge.addCallback("HelloWorldSelectors", "less_coins", [](const Dictionary&) {});
  step(1.6);
  tapTag(7);
  settle();
  EXPECT_EQ(screenName(), "Store");
  EXPECT_FALSE(bridge.hasCallback("less_coins"));
}

}  // namespace
}  // namespace gametest
