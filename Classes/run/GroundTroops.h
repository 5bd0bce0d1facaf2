// The ground troops: one walks in along its lane every second, its kind drawn from those the
// stage enables, and walks at the car in 7 to 9 s (7 s under the booster, 6 s less while it
// races). Each kind's look and lane are here, where the troops are made.
#pragma once

#include <vector>

#include "engine/engine.h"

class GameScene;

class GroundTroops {
 public:
  explicit GroundTroops(GameScene& run) : run_(run) {}
  GroundTroops(const GroundTroops&) = delete;
  GroundTroops& operator=(const GroundTroops&) = delete;

  /// At the usual pace.
  void start();
  /// 6 s quicker under the speed booster, or back to the usual pace.
  void race(bool on);
  /// One troop of a kind the stage enables.
  void spawn();
  /// A troop reached the car's end of its lane.
  void leaves(engine::Node* troop);

  /// The kind for a roll 0..99 under the stage's spawn values (entries 0-3 and 7-9 are the bounds).
  static int choose_kind(const std::vector<int>& switches, int roll);

  /// Seconds added to every walk.
  int time_offset() const { return time_offset_; }

 private:
  GameScene& run_;
  int time_offset_ = 0;
};
