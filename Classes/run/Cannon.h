// The car's cannon: its barrel and flash on the car, the ball it fires in an arc that bursts in a
// blast over the road in front of the car, and the countdown to the next ball in stock.
#pragma once

#include "engine/engine.h"

class GameScene;

class Cannon {
 public:
  template <class T>
  using Ptr = engine::Ptr<T>;

  explicit Cannon(GameScene& run) : run_(run) {}
  Cannon(const Cannon&) = delete;
  Cannon& operator=(const Cannon&) = delete;

  /// Its barrel and flash on `car`, turned up by `angle` degrees.
  void mount(engine::Node* car, const char* picture, const char* flash, float angle);
  /// A ball: the flash, the ball's spin and growth, its arc each 0.01 s until it bursts.
  void fire();
  /// The blast's sweep is over: a ball may fly again.
  void blast_over();
  /// The countdown to the next ball starts again, by the cannon's upgrade level.
  void reset_countdown();
  /// One second of the countdown.
  void count_down();

  /// A ball is in the air (or its blast still sweeps).
  bool in_flight() const { return in_flight_; }
  /// Seconds to the next ball in stock.
  int refill_seconds() const { return refill_seconds_; }
  /// The ball's speed across and up, in pixels a second.
  int ball_dx() const { return ball_dx_; }
  int ball_dy() const { return ball_dy_; }
  const Ptr<engine::Sprite>& ball() const { return ball_; }
  const Ptr<engine::Sprite>& barrel() const { return barrel_; }

 private:
  /// One step of the ball's arc; it bursts over the road, or is dropped off the screen.
  void fly();

  GameScene& run_;
  Ptr<engine::Sprite> barrel_;
  Ptr<engine::Sprite> flame_;
  Ptr<engine::Sprite> ball_;
  bool in_flight_ = false;
  int ball_dx_ = 0;
  int ball_dy_ = 0;
  int refill_seconds_ = 0;
};
