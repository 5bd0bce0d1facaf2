// The shop that opens over each run before it starts: the booster, cannons, rockets and the
// double and triple damage boosts, paid in coins. It keeps its own pictures, counters and the
// booster seconds bought; the run's screen opens it, routes its presses and is told when it closes.
#pragma once

#include "engine/engine.h"

class GameScene;

class RunShop {
 public:
  template <class T>
  using Ptr = engine::Ptr<T>;

  explicit RunShop(GameScene& run) : run_(run) {}
  RunShop(const RunShop&) = delete;
  RunShop& operator=(const RunShop&) = delete;

  /// Builds the shop over the run; it shows a frame later.
  void open();
  /// A press on one of its buttons: buys the item (or tells the host the coins are short), or
  /// closes the shop and starts the run.
  void press(engine::MenuItem* button);
  /// Shrinks away for good; its buttons take no more taps from here.
  void close();
  /// A purchase made outside the run credited `coins`: the shop's counter shows them.
  void show_balance(int coins);
  /// The cannons' or rockets' stock changed (a purchase or a refill): its counter follows.
  void show_cannons(int stock);
  void show_rockets(int stock);

  /// Seconds of speed booster bought in this shop (5 per booster).
  int booster_seconds() const { return booster_seconds_; }
  /// The shop's layer, null until it opens.
  const Ptr<engine::Layer>& layer() const { return layer_; }
  const Ptr<engine::Label>& coins_label() const { return coins_label_; }
  const Ptr<engine::Label>& booster_label() const { return booster_label_; }
  const Ptr<engine::Label>& cannons_label() const { return cannons_label_; }
  const Ptr<engine::Label>& rockets_label() const { return rockets_label_; }
  const Ptr<engine::Label>& double_damage_label() const { return double_damage_label_; }
  const Ptr<engine::Label>& triple_damage_label() const { return triple_damage_label_; }

  /// The shop's button tags.
  enum Item { kBoosterItem = 1, kCannonItem, kRocketItem, kDoubleItem, kTripleItem, kCloseItem };

 private:
  /// Takes the price and counts the item in; false when the coins are short.
  bool buy(int item);
  /// The backdrop, the title and the two cards.
  void add_cards();
  /// The close button and the five buy buttons, one menu.
  void add_buttons();
  /// The coin counter and each item's counter on its card.
  void add_counters();
  Ptr<engine::Sprite> add_picture(const char* file, int z);
  /// Where design x `x` of a card lands on this screen.
  float across(float x) const;

  GameScene& run_;
  Ptr<engine::Layer> layer_;
  Ptr<engine::Sprite> coin_holder_;
  Ptr<engine::Label> coins_label_;
  Ptr<engine::Label> booster_label_;
  Ptr<engine::Label> cannons_label_;
  Ptr<engine::Label> rockets_label_;
  Ptr<engine::Label> double_damage_label_;
  Ptr<engine::Label> triple_damage_label_;
  int booster_seconds_ = 0;
};
