// The health packs: one falls every 400 m from the top right half of the sky; a shot that hits
// one heals the car by half its health, and one that reaches the ground is gone unused.
#pragma once

#include <vector>

#include "engine/engine.h"

class GameScene;

class HealthPacks {
 public:
  template <class T>
  using Ptr = engine::Ptr<T>;

  explicit HealthPacks(GameScene& run) : run_(run) {}
  HealthPacks(const HealthPacks&) = delete;
  HealthPacks& operator=(const HealthPacks&) = delete;

  /// None falling; they fall at 700 design pixels a second on this screen.
  void start();
  /// One pack at a random place of the top, 0.6 to 0.95 of the width, falling to the ground.
  void drop();
  /// A shot hit `pack`: the car heals and the pack goes.
  void shot(engine::Node* pack);
  /// Out of the list at once (a second bullet in the same frame must not collect it again),
  /// faded out and taken away: shot, or on the ground.
  void remove(engine::Node* pack);

  /// The packs still to be collected.
  const std::vector<Ptr<engine::Sprite>>& packs() const { return packs_; }
  /// Pixels a second of their fall.
  int fall_speed() const { return fall_speed_; }

 private:
  void forget(engine::Node* pack);
  void take_away(engine::Node* pack);

  GameScene& run_;
  std::vector<Ptr<engine::Sprite>> packs_;
  int fall_speed_ = 0;
};
