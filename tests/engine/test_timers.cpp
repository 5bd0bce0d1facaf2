// Timers: catch-up in long frames, one-shots, re-scheduling, and call-backs that change
// the timers, remove their node or replace the scene.
#include "test_engine_fixture.h"

namespace enginetest {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class TimersTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    screen = runScreen();
  }
  Ptr<Layer> screen;
};

TEST_F(TimersTest, CallsPerIntervalAndFrameLength) {
  struct Case {
    float interval, frame;
    int frameCount, expected;
  };
  const Case cases[] = {
      {0.01f, kFrame, 60, 100},   // the road: 100 times a second at 60 frames a second
      {0.01f, kFrame, 600, 1000}, // and it does not drift over ten seconds
      {0.0f, kFrame, 10, 10},     // every frame
      {0.5f, kFrame, 60, 2},
      {0.25f, 1.0f, 1, 4},        // one long frame: every interval that fits
      {1.0f, 0.3f, 10, 3},        // remainders carried from frame to frame
      {0.03f, kFrame, 60, 33},
  };
  for (const auto& c : cases) {
    Ptr<Node> n = Node::create();
    screen->addChild(n);
    int calls = 0;
    n->schedule("tick", [&] { ++calls; }, c.interval);
    frames(c.frameCount, c.frame);
    EXPECT_EQ(calls, c.expected) << "interval " << c.interval << " frame " << c.frame << " x" << c.frameCount;
    n->removeFromParent();
  }
}

TEST_F(TimersTest, AShortTimerFiresOnceOrTwicePerFrame) {
  int calls = 0;
  screen->schedule("road", [&] { ++calls; }, 0.01f);
  for (int f = 0; f < 120; ++f) {
    const int before = calls;
    director()->mainLoop(kFrame);
    ASSERT_GE(calls - before, 1);
    ASSERT_LE(calls - before, 2);
  }
}

TEST_F(TimersTest, ScheduleOnceFiresOnceAfterItsDelay) {
  int calls = 0;
  screen->scheduleOnce("open", [&] { ++calls; }, 0.8f);
  frames(47);
  EXPECT_EQ(calls, 0);
  frames(2);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(screen->isScheduled("open"));
  frames(120);
  EXPECT_EQ(calls, 1);
}

TEST_F(TimersTest, ScheduleOnceOfAnExistingNameReplacesIt) {
  int first = 0, second = 0;
  screen->scheduleOnce("later", [&] { ++first; }, 0.5f);
  frames(20);
  screen->scheduleOnce("later", [&] { ++second; }, 0.5f);  // starts again from now
  frames(20);
  EXPECT_EQ(first + second, 0);
  frames(11);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(TimersTest, SchedulingARunningNameOnlyChangesItsInterval) {
  int calls = 0;
  screen->schedule("spawn", [&] { ++calls; }, 1.0f);
  frames(45);  // 0.75 s elapsed
  screen->schedule("spawn", [&] { calls += 100; }, 0.5f);
  ASSERT_EQ(screen->scheduledTimers().size(), 1u);
  EXPECT_FLOAT_EQ(screen->scheduledTimers()[0].interval, 0.5f);
  frames(1);  // the elapsed time is kept: due at once, and the first call-back still runs
  EXPECT_EQ(calls, 1);
}

TEST_F(TimersTest, ACallBackMayUnscheduleItselfOrOthers) {
  int a = 0, b = 0, c = 0;
  screen->schedule("a", [&] {
    ++a;
    screen->unschedule("a");
    screen->unschedule("b");  // later in the list: it must not run in this frame
  }, 0);
  screen->schedule("b", [&] { ++b; }, 0);
  screen->schedule("c", [&] { ++c; }, 0);
  frames(3);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 3);
  EXPECT_FALSE(screen->isScheduled("a"));
  EXPECT_TRUE(screen->isScheduled("c"));
}

TEST_F(TimersTest, UnscheduleAllFromACallBackStopsTheCatchUp) {
  int calls = 0;
  screen->schedule("fast", [&] {
    if (++calls == 3) screen->unscheduleAllCallbacks();
  }, 0.01f);
  director()->mainLoop(1.0f);  // would be 100 calls
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(screen->hasScheduledTimers());
}

TEST_F(TimersTest, ATimerScheduledInACallBackStartsInTheNextFrame) {
  int inner = 0;
  screen->scheduleOnce("outer", [&] { screen->schedule("inner", [&] { ++inner; }, 0); }, 0);
  frames(1);
  EXPECT_EQ(inner, 0);
  frames(2);
  EXPECT_EQ(inner, 2);
}

TEST_F(TimersTest, ACallBackThatRemovesItsOwnNode) {
  DeathCount destroyed = deathCount();
  int calls = 0;
  {
    Ptr<Node> n = make<Tracked<>>(destroyed);
    screen->addChild(n);
    Node* raw = n.get();
    raw->schedule("die", [raw, &calls] {
      ++calls;
      raw->removeFromParent();
    }, 0.01f);
  }
  director()->mainLoop(0.5f);  // fifty intervals due, but the node left at the first
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(*destroyed, 1);
}

TEST_F(TimersTest, AnEveryFrameTimerThatRemovesItsNodeWithoutCleanupStopsTheOthers) {
  Ptr<Node> n = Node::create();
  screen->addChild(n);
  int later = 0;
  n->schedule("leave", [&] { n->removeFromParent(false); }, 0);
  n->schedule("later", [&] { ++later; }, 0);
  frames(2);
  EXPECT_EQ(later, 0);  // off the scene after the first call: nothing else of it runs
  EXPECT_TRUE(n->isScheduled("later"));
}

TEST_F(TimersTest, ANodeRemovedEarlierInTheFrameDoesNotTickAfterwards) {
  Ptr<Node> first = Node::create(), second = Node::create();
  screen->addChild(first);
  screen->addChild(second);
  int secondCalls = 0, secondActions = 0;
  second->schedule("tick", [&] { ++secondCalls; }, 0);
  second->runAction(RepeatForever::create(Sequence::create({CallFuncN::create([&](Node*) { ++secondActions; })})));
  // Removed without cleanup: its timers and actions still exist, but it is off the scene.
  first->scheduleOnce("remove", [&] { second->removeFromParent(false); }, 0);
  frames(2);
  EXPECT_EQ(secondCalls, 0);
  EXPECT_EQ(secondActions, 0);
  EXPECT_TRUE(second->isScheduled("tick"));
}

TEST_F(TimersTest, ACallBackThatReplacesTheScene) {
  DeathCount destroyed = deathCount();
  {
    Ptr<Scene> scene = Scene::create();
    Ptr<Layer> old = make<Tracked<Layer>>(destroyed);
    old->init();
    scene->addChild(old);
    director()->runWithScene(scene);
    Layer* raw = old.get();
    raw->scheduleOnce("leave", [] {
      Ptr<Scene> next = Scene::create();
      next->addChild(Layer::create());
      Director::get()->replaceScene(next, 0.3f, Color3B::white());
    }, 0.1f);
    screen = nullptr;
  }
  frames(30);
  EXPECT_EQ(*destroyed, 1);
  EXPECT_NE(director()->getRunningScreen(), nullptr);
}

TEST_F(TimersTest, TimersOfANodeNotYetOnTheSceneWaitForIt) {
  Ptr<Node> n = Node::create();
  int calls = 0;
  n->schedule("tick", [&] { ++calls; }, 0);
  frames(3);
  EXPECT_EQ(calls, 0);
  screen->addChild(n);
  frames(3);
  EXPECT_EQ(calls, 3);
}

TEST_F(TimersTest, ListedForTools) {
  screen->schedule("run_path", [] {}, 0.01f);
  screen->scheduleOnce("cretae_ingame_store", [] {}, 0.8f);
  const auto timers = screen->scheduledTimers();
  ASSERT_EQ(timers.size(), 2u);
  EXPECT_EQ(timers[0].name, "run_path");
  EXPECT_FALSE(timers[0].once);
  EXPECT_EQ(timers[1].name, "cretae_ingame_store");
  EXPECT_TRUE(timers[1].once);
  EXPECT_FLOAT_EQ(timers[1].interval, 0.8f);
}

}  // namespace
}  // namespace enginetest
