// The run's screen: the fields the run still shares, what plays in it as types of their own,
// and its methods grouped by concern. The sources are split the same way: GameScene.cpp
// (set-up), GameSceneCar.cpp (the car's and the road's start, touches), GameSceneProgress.cpp
// (timers, distance, stages), GameSceneWeapons.cpp (the weapons' buttons and refills),
// GameSceneCollision.cpp, GameSceneFlyers.cpp and GameSceneGround.cpp (the spawners' timers),
// GameSceneBlasts.cpp, GameSceneEffects.cpp, GameScenePackets.cpp (healing and the clouds),
// GameSceneStore.cpp (what the shop's close starts, damage boosts), GameSceneEnd.cpp (the
// buttons' routing). The types beside them, held here, keep their own state: Car, Road, Gun,
// Cannon, Rocket, Witches, Missiles and Birds (with FlyerEntry), GroundTroops, Monsters,
// HealthPacks, SpeedBooster, RunShop (the shop before the run), RunHud (the HUD) and RunEnd
// (pause panel, save-me prompt, game over). The numbers they play by are in rules/GameRules.h,
// what each enemy kind does on contact, hit, death and sweep in run/EnemyKinds.h.
#pragma once

#include <vector>

#include "engine/engine.h"
#include "run/Birds.h"
#include "run/Cannon.h"
#include "run/Car.h"
#include "run/CustomSprite.h"
#include "run/GameSceneIds.h"
#include "run/GroundTroops.h"
#include "run/Gun.h"
#include "run/HealthPacks.h"
#include "run/Missiles.h"
#include "run/Monsters.h"
#include "run/Road.h"
#include "run/Rocket.h"
#include "run/RunEnd.h"
#include "run/RunHud.h"
#include "run/RunShop.h"
#include "run/RunView.h"
#include "run/SpeedBooster.h"
#include "run/Witches.h"
#include "screens/Screen.h"

class GameScene : public Screen {
 public:
  using Node = engine::Node;
  template <class T>
  using Ptr = engine::Ptr<T>;

  /// A new scene holding a new run.
  static Ptr<engine::Scene> scene();
  /// A new run's screen, set up; null when set-up fails.
  static Ptr<GameScene> create();

  bool init() override;
  void onTouchBegan(const engine::Touch& touch) override;
  void onTouchMoved(const engine::Touch& touch) override;
  void onTouchEnded(const engine::Touch& touch) override;
  std::string screenName() const override { return "GameScene"; }
  void inspect(StateVisitor& visitor) const override;
  /// What the run shows now, for tests and tools that watch it (RunView.h).
  run::RunView view() const;
  /// Seams for tests that need a situation play reaches only by chance: an enemy or a shot
  /// made by hand joins the run's lists (and must already be on the screen), or the run moves
  /// to `stage`'s spawn values as its distance would.
  void add_enemy(Ptr<CustomSprite> enemy);
  void add_shot(Ptr<engine::Sprite> shot);
  void drive_to_stage(int stage);
  bool is_run() const override { return true; }
  /// A late purchase during a run: the HUD and the in-game store's counter show the new balance.
  void show_balance(int coins) override;

  /// The player turned away (the app calls it when the window loses focus): `ending` opens the
  /// pause panel when the run is in play.
  void pause_when_away();
  /// The tag of the rocket in flight, by which the collision check tells it from a bullet.
  static constexpr int rocket_tag = 555;

  // ---- Ticks a test calls one at a time ------------------------------------------------------
  // Play runs these on timers or inside another event; a test that must see exactly one of
  // them, or bring the run to a moment the timers would take minutes to reach, calls it by hand.
  /// One metre of the road (the "update_distance" timer's tick): the distance, the stage, and
  /// what that metre brings (a monster, a health pack, the witches' burst). Tests set the
  /// distance just short of a metre and take that one step.
  void update_distance();
  /// The contact tick (the "game_over" timer): the save-me prompt when the car's health is
  /// gone, then one contact or hit and the health bar redrawn. In play it may run twice in one
  /// frame, so a test sees one contact a tick only by calling it once at a time.
  void game_over();
  /// At most one contact or hit; true when an enemy ran into the car. The contact tick without
  /// its health check and bar, for tests of what one contact or one hit does.
  bool detect_collision();
  /// The rocket's sweep of the whole screen, flinging to either side of `rocket` (the middle
  /// when null). In play it follows the rocket's hit on one enemy in the same tick; the sweep's
  /// own reach, flings and pay are tested without that hit.
  void remove_all_enemies_from_screen_rocket(Node* rocket);
  /// Stops the spawners and the contact tick, the road going on. The run's end does this with
  /// every other timer; tests use it to quiet a run while they time its boosts.
  void stop_schedulers();
  /// A draw of the run's generator between lo and hi: tests check its range and that a fixed
  /// seed gives the same draws.
  float random_float(float lo, float hi);

 private:
  // What the screen does inside: its parts reach these as friends.
  // ---- Set-up (GameScene.cpp) -------------------------------------------------------------
  /// The run's screen: the sky, then the HUD.
  void set_menu_and_display();
  void add_sky();
  void make_visible(Node* node);
  void make_invisible(Node* node);

  // ---- Car, road and aiming (GameSceneCar.cpp) ----------------------------------------------
  /// The car on the road (run/Car.*), the road laid and its timer started.
  void add_car();
  void run_path();
  float rotate_missile(float x1, float y1, float x2, float y2);
  void aim_at(engine::Vec2 touch);

  // ---- Run progression (GameSceneProgress.cpp) ----------------------------------------------
  void run_schedulers();
  void enemies_appearing_logic();
  void reschedule_everything();

  // ---- Weapons (GameSceneWeapons.cpp) -----------------------------------------------------
  void update_cannon_counter();
  void update_rocket_counter();
  void add_fire_to_screen();
  /// Takes a bullet out of `projectiles` and off the screen.
  void remove_fire(Node* node);
  void shoot_cannon_ball();
  void remove_ball_from_screen(Node* node);
  void shoot_rocket();
  void cannon_pressed(engine::MenuItem* button);
  void rocket_pressed(engine::MenuItem* button);
  /// The cannon or the rocket: what its button fires from, and what shows its stock.
  struct StockedWeapon {
    const char* stock_key;      ///< the settings key of its stock
    bool active;                ///< it is in flight now
    void (GameScene::*shoot)();
    engine::MenuItemImage* button;
    engine::Sprite* empty_cover;
    engine::Label* count_label;
    engine::Label* refill_label;
  };
  /// Bounces the button when it can fire; fires when neither is in flight and one is in stock.
  void fire_stocked_weapon(engine::MenuItem* button, const StockedWeapon& weapon);

  // ---- Collisions and rewards (GameSceneCollision.cpp) ------------------------------------
  /// Enemy `index` of `enemies` runs into the car: damage, puff, sound, shake and blink.
  void enemy_touches_car(size_t index);
  /// A bullet or the rocket lands on `enemy` (held by the caller): damage, then its death or,
  /// for the monster, its hit; then the shot goes.
  void shot_hits_enemy(engine::Sprite* shot, CustomSprite* enemy);
  /// The enemy's power reached 0: its kind's death, the reward, out of `enemies`.
  void shoot_down(CustomSprite* enemy);
  /// The monster hit and still alive: its health bar shrinks, it blinks red.
  void monster_hit(CustomSprite* monster, int damage);
  /// Takes away a bullet or the rocket.
  void remove_shot(engine::Sprite* shot);
  /// A hit puff of `tint` at `enemy`, gone after 0.5 s.
  void show_hit_puff(CustomSprite* enemy, engine::Color3B tint, float scale);
  void remove_label(Node* node);
  void show_health_fraction();

  // ---- Airborne spawners' timers, routed to the flyers (GameSceneFlyers.cpp) --------------
  void add_birds_to_screen_from_up();
  void add_birds_to_screen();
  /// The second missile spawner (its timer keeps the name "add_missiles2").
  void add_second_missile();
  void add_missiles();
  void witches_burst();
  void add_flappy();

  // ---- The ground spawner's timer and taking enemies away (GameSceneGround.cpp) -------------
  void add_ground_enemies();
  /// Takes `node` out of `enemies` and off the screen.
  void remove_enemies(Node* node);
  void remove_blood(Node* node);
  /// Takes `node` out of `enemies`; nothing when it is not there.
  void erase_enemy(Node* node);

  // ---- The game over's king (GameSceneMonsters.cpp) -------------------------------------------
  void king_sound();

  // ---- Blasts and screen clears (GameSceneBlasts.cpp) --------------------------------------
  /// Adds `coins` to the balance, updates the HUD and shows the "+%d Coins" label.
  void pay_sweep(int coins);
  void remove_all_enemies_from_screen_for_cannon();
  void remove_all_enemies_from_screen_monster();
  void remove_all_enemies_from_screen();
  void add_boom_to_screen();
  void remove_child_from_this(Node* node);
  /// Spins `enemy` and sends it off the screen to the right or the left in 3 s.
  void fling_enemy(CustomSprite* enemy, bool to_right, bool spin = true);
  /// A cannon blast (`by_rocket` false) or a rocket hitting the monster.
  void blast_monster(CustomSprite* monster, bool by_rocket);

  // ---- Effects (GameSceneEffects.cpp) -----------------------------------------------------
  void create_particle_effect(int number, engine::Vec2 point);
  void release_particle_effects_this(Node* node);
  void shake_screen();
  void heavy_shake_screen();
  /// The road stops and the car is wrecked.
  void destroy_car();

  // ---- Healing and the clouds (GameScenePackets.cpp) -------------------------------------
  /// A health pack shot: "+50% Life", and the car heals by half its health, at most to full.
  void increase_health();
  /// Restarts the three cloud loops at the current `cloud_speed`.
  void restart_cloud_loops();

  // ---- The shop's routes, what its close starts, damage boosts (GameSceneStore.cpp) ----------
  void show_booster_coins();
  /// Routes a press on the shop's buttons to it.
  void store_pressed(engine::MenuItem* button);
  /// Opens the shop (the timer "cretae_ingame_store" keeps its old name).
  void create_run_shop();
  /// The shop closes: the run starts (distance, spawners, refills, bought boosts).
  void close_ingame_store();
  void run_timer_damager();
  void stop_double_damage();
  void stop_triple_damage();
  void update_refill_timers();

  // ---- Buttons and what the run's ends ask of the screen (GameSceneEnd.cpp) -----------------
  /// Routes a press on the HUD's, the pause panel's buttons to the weapons and to `ending`.
  void button_pressed(engine::MenuItem* button);
  /// Takes every enemy away and hides the monster's bar (the run is over).
  void remove_all_enemies_after_game();

  // ---- Shared small helpers ----------------------------------------------------------------
  /// Plays an effect at the run's effects volume, when sound is on.
  void play_effect(const char* file);
  /// Scale to 0.8, 1.2 and back to scale_y over 0.1, 0.2, 0.1 s.
  void press_bounce(Node* node);
  /// Registers a do-nothing callback under the screens' group and sends the message.
  void send_message(const std::string& name, engine::Dictionary params = {});
  /// Seconds between two refills of a cannon or rocket, by its upgrade level.
  static int refill_seconds(int level);

  // What plays in the run shares the screen's own state; nothing else reaches it (tests and
  // tools read view()).
  friend class Car;
  friend class Road;
  friend class Gun;
  friend class Cannon;
  friend class Rocket;
  friend class RunShop;
  friend class RunHud;
  friend class HealthPacks;
  friend class SpeedBooster;
  friend class Witches;
  friend class Missiles;
  friend class Birds;
  friend class GroundTroops;
  friend class Monsters;
  friend class RunEnd;
  friend FlyerStart place_flyer(GameScene& run, CustomSprite* flyer, FlyerDraws& draws);

  // ---- Fields, in the order of the run's data model ----------------------------------------
  std::vector<Ptr<CustomSprite>> enemies;
  std::vector<Ptr<engine::Sprite>> projectiles;
  Ptr<engine::Label> reward_label;
  Ptr<engine::Label> booster_coins_label;
  std::vector<int> enemy_switches;  // 15 spawn values
  Ptr<engine::Sprite> rocket_sprite;
  int cloud_speed = 0;
  int stage = 0;
  Ptr<engine::Sprite> shake_flash;  // the red flash of the running shake, if one shows

  /// The run's random generator (seeded at set-up with the time, or the host's fixed seed).
  engine::Random31 random;

 public:
  // ---- What plays in the run, each with its own state (their events are the run's) -----------
  /// The car, its health and its wreck.
  Car car{*this};
  /// The road under the car.
  Road road{*this};
  /// The car's gun, cannon and rocket.
  Gun gun{*this};
  Cannon cannon{*this};
  Rocket rocket{*this};
  /// The shop before the run.
  RunShop shop{*this};
  /// The heads-up display.
  RunHud hud{*this};
  /// The falling health packs.
  HealthPacks health_packs{*this};
  /// The speed booster.
  SpeedBooster booster{*this};
  /// The airborne enemies, by kind.
  Witches witches{*this};
  Missiles missiles{*this, witches.draws()};
  Birds birds{*this};
  /// The ground troops.
  GroundTroops ground{*this};
  /// The monster of each fight and its fireballs.
  Monsters monsters{*this};
  /// The pause panel, the save-me prompt and the game over.
  RunEnd ending{*this};
};

/// Timer helper: names a timer after the method it calls.
#define GAME_TIMER(method) #method, [this] { method(); }
/// A timer whose name, which the automation's `state` reports and the recorded runs' state
/// hashes cover, stays what it was when its method was renamed. Old name -> method now:
///   "add_missiles2"       -> add_second_missile
///   "cretae_ingame_store" -> create_run_shop
/// and the state keys "missile2_fraction" and "missile2_side_roll" report the second missile
/// spawner's entry draws.
#define GAME_TIMER_NAMED(name, method) name, [this] { method(); }
