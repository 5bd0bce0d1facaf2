// The story comic: where it leads, skipping, its timeline and its sounds.
#include "screens/Comic.h"
#include "screens_test_util.h"

namespace gametest {
namespace {

using ComicTest = ScreensTest;

// The closing caption starts 3.01 s (opening caption) + 36.75 s (panels) after set-up and
// fades out 8.01 s later.
const double kClosingStarts = 3.01 + 36.75;
// That is 39.76 + 8.01 = 47.77 s after set-up.
const double kLeaves = kClosingStarts + 8.01;

TEST_F(ComicTest, LeadsWhereFromComicSaysSkippedOrNot) {
  struct Case { int from_comic; bool skip; const char* next; };
  const Case table[] = {{0, true, "GameScene"}, {1, true, "Main_page"}, {0, false, "GameScene"}, {1, false, "Main_page"}};
  for (const Case& c : table) {
    SCOPED_TRACE(std::to_string(c.from_comic) + (c.skip ? " skipped" : " watched"));
    settings->setInt("from_comic", c.from_comic);
    run<Comic>(Comic::scene());
    if (c.skip) {
      // Five seconds in, the panels are under way and the skip button is still there to be tapped.
      step(5);
      tapTag(1);
    } else {
      step(kLeaves + 0.05);
    }
    EXPECT_TRUE(director()->isTransitioning());
    // The screen's name is read only after the transition has finished, since the next screen
    // takes over during it.
    settle();
    EXPECT_EQ(screenName(), c.next);
  }
}

TEST_F(ComicTest, LeavesAboutFortyEightSecondsAfterSetUp) {
  settings->setInt("from_comic", 1);
  run<Comic>(Comic::scene());
  // The two steps bracket the end: at 47.67 s the comic still runs, at 47.82 s it is leaving.
  step(kLeaves - 0.1);
  EXPECT_FALSE(director()->isTransitioning());
  EXPECT_EQ(screenName(), "comic");
  step(0.15);
  EXPECT_TRUE(director()->isTransitioning());
}

TEST_F(ComicTest, SkipButtonIsGoneOnceTheClosingCaptionStarts) {
  settings->setInt("from_comic", 1);
  Comic* screen = run<Comic>(Comic::scene());
  step(kClosingStarts - 0.1);
  ASSERT_TRUE(buttonWithTag(1));
  EXPECT_TRUE(spritesShowing("text1.jpg").empty());
  step(0.2);
  EXPECT_FALSE(buttonWithTag(1));
  EXPECT_EQ(spritesShowing("text1.jpg").size(), 1u);
  EXPECT_TRUE(spritesShowing("comic8.png").empty());
  // A touch where the button was does nothing.
  director()->touchBegan({20, 748});
  director()->touchEnded({20, 748});
  step(1);
  EXPECT_FALSE(director()->isTransitioning());
  EXPECT_EQ(director()->getRunningScreen(), screen);
}

TEST_F(ComicTest, TheSkipButtonStaysAboveEveryPanelAsTheyComeIn) {
  Comic* screen = run<Comic>(Comic::scene());
  // The loop stops before the closing caption, which takes the button away.
  for (double t = 0.5; t < kClosingStarts - 0.2; t += 0.5) {
    step(0.5);
    SCOPED_TRACE(t);
    ASSERT_TRUE(screen->skip_button);
    const Node* menu = screen->skip_button->getParent();
    for (const auto& child : screen->getChildren())
      if (child.get() != menu) {
        // Strictly below the menu, so that the order in which children were added can't decide
        // which is on top.
        EXPECT_LT(child->getLocalZOrder(), menu->getLocalZOrder());
      }
  }
}

TEST_F(ComicTest, PanelsSlideInOnTheirScheduleAndStay) {
  Comic* screen = run<Comic>(Comic::scene());
  step(3.0);
  EXPECT_TRUE(spritesShowing("comic2.png").empty());  // panels start at 3.01 s
  step(0.4);
  ASSERT_EQ(spritesShowing("comic2.png").size(), 1u);
  Sprite* first = spritesShowing("comic2.png")[0];
  EXPECT_NEAR(first->getPositionX(), 512, 0.5);
  Sprite* second = spritesShowing("comic1.png")[0];
  // One screen width left of its place: 512 - 1024 = -512.
  EXPECT_NEAR(second->getPositionX(), 512 - 1024, 0.5);  // waits off the left edge
  step(3.0);
  EXPECT_NEAR(second->getPositionX(), 512, 0.5);
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(spritesShowing("text2.jpg").empty());  // the opening caption has faded and gone
  (void)screen;
}

TEST_F(ComicTest, SoundCuesAndTheLoudEffectsVolume) {
  settings->setInt("from_comic", 1);
  run<Comic>(Comic::scene());
  EXPECT_EQ(audio.music(), "comic_sound.mp3");
  EXPECT_FLOAT_EQ(audio.musicVolume(), 0.4f);
  step(3.2);
  EXPECT_EQ(effectsPlayed("king_laugh.mp3"), 1);
  EXPECT_FLOAT_EQ(audio.effectsVolume(), 1.0f);
  // Brings the clock to 29.61 s, which is 26.6 s after the panels start.
  step(3.01 + 26.6 - 3.2);
  EXPECT_EQ(effectsPlayed("monster_laugh.mp3"), 1);
  step(6);
  EXPECT_EQ(effectsPlayed("witch.mp3"), 1);
  // 2.5 asked for, clamped to full volume; it stays in force afterwards.
  EXPECT_FLOAT_EQ(audio.effectsVolume(), 1.0f);
  // The volume was already 1.0 before the cue, so its value can't show that the cue asked for a
  // change; the log of calls can.
  bool asked = false;
  for (const AudioCall& c : audioCalls()) asked |= c.op == "setEffectsVolume";
  EXPECT_TRUE(asked);
}

TEST_F(ComicTest, SoundOffMeansNoMusicNoLaughAndNoVolumeChange) {
  settings->setInt("sound_on", 0);
  settings->setInt("from_comic", 1);
  audio.setEffectsVolume(0.2f);
  // Drops the call made just above, so that the log holds only what the comic does.
  audio.takeCalls();
  run<Comic>(Comic::scene());
  // Long enough to pass the cues of both laughs, yet before 39.76 s, when the skip button goes.
  step(35);
  tapTag(1);
  EXPECT_TRUE(audioCalls().empty());
  EXPECT_FLOAT_EQ(audio.effectsVolume(), 0.2f);
}

TEST_F(ComicTest, SkippingTwiceChangesSceneOnce) {
  settings->setInt("from_comic", 1);
  Comic* screen = run<Comic>(Comic::scene());
  step(1);
  screen->button_pressed(nullptr);
  ASSERT_TRUE(director()->isTransitioning());
  // The first call has already begun the change, so this one must not start another; a second
  // transition would still be running after settle().
  screen->go_to_next_screen();  // e.g. the closing caption's end arriving in the same moment
  settle();
  EXPECT_EQ(screenName(), "Main_page");
  EXPECT_FALSE(director()->isTransitioning());
}

TEST_F(ComicTest, BubblesPopUpAndShrinkAway) {
  run<Comic>(Comic::scene());
  step(3.01 + 1.3);
  ASSERT_EQ(spritesShowing("t1.png").size(), 1u);
  Sprite* bubble = spritesShowing("t1.png")[0];
  // Places and sizes are given for a 2048 x 1536 picture. At 1024 x 768 the scale is 0.5, so the
  // bubble grows to 1.25 * 0.5 = 0.625 and sits at 1480 / 2 = 740.
  const float s = 768.f / 1536;
  EXPECT_TRUE(bubble->isVisible());
  EXPECT_NEAR(bubble->getScaleX(), 1.25f * s, 1e-3);
  EXPECT_NEAR(bubble->getPositionX(), 1480 * 1024.f / 2048, 0.5);
  step(2.5);
  EXPECT_LT(bubble->getScaleX(), 0.001f);
}

}  // namespace
}  // namespace gametest
