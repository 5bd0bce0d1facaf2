// End-to-end: the desktop services behind the main page's buttons, with addresses from the
// host configuration file beside the settings.
#include <gtest/gtest.h>

#include <fstream>

#include "../common/temp_folder.h"
#include "e2e_steps.h"
#include "kobi_process.h"

namespace {

// World position of the first button with `tag` on the running screen.
bool buttonPosition(KobiProcess& kobi, int tag, double& x, double& y) {
  Json nodes = kobi.nodes();
  size_t i;
  json_t* n;
  json_array_foreach(nodes.get(), i, n) {
    if (KobiProcess::text(n, "kind") == "button" && json_integer_value(json_object_get(n, "tag")) == tag) {
      x = KobiProcess::number(n, "x");
      y = KobiProcess::number(n, "y");
      return true;
    }
  }
  return false;
}

std::vector<std::string> strings(const json_t* answer, const char* key) {
  std::vector<std::string> out;
  size_t i;
  json_t* v;
  json_array_foreach(json_object_get(answer, key), i, v) out.push_back(json_string_value(v));
  return out;
}

TEST(HostServices, MainPageAddressesComeFromTheConfigAndOnlyWebOnesOpen) {
  KobiProcess first;  // makes the folder; the second launch reads kobi.conf from it
  ASSERT_TRUE(KobiProcess::isOk(first.step(0).get()));
  {
    std::ofstream conf(first.folder() + "/kobi.conf");
    conf << "# test addresses\nfacebook_url = https://example.org/kobi-fb\ntwitter_url = file:///etc/passwd\n";
  }
  ASSERT_EQ(first.finish(), 0);  // one copy per settings file
  KobiProcess kobi({"--start", "Main_page"}, first.settingsPath());
  kobi.step(2);
  double x = 0, y = 0;
  ASSERT_TRUE(buttonPosition(kobi, 8, x, y)) << "Facebook button";
  kobi.tap(x, y);
  ASSERT_TRUE(buttonPosition(kobi, 9, x, y)) << "Twitter button";
  kobi.tap(x, y);
  kobi.step(0.5);
  Json r = kobi.command(R"({"cmd":"bridge"})");
  ASSERT_TRUE(KobiProcess::isOk(r.get()));
  EXPECT_EQ(strings(r.get(), "opened"), std::vector<std::string>{"https://example.org/kobi-fb"});
  EXPECT_NE(kobi.errors().find("refused to open \"file:///etc/passwd\""), std::string::npos) << kobi.errors();
  Json again = kobi.command(R"({"cmd":"bridge"})");
  EXPECT_TRUE(strings(again.get(), "opened").empty());  // each opened address is reported once
}

TEST(HostServices, LeaderboardOverlayTakesTheTapThatClosesIt) {
  KobiProcess kobi({"--start", "Main_page"});
  kobi.step(2);
  double x = 0, y = 0;
  ASSERT_TRUE(buttonPosition(kobi, 6, x, y)) << "leaderboard button";
  kobi.tap(x, y);
  kobi.step(0.2);
  std::vector<std::string> shown = overlay_texts(kobi);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Best distances"), shown.end());
  // The tap lands on the Play button's place, but the overlay takes it: the screen stays.
  ASSERT_TRUE(buttonPosition(kobi, 3, x, y));
  kobi.tap(x, y);
  kobi.step(1);
  EXPECT_EQ(kobi.screen(), "Main_page");
  EXPECT_TRUE(overlay_texts(kobi).empty());
}

TEST(HostServices, SandboxStoreCreditsABoughtPackAndNothingOnCancel) {
  KobiProcess kobi({"--store", "sandbox", "--start", "StoreCoins"});
  kobi.step(1);
  const long long before = kobi.setting("coins");
  double x = 0, y = 0;
  ASSERT_TRUE(buttonPosition(kobi, 1, x, y)) << "first coin pack";
  kobi.tap(x, y);
  kobi.step(0.2);
  ASSERT_TRUE(tap_overlay_button(kobi, "Cancel"));
  kobi.step(0.2);
  EXPECT_EQ(kobi.setting("coins"), before);
  kobi.tap(x, y);
  kobi.step(0.2);
  ASSERT_TRUE(tap_overlay_button(kobi, "Buy"));
  // Credited once the record of the sale is stored (at once on the desktop; the browser's
  // storage answers between commands).
  for (int i = 0; i < 20 && kobi.setting("coins") == before; ++i) kobi.step(0.1);
  EXPECT_EQ(kobi.setting("coins"), before + 5000);  // pack 1
  kobi.step(1);
  EXPECT_EQ(kobi.setting("coins"), before + 5000) << "credited once";
  EXPECT_EQ(kobi.screen(), "StoreCoins");
}

TEST(HostServices, UnavailableStoreCreditsNothing) {
  KobiProcess kobi({"--start", "StoreCoins"});
  kobi.step(1);
  const long long before = kobi.setting("coins");
  double x = 0, y = 0;
  ASSERT_TRUE(buttonPosition(kobi, 2, x, y));
  kobi.tap(x, y);
  kobi.step(0.5);
  EXPECT_EQ(kobi.setting("coins"), before);
  Json r = kobi.command(R"({"cmd":"bridge"})");
  EXPECT_NE(KobiProcess::text(r.get(), "notice").find("can't be bought"), std::string::npos);
}

// A pack asked of the unavailable store, the game ended before the next frame (so before the
// store's refusal arrived): after a restart a success answer pays nothing.
TEST(HostServices, APackAskedOfTheUnavailableStoreIsNotPaidAfterARestart) {
  TempFolder folder("kobi-e2e-pack");
  const std::string settings = folder.path() + "/settings.txt";
  long long before = 0;
  {
    KobiProcess kobi({"--start", "StoreCoins"}, settings);
    kobi.step(1);
    before = kobi.setting("coins");
    double x = 0, y = 0;
    ASSERT_TRUE(buttonPosition(kobi, 4, x, y)) << "the lower right pack";
    kobi.tap(x, y);
    EXPECT_EQ(kobi.setting("coins_tag_add"), 4);
    ASSERT_TRUE(KobiProcess::isOk(kobi.command(R"({"cmd":"quit"})").get()));
    kobi.finish();
  }
  KobiProcess kobi({"--start", "StoreCoins"}, settings);
  kobi.step(0.1);
  EXPECT_EQ(kobi.setting("coins_tag_add"), 0);
  kobi.command(R"({"cmd":"reply","message":{"calling_method_name":"purchase_coins",)"
               R"("calling_method_params":{"coins_dictionary":{"status":"1"}}}})");
  kobi.step(0.2);
  EXPECT_EQ(kobi.setting("coins"), before);
}

}  // namespace
