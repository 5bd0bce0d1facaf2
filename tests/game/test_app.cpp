// Launch, first-launch seeding, background and foreground, and the splash screen.
#include "screens/IntroLayer.h"
#include "game_fixture.h"

namespace gametest {
namespace {

// The whole content expected of a newly seeded store. Tests compare it with all() as a map, so a
// key added, dropped or given another value in the seeding must be changed here too.
const std::map<std::string, int> kSeeded = {
    {"coins", 500},   {"distance", 0},        {"total_distance", 0},  {"best_distance", 0},
    {"cannon", 1},    {"gun", 1},             {"car", 1},             {"rocket", 1},
    {"booster", 0},   {"sound_on", 1},        {"monster_no", 0},      {"save_coins", 250},
    {"fb_coins", 0},  {"tw_coins", 0},        {"director_paused", 0}, {"total_cannons", 2},
    {"total_rockets", 1}, {"monster_on_screen", 0}, {"add_counter", 1}, {"comic_show", 0},
};

using AppTest = GameTest;

TEST_F(AppTest, FreshStoreGetsExactlyTheTwentyFirstLaunchKeys) {
  // The fixture's own store is already seeded, so the test opens a second file. TearDown removes
  // only settings_path and its .bak and .tmp, so this file has to be removed by the test itself.
  SettingsStore fresh(settings_path + ".fresh");
  AppDelegate::seed_first_launch(fresh);
  EXPECT_EQ(fresh.all(), kSeeded);
  std::filesystem::remove(settings_path + ".fresh");
}

TEST_F(AppTest, ReturningPlayerIsNeverReseeded) {
  // A player who spent every coin and upgraded: a balance of 0 must not look like a fresh install.
  SettingsStore store(settings_path + ".returning");
  store.setInt("coins", 0);
  store.setInt("car", 3);
  store.setInt("distance", 812);
  store.setInt("monster_on_screen", 1);
  // Because coins is present, seeding adds nothing, not even keys that are missing here such as
  // gun. The four keys stay four.
  AppDelegate::seed_first_launch(store);
  std::map<std::string, int> expected = {{"coins", 0}, {"car", 3}, {"distance", 812}, {"monster_on_screen", 1}};
  EXPECT_EQ(store.all(), expected);
  std::filesystem::remove(settings_path + ".returning");
}

TEST_F(AppTest, RecoveredProgressWithoutCoinsKeepsWhatWasRecovered) {
  // A damaged file that lost `coins` but kept the upgrades: seeding fills in only the gaps.
  SettingsStore store(settings_path + ".recovered");
  store.setInt("car", 4);
  store.setInt("best_distance", 2400);
  // Without coins the store counts as unseeded, but the keys it already holds are left alone: car
  // stays 4 instead of going back to 1, and the other 18 defaults are added.
  AppDelegate::seed_first_launch(store);
  std::map<std::string, int> expected = kSeeded;
  expected["car"] = 4;
  expected["best_distance"] = 2400;
  EXPECT_EQ(store.all(), expected);
  std::filesystem::remove(settings_path + ".recovered");
}

TEST_F(AppTest, LaunchSeedsSetsTheFrameIntervalAndShowsTheSplash) {
  // An empty store replaces the seeded one, so the keys found later can only come from the launch.
  // The assignment frees the old store while the director still has its raw pointer, so
  // install_services must follow before anything else uses the settings.
  settings = std::make_unique<SettingsStore>(settings_path + ".launch");
  install_services();
  // SetUp already chose 1/60, so another value is put in first to show that the launch sets the
  // interval.
  director()->setAnimationInterval(0.5);
  AppDelegate app;
  ASSERT_TRUE(app.applicationDidFinishLaunching());
  EXPECT_EQ(settings->all(), kSeeded);
  EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60.0);
  EXPECT_EQ(screenName(), "IntroLayer");
  EXPECT_FALSE(director()->isTransitioning());
  // The director goes first, as it holds a raw pointer to the store that is freed next.
  Director::reset();
  settings.reset();
  std::filesystem::remove(settings_path + ".launch");
}

// Checks that the list of names, the scene factory and each screen's own screenName agree. A
// screen renamed in one place only fails here, and an unknown name gives a null scene.
TEST_F(AppTest, EveryScreenNameBuildsThatScreen) {
  for (const std::string& name : AppDelegate::screen_names()) {
    SCOPED_TRACE(name);
    Ptr<Scene> scene = AppDelegate::scene_for(name);
    ASSERT_TRUE(scene);
    ASSERT_TRUE(scene->getScreen());
    EXPECT_EQ(scene->getScreen()->screenName(), name);
  }
  EXPECT_FALSE(AppDelegate::scene_for("Nowhere"));
}

TEST_F(AppTest, StartScreenReplacesTheSplash) {
  AppDelegate app("Store");
  ASSERT_TRUE(app.applicationDidFinishLaunching());
  EXPECT_EQ(screenName(), "Store");
}

TEST_F(AppTest, BackgroundStopsTheLoopAndSoundForegroundResumesThem) {
  AppDelegate app;
  ASSERT_TRUE(app.applicationDidFinishLaunching());
  audio.playMusic("main.mp3", true);
  // Drops the calls made so far, so that the log starts with the move to the background.
  audio.takeCalls();
  app.applicationDidEnterBackground();
  EXPECT_FALSE(director()->isAnimating());
  EXPECT_TRUE(audio.musicPaused());
  EXPECT_TRUE(audio.effectsPaused());
  // Time away does not count: the splash is still up after five seconds in the background.
  step(5);
  EXPECT_EQ(screenName(), "IntroLayer");
  app.applicationWillEnterForeground();
  EXPECT_TRUE(director()->isAnimating());
  EXPECT_TRUE(audio.musicPlaying());
  EXPECT_FALSE(audio.effectsPaused());
}

TEST_F(AppTest, BackgroundHooksIgnoreTheSoundSetting) {
  settings->setInt("sound_on", 0);
  AppDelegate app;
  ASSERT_TRUE(app.applicationDidFinishLaunching());
  // Calls made during the launch are thrown away, leaving just the four from the two hooks in the
  // order they were made.
  audio.takeCalls();
  app.applicationDidEnterBackground();
  app.applicationWillEnterForeground();
  std::vector<std::string> ops;
  for (const AudioCall& c : audio.takeCalls()) ops.push_back(c.op);
  EXPECT_EQ(ops, (std::vector<std::string>{"pauseMusic", "pauseAllEffects", "resumeMusic", "resumeAllEffects"}));
  EXPECT_EQ(audio.music(), "");  // nothing started playing
}

TEST_F(AppTest, SplashLeavesForTheMainPageAfterOneSecondThroughAOneSecondFade) {
  IntroLayer* intro = run<IntroLayer>(IntroLayer::scene());
  ASSERT_TRUE(intro);
  EXPECT_TRUE(intro->isScheduled("makeTransition"));
  // 0.95 s is 57 frames, just short of the splash's second. The next 6 frames bring it to 1.05 s,
  // when the fade has begun, and one more second sees the fade out.
  step(0.95);
  EXPECT_FALSE(director()->isTransitioning());
  step(0.1);
  EXPECT_TRUE(director()->isTransitioning());
  step(1.0);
  EXPECT_FALSE(director()->isTransitioning());
  EXPECT_EQ(screenName(), "Main_page");
}

TEST_F(AppTest, SplashUnschedulesItselfSoItLeavesOnce) {
  IntroLayer* intro = run<IntroLayer>(IntroLayer::scene());
  ASSERT_TRUE(intro);
  // Called directly instead of waiting for the timer. If the schedule stayed, it could fire again
  // and start a second change of scene.
  intro->makeTransition();
  EXPECT_FALSE(intro->isScheduled("makeTransition"));
  EXPECT_TRUE(director()->isTransitioning());
}

TEST_F(AppTest, SplashIsStretchedNotLetterBoxed) {
  struct Case { float w, h; };
  // The sizes have two shapes, 4:3 and 5:3. One scale for both axes could not meet all four edges
  // in both, so the picture must be scaled separately in width and height.
  for (Case c : {Case{1024, 768}, Case{800, 480}, Case{2048, 1536}}) {
    SCOPED_TRACE(c.w);
    director()->setWinSize({c.w, c.h});
    run<IntroLayer>(IntroLayer::scene());
    std::vector<Sprite*> splash = spritesShowing("splash.png");
    ASSERT_EQ(splash.size(), 1u);
    Rect box = splash[0]->getWorldBoundingBox();
    EXPECT_NEAR(box.minX(), 0, 0.5);
    EXPECT_NEAR(box.minY(), 0, 0.5);
    EXPECT_NEAR(box.maxX(), c.w, 0.5);
    EXPECT_NEAR(box.maxY(), c.h, 0.5);
  }
}

TEST_F(AppTest, SplashRemovesTheScreensBridgeCallbacksWhenDestroyed) {
  // The test registers this callback itself, so its absence at the end shows that the splash also
  // clears callbacks it did not add.
  bridge.addCallback("HelloWorldSelectors", "leader_board", [](const Dictionary&) {});
  {
    Ptr<IntroLayer> intro = IntroLayer::create();
    ASSERT_TRUE(intro);
  }
  EXPECT_FALSE(bridge.hasCallback("leader_board"));
}

}  // namespace
}  // namespace gametest
