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

}  // namespace
}  // namespace enginetest
