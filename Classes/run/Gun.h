// The car's gun: its barrel and muzzle flash on the car (and the second and third barrels of the
// double and triple damage boosts), where it aims, and the bullets it fires, one a press and then
// every half second while the finger stays down.
#pragma once

#include "engine/engine.h"

class GameScene;

class Gun {
 public:
  template <class T>
  using Ptr = engine::Ptr<T>;

  explicit Gun(GameScene& run) : run_(run) {}
  Gun(const Gun&) = delete;
  Gun& operator=(const Gun&) = delete;

  /// Bullets fly 1920 design pixels a second.
  void start();
  /// Its barrels and flashes on `car`, showing `picture` and `flash`.
  void mount(engine::Node* car, const char* picture, const char* flash);
  /// Aims through `touch`: the target is where that line leaves the screen, and a bullet's
  /// flight time follows from its length.
  void aim_at(engine::Vec2 touch);
  /// The barrel's turn towards the target, in degrees.
  float rotation() const;
  /// One bullet at the target, and with a damage boost one or two more fanning out below it
  /// (nothing while the run is paused).
  void fire();
  /// A damage boost ran out: the triple's second and third barrels, or the double's second, go.
  void boost_ends(bool triple);

  const Ptr<engine::Sprite>& barrel() const { return barrel_; }
  /// Where the bullets fly, in screen pixels.
  engine::Vec2 target() const { return target_; }
  /// Seconds a bullet takes to the target.
  float flight_time() const { return flight_time_; }
  /// Pixels a second.
  int bullet_speed() const { return bullet_speed_; }

 private:
  void show_flame();
  void show_flame_double();
  void show_flame_triple();

  GameScene& run_;
  Ptr<engine::Sprite> barrel_;
  Ptr<engine::Sprite> flame_;
  Ptr<engine::Sprite> second_;
  Ptr<engine::Sprite> second_flame_;
  Ptr<engine::Sprite> third_;
  Ptr<engine::Sprite> third_flame_;
  engine::Vec2 target_;
  float flight_time_ = 0;
  int bullet_speed_ = 0;
};
