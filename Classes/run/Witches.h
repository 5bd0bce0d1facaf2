// The witches: one every 7 s from stage 3 on, a burst of fifty once at 1275 m. Each flies in two
// legs, to a point of the left half of the sky and then at the car's lane, and is gone after.
#pragma once

#include "engine/engine.h"
#include "run/FlyerEntry.h"

class CustomSprite;
class GameScene;

class Witches {
 public:
  explicit Witches(GameScene& run) : run_(run) {}
  Witches(const Witches&) = delete;
  Witches& operator=(const Witches&) = delete;

  /// At the usual pace: 1000 design pixels a second.
  void start();
  /// Three times as fast under the speed booster, or back to the usual pace.
  void race(bool on);
  /// One witch, when the stage brings them.
  void spawn();
  /// Fifty at once, whatever the stage.
  void burst();
  /// A witch reached the end of its flight.
  void leaves(engine::Node* witch);

  /// Pixels a second.
  int speed() const { return speed_; }
  /// The entry draws they share with the first missile spawner.
  FlyerDraws& draws() { return draws_; }
  const FlyerDraws& draws() const { return draws_; }

 private:
  /// One witch placed, turned and sent on its two legs; not yet among the enemies.
  engine::Ptr<CustomSprite> make();

  GameScene& run_;
  FlyerDraws draws_;
  int speed_ = 0;
};
