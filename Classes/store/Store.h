// The upgrade store: coins buy the four upgrade levels (cannon, gun, rocket, car), 1 to 4.
#pragma once

#include <string>

#include "screens/Screen.h"
#include "engine/engine.h"

class Store : public Screen {
 public:
  template <class T>
  using Ptr = engine::Ptr<T>;

  /// The highest upgrade level.
  static constexpr int max_level = 4;
  /// Price of the step from `level` for the item of button tag 1 to 4 (cannon, gun, rocket, car).
  static int upgrade_price(int tag, int level);
  /// The settings key of the item of button tag 1 to 4; "" for any other tag.
  static std::string item_key(int tag);
  /// The panel picture of the item of button tag 1 to 4 at `level` ("ssc2.jpg", "ssc3.png"...).
  static std::string panel_picture(int tag, int level);

  /// A new scene holding a new upgrade store.
  static Ptr<engine::Scene> scene();
  /// A new upgrade store, set up; null when set-up fails.
  static Ptr<Store> create();

  bool init() override;
  void show_balance(int coins) override;
  std::string screenName() const override { return "Store"; }

  /// Builds the panels, buttons, menu and coin label.
  void set_menu_and_display();
  /// The entrance animation.
  void animate_everything();
  /// The press handler of all six buttons; dispatches on the tag.
  void button_pressed(engine::MenuItem* button);
  /// Reply of "less_coins"; it does nothing.
  void less_coins(const engine::Dictionary& data);

  Ptr<engine::Sprite> cannon_panel;
  Ptr<engine::Sprite> gun_panel;
  Ptr<engine::Sprite> rocket_panel;
  Ptr<engine::Sprite> car_panel;
  Ptr<engine::Sprite> coins_board;
  Ptr<engine::MenuItemImage> cannon_upgrade_btn;
  Ptr<engine::MenuItemImage> gun_upgrade_btn;
  Ptr<engine::MenuItemImage> rocket_upgrade_btn;
  Ptr<engine::MenuItemImage> car_upgrade_btn;
  Ptr<engine::MenuItemImage> buy_coins_btn;
  Ptr<engine::MenuItemImage> back_btn;
  Ptr<engine::Label> coins_label;

 private:
  /// Buys the next level of the item of tag 1 to 4, or sends "less_coins".
  void purchase(int tag);
  /// Where the panel of tag 1 to 4 sits, stacked from the bottom on the current panels' heights.
  engine::Vec2 panel_position(int tag) const;
  Ptr<engine::Sprite>& panel_for(int tag);
  Ptr<engine::MenuItemImage>& button_for(int tag);
};
