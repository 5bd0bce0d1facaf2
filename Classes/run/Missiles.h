// The missiles: while the stage brings them, one every 7 s and one every 7.1 s from a second
// spawner (not before stage 4). Each is announced by a blinking sign for 4 s, then flies straight
// at the car's lane.
#pragma once

#include "engine/engine.h"
#include "run/FlyerEntry.h"

class GameScene;

class Missiles {
 public:
  /// `first_draws` are the entry draws the first spawner shares with the witches.
  Missiles(GameScene& run, FlyerDraws& first_draws) : run_(run), first_draws_(first_draws) {}
  Missiles(const Missiles&) = delete;
  Missiles& operator=(const Missiles&) = delete;

  /// At the usual pace: 1200 design pixels a second.
  void start();
  /// Three times as fast under the speed booster, or back to the usual pace.
  void race(bool on);
  /// The first spawner's or (`second`) the second's missile, when the stage brings them: its
  /// sign blinks and it waits hidden.
  void spawn(bool second);
  /// A missile reached the car's lane.
  void leaves(engine::Node* missile);

  /// Pixels a second.
  int speed() const { return speed_; }
  /// The second spawner's own entry draws.
  const FlyerDraws& second_draws() const { return second_draws_; }

 private:
  /// Shows a waiting missile and sends it at the car.
  void launch(engine::Node* missile, bool second);
  FlyerDraws& draws(bool second) { return second ? second_draws_ : first_draws_; }

  GameScene& run_;
  FlyerDraws& first_draws_;
  FlyerDraws second_draws_;
  int speed_ = 0;
};
