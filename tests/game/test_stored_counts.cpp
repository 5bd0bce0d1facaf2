// Stored counts at the top of the 32-bit range: every addition stops at the largest value
// instead of wrapping (the settings file accepts any 32-bit value, so a saved balance can be
// there already).
#include <climits>
#include <functional>

#include "screens/AfterGameScreen.h"
#include "store/CoinPurchases.h"
#include "first_half_util.h"

namespace gametest {
namespace {

class StoredCountsTest : public FirstHalfTest {
 protected:
  /// Buys `item` in the shop before the run, the coins for it given and taken back.
  void buyInShop(int item) {
    const int coins = settings->getInt("coins");
    settings->setInt("coins", 1000);
    if (view().panel != run::Panel::Shop) step(1.5);
    press(shopButton(item));
    settings->setInt("coins", coins);
  }
  /// A run started with one speed booster bought, `coins` in hand and `stock` boosters left
  /// in store once it has started; the booster's time runs out and pays its reward.
  void boostedRun(int coins, int stock) {
    buyInShop(RunShop::kBoosterItem);
    closeShop();
    settings->setInt("coins", coins);
    settings->setInt("booster", stock);
    step(rules::kSecondsPerPurchase + 0.1);
  }
};

// One addition to one stored count: start is written under key, then add runs the game code that
// raises it.
struct CountCase {
  const char* name;
  const char* key;
  int start;
  std::function<void()> add;
};

TEST_F(StoredCountsTest, AdditionsToStoredCountsStopAtTheLargestValue) {
  const CountCase cases[] = {
      {"kill reward", "coins", INT_MAX,
       [this] {
         addEnemy(kind::bird, Vec2(800, 600));
         addBullet(Vec2(800, 600));
         game->detect_collision();
       }},
      {"sweep reward", "coins", INT_MAX - 3,
       [this] {
         addEnemy(kind::witch, Vec2(800, 600));  // pays 5
         game->remove_all_enemies_from_screen_rocket(nullptr);
       }},
      {"booster reward", "coins", INT_MAX, [this] { boostedRun(INT_MAX, 0); }},
      {"booster reward from a huge stock", "coins", 0, [this] { boostedRun(0, INT_MAX); }},
      {"coin pack", "coins", INT_MAX - 1000,
       [this] {
         settings->setInt("coins_tag_add", 4);
         CoinPurchases::purchase_coins({{"coins_dictionary", R"({"status":"1"})"}});
       }},
      {"share reward", "coins", INT_MAX - 10,
       [this] { run<AfterGameScreen>(AfterGameScreen::scene())->sharing({}); }},
      {"distance", "distance", INT_MAX, [this] { game->update_distance(); }},
      {"total distance", "total_distance", INT_MAX, [this] { game->update_distance(); }},
      {"cannon bought", "total_cannons", INT_MAX, [this] { buyInShop(RunShop::kCannonItem); }},
      {"rocket bought", "total_rockets", INT_MAX, [this] { buyInShop(RunShop::kRocketItem); }},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    startRun();
    settings->setInt(c.key, c.start);
    c.add();
    EXPECT_EQ(settings->getInt(c.key), INT_MAX);
  }
}

TEST_F(StoredCountsTest, AHugeLastContinuePriceDoesNotWrapTheNextOne) {
  startRun();
  settings->setInt("save_coins", INT_MAX / 2 + 10);  // doubling it passes the top
  settings->setInt("coins", INT_MAX);
  wreckCar();
  EXPECT_TRUE(labelWithText("You need " + std::to_string(INT_MAX) + " coins to save Kobi!", game));
  step(0.6);  // the prompt slides in
  press(buttonWithTag(run_ids::kContinueButton, view().overlay_menu));
  EXPECT_EQ(settings->getInt("save_coins"), INT_MAX);
  EXPECT_EQ(settings->getInt("coins"), 0);
}

}  // namespace
}  // namespace gametest
