// The monsters, one at a time: the entry from the right, the hover between seven points, the
// fireballs thrown in five legs onto where the car is, and the death that sends the run on.
#pragma once

#include "engine/engine.h"

class CustomSprite;
class GameScene;

class Monsters {
 public:
  template <class T>
  using Ptr = engine::Ptr<T>;

  explicit Monsters(GameScene& run) : run_(run) {}
  Monsters(const Monsters&) = delete;
  Monsters& operator=(const Monsters&) = delete;

  /// At the usual pace: 1000 design pixels a second for the entry and for the fireballs.
  void start();
  /// Monster `monster_no` (stored) comes in: its music, bar and rain; witches, missiles and the
  /// distance wait for the fight.
  void enter();
  /// The next hover step, to one of seven points, then a fireball (nothing once the fight is over).
  void hover(engine::Node* monster);
  /// A fireball from the monster's mouth, sent onto where the car is now.
  void throw_fireball();
  /// A fireball reached the end of its flight.
  void fireball_lands(engine::Node* fireball);
  /// The monster died (once): the fight ends, the distance runs again and a sweep follows.
  void dies(engine::Node* monster);

  /// A fight is on: the monster came and has not died yet.
  bool fighting() const { return fighting_; }
  /// The monster of the fight, or the last one.
  const Ptr<CustomSprite>& sprite() const { return sprite_; }
  /// The last fireball thrown.
  const Ptr<engine::Sprite>& fireball() const { return fireball_; }
  /// Where the current hover step goes, in pixels.
  int target_x() const { return target_x_; }
  int target_y() const { return target_y_; }
  /// Pixels a second of the entry and of the fireballs.
  int speed() const { return speed_; }
  int fireball_speed() const { return fireball_speed_; }

 private:
  /// Sends the last fireball in its five legs.
  void send_fireball();

  GameScene& run_;
  Ptr<CustomSprite> sprite_;
  Ptr<engine::Sprite> fireball_;
  bool fighting_ = false;
  int target_x_ = 0;
  int target_y_ = 0;
  int speed_ = 0;
  int fireball_speed_ = 0;
};
