// The whole game loop from a fresh install, driven through the automation interface: splash,
// main page, comic, run, after-game screen, replay, quit, upgrade store and coin store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_steps.h"
#include "kobi_process.h"

namespace {

class LoopTest : public ::testing::Test {
 protected:
  std::vector<NodeInfo> nodes() { return node_list(kobi); }
  NodeInfo button(int tag, const std::string& picture = "") {
    NodeInfo b = visible_button(kobi, tag, picture);
    if (b.tag < 0) ADD_FAILURE() << "no visible button " << tag << " " << picture << " on " << kobi.screen();
    return b;
  }
  bool hasText(const std::string& text) {
    for (const NodeInfo& n : nodes())
      if (n.visible && n.kind == "label" && n.text == text) return true;
    return false;
  }
  void press(int tag, const std::string& picture = "") {
    NodeInfo b = button(tag, picture);
    EXPECT_TRUE(KobiProcess::isOk(kobi.tap(b.x, b.y).get()));
    kobi.step(1.0 / 60);
  }
  /// Steps until the named screen runs (transition over), at most `limit` seconds.
  bool reach(const std::string& screen, double limit) {
    for (double t = 0; t <= limit; t += 0.5) {
      Json r = kobi.command(R"({"cmd":"screen"})");
      if (!r) return false;
      if (KobiProcess::text(r.get(), "screen") == screen && !json_is_true(json_object_get(r.get(), "transitioning")))
        return true;
      kobi.step(0.5);
    }
    return false;
  }
  /// The messages sent to the host since the last look, as (name, params) pairs.
  struct Sent {
    std::string name;
    Json params;
  };
  std::vector<Sent> sent() {
    std::vector<Sent> out;
    Json r = kobi.command(R"({"cmd":"bridge"})");
    size_t i;
    json_t* m;
    json_array_foreach(json_object_get(r.get(), "sent"), i, m) {
      out.push_back({KobiProcess::text(m, "calling_method_name"),
                     Json(json_incref(json_object_get(m, "calling_method_params")))});
    }
    return out;
  }
  static std::vector<std::string> names(const std::vector<Sent>& s) {
    std::vector<std::string> out;
    for (const Sent& m : s) out.push_back(m.name);
    return out;
  }
  static bool contains(const std::vector<std::string>& v, const std::string& s) {
    for (const std::string& x : v)
      if (x == s) return true;
    return false;
  }
  void replyPurchase(const char* status) {
    std::string cmd = std::string(R"({"cmd":"reply","message":{"calling_method_name":"purchase_coins",)") +
                      R"("calling_method_params":{"to_be_called":"purchase_coins","coins_dictionary":{"status":")" +
                      status + R"("}}}})";
    EXPECT_TRUE(KobiProcess::isOk(kobi.command(cmd).get()));
    kobi.step(0.1);
  }
  /// Closes the run's opening shop once it is up.
  void closeShop() {
    kobi.step(1.0);
    press(6, "cross_red.png");
    kobi.step(0.5);
  }

  KobiProcess kobi{{"--seed", "7"}};
};

TEST_F(LoopTest, TheWholeLoopFromAFreshInstall) {
  ASSERT_TRUE(kobi.started());
  // Splash, then the main page.
  EXPECT_EQ(kobi.screen(), "IntroLayer");
  EXPECT_EQ(kobi.setting("coins"), 500);
  ASSERT_TRUE(reach("Main_page", 3));
  EXPECT_TRUE(contains(names(sent()), "hide_google_banner"));
  kobi.step(1.6);  // the buttons have slid in
  EXPECT_TRUE(hasText("500"));

  // First play: the comic, skipped, leads into a run.
  press(3, "m_3.png");
  EXPECT_EQ(kobi.setting("comic_show"), 1);
  EXPECT_EQ(kobi.setting("from_comic"), 0);
  ASSERT_TRUE(reach("comic", 2));
  kobi.step(2);
  press(1, "cross_store.png");
  ASSERT_TRUE(reach("GameScene", 2));

  // The shop closes and the run starts; a weak car loses it.
  closeShop();
  EXPECT_TRUE(contains(names(sent()), "unhide_banner"));
  ASSERT_TRUE(reach("AfterGameScreen", 600)) << "the run never ended";
  const long long distance = kobi.setting("distance");
  EXPECT_GT(distance, 0);
  EXPECT_EQ(kobi.setting("best_distance"), distance);
  kobi.step(1.2);
  EXPECT_TRUE(hasText(std::to_string(distance) + " m"));
  std::vector<std::string> after = names(sent());
  EXPECT_TRUE(contains(after, "report_score"));
  EXPECT_TRUE(contains(after, "show_google_add"));

  // Replay, then quit from the pause panel: back on the after-game screen without a score.
  press(3, "sreplay.png");
  ASSERT_TRUE(reach("GameScene", 2));
  closeShop();
  sent();
  press(1);  // pause
  kobi.step(1.0);
  EXPECT_EQ(kobi.setting("director_paused"), 1);
  press(5, "quit.png");
  ASSERT_TRUE(reach("AfterGameScreen", 2));
  EXPECT_EQ(kobi.setting("director_paused"), 0);
  EXPECT_FALSE(contains(names(sent()), "report_score"));
  const long long best = kobi.setting("best_distance");
  EXPECT_GE(best, distance);

  // Home, then the upgrade store: the cannon's first step.
  kobi.step(1.2);
  press(4, "shome.png");
  ASSERT_TRUE(reach("Main_page", 2));
  kobi.set("coins", 3500);
  kobi.step(1.6);
  press(4, "m_4.png");
  ASSERT_TRUE(reach("Store", 2));
  kobi.step(0.6);
  press(1, "upgrade.png");
  EXPECT_EQ(kobi.setting("cannon"), 2);
  EXPECT_EQ(kobi.setting("coins"), 500);
  EXPECT_FALSE(contains(names(sent()), "less_coins"));
  press(3, "upgrade.png");  // the rocket costs 5000: refused
  EXPECT_EQ(kobi.setting("rocket"), 1);
  EXPECT_TRUE(contains(names(sent()), "less_coins"));

  // The coin store: the host refuses (no real purchases here), then a late sale goes through.
  kobi.step(0.5);
  press(5, "buy_coins.png");
  ASSERT_TRUE(reach("StoreCoins", 2));
  kobi.step(1.6);
  press(3, "coin2.png");
  std::vector<Sent> asked = sent();
  ASSERT_EQ(names(asked), std::vector<std::string>{"purchase_coins"});
  EXPECT_EQ(KobiProcess::text(asked[0].params.get(), "coin_tag"), "2");
  EXPECT_EQ(KobiProcess::text(asked[0].params.get(), "to_be_called"), "purchase_coins");
  kobi.step(0.5);  // the desktop store's own answer: unavailable, which ends the wait
  EXPECT_EQ(kobi.setting("coins"), 500);
  EXPECT_EQ(kobi.setting("coins_tag_add"), 0);
  replyPurchase("1");  // a success nobody waits for pays nothing
  EXPECT_EQ(kobi.setting("coins"), 500);
  // A pack still waiting from an earlier session (stores answer late) is paid when its answer comes.
  kobi.set("coins_tag_add", 2);
  replyPurchase("1");
  EXPECT_EQ(kobi.setting("coins"), 15500);
  EXPECT_EQ(kobi.setting("coins_tag_add"), 0);
  EXPECT_TRUE(hasText("15500"));
  replyPurchase("1");  // a repeated answer pays nothing
  EXPECT_EQ(kobi.setting("coins"), 15500);

  // Back to the upgrade store, which shows the new balance and the cannon's new panel.
  press(7, "back_store.png");
  ASSERT_TRUE(reach("Store", 2));
  kobi.step(0.6);
  EXPECT_TRUE(hasText("15500"));
  bool panel = false;
  for (const NodeInfo& n : nodes()) panel |= n.picture == "ssc2.jpg";
  EXPECT_TRUE(panel);
  EXPECT_EQ(kobi.finish(), 0);
}

}  // namespace
