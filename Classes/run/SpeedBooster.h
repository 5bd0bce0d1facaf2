// The speed booster, bought in the shop before the run: from the shop's close the distance counts
// fast and, 0.1 s later, the car races ahead (everything comes faster, the wheels spin, the clouds
// rush) with nothing able to hit it, for 5 s a booster bought; then 3 s of grace before the car
// can be hit again.
#pragma once

#include "engine/engine.h"

class GameScene;

class SpeedBooster {
 public:
  explicit SpeedBooster(GameScene& run) : run_(run) {}
  SpeedBooster(const SpeedBooster&) = delete;
  SpeedBooster& operator=(const SpeedBooster&) = delete;

  /// The shop closed with boosters bought: one is taken, the badge goes, the distance counts
  /// fast, and the race starts 0.1 s later.
  void start();
  /// The race is over: the usual pace, the slow wheels and the exhaust again, the distance at
  /// its own tick, and the grace.
  void stop();

  /// From the shop's close to the race's end.
  bool on() const { return on_; }
  /// The metres counted under the booster.
  int distance() const { return distance_; }

 private:
  void race();
  void count_metre();
  void grace_over();

  GameScene& run_;
  bool on_ = false;
  int distance_ = 0;
  /// The wheels' fast spin, kept so that only it is stopped afterwards.
  engine::Ptr<engine::Action> back_wheel_spin_;
  engine::Ptr<engine::Action> front_wheel_spin_;
};
