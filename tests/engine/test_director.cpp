// The director: order of work in a frame, fades between scenes, pause, the stopped frame loop.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/base/files.h"
#include "engine/bridge/bridge.h"
#include "engine/settings/settings_store.h"
#include "test_engine_fixture.h"

namespace enginetest {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

using DirectorTest = EngineTest;

/// Notes in `log` when it is drawn.
class DrawLogger : public Node {
 public:
  // The log is borrowed and must outlive every frame in which this node is drawn.
  explicit DrawLogger(std::vector<std::string>* log) : log_(log) {}
  void draw(Graphics&, const Affine&, float) override { log_->push_back("draw"); }

 private:
  std::vector<std::string>* log_;
};

// Returns the whole file, or an empty string when it cannot be opened, so a missing file fails the
// find checks instead of stopping the test.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(DirectorTest, FrameOrderRepliesTimersActionsDrawSettings) {
  // The process id keeps test runs going on side by side from sharing a settings file.
  const std::string path = ::testing::TempDir() + "director_order_" + std::to_string(getpid()) + ".txt";
  std::remove(path.c_str());
  {
    SettingsStore settings(path);
    Bridge bridge;
    Services s;
    s.graphics = &graphics;
    s.settings = &settings;
    s.bridge = &bridge;
    director()->setServices(s);
    Ptr<Layer> screen = runScreen();

    std::vector<std::string> log;
    bridge.addCallback("test", "reply", [&](const Dictionary&) { log.push_back("reply"); });
    // Posted before the frame starts; the call-back must wait for the main loop to deliver it, and
    // then comes before everything else.
    bridge.postReply(Bridge::encode("reply", {}));
    Ptr<Node> drawn = make<DrawLogger>(&log);
    screen->addChild(drawn);
    drawn->runAction(CallFuncN::create([&](Node*) { log.push_back("action"); }));
    // Scheduled after the action was added, yet expected before it in the log: the order comes
    // from the phases of the frame, not from the order of these calls.
    drawn->scheduleOnce("timer", [&] {
      log.push_back("timer");
      settings.setInt("written_in_frame", 7);
    }, 0);
    director()->mainLoop(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"reply", "timer", "action", "draw"}));
    // The settings store's end of frame came last: the value set by the timer is on disk.
    EXPECT_NE(readFile(path).find("written_in_frame"), std::string::npos);
    Director::reset();  // before the services go away
  }
  std::remove(path.c_str());
  // The store may leave a copy beside the settings file, so that goes too.
  std::remove((path + ".bak").c_str());
}

// Pausing and going to the background are when a player may leave: what the settings hold is
// synced to the disk then (counted as the fsyncs files:: takes on the settings file or its copy),
// not left to the write-behind, which holds a change back for up to a second.
TEST_F(DirectorTest, PauseAndBackgroundSyncTheSettings) {
  const struct {
    const char* name;
    // The member function under test, called through the pointer so that both ways of leaving
    // share the same steps.
    void (Director::*leave)();
  } cases[] = {{"pause", &Director::pause}, {"background", &Director::stopAnimation}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = ::testing::TempDir() + "director_sync_" + std::to_string(getpid()) + ".txt";
    {
      SettingsStore settings(path, [] { return 50.0; });  // no time passes: the write-behind holds
      Services s;
      s.graphics = &graphics;
      s.settings = &settings;
      director()->setServices(s);
      runScreen();
      settings.setInt("coins", 10);
      director()->mainLoop(kFrame);  // the first change is written at once, unsynced
      settings.setInt("coins", 20);
      director()->mainLoop(kFrame);  // held back by the write-behind
      // Lets syncs already under way finish before counting starts, so that only those caused by
      // leaving are counted.
      engine::files::waitForSyncs();
      int synced = 0;
      engine::files::watchOps([&](const engine::files::Op& op) {
        // Matching on the start of the path takes in the settings file as well as its copy, which
        // has the same name with an ending added.
        if (op.kind == engine::files::Op::Kind::fsync && op.path.rfind(path, 0) == 0) ++synced;
      });
      (director()->*c.leave)();
      // Waits for the syncs that leaving has asked for, so the count is complete. The watcher is
      // then taken off before its captured counter goes out of scope.
      engine::files::waitForSyncs();
      engine::files::watchOps({});
      EXPECT_GT(synced, 0);
      EXPECT_NE(readFile(path).find("coins=20"), std::string::npos);
      // The director holds a pointer to this round's settings store and must be dropped before the
      // store is. The new director then needs its graphics and window size again, for the next
      // case.
      Director::reset();
      director()->setServices(Services{&graphics});
      director()->setWinSize({1024, 768});
    }
    std::remove(path.c_str());
    std::remove((path + ".bak").c_str());
  }
}

// Lets a test see when a scene's screen dies. The scene pointer owns and keeps everything alive,
// so tests clear it to leave the director as sole owner.
struct SceneProbe {
  DeathCount destroyed = deathCount();
  Ptr<Scene> scene;
  // Does not own the screen: it dangles once the scene is destroyed, and after that only the
  // counter may be used.
  Layer* screen = nullptr;
};

SceneProbe makeScene() {
  SceneProbe p;
  p.scene = Scene::create();
  return p;
}

void addTrackedScreen(SceneProbe& p) {
  Ptr<Layer> screen = make<Tracked<Layer>>(p.destroyed);
  // The screen is made directly as a Tracked type and not through a create function, so it has to
  // be initialised by hand.
  screen->init();
  screen->setTouchEnabled(true);
  p.scene->addChild(screen);
  p.screen = screen.get();
}

/// The alpha of the full-screen fade quad in the last drawn frame, or -1 when none was drawn.
int fadeAlpha(const RecordingGraphics& g) {
  // The quad is known by its shape: no texture, two triangles, and a third vertex in the far
  // corner of the 1024 x 768 window. The result -1 keeps "no quad" apart from a quad with alpha 0.
  for (const auto& d : g.draws)
    if (!d.texture && d.vertices.size() == 6 && d.vertices[2].pos.x == 1024 && d.vertices[2].pos.y == 768)
      return d.vertices[0].color.a;
  return -1;
}

TEST_F(DirectorTest, FadeSwapsAtHalfTimeAndDestroysTheOldScreen) {
  SceneProbe a = makeScene();
  addTrackedScreen(a);
  director()->runWithScene(a.scene);
  a.scene = nullptr;  // the director is the only owner now
  SceneProbe b = makeScene();
  addTrackedScreen(b);
  Layer* bScreen = b.screen;

  director()->replaceScene(b.scene, 1.0f, Color3B::white());
  EXPECT_TRUE(director()->isTransitioning());
  EXPECT_FALSE(b.scene->isRunning());

  std::vector<int> alphas;
  // 29 frames stop just short of the swap at 0.5 s; the two frames after the checks cross it.
  // Those two are not recorded, so entries 0 to 28 are the rising half and 29 onwards the falling
  // half.
  for (int f = 0; f < 29; ++f) {
    director()->mainLoop(kFrame);
    alphas.push_back(fadeAlpha(graphics));
  }
  EXPECT_EQ(*a.destroyed, 0);  // 0.48 s: the old scene is still shown
  EXPECT_NE(director()->getRunningScreen(), bScreen);
  frames(2);  // past 0.5 s
  EXPECT_EQ(*a.destroyed, 1);
  EXPECT_EQ(director()->getRunningScreen(), bScreen);
  EXPECT_TRUE(bScreen->isRunning());
  for (int f = 0; f < 28; ++f) {
    director()->mainLoop(kFrame);
    alphas.push_back(fadeAlpha(graphics));
  }
  // Rising towards the swap, falling after it.
  EXPECT_LT(alphas.front(), 30);
  EXPECT_GT(alphas[28], 230);
  EXPECT_LT(alphas.back(), 30);
  for (size_t i = 1; i < 29; ++i) EXPECT_GE(alphas[i], alphas[i - 1]);
  // Starts at 30 because entry 29 is the first after the swap and has nothing in its own half to
  // be compared with.
  for (size_t i = 30; i < alphas.size(); ++i) EXPECT_LE(alphas[i], alphas[i - 1]);
  // Takes the total to 61 frames, past the full second, after which no quad may be drawn.
  frames(2);
  EXPECT_FALSE(director()->isTransitioning());
  EXPECT_EQ(fadeAlpha(graphics), -1);
}

TEST_F(DirectorTest, FadeColourIsTheOneAsked) {
  runScreen();
  Ptr<Scene> next = Scene::create();
  director()->replaceScene(next, 0.3f, Color3B(10, 20, 30));
  // 5 frames are 0.08 s, still in the first half of the 0.3 s fade, so the quad is on screen.
  frames(5);
  bool found = false;
  for (const auto& d : graphics.draws)
    if (!d.texture && d.vertices.size() == 6) {
      found = true;
      EXPECT_EQ(d.vertices[0].color.r, 10);
      EXPECT_EQ(d.vertices[0].color.g, 20);
      EXPECT_EQ(d.vertices[0].color.b, 30);
    }
  // Without this the test would pass when no quad was drawn at all, as the loop would check
  // nothing.
  EXPECT_TRUE(found);
}

TEST_F(DirectorTest, RunWithSceneReplacesAtOnce) {
  SceneProbe a = makeScene();
  addTrackedScreen(a);
  director()->runWithScene(a.scene);
  a.scene = nullptr;
  Ptr<Scene> b = Scene::create();
  director()->runWithScene(b);
  // No frame has run since the call: the old screen is destroyed within runWithScene itself.
  EXPECT_EQ(*a.destroyed, 1);
  EXPECT_EQ(director()->getRunningScene(), b.get());
}

TEST_F(DirectorTest, ResetDestroysTheRunningScene) {
  SceneProbe a = makeScene();
  addTrackedScreen(a);
  director()->runWithScene(a.scene);
  a.scene = nullptr;
  Director::reset();
  EXPECT_EQ(*a.destroyed, 1);
}

TEST_F(DirectorTest, PauseStopsTimersActionsAndParticlesButDrawingGoesOn) {
  Ptr<Layer> screen = runScreen();
  Ptr<Sprite> s = Sprite::create("a.png");
  screen->addChild(s);
  s->setPosition(0, 0);
  // One unit per frame, so position and tick count can be compared with the number of frames that
  // were not paused.
  s->runAction(MoveBy::create(1, {60, 0}));
  int ticks = 0;
  screen->schedule("tick", [&] { ++ticks; }, 0);
  frames(10);
  const Vec2 at = s->getPosition();
  EXPECT_EQ(ticks, 10);

  director()->pause();
  EXPECT_TRUE(director()->isPaused());
  frames(30);
  EXPECT_EQ(ticks, 10);
  EXPECT_EQ(s->getPosition(), at);
  // Two triangles are the one sprite, drawn in the last paused frame.
  EXPECT_EQ(graphics.trianglesDrawn(), 2);  // still drawn

  director()->resume();
  frames(10);
  EXPECT_EQ(ticks, 20);
  // 10 frames before and 10 after the pause give 20; the 30 paused ones are not caught up on.
  EXPECT_NEAR(s->getPositionX(), 20, 1e-3);
}

TEST_F(DirectorTest, StoppedFrameLoopDoesNothingAtAll) {
  Ptr<Layer> screen = runScreen();
  int ticks = 0;
  screen->schedule("tick", [&] { ++ticks; }, 0);
  frames(5);
  const double time = director()->totalTime();
  director()->stopAnimation();
  EXPECT_FALSE(director()->isAnimating());
  // Throws away what the first 5 frames drew, so anything found later must come from the stopped
  // loop.
  graphics.draws.clear();
  frames(100);
  EXPECT_EQ(ticks, 5);
  EXPECT_DOUBLE_EQ(director()->totalTime(), time);
  EXPECT_TRUE(graphics.draws.empty());
  director()->startAnimation();
  frames(1);
  EXPECT_EQ(ticks, 6);
  // The clock goes on from where it stopped, by one frame and without the 100 skipped ones.
  EXPECT_NEAR(director()->totalTime(), time + kFrame, 1e-9);
}

TEST_F(DirectorTest, TransitionProgressesWhilePaused) {
  runScreen();
  director()->pause();
  Ptr<Scene> next = Scene::create();
  director()->replaceScene(next, 0.3f, Color3B::white());
  // 20 frames are 0.33 s, enough for the whole 0.3 s fade if the pause does not hold it up.
  frames(20);
  EXPECT_EQ(director()->getRunningScene(), next.get());
  EXPECT_FALSE(director()->isTransitioning());
}

TEST_F(DirectorTest, ASecondReplaceDuringTheFadeOutWins) {
  runScreen();
  Ptr<Scene> first = Scene::create(), second = Scene::create();
  director()->replaceScene(first, 0.3f, Color3B::white());
  // 0.05 s in, before the first fade's swap at 0.15 s, so the first scene has not been shown yet
  // and must never take over.
  frames(3);
  director()->replaceScene(second, 0.3f, Color3B::white());
  frames(30);
  EXPECT_EQ(director()->getRunningScene(), second.get());
  EXPECT_FALSE(first->isRunning());
}

TEST_F(DirectorTest, OverlayTicksAndDrawsAboveTheScene) {
  Ptr<Layer> screen = runScreen();
  screen->addChild(Sprite::create("a.png"));
  Ptr<Node> overlay = Node::create();
  overlay->addChild(Sprite::create("b.png"));
  int ticks = 0;
  overlay->schedule("tick", [&] { ++ticks; }, 0);
  director()->setOverlay(overlay);
  frames(2);
  EXPECT_EQ(ticks, 2);
  // The recording holds the last frame only, one draw for each sprite; the overlay's comes second
  // and so lies on top.
  ASSERT_EQ(graphics.draws.size(), 2u);
  EXPECT_EQ(graphics.draws[1].texture->name(), "b.png");
  director()->pause();  // the game's pause does not freeze the host's overlay
  frames(1);
  EXPECT_EQ(ticks, 3);
  // The local pointer keeps the node alive after the director lets go, so the test can still ask
  // whether it runs and see that its timer has stopped.
  director()->setOverlay(nullptr);
  EXPECT_FALSE(overlay->isRunning());
  frames(1);
  EXPECT_EQ(ticks, 3);
}

}  // namespace
}  // namespace enginetest
