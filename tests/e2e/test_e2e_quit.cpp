// Quitting a run from the pause panel, whatever the panel is doing: the after-game screen that
// follows is alive, and the run's result stays the number it was when Quit was pressed.
#include <gtest/gtest.h>

#include <string>

#include "e2e_steps.h"
#include "kobi_process.h"

namespace {

// At 1024x768: the shop's close cross, the pause toggle and the pause panel's Quit button
// once the panel is in place.
constexpr double kShopCloseX = 992, kShopCloseY = 736;
constexpr double kPauseX = 38, kPauseY = 730;
constexpr double kQuitX = 642, kQuitY = 230;

std::string shownMetres(KobiProcess& kobi, long long metres) {
  const std::string text = std::to_string(metres) + " m";
  for (const NodeInfo& n : node_list(kobi))
    if (n.visible && n.kind == "label" && n.text == text) return text;
  return "";
}

// Closes the run's shop, presses the pause toggle and lets `seconds` of the panel's slide pass.
void pauseAndWait(KobiProcess& kobi, double seconds) {
  kobi.step(1.2);
  kobi.tap(kShopCloseX, kShopCloseY);
  kobi.step(1);
  kobi.tap(kPauseX, kPauseY);
  kobi.step(seconds);
}

class QuitTest : public ::testing::TestWithParam<double> {};

// The panel slides in for 0.5 s and pauses the game when it arrives; Quit is pressed before,
// around and after that moment.
TEST_P(QuitTest, LeavesALiveAfterGameScreenWithTheResultOfTheMomentOfQuit) {
  const double quitAfter = GetParam();
  KobiProcess kobi({"--seed", "1", "--start", "GameScene", "--size", "1024x768"});
  ASSERT_TRUE(kobi.started());
  pauseAndWait(kobi, quitAfter);
  // The Quit button is pressed where it is at that moment (it may still be sliding up).
  NodeInfo quit = visible_button(kobi, 5, "quit.png");
  ASSERT_EQ(quit.tag, 5) << "no Quit button on the pause panel";
  ASSERT_TRUE(KobiProcess::isOk(kobi.tap(quit.x, quit.y).get()));
  kobi.step(1.0 / 60);
  const long long atQuit = kobi.setting("distance");
  kobi.step(5);

  EXPECT_EQ(kobi.screen(), "AfterGameScreen");
  EXPECT_EQ(kobi.setting("director_paused"), 0);

  // The result is the one of the moment of Quit, everywhere it shows.
  EXPECT_EQ(kobi.setting("distance"), atQuit);
  EXPECT_EQ(kobi.setting("best_distance"), atQuit);
  EXPECT_FALSE(shownMetres(kobi, atQuit).empty()) << "the panel shows " << atQuit << " m";
  NodeInfo share = visible_button(kobi, 1);
  ASSERT_EQ(share.tag, 1);
  kobi.tap(share.x, share.y);
  kobi.step(0.1);
  Json bridge = kobi.command(R"({"cmd":"bridge"})");
  std::string shared;
  size_t i;
  json_t* m;
  json_array_foreach(json_object_get(bridge.get(), "sent"), i, m) {
    if (KobiProcess::text(m, "calling_method_name") == "sharing")
      shared = KobiProcess::text(json_object_get(m, "calling_method_params"), "url");
  }
  EXPECT_EQ(shared, std::to_string(atQuit));

  // Its buttons have arrived on the screen and work.
  NodeInfo replay = visible_button(kobi, 3, "sreplay.png");
  ASSERT_EQ(replay.tag, 3);
  EXPECT_GT(replay.y, 0);
  EXPECT_LT(replay.y, 768);
  kobi.tap(replay.x, replay.y);
  kobi.step(1);
  EXPECT_EQ(kobi.screen(), "GameScene");
}

// 0.36 to 0.48 s is where the panel's arrival paused the next screen; 0.1 s is early in the
// slide, 1 s is after the game has paused.
INSTANTIATE_TEST_SUITE_P(Moments, QuitTest, ::testing::Values(0.1, 0.36, 0.4, 0.48, 1.0),
                         [](const testing::TestParamInfo<double>& i) {
                           return "after_" + std::to_string(int(i.param * 1000)) + "_ms";
                         });

// Quit pressed at the place where the settled panel has its button, while the panel still slides.
TEST(QuitAtFixedPlace, PressedWhileThePanelSlidesStillLeaves) {
  KobiProcess kobi({"--seed", "1", "--start", "GameScene", "--size", "1024x768"});
  ASSERT_TRUE(kobi.started());
  pauseAndWait(kobi, 0.4);
  kobi.tap(kQuitX, kQuitY);
  kobi.step(5);
  EXPECT_EQ(kobi.screen(), "AfterGameScreen");
  EXPECT_EQ(kobi.setting("director_paused"), 0);
}

}  // namespace
