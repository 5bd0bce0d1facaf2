// The coin store: four coin packs bought through the host's store service.
#pragma once

#include "screens/Screen.h"
#include "engine/engine.h"

class StoreCoins : public Screen {
 public:
  template <class T>
  using Ptr = engine::Ptr<T>;

  /// Pack number sent for the pack button of tag 1 to 4 (tag 2 is pack 3, tag 3 is pack 2); 0 otherwise.
  static int pack_for_tag(int tag);

  /// A new scene holding a new coin store.
  static Ptr<engine::Scene> scene();
  /// A new coin store, set up; null when set-up fails.
  static Ptr<StoreCoins> create();

  bool init() override;
  void show_balance(int coins) override;
  std::string screenName() const override { return "StoreCoins"; }
  void inspect(StateVisitor& visitor) const override;

  /// Builds the coin counter, the title, the buttons and the price labels.
  void set_menu_and_display();
  /// The entrance animation.
  void animate_everything();
  /// The press handler of all five buttons; dispatches on the tag.
  void button_pressed(engine::MenuItem* button);
  /// Reply of "purchase_coins": hands it to CoinPurchases, which credits the pending pack once
  /// and refreshes this screen's label.
  void purchase_coins(const engine::Dictionary& data);
  /// Shows the stored balance.
  void update_coins_label();

  float pack_offset_x = 0;
  float pack_offset_y = 0;
  Ptr<engine::Sprite> title;
  Ptr<engine::MenuItemImage> pack_buttons[4];
  Ptr<engine::Label> price_labels[4];
  Ptr<engine::MenuItemImage> back_btn;
  Ptr<engine::Sprite> coins_board;
  Ptr<engine::Label> coins_label;
};
