// A frame of a running scene allocates nothing once its nodes, actions and timers are in place:
// stepping actions, repeated animations and timers reuse what they hold (a verifier steps tens
// of thousands of frames per run).
#include <dlfcn.h>

#include <atomic>
#include <cstddef>
#include <new>

#include "test_engine_fixture.h"

namespace {
std::atomic<long> gAllocations{0};

// The allocation functions this program would use without ours (the C++ library's, or a
// sanitizer's), so that counting changes nothing else.
template <class F>
F following(const char* symbol) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, symbol));
}
}  // namespace

// Counts every allocation of this test program (the other tests only add to the count).
void* operator new(std::size_t size) {
  static const auto next = following<void* (*)(std::size_t)>("_Znwm");
  ++gAllocations;
  return next(size);
}
void operator delete(void* p) noexcept {
  static const auto next = following<void (*)(void*)>("_ZdlPv");
  next(p);
}
void operator delete(void* p, std::size_t size) noexcept {
  static const auto next = following<void (*)(void*, std::size_t)>("_ZdlPvm");
  next(p, size);
}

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
