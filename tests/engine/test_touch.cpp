// Touch routing: menus before the screen, which items take a touch, press and release,
// the host overlay first, menus while paused, nothing during a fade.
#include "test_engine_fixture.h"

namespace enginetest {
namespace {

/// A screen that notes the touches it receives.
class TouchScreen : public Layer {
 public:
  void onTouchBegan(const Touch& t) override { log.push_back("began " + std::to_string(int(t.location.x))); }
  void onTouchMoved(const Touch&) override { log.push_back("moved"); }
  void onTouchEnded(const Touch&) override { log.push_back("ended"); }
  std::vector<std::string> log;
};

class TouchTest : public EngineTest {
 public:
  void SetUp() override {
    EngineTest::SetUp();
    build();
  }
  /// A fresh running scene: the touch-enabled screen with one menu of one button.
  void build() {
    presses = 0;
    Ptr<Scene> scene = Scene::create();
    screen = make<TouchScreen>();
    screen->init();
    screen->setTouchEnabled(true);
    scene->addChild(screen);
    director()->runWithScene(scene);
    // A 100 x 50 button centred at (200, 100): it covers x 150..250, y 75..125.
    button = MenuItemImage::create("a.png", "b.png", [this](MenuItem*) { ++presses; });
    button->setPosition(200, 100);
    menu = Menu::create({button});
    screen->addChild(menu, 10);
  }
  void tap(Vec2 p) {
    director()->touchBegan(p);
    director()->touchEnded(p);
  }
  Ptr<TouchScreen> screen;
  Ptr<MenuItemImage> button;
  Ptr<Menu> menu;
  int presses = 0;
};

TEST_F(TouchTest, WhichButtonsTakeATouch) {
  struct Case {
    const char* name;
    std::function<void(TouchTest&)> set;
    Vec2 at;
    bool pressed;
  };
  const Vec2 onButton(240, 120);
  const Case cases[] = {
      {"a plain button", [](TouchTest&) {}, onButton, true},
      {"a transparent button still works", [](TouchTest& t) { t.button->setOpacity(0); }, onButton, true},
      {"a transparent menu still works", [](TouchTest& t) { t.menu->setOpacity(0); }, onButton, true},
      {"a hidden button does not", [](TouchTest& t) { t.button->setVisible(false); }, onButton, false},
      {"a disabled button does not", [](TouchTest& t) { t.button->setEnabled(false); }, onButton, false},
      {"a hidden menu does not", [](TouchTest& t) { t.menu->setVisible(false); }, onButton, false},
      {"a disabled menu does not", [](TouchTest& t) { t.menu->setEnabled(false); }, onButton, false},
      {"just outside the button", [](TouchTest&) {}, Vec2(251, 100), false},
      {"a menu under a hidden parent does not",
       [](TouchTest& t) {
         Ptr<Node> holder = Node::create();
         t.menu->removeFromParent();
         holder->addChild(t.menu);
         t.screen->addChild(holder);
         holder->setVisible(false);
       },
       onButton, false},
      {"a scaled button takes touches on its scaled box",
       [](TouchTest& t) {
         t.button->setScale(2);  // 200 x 100 around (200, 100)
       },
       Vec2(290, 145), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    build();
    c.set(*this);
    tap(c.at);
    EXPECT_EQ(presses, c.pressed ? 1 : 0);
    // The screen sees exactly the touches no menu took.
    EXPECT_EQ(screen->log.size(), c.pressed ? 0u : 2u);
  }
}

TEST_F(TouchTest, TouchesOutsideEveryButtonReachTheScreen) {
  director()->touchBegan({600, 600});
  director()->touchMoved({610, 600});
  director()->touchEnded({620, 600});
  EXPECT_EQ(screen->log, (std::vector<std::string>{"began 600", "moved", "ended"}));
  EXPECT_EQ(presses, 0);
}

TEST_F(TouchTest, AScreenWithTouchOffGetsNothing) {
  screen->setTouchEnabled(false);
  tap({600, 600});
  EXPECT_TRUE(screen->log.empty());
}

TEST_F(TouchTest, HeldButtonShowsItsSelectedPictureAndReleasingOffItDoesNothing) {
  director()->touchBegan({200, 100});
  EXPECT_TRUE(button->isSelected());
  EXPECT_EQ(button->getPictureName(), "b.png");
  director()->touchMoved({500, 500});  // off the button
  EXPECT_FALSE(button->isSelected());
  EXPECT_EQ(button->getPictureName(), "a.png");
  director()->touchMoved({210, 100});  // back on it
  EXPECT_TRUE(button->isSelected());
  director()->touchMoved({500, 500});
  director()->touchEnded({500, 500});
  EXPECT_EQ(presses, 0);
  EXPECT_TRUE(screen->log.empty());  // the touch belonged to the menu throughout
}

TEST_F(TouchTest, ReleasedOverTheButtonActivatesOnce) {
  director()->touchBegan({200, 100});
  EXPECT_EQ(presses, 0);
  director()->touchEnded({220, 110});
  EXPECT_EQ(presses, 1);
  EXPECT_FALSE(button->isSelected());
}

TEST_F(TouchTest, TheTopmostMenuTakesTheTouch) {
  int lowPresses = 0, highPresses = 0;
  Ptr<MenuItemImage> low = MenuItemImage::create("a.png", "", [&](MenuItem*) { ++lowPresses; });
  Ptr<MenuItemImage> high = MenuItemImage::create("a.png", "", [&](MenuItem*) { ++highPresses; });
  low->setPosition(500, 500);
  high->setPosition(500, 500);
  screen->addChild(Menu::create({high}), 50);
  screen->addChild(Menu::create({low}), 20);
  tap({500, 500});
  EXPECT_EQ(highPresses, 1);
  EXPECT_EQ(lowPresses, 0);
}

TEST_F(TouchTest, TheHostOverlaysMenusComeFirst) {
  int overlayPresses = 0;
  Ptr<MenuItemImage> item = MenuItemImage::create("a.png", "", [&](MenuItem*) { ++overlayPresses; });
  item->setPosition(200, 100);
  Ptr<Node> overlay = Node::create();
  overlay->addChild(Menu::create({item}));
  director()->setOverlay(overlay);
  tap({200, 100});
  EXPECT_EQ(overlayPresses, 1);
  EXPECT_EQ(presses, 0);
}

TEST_F(TouchTest, MenusWorkWhilePaused) {
  director()->pause();
  tap({200, 100});
  EXPECT_EQ(presses, 1);
}

TEST_F(TouchTest, NothingTakesTouchesDuringAFade) {
  Ptr<Scene> next = Scene::create();
  director()->replaceScene(next, 0.3f, Color3B::white());
  tap({200, 100});
  tap({600, 600});
  EXPECT_EQ(presses, 0);
  EXPECT_TRUE(screen->log.empty());
}

TEST_F(TouchTest, AFadeStartingWhileAButtonIsHeldLetsGoOfIt) {
  director()->touchBegan({200, 100});
  director()->replaceScene(Scene::create(), 0.3f, Color3B::white());
  EXPECT_FALSE(button->isSelected());
  frames(30);
  director()->touchEnded({200, 100});
  EXPECT_EQ(presses, 0);
}

TEST_F(TouchTest, AButtonThatRemovesItsMenuAndReplacesTheScene) {
  button->setCallback([this](MenuItem*) {
    menu->removeFromParent();
    menu = nullptr;
    Ptr<Scene> next = Scene::create();
    director()->replaceScene(next, 0.3f, Color3B::white());
  });
  tap({200, 100});
  frames(30);
  EXPECT_NE(director()->getRunningScene(), nullptr);
  EXPECT_TRUE(director()->getRunningScene()->getChildren().empty());
}

/// A screen that runs a new scene at once from its touch handler.
class LeavingScreen : public Layer {
 public:
  explicit LeavingScreen(DeathCount destroyed) : destroyed_(std::move(destroyed)) {}
  ~LeavingScreen() override { ++*destroyed_; }
  void onTouchBegan(const Touch&) override {
    Director::get()->runWithScene(Scene::create());
    setTag(5);  // still alive here: the director holds on to it while the handler runs
  }

 private:
  DeathCount destroyed_;
};

TEST_F(TouchTest, AScreenThatRunsAnotherSceneFromItsTouchHandler) {
  DeathCount destroyed = deathCount();
  {
    Ptr<Scene> scene = Scene::create();
    Ptr<LeavingScreen> leaving = make<LeavingScreen>(destroyed);
    leaving->init();
    leaving->setTouchEnabled(true);
    scene->addChild(leaving);
    director()->runWithScene(scene);
  }
  screen = nullptr;
  director()->touchBegan({600, 600});
  EXPECT_EQ(*destroyed, 1);
  director()->touchEnded({600, 600});  // goes nowhere: the screen is gone
}

TEST_F(TouchTest, ToggleMovesToItsNextStateBeforeTheCallback) {
  int seen = -1;
  Ptr<MenuItemToggle> toggle =
      MenuItemToggle::create([&](MenuItem* item) { seen = static_cast<MenuItemToggle*>(item)->getSelectedIndex(); },
                             {MenuItemImage::create("a.png", "a.png", nullptr),
                              MenuItemImage::create("b.png", "b.png", nullptr)});
  toggle->setPosition(600, 600);
  screen->addChild(Menu::create({toggle}), 20);
  tap({600, 600});
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(toggle->getPictureName(), "b.png");
  EXPECT_EQ(toggle->getContentSize(), Size(40, 20));
  tap({600, 600});
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(toggle->getPictureName(), "a.png");
}


// ---- Several fingers ---------------------------------------------------------------------

TEST_F(TouchTest, ASecondFingerPressesAButtonWhileTheFirstKeepsAiming) {
  director()->touchBegan({600, 600}, 1);  // the aiming thumb
  director()->touchBegan({200, 100}, 2);  // the other thumb on the button
  EXPECT_TRUE(button->isSelected());
  director()->touchMoved({620, 590}, 1);
  director()->touchEnded({200, 100}, 2);
  EXPECT_EQ(presses, 1);
  director()->touchMoved({640, 580}, 1);  // still aiming after the press
  director()->touchEnded({640, 580}, 1);
  EXPECT_EQ(screen->log, (std::vector<std::string>{"began 600", "moved", "moved", "ended"}));
}

TEST_F(TouchTest, TheScreenSeesOnlyTheFirstFingerOffTheButtons) {
  director()->touchBegan({600, 600}, 1);
  director()->touchBegan({700, 600}, 2);  // a second finger on the play field goes nowhere
  director()->touchMoved({710, 600}, 2);
  director()->touchEnded({600, 600}, 1);
  director()->touchMoved({720, 600}, 2);  // nor does it become the screen's once the first lifts
  director()->touchEnded({720, 600}, 2);
  EXPECT_EQ(screen->log, (std::vector<std::string>{"began 600", "ended"}));
  director()->touchBegan({300, 600}, 2);  // a finger put down after that is the screen's again
  EXPECT_EQ(screen->log.back(), "began 300");
  EXPECT_FALSE(button->isSelected());
  EXPECT_EQ(presses, 0);
}

TEST_F(TouchTest, TwoFingersPressTwoButtonsOfOneMenu) {
  int other = 0;
  Ptr<MenuItemImage> second = MenuItemImage::create("a.png", "b.png", [&](MenuItem*) { ++other; });
  second->setPosition(400, 100);
  menu->addItem(second);
  director()->touchBegan({200, 100}, 1);
  director()->touchBegan({400, 100}, 2);
  EXPECT_TRUE(button->isSelected());
  EXPECT_TRUE(second->isSelected());
  director()->touchMoved({900, 900}, 2);  // one finger slides off its button: only that one lets go
  EXPECT_TRUE(button->isSelected());
  EXPECT_FALSE(second->isSelected());
  director()->touchEnded({200, 100}, 1);
  director()->touchEnded({900, 900}, 2);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(other, 0);
  // The same button under two fingers: pressed once, when the finger that took it lifts.
  director()->touchBegan({200, 100}, 1);
  director()->touchBegan({210, 100}, 2);
  director()->touchEnded({210, 100}, 2);
  EXPECT_TRUE(button->isSelected());
  director()->touchEnded({200, 100}, 1);
  EXPECT_EQ(presses, 2);
}

TEST_F(TouchTest, ABeganForAFingerAlreadyDownEndsItsOldTouchFirst) {
  // The screen's touch ends where the finger was last, and the new one begins.
  director()->touchBegan({600, 600}, 3);
  director()->touchMoved({650, 600}, 3);
  director()->touchBegan({300, 300}, 3);
  EXPECT_EQ(screen->log, (std::vector<std::string>{"began 600", "moved", "ended", "began 300"}));
  director()->touchEnded({300, 300}, 3);
  // A held button lets go without pressing: its release was never seen.
  director()->touchBegan({200, 100}, 3);
  director()->touchBegan({600, 600}, 3);
  EXPECT_FALSE(button->isSelected());
  director()->touchEnded({600, 600}, 3);
  EXPECT_EQ(presses, 0);
  EXPECT_FALSE(director()->isTouchDown());
  // Another finger's began disturbs nobody.
  director()->touchBegan({200, 100}, 1);
  director()->touchBegan({600, 600}, 2);
  director()->touchBegan({620, 600}, 4);
  EXPECT_TRUE(button->isSelected());
  director()->touchEnded({200, 100}, 1);
  EXPECT_EQ(presses, 1);
}

TEST_F(TouchTest, AMinimumTouchSizeGrowsASmallButtonAndNeighboursSplitTheGap) {
  // The 100 x 50 button at (200, 100) and a neighbour 40 px to its right (x 290..390).
  int other = 0;
  Ptr<MenuItemImage> second = MenuItemImage::create("a.png", "", [&](MenuItem*) { ++other; });
  second->setPosition(340, 100);  // 100 x 50 as well
  screen->addChild(Menu::create({second}), 11);
  director()->setMinimumTouchSize(200);
  struct Case {
    Vec2 at;
    int presses, other;
  };
  const Case cases[] = {
      {{200, 5}, 1, 0},    // 70 px below its box: within 200 px tall
      {{200, -5}, 0, 0},   // beyond it
      {{265, 100}, 1, 0},  // left of the midpoint of the gap (270)
      {{275, 100}, 0, 1},  // right of it
      {{105, 100}, 1, 0},  // 45 px left of the box: 200 wide reaches 100
      {{95, 100}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.at.x << "," << c.at.y);
    presses = other = 0;
    tap(c.at);
    EXPECT_EQ(presses, c.presses);
    EXPECT_EQ(other, c.other);
  }
  // What the director reports is what it hit: two areas side by side, sharing the gap's midpoint.
  const auto areas = director()->touchAreas();
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0].item, second.get());  // the higher menu first
  EXPECT_FLOAT_EQ(areas[0].area.minX(), 270);
  EXPECT_FLOAT_EQ(areas[1].area.maxX(), 270);
  EXPECT_FLOAT_EQ(areas[1].area.size.height, 200);
}

}  // namespace
}  // namespace enginetest
