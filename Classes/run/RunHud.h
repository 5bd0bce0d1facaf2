// The run's heads-up display: the pause toggle, the cannon's and rocket's buttons with their
// stocks, refill countdowns and empty covers, the booster's and damage boosts' badges, the
// distance and coins, the car's and the monster's health bars and the booster's big distance.
// It keeps its own nodes; the run's screen builds it and tells it what to show.
#pragma once

#include "engine/engine.h"

class GameScene;

class RunHud {
 public:
  template <class T>
  using Ptr = engine::Ptr<T>;

  explicit RunHud(GameScene& run) : run_(run) {}
  RunHud(const RunHud&) = delete;
  RunHud& operator=(const RunHud&) = delete;

  /// The buttons (one menu, pressed through the run's screen), the labels, the health bars and
  /// the booster's distance, from the stored stocks, coins and bought boosters.
  void build();
  /// The refill countdowns and the empty covers of the cannon's and rocket's buttons, hidden.
  void add_refill_countdowns(int cannon_seconds, int rocket_seconds);

  /// The balance in the coins label with `pattern` (one "%d"), its left edge kept in place.
  void show_coins(const char* pattern = "Coins: %d");
  /// The metres driven, in the distance label and the booster's big label.
  void show_distance(int metres);
  void show_booster_distance(bool shown);

  /// The car's bar at `fraction` of its length, its left end on its anchor.
  void show_health(float fraction);
  /// The car's bar all but gone (the car is down).
  void empty_health();
  /// The car's bar whole again and shown, with the weapons' buttons and counters (a continue).
  void show_after_continue(bool no_cannons, bool no_rockets);

  /// The monster's bar and label shown; `hide_monster_bar` also makes the bar whole for the next.
  void show_monster_bar();
  void hide_monster_bar();
  /// The monster's bar only hidden, with its label (the run is over).
  void hide_monster_health();
  float monster_bar_scale() const;
  void set_monster_bar_scale(float scale);
  /// The monster's bar's left end back on its anchor after its length changed.
  void place_monster_bar();

  /// A weapon's stock changed: its counter, its button's colour, its countdown and empty cover.
  void show_cannon_stock(int stock);
  void show_rocket_stock(int stock);
  /// The seconds to the next refills.
  void show_refill_seconds(int cannon_seconds, int rocket_seconds);
  /// The cannon's and rocket's buttons, counters, countdowns and empty covers hidden.
  void hide_weapons();

  /// The booster's badge and count hidden (the booster runs).
  void hide_booster_badge();
  /// The double or triple damage badge.
  void show_damage_badge(bool triple, bool shown);

  const Ptr<engine::MenuItemImage>& cannon_button() const { return cannon_button_; }
  const Ptr<engine::MenuItemImage>& rocket_button() const { return rocket_button_; }
  const Ptr<engine::MenuItemImage>& booster_button() const { return booster_button_; }
  const Ptr<engine::MenuItemImage>& double_damage_button() const { return double_damage_button_; }
  const Ptr<engine::MenuItemImage>& triple_damage_button() const { return triple_damage_button_; }
  const Ptr<engine::Sprite>& cannon_button_empty() const { return cannon_button_empty_; }
  const Ptr<engine::Sprite>& rocket_button_empty() const { return rocket_button_empty_; }
  const Ptr<engine::Label>& cannon_count_label() const { return cannon_count_label_; }
  const Ptr<engine::Label>& rocket_count_label() const { return rocket_count_label_; }
  const Ptr<engine::Label>& cannon_refill_label() const { return cannon_refill_label_; }
  const Ptr<engine::Label>& rocket_refill_label() const { return rocket_refill_label_; }
  const Ptr<engine::Label>& booster_count_label() const { return booster_count_label_; }
  const Ptr<engine::Label>& distance_label() const { return distance_label_; }
  const Ptr<engine::Label>& coins_label() const { return coins_label_; }
  const Ptr<engine::Label>& health_label() const { return health_label_; }
  const Ptr<engine::Label>& monster_label() const { return monster_label_; }
  const Ptr<engine::Label>& booster_distance_label() const { return booster_distance_label_; }
  const Ptr<engine::Sprite>& health_bar() const { return health_bar_; }
  const Ptr<engine::Sprite>& health_bar_anchor() const { return health_bar_anchor_; }
  const Ptr<engine::Sprite>& monster_health_bar() const { return monster_health_bar_; }
  const Ptr<engine::Sprite>& monster_health_bar_anchor() const { return monster_health_bar_anchor_; }

 private:
  void add_buttons();
  void add_labels();
  void add_health_bars();
  void add_booster_distance_label();
  /// Places `label` so its left edge stays put: ((w / 2) x scale_x + 100 x scale_x, fraction x height - h x scale_y).
  void place_label(engine::Label* label, float height_fraction);

  GameScene& run_;
  Ptr<engine::MenuItemImage> cannon_button_;
  Ptr<engine::MenuItemImage> rocket_button_;
  Ptr<engine::MenuItemImage> booster_button_;
  Ptr<engine::MenuItemImage> double_damage_button_;
  Ptr<engine::MenuItemImage> triple_damage_button_;
  Ptr<engine::Sprite> cannon_button_empty_;
  Ptr<engine::Sprite> rocket_button_empty_;
  Ptr<engine::Label> cannon_count_label_;
  Ptr<engine::Label> rocket_count_label_;
  Ptr<engine::Label> cannon_refill_label_;
  Ptr<engine::Label> rocket_refill_label_;
  Ptr<engine::Label> booster_count_label_;
  Ptr<engine::Label> distance_label_;
  Ptr<engine::Label> coins_label_;
  Ptr<engine::Label> health_label_;
  Ptr<engine::Label> monster_label_;
  Ptr<engine::Label> booster_distance_label_;
  Ptr<engine::Sprite> health_bar_;
  Ptr<engine::Sprite> health_bar_anchor_;
  Ptr<engine::Sprite> monster_health_bar_;
  Ptr<engine::Sprite> monster_health_bar_anchor_;
};
