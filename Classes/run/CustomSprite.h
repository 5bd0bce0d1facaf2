// The typed sprite of every enemy and enemy projectile: kind, category, hit points and its
// moving, dying and blood animations.
#pragma once

#include <string>

#include "engine/engine.h"

/// Kind numbers carried in `type` (kind::witch == 5 ...).
namespace kind {
enum EnemyType {
  ground_run = 1,
  ground_stone = 2,
  ground_sword = 3,
  ground_fire = 4,
  witch = 5,
  bird = 6,
  missile = 7,
  monster = 8,
  fireball = 10,
  ground_army = 11,
  ground_vick = 12,
  ground_monster = 13,
};
}  // namespace kind

class CustomSprite : public engine::Sprite {
 public:
  /// A sprite showing `file`. A missing picture gives an empty sprite (size 0) rather than
  /// none, so a spawner never holds a null enemy.
  static engine::Ptr<CustomSprite> create(const std::string& file);
  CustomSprite();
  ~CustomSprite() override;

  void set_type(int t) { type = t; }
  int get_type() const { return type; }
  void set_category(int c) { category = c; }
  int get_category() const { return category; }
  void set_power(int p) { power = p; }
  int get_power() const { return power; }

  /// Sets category, then type, then the kind's starting power.
  void set_values(int type, int category);
  /// Fills the moving, dying and blood animations from the kind's catalogue.
  void initialize_animations(int type, int category);
  /// Asks for monster `category`'s pictures ahead of its coming (see TextureCache::prefetch).
  static void prefetch_monster(int category);
  engine::Animation* get_moving_animation() const { return moving_animation.get(); }
  engine::Animation* get_dying_animation() const { return dying_animation.get(); }
  engine::Animation* get_blood_animation() const { return blood_animation.get(); }

  /// Whether this enemy's last car-hit sound still plays at game time `now` (one at a time).
  bool contact_sound_playing(double now) const { return now < contact_sound_until; }
  /// Its car-hit sound started; it plays until game time `until`.
  void contact_sound_started(double until) { contact_sound_until = until; }

 private:
  int power = 0;
  int type = 0;
  int category = 0;
  engine::Ptr<engine::Animation> moving_animation;
  engine::Ptr<engine::Animation> dying_animation;
  engine::Ptr<engine::Animation> blood_animation;
  int variant_roll = 0;
  double contact_sound_until = 0;
};
