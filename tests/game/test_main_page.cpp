// The main page: sound toggle, play and comic buttons, host messages, the car and the road.
#include "screens/MainPage.h"
#include "screens_test_util.h"

namespace gametest {
namespace {

// Most tests go through open(), which waits out the slide-in so that buttons can be tapped at
// once. Those that check the build, the road or the logo's timing run the scene themselves and
// choose how far to step.
class MainPageTest : public ScreensTest {
 protected:
  MainPage* open() {
    MainPage* page = run<MainPage>(MainPage::scene());
    // The title logo exists by now (there is none yet at 1.4 s), but
    // TitleLogoComesOnceTheCarHasArrived gives it another 1.5 s before checking its place.
    step(1.6);  // slide-in over
    return page;
  }
};

TEST_F(MainPageTest, SetUpPlaysTheMusicAndHidesTheBanner) {
  open();
  EXPECT_EQ(audio.music(), "main.mp3");
  EXPECT_TRUE(audio.musicLooping());
  EXPECT_FLOAT_EQ(audio.musicVolume(), 0.3f);
  // An ASSERT, because the next line reads element 0 and must not be reached with nothing sent.
  ASSERT_EQ(sentMessages(), std::vector<std::string>{"hide_google_banner"});
  EXPECT_EQ(sent_params[0].at("to_be_called"), "hide_google_banner");
}

TEST_F(MainPageTest, SoundToggleClicksOnTheWayOffAndRestartsMusicOnTheWayOn) {
  MainPage* page = open();
  EXPECT_EQ(page->sound_toggle->getPictureName(), "m_7.png");
  // Drops what the page's set-up played, so the effect counts below cover the two taps alone.
  audio_log.clear();
  audio.takeCalls();

  tapTag(7);
  EXPECT_EQ(settings->getInt("sound_on"), 0);
  EXPECT_EQ(effectsPlayed("buttons.mp3"), 1);
  EXPECT_FALSE(audio.musicPlaying());
  EXPECT_EQ(page->sound_toggle->getPictureName(), "m_77.png");

  step(0.5);
  tapTag(7);
  EXPECT_EQ(settings->getInt("sound_on"), 1);
  EXPECT_EQ(effectsPlayed("buttons.mp3"), 1);  // switching on is silent
  EXPECT_TRUE(audio.musicPlaying());
  EXPECT_EQ(audio.music(), "main.mp3");
  // The toggle restarts the music at 0.5, not at the 0.3 that the page's set-up uses.
  EXPECT_FLOAT_EQ(audio.musicVolume(), 0.5f);
  EXPECT_EQ(page->sound_toggle->getPictureName(), "m_7.png");
}

TEST_F(MainPageTest, WithSoundOffNoMusicAndTheToggleShowsOffFirst) {
  settings->setInt("sound_on", 0);
  MainPage* page = open();
  EXPECT_EQ(page->sound_toggle->getPictureName(), "m_77.png");
  // Looks through the calls made, not just at what is playing, so music started and stopped again
  // would fail too.
  for (const AudioCall& c : audioCalls()) EXPECT_NE(c.op, "playMusic");
  tapTag(7);
  EXPECT_EQ(page->sound_toggle->getPictureName(), "m_7.png");
  EXPECT_EQ(effectsPlayed("buttons.mp3"), 0);
  EXPECT_EQ(audio.music(), "main.mp3");
}

TEST_F(MainPageTest, FirstPlayShowsTheComicThenPlayStartsARun) {
  open();
  tapTag(3);
  EXPECT_EQ(settings->getInt("comic_show"), 1);
  // Reaching the comic through the play button leaves 0 here; the comic's own button, tag 20,
  // writes 1.
  EXPECT_EQ(settings->getInt("from_comic"), 0);
  settle();
  EXPECT_EQ(screenName(), "comic");

  // comic_show is now 1, so the same button on a fresh page goes straight to the run.
  open();
  tapTag(3);
  settle();
  EXPECT_EQ(screenName(), "GameScene");
}

TEST_F(MainPageTest, ScreenButtonsLeadToTheirScreens) {
  struct Case { int tag; const char* screen; int from_comic; };
  for (Case c : {Case{4, "Store", -1}, Case{15, "StoreCoins", -1}, Case{20, "comic", 1}}) {
    SCOPED_TRACE(c.tag);
    // 7 is a marker that no route writes. A case with from_comic -1 expects it untouched: Store
    // must leave 7, while the comic button must replace it with 1.
    settings->setInt("from_comic", 7);
    open();
    tapTag(c.tag);
    EXPECT_TRUE(director()->isTransitioning());
    settle();
    EXPECT_EQ(screenName(), c.screen);
    EXPECT_EQ(settings->getInt("from_comic"), c.from_comic == -1 ? 7 : c.from_comic);
  }
}

TEST_F(MainPageTest, HostButtonsSendTheirMessagesWithTheConfiguredAddresses) {
  config.set("facebook_url", "https://fb.example/kobi");
  config.set("twitter_url", "https://tw.example/kobi");
  config.set("store_url", "https://store.example/kobi");
  struct Case { int tag; const char* message; const char* url; };
  // A null url means that the message must carry no "url" key at all, not an empty one.
  const Case table[] = {{6, "leader_board", nullptr},
                        {8, "open_url", "https://fb.example/kobi"},
                        {9, "open_url", "https://tw.example/kobi"},
                        {21, "rate_app", "https://store.example/kobi"}};
  MainPage* page = open();
  // Takes the page's own hide_google_banner message out of the way. With both lists emptied on
  // each pass, element 0 is then the message of the current tap.
  sentMessages();
  for (const Case& c : table) {
    SCOPED_TRACE(c.tag);
    sent_names.clear();
    sent_params.clear();
    tapTag(c.tag);
    ASSERT_EQ(sentMessages(), std::vector<std::string>{c.message});
    EXPECT_EQ(sent_params[0].at("to_be_called"), c.message);
    if (c.url) EXPECT_EQ(sent_params[0].at("url"), c.url);
    else EXPECT_EQ(sent_params[0].count("url"), 0u);
    EXPECT_TRUE(bridge.hasCallback(c.message));
    // The callback is registered under the message's own name, and an empty reply must be
    // harmless, since the host may have nothing to return.
    reply(c.message, {});  // the reply does nothing, and nothing breaks
    EXPECT_EQ(screenName(), "Main_page");
    step(0.5);
  }
  EXPECT_EQ(effectsPlayed("buttons.mp3"), 4);
  (void)page;
}

TEST_F(MainPageTest, CarIsBuiltFromTheUpgradeLevels) {
  struct Case { int level; const char *gun, *cannon, *rocket; };
  // The gun's picture changes at each level up to 4, but the cannon's stays the same for levels 1
  // and 2. Level 9 stands for any level past the last picture: it must show the same parts as
  // level 4.
  const Case table[] = {{1, "gun1.png", "cannon1.png", "rocket1.png"},
                        {2, "gun21.png", "cannon1.png", "rocket1.png"},
                        {3, "gun31.png", "cannon21.png", "rocket2.png"},
                        {4, "gun41.png", "cannon31.png", "rocket3.png"},
                        {9, "gun41.png", "cannon31.png", "rocket3.png"}};
  for (const Case& c : table) {
    SCOPED_TRACE(c.level);
    for (const char* key : {"gun", "cannon", "rocket", "car"}) settings->setInt(key, c.level);
    MainPage* page = run<MainPage>(MainPage::scene());
    EXPECT_EQ(page->car_body->getPictureName(), "car_body.png");
    EXPECT_EQ(page->gun_barrel->getPictureName(), c.gun);
    EXPECT_EQ(page->cannon_barrel->getPictureName(), c.cannon);
    EXPECT_EQ(page->rocket_launcher->getPictureName(), c.rocket);
    EXPECT_FALSE(page->gun_flame->isVisible());
    EXPECT_FALSE(page->cannon_flame->isVisible());
  }
}

TEST_F(MainPageTest, CannonAngleDependsOnTheScreenWidth) {
  struct Case { float w, h, angle; };
  // The width alone decides: 1024x768 and 2048x1536 have the same shape but different angles, and
  // the change falls exactly between 1199 and 1200. The flame must turn with the barrel, or it
  // would leave the muzzle at a slant.
  for (Case c : {Case{1024, 768, -65}, Case{1199, 800, -65}, Case{1200, 800, -55}, Case{2048, 1536, -55}}) {
    SCOPED_TRACE(c.w);
    director()->setWinSize({c.w, c.h});
    MainPage* page = run<MainPage>(MainPage::scene());
    EXPECT_FLOAT_EQ(page->cannon_barrel->getRotation(), c.angle);
    EXPECT_FLOAT_EQ(page->cannon_flame->getRotation(), c.angle);
  }
}

TEST_F(MainPageTest, RoadTileWrapsOnlyAfterItsRightEdgePassesFive) {
  MainPage* page = run<MainPage>(MainPage::scene());
  // With the timer off, only the direct calls below move the road, so each one is exactly one
  // tick.
  page->unschedule("run_path");
  EXPECT_TRUE(page->isScheduled("run_path") == false);
  // Half the tile's width as drawn, the distance from its centre to its right edge.
  const float half = page->road_a->getContentSize().width / 2 * page->scale_x;
  page->road_a->setPositionX(5 - half + 2);  // right edge at 7: one move takes it to 5, not below
  page->run_path();
  EXPECT_NEAR(page->road_a->getPositionX(), 5 - half, 1e-3);
  page->run_path();  // right edge at 3: back to the right of the screen
  // The centre half a tile beyond 1024 puts the tile's left edge on the screen's right edge, so it
  // comes back unseen.
  EXPECT_NEAR(page->road_a->getPositionX(), 1024 + half, 1e-3);
}

TEST_F(MainPageTest, RoadScrollsTwoPixelsPerTick) {
  MainPage* page = run<MainPage>(MainPage::scene());
  EXPECT_TRUE(page->isScheduled("run_path"));
  const float x = page->road_b->getPositionX();
  step(0.5);  // 50 ticks of 0.01 s
  // The tolerance lets the count of ticks be off by two, 4 pixels, as frames and ticks do not line
  // up.
  EXPECT_NEAR(page->road_b->getPositionX(), x - 100, 4.5);
}

TEST_F(MainPageTest, TitleLogoComesOnceTheCarHasArrived) {
  MainPage* page = run<MainPage>(MainPage::scene());
  step(1.4);
  EXPECT_FALSE(page->title_logo);
  step(0.2);
  ASSERT_TRUE(page->title_logo);
  // Sizes are drawn for a height of 1536, so here the scale is 0.5.
  const float s = 768.f / 1536;
  EXPECT_NEAR(page->car_body->getPositionX(), page->car_body->getContentSize().width / 2 * s * 1.5f, 0.5);
  step(1.5);
  // At 4:3 the logo stands left of the middle, clear of the big buttons (the layout tests of
  // every shape check it clears them); on a wider screen it has room in the middle.
  EXPECT_LT(page->title_logo->getPositionX(), 512 - 20);
  EXPECT_GT(page->title_logo->getPositionX(), 300);
  EXPECT_NEAR(page->title_logo->getPositionY(), 0.65 * 768, 10.5);
  EXPECT_NEAR(page->title_logo->getScaleX(), 1.3 * s, 1e-3);
  director()->setWinSize({1664, 768});
  page = run<MainPage>(MainPage::scene());
  step(3.1);
  ASSERT_TRUE(page->title_logo);
  // The middle of a screen 1664 wide.
  EXPECT_NEAR(page->title_logo->getPositionX(), 832, 0.5);
}

TEST_F(MainPageTest, CoinCounterShowsTheBalanceAndItsInvisibleButtonCoversIt) {
  settings->setInt("coins", 4321);
  for (float h : {768.f, 480.f}) {
    SCOPED_TRACE(h);
    director()->setWinSize({h == 768 ? 1024.f : 800.f, h});
    MainPage* page = open();
    EXPECT_EQ(page->coins_label->getString(), "4321");
    EXPECT_EQ(page->coin_store_button->getOpacity(), 0);
    Rect board = page->coins_board->getWorldBoundingBox();
    Rect button = page->coin_store_button->getWorldBoundingBox();
    EXPECT_NEAR(board.minX(), button.minX(), 0.5);
    EXPECT_NEAR(board.maxY(), button.maxY(), 0.5);
    // Screens lower than 700 hang the counter from 0.85 of the height instead of 0.9: 408 at a
    // height of 480, 691.2 at 768, less the label's scaled height.
    const float s = h / 1536, fraction = h < 700 ? 0.85f : 0.9f;
    EXPECT_NEAR(page->coins_label->getPositionY(), fraction * h - page->coins_label->getContentSize().height * s, 0.5);
  }
}

// A drifting cloud passes behind the coin counter, never over it.
TEST_F(MainPageTest, CoinCounterIsDrawnAboveTheClouds) {
  MainPage* page = open();
  const auto& children = page->getChildren();
  // Children are drawn in list order, so a lower index lies further back. -1 means not a direct
  // child, which the ASSERTs below rule out before any comparison.
  auto index = [&](const engine::Node* n) {
    for (size_t i = 0; i < children.size(); ++i)
      if (children[i].get() == n) return int(i);
    return -1;
  };
  const int board = index(page->coins_board.get()), label = index(page->coins_label.get());
  ASSERT_GE(board, 0);
  ASSERT_GE(label, 0);
  int clouds = 0;
  for (size_t i = 0; i < children.size(); ++i) {
    auto* sprite = dynamic_cast<engine::Sprite*>(children[i].get());
    if (!sprite || sprite->getPictureName().rfind("cloud", 0) != 0) continue;
    ++clouds;
    EXPECT_LT(int(i), board) << sprite->getPictureName() << " is drawn over the coin counter";
    EXPECT_LT(int(i), label) << sprite->getPictureName() << " is drawn over the balance";
  }
  // Without this count the loop would pass even if it had matched no cloud.
  EXPECT_EQ(clouds, 3);
}

TEST_F(MainPageTest, ComicButtonBounceEndsAtThePlainScale) {
  MainPage* page = open();
  const float s = 768.f / 1536;
  EXPECT_NEAR(page->comic_button->getScaleX(), 1.3f * s, 1e-4);
  EXPECT_NEAR(page->play_button->getScaleX(), 1.3f * s, 1e-4);
  // This button only sends a message to the host and the page stays, so its bounce can be followed
  // to the end.
  tap(page->leaderboard_button);
  step(0.5);
  EXPECT_NEAR(page->leaderboard_button->getScaleX(), s, 1e-4);
  // The comic button leaves the screen, so look at the bounce's first step (0.8 of the plain scale).
  Ptr<MenuItemImage> comic_button = page->comic_button;
  tap(comic_button);
  frames(5);
  // 0.8 of the plain 0.5 is 0.4, well below the 0.65 at which this button rests.
  EXPECT_NEAR(comic_button->getScaleX(), 0.8f * s, 0.02f * s);
}

TEST_F(MainPageTest, DestroyingTheScreenDropsTheScreensCallbacks) {
  {
    // The page is never run as a scene, so this pointer alone keeps it and the closing brace
    // destroys it. A callback left in the bridge after that could be called for a page that no
    // longer exists.
    Ptr<MainPage> page = MainPage::create();
    ASSERT_TRUE(page);
    EXPECT_TRUE(bridge.hasCallback("hide_google_banner"));
  }
  EXPECT_FALSE(bridge.hasCallback("hide_google_banner"));
}

}  // namespace
}  // namespace gametest
