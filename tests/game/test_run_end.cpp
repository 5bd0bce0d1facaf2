// The run's ends and interruptions: the pause panel, the save-me prompt and its prices, and
// the game-over sequence with its score report and advert message.
#include <algorithm>

#include "run_test_util.h"

namespace gametest {
namespace {

// Shares the wreck and the button lookups between the tests below. Buttons are looked up afresh on
// each call, because the overlay menu comes and goes with the prompt and the pause panel, so a
// pointer kept from an earlier panel would not do.
class RunEndTest : public RunTest {
 protected:
  /// Wrecks the car through play: the save-me prompt opens.
  void destroyCar() {
    wreckCar();
    // A failed ASSERT returns from this helper alone; the calling test carries on, so later
    // failures may merely follow from a prompt that did not open.
    ASSERT_EQ(view().panel, run::Panel::SaveMe);
  }
  // Tag 1 is also the pause toggle's, so the search is limited to the overlay menu. Gives null
  // while no overlay menu is shown.
  MenuItem* saveButton() { return view().overlay_menu ? buttonWithTag(1, view().overlay_menu) : nullptr; }
  // The cast gives null when the tag-1 item found is not a toggle, so the save button cannot be
  // taken for it.
  MenuItem* pauseToggle() { return dynamic_cast<MenuItemToggle*>(buttonWithTag(1, game)); }
};

// ---- Save-me prices -------------------------------------------------------------------------

struct SaveCase {
  int save_coins;  // half the price
  int coins;
  // True when coins reach twice save_coins: 500 is enough for a save_coins of 250, 499 is not.
  bool continues;
  // coins less the price after a continue, the same as before after a refusal.
  int coins_after;
  // Doubled by a continue, unchanged by a refusal.
  int save_coins_after;
};

class SavePriceTest : public RunEndTest, public ::testing::WithParamInterface<SaveCase> {};

// With 2000 coins and save_coins at 250 the prompt asks for 500, the press leaves 1500 coins and
// save_coins becomes 500, so the next continue would cost 1000.
TEST_P(SavePriceTest, PayingTwiceSaveCoinsContinuesOtherwiseTheRunEnds) {
  const SaveCase c = GetParam();
  startRun(2);
  // Both keys are written after startRun, since starting a run puts save_coins back to 250 and
  // would wipe the case's price.
  settings->setInt("coins", c.coins);
  settings->setInt("save_coins", c.save_coins);
  destroyCar();
  ASSERT_TRUE(view().car_down);
  char text[64];
  std::snprintf(text, sizeof text, "You need %d coins to save Kobi!", 2 * c.save_coins);
  EXPECT_TRUE(labelWithText(text, game));
  step(0.6);  // the prompt has slid in
  press(saveButton());

  EXPECT_EQ(settings->getInt("coins"), c.coins_after);
  EXPECT_EQ(settings->getInt("save_coins"), c.save_coins_after);
  // The prompt's nodes go at the press itself in both outcomes; no step runs between the press and
  // these checks.
  EXPECT_FALSE(game->getChildByTag(run_ids::kSaveBackgroundTag));
  EXPECT_FALSE(game->getChildByTag(400));
  if (c.continues) {
    const run::RunView v = view();
    // A continue gives back the full health of upgrade level 2, the level passed to startRun
    // above.
    EXPECT_EQ(v.health, 400);
    EXPECT_FALSE(v.car_down);
    EXPECT_FALSE(v.paused);
    EXPECT_TRUE(v.health_bar->isVisible());
    EXPECT_FLOAT_EQ(v.health_bar->getScaleX(), game->scale_y);
    EXPECT_TRUE(labelWithText("Coins : " + std::to_string(c.coins_after), game));
    // A continued run has not ended, so no score may go out and the road timer must still be
    // scheduled.
    EXPECT_EQ(sentCount("report_score"), 0);
    EXPECT_TRUE(game->isScheduled("run_path"));
  } else {
    // With the price not met, the press ends the run at once instead of waiting for the prompt's
    // time-out.
    EXPECT_TRUE(view().car_down);
    EXPECT_EQ(sentCount("report_score"), 1);
    EXPECT_FALSE(game->isScheduled("run_path"));  // every timer stopped
  }
}

// Rows with save_coins at 500 or 1000 stand for the price after one or two continues, without
// having to play those first.
INSTANTIATE_TEST_SUITE_P(Prices, SavePriceTest,
                         ::testing::Values(SaveCase{250, 499, false, 499, 250},   // one short
                                           SaveCase{250, 500, true, 0, 500},      // exactly the price
                                           SaveCase{250, 2000, true, 1500, 500},  // first continue
                                           SaveCase{500, 999, false, 999, 500},   // second continue, short
                                           SaveCase{500, 1000, true, 0, 1000},    // second continue
                                           SaveCase{1000, 2000, true, 0, 2000}));  // third continue

TEST_F(RunEndTest, EachContinueDoublesThePriceOfTheNext) {
  startRun(1);
  // Exactly 500 + 1000 + 2000, so the third continue takes the last coin and any wrong price would
  // leave a remainder or a refusal.
  settings->setInt("coins", 3500);
  for (int price : {500, 1000, 2000}) {
    destroyCar();
    EXPECT_TRUE(labelWithText("You need " + std::to_string(price) + " coins to save Kobi!", game)) << price;
    // The prompt needs this time to slide in before its button is pressed.
    step(0.6);
    press(saveButton());
    EXPECT_FALSE(view().car_down) << price;
  }
  EXPECT_EQ(settings->getInt("coins"), 0);
  // save_coins went 250, 500, 1000, 2000: it holds half of what a fourth continue would cost.
  EXPECT_EQ(settings->getInt("save_coins"), 2000);
}

TEST_F(RunEndTest, PaidContinueFlingsEnemiesWithoutPayingAndKeepsTheMonster) {
  startRun(1);
  // One continue at 500 leaves 100. A reward for the flung bird would show up as more than that.
  settings->setInt("coins", 600);
  CustomSprite* bird = addEnemy(kind::bird, {700, 500});
  CustomSprite* monster = addEnemy(kind::monster, {800, 400}, 1);
  destroyCar();
  step(0.6);
  press(saveButton());
  EXPECT_EQ(settings->getInt("coins"), 100);
  // The bird leaves the enemy list at the press, while its node is given another 3.1 s to fly off
  // before it must be gone.
  EXPECT_FALSE(inEnemies(bird));
  EXPECT_TRUE(inEnemies(monster));
  EXPECT_FALSE(labelWithText("+1 Coins", game));
  step(3.1);
  EXPECT_FALSE(bird->getParent());  // flung off and removed
}

TEST_F(RunEndTest, RefusedContinueShowsTheStockButtonsNoMoreAndClearsEnemies) {
  startRun(1);
  // Far below the first price of 500, so the press is refused.
  settings->setInt("coins", 10);
  CustomSprite* bird = addEnemy(kind::bird, {700, 500});
  destroyCar();
  // The prompt hides the cannon button and the health bar; after a refusal the button must stay
  // hidden, unlike after a paid continue, which shows the bar again.
  EXPECT_FALSE(view().cannon.button->isVisible());
  EXPECT_FALSE(view().health_bar->isVisible());
  step(0.6);
  press(saveButton());
  // A refusal removes the bird's node immediately, with no flight off the screen as in the paid
  // case.
  EXPECT_TRUE(view().enemies.empty());
  EXPECT_FALSE(bird->getParent());
  EXPECT_FALSE(view().cannon.button->isVisible());
  // The score is the distance driven until then.
  EXPECT_EQ(lastSent("report_score").at("score"), std::to_string(settings->getInt("distance")));
}

TEST_F(RunEndTest, TheHealthTickKeepsRunningSilentlyDuringThePrompt) {
  startRun(4);
  destroyCar();
  audioCalls();
  // The log is emptied after the wreck, so the count below covers the hit during the prompt and
  // not those that destroyed the car.
  audio_log.clear();
  // Read after the wreck, so that the drop measured below can come from the new bird.
  const int health = view().health;
  // Placed right on the car, so contact needs no flight and 0.1 s is enough for the health tick to
  // notice it.
  addEnemy(kind::bird, view().car);
  step(0.1);
  EXPECT_LT(view().health, health);  // the bird still hit
  EXPECT_EQ(effectsPlayed("car_hit.mp3"), 0);
  // The further hit must not take down the prompt that is already open.
  EXPECT_EQ(game->getChildByTag(run_ids::kSaveBackgroundTag) != nullptr, true);
}

// ---- Time-out and game over -----------------------------------------------------------------

TEST_F(RunEndTest, APromptLeftAloneEndsTheRunOnTheAfterGameScreen) {
  startRun(1);
  // A counter of 2 lies inside the advert cycle, so this game over sends load_full and moves it to
  // 3.
  settings->setInt("add_counter", 2);
  destroyCar();
  // Set once the car is down, to give the score a known lower bound. The distance timer still runs
  // during the prompt, hence the check for at least 321 instead of equality.
  settings->setInt("distance", 321);
  // Stops 0.1 s short of the time-out at 3.5 s: the prompt must still be there and the score
  // unsent.
  step(3.4);
  EXPECT_EQ(sentCount("report_score"), 0);
  EXPECT_TRUE(game->getChildByTag(779));
  step(0.2);  // 3.5 s after the prompt opened
  EXPECT_EQ(sentCount("report_score"), 1);
  const int driven = settings->getInt("distance");  // the prompt's seconds still count metres
  EXPECT_GE(driven, 321);
  EXPECT_EQ(lastSent("report_score").at("score"), std::to_string(driven));
  EXPECT_EQ(lastSent("report_score").at("to_be_called"), "report_score");
  EXPECT_FALSE(game->getChildByTag(779));
  // The game over stops the distance timer, which is why the distance can be compared with the
  // same value again on the next screen.
  EXPECT_FALSE(game->isScheduled("update_distance"));
  EXPECT_FALSE(game->isScheduled("run_path"));
  EXPECT_EQ(spritesShowing("king.png", game).size(), 1u);

  step(9.4);  // 5.5 s of king and victory, then 4 s of the title
  EXPECT_EQ(sentCount("load_full"), 0);
  EXPECT_EQ(spritesShowing("game_over_text.png", game).size(), 1u);
  // The steps now add up to 3.4 + 0.2 + 9.4 + 0.3 = 13.3 s, past the 3.5 + 5.5 + 4 = 13 s at which
  // the advert message is due.
  step(0.3);
  EXPECT_EQ(sentCount("load_full"), 1);
  EXPECT_EQ(settings->getInt("add_counter"), 3);
  step(0.5);
  EXPECT_EQ(screenName(), "AfterGameScreen");
  EXPECT_EQ(settings->getInt("distance"), driven);
}

TEST_F(RunEndTest, AShakeCutShortByTheGameOverLeavesTheScreenInPlace) {
  startRun(1);
  destroyCar();  // the last contact's shake has begun
  // Without this guard the zero checks at the end would also pass for a screen that never moved.
  ASSERT_NE(game->getPosition(), Vec2(0, 0));  // mid-shake
  // Ends the run directly instead of waiting out the prompt; after 3.5 s the shake would be over
  // and there would be nothing to cut short.
  game->ending.close_save_me();
  step(1.5);  // the wreck's own heavy shake is over
  EXPECT_NEAR(game->getPositionX(), 0, 0.01);
  EXPECT_NEAR(game->getPositionY(), 0, 0.01);
}

TEST_F(RunEndTest, TheAdvertMessageFollowsTheGameOverCounter) {
  struct Case {
    int counter;
    const char* message;
    int next;
  };
  // Counters 1 and 4 send load_full and go up by one; 5 sends show_own_add and starts over at 1.
  // The last two rows lie outside 1 to 5: both send load_full and leave the counter at 1.
  for (Case c : {Case{1, "load_full", 2}, Case{4, "load_full", 5}, Case{5, "show_own_add", 1}, Case{0, "load_full", 1},
                 Case{9, "load_full", 1}}) {
    SCOPED_TRACE(c.counter);
    startRun(1);
    settings->setInt("coins", 0);  // no continue: the prompt times out and the run ends
    destroyCar();
    sentMessages();
    // Names and parameters are cleared together, so the counts below belong to this case and not
    // to its set-up or the case before.
    sent_names.clear();
    sent_params.clear();
    settings->setInt("add_counter", c.counter);
    // Half a second more than the 13 s from the prompt's opening to the advert message.
    step(13.5);  // the prompt, the king and victory, then the title
    EXPECT_EQ(sentCount(c.message), 1);
    // The other advert message must stay unsent: one game over brings one kind of advert.
    EXPECT_EQ(sentCount(std::string(c.message) == "load_full" ? "show_own_add" : "load_full"), 0);
    EXPECT_EQ(lastSent(c.message).at("to_be_called"), c.message);
    EXPECT_EQ(settings->getInt("add_counter"), c.next);
  }
}

// ---- Pause panel ----------------------------------------------------------------------------

TEST_F(RunEndTest, PausePanelSlidesInThenPausesAndResumeRemovesIt) {
  startRun(1);
  press(pauseToggle());
  // Two separate states: the run counts as paused from the press on, while the director keeps
  // running so that the panel can slide in. The director stops once the panel has arrived.
  EXPECT_TRUE(view().paused);
  ASSERT_TRUE(game->getChildByTag(run_ids::kPauseBackdropTag));
  EXPECT_FALSE(director()->isPaused());
  step(0.6);
  EXPECT_TRUE(director()->isPaused());
  // The setting mirrors the director's state and has to go back to 0 on resuming.
  EXPECT_EQ(settings->getInt("director_paused"), 1);

  // Tag 6 is the resume button. It has to work while the director is paused.
  press(buttonWithTag(6, view().overlay_menu));
  EXPECT_FALSE(director()->isPaused());
  EXPECT_FALSE(view().paused);
  EXPECT_FALSE(game->getChildByTag(run_ids::kPauseBackdropTag));
  EXPECT_FALSE(view().overlay_menu);
  EXPECT_EQ(settings->getInt("director_paused"), 0);
}

// Everything of the run drawn under `lowest` (the panel's own nodes aside).
void expectAllBelow(GameScene* game, const Node* lowest, const std::vector<const Node*>& panel) {
  ASSERT_TRUE(lowest);
  for (const auto& child : game->getChildren()) {
    // The panel's own nodes are told apart by pointer, not by tag.
    if (std::find(panel.begin(), panel.end(), child.get()) != panel.end()) continue;
    // Strictly below: at equal z-order the engine draws in order of arrival, so a tie could put a
    // node of the run over the panel. Direct children suffice, as deeper nodes are drawn with
    // their parent.
    EXPECT_LT(child->getLocalZOrder(), lowest->getLocalZOrder()) << "tag " << child->getTag();
  }
}

TEST_F(RunEndTest, ThePausePanelAndTheSaveMePromptCoverEverythingOfTheRun) {
  startRun(1);
  closeShop();
  // A cannon's blast and the shake's red flash it brings: the highest things a run draws.
  auto blast = [&] {
    press(hudButton(run_ids::kCannonButton));
    // The ball takes a varying number of frames to hit. The limit of 300 keeps a blast that never
    // comes from hanging the test; the assertion after the loop then fails.
    for (int i = 0; i < 300 && !game->getChildByTag(run_ids::kBlastBoomTag); ++i) frames(1);
    ASSERT_TRUE(game->getChildByTag(run_ids::kBlastBoomTag));
    ASSERT_EQ(spritesShowing("blue-color.jpg", game).size(), 1u);
  };
  // The blast must be on the screen when the panel opens, or the comparison would miss the highest
  // nodes.
  blast();
  press(pauseToggle());
  Node* backdrop = game->getChildByTag(777);
  expectAllBelow(game, backdrop, {backdrop, view().overlay_menu});
  EXPECT_GT(view().overlay_menu->getLocalZOrder(), backdrop->getLocalZOrder());
  step(0.6);
  press(buttonWithTag(6, view().overlay_menu));
  step(1);  // the first blast is over

  blast();
  destroyCar();
  Node* background = game->getChildByTag(778);
  // The prompt consists of four nodes, and each must be left out, since they lie on top of one
  // another and not below the background.
  expectAllBelow(game, background,
                 {background, game->getChildByTag(779), game->getChildByTag(400), view().overlay_menu});
  EXPECT_GT(view().overlay_menu->getLocalZOrder(), game->getChildByTag(400)->getLocalZOrder());
}

TEST_F(RunEndTest, TheToggleAgainResumesWithThePanelStillShown) {
  startRun(1);
  press(pauseToggle());
  step(0.6);
  ASSERT_TRUE(director()->isPaused());
  // The toggle lifts the pause but leaves the panel; taking the panel away is left to its resume
  // button.
  press(pauseToggle());
  EXPECT_FALSE(director()->isPaused());
  EXPECT_FALSE(view().paused);
  EXPECT_TRUE(game->getChildByTag(run_ids::kPauseBackdropTag));
}

TEST_F(RunEndTest, PausingAgainOverAStillShownPanelLeavesOnePanelThatResumeTakesAway) {
  startRun(1);
  press(pauseToggle());
  step(0.6);
  // After the second pause the view's overlay menu is the new one, so the first is reachable
  // through this pointer alone. Holding it also keeps the node alive for the getParent check.
  const Ptr<Node> first_menu(held(view().overlay_menu));  // kept to see it leave
  press(pauseToggle());  // resumed, the panel stays
  press(pauseToggle());  // paused again
  step(0.6);
  ASSERT_TRUE(director()->isPaused());
  auto panels = [this] {
    int n = 0;
    // The comparison adds 1 for each backdrop and 0 for other children.
    for (const auto& child : game->getChildren()) n += child->getTag() == run_ids::kPauseBackdropTag;
    return n;
  };
  EXPECT_EQ(panels(), 1);
  press(buttonWithTag(6, view().overlay_menu));
  EXPECT_EQ(panels(), 0);
  // The buttons are a node apart from the backdrop, so a count of zero backdrops does not show
  // that the first menu has left too.
  EXPECT_FALSE(first_menu->getParent()) << "the first panel's buttons are left on the screen";
}

TEST_F(RunEndTest, ResumingWhileThePanelSlidesInKeepsTheGameRunning) {
  startRun(1);
  press(pauseToggle());
  // Well short of the slide's end, so the toggle resumes while the panel is still on its way.
  step(0.2);
  press(pauseToggle());
  EXPECT_FALSE(view().paused);
  // 0.7 s after the pause began. The arrival, which otherwise pauses the director, must do nothing
  // in a run that has been resumed.
  step(0.5);  // the panel has arrived
  EXPECT_FALSE(director()->isPaused());
  EXPECT_EQ(settings->getInt("director_paused"), 0);
  EXPECT_TRUE(game->getChildByTag(run_ids::kPauseBackdropTag));
  press(buttonWithTag(6, view().overlay_menu));
  EXPECT_FALSE(game->getChildByTag(run_ids::kPauseBackdropTag));
}

TEST_F(RunEndTest, TurningAwayFromARunInPlayOpensThePausePanelThatResumeTakesAway) {
  startRun(1);
  // The shop opens 0.8 s into the run.
  step(0.9);  // the shop is up
  closeShop();  // play has begun
  // A temporary delegate is enough: the call has to find the run on the screen by itself, as
  // nothing is handed to it.
  AppDelegate().applicationLostFocus();
  EXPECT_TRUE(view().paused);
  ASSERT_TRUE(game->getChildByTag(777));
  step(0.6);
  EXPECT_TRUE(director()->isPaused());
  AppDelegate().applicationLostFocus();  // away again while paused: still paused, one panel
  EXPECT_TRUE(director()->isPaused());
  EXPECT_TRUE(view().paused);
  press(buttonWithTag(6, view().overlay_menu));
  EXPECT_FALSE(director()->isPaused());
  EXPECT_FALSE(game->getChildByTag(777));
}

TEST_F(RunEndTest, TurningAwayOutsidePlayOpensNoPanel) {
  startRun(1);  // the shop before the run has not closed: nothing runs yet
  AppDelegate().applicationLostFocus();
  EXPECT_FALSE(view().paused);
  EXPECT_FALSE(game->getChildByTag(777));
  // Passes the 0.8 s at which the shop opens, to see that the earlier loss of focus left no pause
  // behind.
  step(0.9);
  EXPECT_FALSE(view().paused) << "the shop came up under a pause panel";
  closeShop();
  // A paused director would stop the clock of the prompt, and its time-out after 3.5 s would not
  // come.
  destroyCar();  // the save-me prompt must be able to time out
  AppDelegate().applicationLostFocus();
  EXPECT_FALSE(game->getChildByTag(777));
  // Long enough for a panel to have slid in and paused the director, had one been opened.
  step(0.6);
  EXPECT_FALSE(director()->isPaused());
}

TEST_F(RunEndTest, QuitLeavesForTheAfterGameScreenWithoutReportOrAdvert) {
  startRun(1);
  press(pauseToggle());
  step(0.6);
  press(buttonWithTag(5, view().overlay_menu));
  // The director has to run again before the change of screen can take place in the step below.
  EXPECT_FALSE(director()->isPaused());
  EXPECT_EQ(settings->getInt("director_paused"), 0);
  step(0.5);
  EXPECT_EQ(screenName(), "AfterGameScreen");
  EXPECT_EQ(sentCount("report_score"), 0);
  EXPECT_EQ(sentCount("load_full"), 0);
  EXPECT_EQ(sentCount("show_own_add"), 0);
}

TEST_F(RunEndTest, TheToggleDoesNothingFromTheSaveMePromptOn) {
  startRun(1);
  destroyCar();
  press(pauseToggle());
  // Paused here comes from the prompt, not from the press: no backdrop appears, and the director
  // still runs after the 0.6 s a panel would need to arrive.
  EXPECT_TRUE(view().paused);
  EXPECT_FALSE(game->getChildByTag(run_ids::kPauseBackdropTag));
  step(0.6);
  EXPECT_FALSE(director()->isPaused());
  ASSERT_TRUE(saveButton());  // still the prompt's menu
  // 0.6 + 3.0 = 3.6 s, just past the time-out, so the press on the toggle has not delayed the end
  // of the run.
  step(3.0);
  EXPECT_EQ(sentCount("report_score"), 1);
  press(pauseToggle());  // during the game-over sequence
  EXPECT_FALSE(game->getChildByTag(run_ids::kPauseBackdropTag));
  EXPECT_FALSE(director()->isPaused());
}

TEST_F(RunEndTest, ACarDestroyedWhileThePanelSlidesInStillGetsItsPrompt) {
  startRun(1);
  closeShop();
  step(0.2);
  press(pauseToggle());
  step(0.2);
  // The wreck falls 0.2 s into the panel's slide, so two overlays compete and the prompt has to
  // win.
  destroyCar();
  // The panel would have arrived within this step, 0.7 s after the press, and paused the director.
  step(0.5);
  EXPECT_FALSE(director()->isPaused());  // the prompt must be able to time out
  EXPECT_FALSE(game->getChildByTag(run_ids::kPauseBackdropTag));
  // 0.5 + 3.1 = 3.6 s since the wreck.
  step(3.1);  // 3.5 s after the prompt opened
  EXPECT_EQ(sentCount("report_score"), 1);
}

TEST_F(RunEndTest, DamageBadgesDoNothingAndDoNotBounce) {
  startRun(1);
  settings->setInt("coins", 1000);
  step(1.5);  // the shop is up: double damage shows its badge once the run starts
  press(buttonWithTag(RunShop::kDoubleItem, shopLayer()));
  closeShop();
  MenuItem* badge = hudButton(run_ids::kDoubleDamageButton);
  ASSERT_TRUE(badge && badge->isVisible());
  // A baseline, because the presses in the shop may have played the same sound.
  const int sounds = effectsPlayed("buttons.mp3");
  // A bounce would run as an action on the badge, so an unchanged count shows there was none.
  const int before = badge->getNumberOfRunningActions();
  // Goes through a real touch at the badge's position, so the menu's own reaction to taps is
  // tested as well.
  tapAt(badge->getWorldPosition());
  EXPECT_EQ(badge->getNumberOfRunningActions(), before);
  EXPECT_EQ(effectsPlayed("buttons.mp3"), sounds + 1);
}

}  // namespace
}  // namespace gametest
