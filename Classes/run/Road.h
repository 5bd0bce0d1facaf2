// The road under the car: two tiles scrolling left 2 pixels every 0.01 s (25 while the speed
// booster races), the one that leaves on the left going on right behind the other.
#pragma once

#include "engine/engine.h"

class GameScene;

class Road {
 public:
  template <class T>
  using Ptr = engine::Ptr<T>;

  explicit Road(GameScene& run) : run_(run) {}
  Road(const Road&) = delete;
  Road& operator=(const Road&) = delete;

  /// The two tiles, side by side from the screen's centre, at the usual pace.
  void lay();
  /// One tick of the scroll at the current pace.
  void scroll() { scroll_by(step_); }
  /// Both tiles `pixels` to the left; one whose right edge passed the screen's left edge goes
  /// on right behind the other, so the road never opens a gap however far a tick moves it.
  void scroll_by(int pixels);
  /// The booster's pace, or back to the usual one.
  void race(bool on) { step_ = on ? 25 : 2; }

  /// Pixels a tick.
  int step() const { return step_; }
  const Ptr<engine::Sprite>& tile_a() const { return a_; }
  const Ptr<engine::Sprite>& tile_b() const { return b_; }

 private:
  GameScene& run_;
  Ptr<engine::Sprite> a_;
  Ptr<engine::Sprite> b_;
  int step_ = 2;
};
