// The player's car: its body and wheels (the gun, cannon and rocket launcher mounted on it are
// theirs), the body's animation, its health and the health bar's fraction, and its wreck at
// the run's end.
#pragma once

#include "engine/engine.h"

class GameScene;

class Car {
 public:
  template <class T>
  using Ptr = engine::Ptr<T>;

  explicit Car(GameScene& run) : run_(run) {}
  Car(const Car&) = delete;
  Car& operator=(const Car&) = delete;

  /// A new run: full health for the `car` level, the body's animation not yet filled.
  void start();
  /// The body with its wheels and weapons on the screen, its exhaust, bob and animation (the
  /// frames by the `car` level).
  void drive_in();
  /// An enemy ran into the car: `damage` off its health, every part blinks.
  void hit(int damage);
  /// A health pack: half the full health back, at most to full.
  void heal_by_half();
  /// The player paid to go on: full health again.
  void repair();
  /// The run is over: the car bursts, its parts fly off and three wrecked pieces burn.
  void wreck();

  int health() const { return health_; }
  /// The full health for the `car` level.
  int max_health() const;
  /// What the health bar shows: one step for each 100 health (the level-3 car's six steps
  /// uneven), and next to nothing once the health is gone.
  float health_fraction() const;

  /// Null until drive_in.
  const Ptr<engine::Sprite>& body() const { return body_; }
  const Ptr<engine::Sprite>& back_wheel() const { return back_wheel_; }
  const Ptr<engine::Sprite>& front_wheel() const { return front_wheel_; }

 private:
  void fill_animation();
  void flame_from(engine::Node* piece);

  GameScene& run_;
  Ptr<engine::Sprite> body_;
  Ptr<engine::Sprite> back_wheel_;
  Ptr<engine::Sprite> front_wheel_;
  Ptr<engine::Animation> animation_;
  int health_ = 0;
};
