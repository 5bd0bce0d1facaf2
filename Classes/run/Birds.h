// The birds: from the right and from above, one of each every 2.5 s while the stage brings
// them, each flying straight at the car in 7 to 9 s (7 s under the booster, 6 s less while it
// races).
#pragma once

#include "engine/engine.h"

class GameScene;

class Birds {
 public:
  explicit Birds(GameScene& run) : run_(run) {}
  Birds(const Birds&) = delete;
  Birds& operator=(const Birds&) = delete;

  /// At the usual pace.
  void start();
  /// 6 s quicker under the speed booster, or back to the usual pace.
  void race(bool on);
  /// One bird from the right or (`from_up`) from above, when the stage brings them.
  void spawn(bool from_up);
  /// A bird reached the car.
  void leaves(engine::Node* bird);

  /// Seconds added to every flight.
  int time_offset() const { return time_offset_; }

 private:
  GameScene& run_;
  int time_offset_ = 0;
};
