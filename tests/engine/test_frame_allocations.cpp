// A frame of a running scene allocates nothing once its nodes, actions and timers are in place:
// stepping actions, repeated animations and timers reuse what they hold (a verifier steps tens
// of thousands of frames per run).
#include <atomic>
#include <cstdlib>
#include <new>

#include "test_engine_fixture.h"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

// Counts every allocation of this test program (the other tests only add to the count).
void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace enginetest {
namespace {

using FrameAllocationsTest = EngineTest;

TEST_F(FrameAllocationsTest, FramesOfMovingAnimatedAndTimedNodesAllocateNothing) {
  graphics.setShowsFrames(false);  // as a verifier steps them: nothing drawn
  Ptr<Layer> screen = runScreen();
  int ticks = 0;
  for (int i = 0; i < 20; ++i) {
    Ptr<Sprite> s = Sprite::create("a.png");
    screen->addChild(s);
    s->runAction(RepeatForever::create(Sequence::create({MoveBy::create(0.2f, {10, 0}), DelayTime::create(0.1f),
                                                         MoveBy::create(0.2f, {-10, 0})})));
    Ptr<Animation> anim = Animation::create(0.05f);
    for (const char* f : {"f1.png", "f2.png", "f3.png"}) anim->addFrame(f);
    s->runAction(RepeatForever::create(Animate::create(anim)));
    s->runAction(RepeatForever::create(RotateBy::create(0.5f, 90)));
    s->schedule("tick", [&ticks] { ++ticks; }, 0.01f);
  }
  frames(30);  // every action and timer has started and gone round
  const long before = gAllocations.load();
  frames(120);
  EXPECT_EQ(gAllocations.load() - before, 0);
  EXPECT_GT(ticks, 20 * 140);
}

}  // namespace
}  // namespace enginetest
