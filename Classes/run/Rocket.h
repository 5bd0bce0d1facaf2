// The car's rocket: its launcher on the car, the rocket that flies straight across the screen
// (its sweep clears every enemy and blasts the monster), and the countdown to the next in stock.
// The rocket in flight is the run screen's `rocket_sprite`, which its trail rides on.
#pragma once

#include "engine/engine.h"

class GameScene;

class Rocket {
 public:
  template <class T>
  using Ptr = engine::Ptr<T>;

  explicit Rocket(GameScene& run) : run_(run) {}
  Rocket(const Rocket&) = delete;
  Rocket& operator=(const Rocket&) = delete;

  /// Its launcher on `car`.
  void mount(engine::Node* car, const char* picture);
  /// A rocket across the screen in 2 s, among the shots, with its trail.
  void fire();
  /// The rocket hit something or left the screen.
  void lands(engine::Node* rocket);
  /// The countdown to the next rocket starts again, by the rocket's upgrade level.
  void reset_countdown();
  /// One second of the countdown.
  void count_down();

  /// A rocket is in the air.
  bool in_flight() const { return in_flight_; }
  /// Seconds to the next rocket in stock.
  int refill_seconds() const { return refill_seconds_; }
  const Ptr<engine::Sprite>& launcher() const { return launcher_; }

 private:
  GameScene& run_;
  Ptr<engine::Sprite> launcher_;
  bool in_flight_ = false;
  int refill_seconds_ = 0;
};
