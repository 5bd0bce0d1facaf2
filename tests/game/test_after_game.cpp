// The after-game screen: best distance, the result panel, share rewards and where it leads.
#include "screens/AfterGameScreen.h"
#include "screens_test_util.h"

namespace gametest {
namespace {

using AfterGameTest = ScreensTest;

// Each case runs a new screen over the same settings store. The best distance moves only when it
// is beaten: 101 against 100 gives 101, while 50 or an equal 100 leaves 100. No frame runs before
// the labels are read, so the new record has to be stored before the panel's text is made from it.
TEST_F(AfterGameTest, BestDistanceIsRecordedBeforeThePanelIsDrawn) {
  struct Case { int distance, best, expected; };
  const Case table[] = {{0, 0, 0}, {120, 0, 120}, {100, 100, 100}, {50, 100, 100}, {101, 100, 101}};
  for (const Case& c : table) {
    SCOPED_TRACE(c.distance);
    settings->setInt("distance", c.distance);
    settings->setInt("best_distance", c.best);
    AfterGameScreen* screen = run<AfterGameScreen>(AfterGameScreen::scene());
    ASSERT_TRUE(screen);
    EXPECT_EQ(settings->getInt("best_distance"), c.expected);
    EXPECT_EQ(screen->panel_best_label->getString(), std::to_string(c.expected) + " m");
    EXPECT_EQ(screen->panel_distance_label->getString(), std::to_string(c.distance) + " m");
    // The test sets no coins, so both labels show the balance that seed_first_launch wrote in
    // SetUp.
    EXPECT_EQ(screen->panel_coins_label->getString(), "500");
    EXPECT_EQ(screen->coins_label->getString(), "500");
  }
}

TEST_F(AfterGameTest, SetUpHidesTheBannerThenAsksForTheAdvertisement) {
  run<AfterGameScreen>(AfterGameScreen::scene());
  // sentMessages drains the bridge and fills sent_params index for index with the names, so it has
  // to run before sent_params is read. The fatal check also stops the test before it could index a
  // list that is too short.
  ASSERT_EQ(sentMessages(), (std::vector<std::string>{"hide_google_banner", "show_google_add"}));
  EXPECT_EQ(sent_params[0].at("to_be_called"), "hide_google_banner");
  EXPECT_EQ(sent_params[1].at("to_be_called"), "show_google_add");
  EXPECT_EQ(audio.music(), "main.mp3");
  EXPECT_TRUE(audio.musicLooping());
  EXPECT_FLOAT_EQ(audio.musicVolume(), 0.5f);
}

TEST_F(AfterGameTest, EveryShareReplyPaysFiftyCoinsOnBothLabels) {
  settings->setInt("distance", 345);
  AfterGameScreen* screen = run<AfterGameScreen>(AfterGameScreen::scene());
  // By 1.1 s the slide-in is over and the share buttons stand still where they are pressed.
  step(1.1);
  for (int tag : {1, 2}) {
    SCOPED_TRACE(tag);
    tapTag(tag);
    Dictionary sent = lastSent("sharing");
    EXPECT_EQ(sent["url"], "345");
    EXPECT_EQ(sent["to_be_called"], "sharing");
  }
  EXPECT_EQ(settings->getInt("coins"), 500);  // nothing is paid before the host answers
  // Each reply pays 50, so two of them take 500 to 600. The second carries a status and the first
  // carries nothing, yet both pay the same.
  reply("sharing", {});
  reply("sharing", {{"status", "0"}});  // whatever the reply holds
  EXPECT_EQ(settings->getInt("coins"), 600);
  EXPECT_EQ(settings->getInt("tw_coins"), 1);
  EXPECT_EQ(screen->coins_label->getString(), "600");
  EXPECT_EQ(screen->panel_coins_label->getString(), "600");
}

TEST_F(AfterGameTest, ButtonsLeadToTheirScreens) {
  struct Case { int tag; const char* screen; };
  // Each tag starts from a newly built after-game screen, because the press before it has already
  // led away to another one.
  for (Case c : {Case{4, "Main_page"}, Case{5, "Store"}, Case{3, "GameScene"}}) {
    SCOPED_TRACE(c.tag);
    run<AfterGameScreen>(AfterGameScreen::scene());
    step(1.1);
    tapTag(c.tag);
    EXPECT_TRUE(director()->isTransitioning());
    settle();
    EXPECT_EQ(screenName(), c.screen);
  }
}

TEST_F(AfterGameTest, ReplayWorksWhileTheSlideInStillRuns) {
  AfterGameScreen* screen = run<AfterGameScreen>(AfterGameScreen::scene());
  // After 18 frames the button is still moving. The tap reads its world position at that moment,
  // so the touch has to be tested against where the button is, not where it will rest.
  step(0.3);
  // Press at where the button is now, mid-way through its slide.
  tap(screen->replay_button);
  EXPECT_TRUE(director()->isTransitioning());
  settle();
  EXPECT_EQ(screenName(), "GameScene");
}

TEST_F(AfterGameTest, EverythingSlidesBackToItsPlace) {
  struct Case { float w, h; };
  for (Case c : {Case{1024, 768}, Case{800, 480}, Case{2048, 1536}}) {
    SCOPED_TRACE(c.w);
    // The size is set before the screen is built, so that its layout is made for this window.
    director()->setWinSize({c.w, c.h});
    AfterGameScreen* screen = run<AfterGameScreen>(AfterGameScreen::scene());
    // No frame has run yet, so the panel still waits above the top edge.
    EXPECT_GT(screen->result_panel->getPositionY(), c.h);
    step(1.1);
    // Pictures are scaled by window height over 1536: 0.5 at 768, 0.3125 at 480 and 1 at 1536.
    const float s = c.h / 1536;
    EXPECT_NEAR(screen->result_panel->getPositionX(), c.w / 2, 0.5);
    EXPECT_NEAR(screen->result_panel->getPositionY(), c.h / 2, 0.5);
    EXPECT_NEAR(screen->home_button->getPositionY(), screen->home_button->getContentSize().height * s, 0.5);
    EXPECT_NEAR(screen->replay_button->getPositionY(), screen->home_button->getPositionY(), 0.5);
    EXPECT_NEAR(screen->share_caption->getPositionY(), 0.85f * c.h, 0.5);
    EXPECT_NEAR(screen->twitter_button->getPositionY(), screen->share_caption->getPositionY(), 0.5);
    Rect board = screen->coins_board->getWorldBoundingBox();
    EXPECT_NEAR(board.maxX(), c.w, 0.5);
    EXPECT_NEAR(board.maxY(), c.h, 0.5);
    // Windows less than 700 high hang the label lower. Only the 480 case takes 0.85, which gives
    // 408 less the label's scaled height.
    const float fraction = c.h < 700 ? 0.85f : 0.9f;
    EXPECT_NEAR(screen->coins_label->getPositionY(),
                fraction * c.h - screen->coins_label->getContentSize().height * s, 0.5);
    EXPECT_NEAR(screen->coins_label->getPositionX(), screen->coins_board->getPositionX(), 0.5);
  }
}

TEST_F(AfterGameTest, PressesClickOnlyWithSoundOn) {
  for (int sound : {1, 0}) {
    SCOPED_TRACE(sound);
    settings->setInt("sound_on", sound);
    // Both the kept log and the backend's own list are emptied. Otherwise the calls of the
    // sound-on pass would be counted again in the silent one.
    audio_log.clear();
    audio.takeCalls();
    AfterGameScreen* screen = run<AfterGameScreen>(AfterGameScreen::scene());
    step(1.1);
    tapTag(1);
    int music = 0;
    for (const AudioCall& c : audioCalls()) music += c.op == "playMusic";
    EXPECT_EQ(music, sound);
    EXPECT_EQ(effectsPlayed("buttons.mp3"), sound);
    step(0.5);
    EXPECT_NEAR(screen->facebook_button->getScaleX(), 768.f / 1536, 1e-4);  // the bounce ends at rest
  }
}

TEST_F(AfterGameTest, DestroyingTheScreenDropsTheScreensCallbacks) {
  {
    // The screen is created without a scene, so this pointer is its only holder and the end of the
    // block destroys it.
    Ptr<AfterGameScreen> screen = AfterGameScreen::create();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(bridge.hasCallback("show_google_add"));
  }
  EXPECT_FALSE(bridge.hasCallback("show_google_add"));
  EXPECT_FALSE(bridge.hasCallback("hide_google_banner"));
}

}  // namespace
}  // namespace gametest
