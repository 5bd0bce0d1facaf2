// A read-only snapshot of a run as its screen shows it, for tests and tools that watch a run
// (bots, benchmarks) without reaching into the screen's fields. Taken with GameScene::view();
// nothing in it changes the run, and the node pointers are for looking only.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"

class CustomSprite;

namespace run {

/// Which panel covers the run, if any.
enum class Panel { None, Shop, Pause, SaveMe };

/// A label of the HUD: its text and whether it shows.
struct LabelView {
  std::string text;
  bool shown = false;
  const engine::Label* node = nullptr;
};

/// One of the cannon and the rocket.
struct WeaponView {
  bool flying = false;        ///< its ball or rocket is in flight now
  int refill_seconds = 0;     ///< between two refills, by its upgrade level
  LabelView count;            ///< "x 1"
  LabelView refill;           ///< the countdown to the next refill, shown when the stock is empty
  bool empty_cover = false;   ///< the empty picture over its button shows
  const engine::MenuItem* button = nullptr;
};

struct EnemyView {
  std::string kind;           ///< "witch", "ground_sword"... (see kind_name)
  int type = 0;               ///< the kind's number
  int category = 0;
  int power = 0;              ///< hit points left
  engine::Vec2 position;
  const CustomSprite* sprite = nullptr;
};

struct RunView {
  // The car.
  int health = 0;
  int max_health = 0;
  float health_fraction = 0;  ///< what the health bar shows, 0..1
  bool car_down = false;      ///< the car broke apart
  engine::Vec2 car;           ///< where the car's body stands
  const engine::Node* car_body = nullptr;
  const engine::Node* back_wheel = nullptr;
  const engine::Node* front_wheel = nullptr;
  const engine::Node* gun_barrel = nullptr;
  // Aiming and shots.
  engine::Vec2 aim;           ///< where the turret's bullets fly to
  float bullet_flight_time = 0;
  int bullet_speed = 0;
  std::vector<const engine::Node*> projectiles;  ///< bullets and the rocket in flight
  WeaponView cannon, rocket;
  // The run's progress.
  int stage = 0;
  bool paused = false;
  bool booster_on = false;
  bool monster_on = false;
  Panel panel = Panel::None;
  std::vector<int> enemy_switches;
  std::vector<EnemyView> enemies;
  std::vector<const engine::Node*> health_packets;  ///< falling health packs
  const CustomSprite* monster_sprite = nullptr;  ///< the monster of this stage while it is on
  uint64_t random_state = 0;  ///< the run's own generator, which draws every spawn and nothing else
  // Speeds and spawn offsets of the current stage (seconds of flight, seconds between spawns).
  int missile_speed = 0, flappy_speed = 0, monster_speed = 0, cloud_speed = 0, health_packet_speed = 0;
  int bird_time_offset = 0, ground_time_offset = 0;
  int booster_seconds = 0;    ///< the shop's booster's length
  engine::Vec2 monster_target;  ///< where the monster hovers
  // The HUD's texts.
  LabelView distance, coins, health_label, booster_count, booster_distance, reward, booster_coins,
      monster;
  float monster_health_fraction = 0;  ///< what the monster's bar shows, 0..1 of its scale
  // The shop's counters (while it is built): the booster's seconds, the stocks, the damage boosts' seconds.
  LabelView shop_coins, shop_booster, shop_cannons, shop_rockets, shop_double_damage, shop_triple_damage;
  // Nodes for tests of the layout; null where the run has none.
  const engine::Node* health_bar = nullptr;
  const engine::Node* health_bar_anchor = nullptr;
  const engine::Node* monster_health_bar = nullptr;
  const engine::Node* monster_health_bar_anchor = nullptr;
  const engine::Node* shop = nullptr;       ///< the shop's layer while it is on the screen
  const engine::Node* overlay_menu = nullptr;  ///< the pause panel's or save-me prompt's buttons
  const engine::Node* road_a = nullptr;
  const engine::Node* road_b = nullptr;
};

/// The name of kind number `type` ("ground_run", "witch", "monster"...); "" for none.
const char* kind_name(int type);

}  // namespace run
