// The main page: the hub screen with the scrolling road, the upgraded car, the animated title
// logo, the coin counter and the buttons to play, shop, replay the comic and reach the host.
#pragma once

#include "screens/Screen.h"
#include "engine/engine.h"

class MainPage : public Screen {
 public:
  template <class T>
  using Ptr = engine::Ptr<T>;

  /// A new scene holding a new main page.
  static Ptr<engine::Scene> scene();
  /// A new main page, set up; null when set-up fails.
  static Ptr<MainPage> create();

  bool init() override;
  void show_balance(int coins) override;
  std::string screenName() const override { return "Main_page"; }
  void inspect(StateVisitor& visitor) const override;

  /// Adds the two title frames to `title_animation`.
  void initialize_animation();
  /// Builds the car and its weapons from the upgrade levels.
  void add_car();
  /// Lays out the nine buttons, the coin board and the coin label.
  void set_button_sprites();
  /// Slides every element in from the side.
  void animate_All_Nodes();
  /// Brings the title logo in once the car has arrived.
  void FireCannon();
  /// The logo grows, then bobs up and down for ever.
  void FireCannonEnded(engine::Node* logo);
  /// Where the grown logo's centre stands across: the screen's middle, or left of it as far as
  /// keeps the swinging logo clear of the column of big buttons on a narrow screen.
  float title_x() const;
  /// Moves the road tiles left, wrapping each one that has left the screen.
  void run_path();
  /// The press handler of every button; dispatches on the tag.
  void button_pressed(engine::MenuItem* button);

  // Reply callbacks of the messages this screen sends; they do nothing.
  void hide_google_banner(const engine::Dictionary& data);
  void leader_board(const engine::Dictionary& data);
  void open_url(const engine::Dictionary& data);
  void rate_app(const engine::Dictionary& data);

  int cloud_speed = 0;
  Ptr<engine::Animation> title_animation;
  Ptr<engine::Sprite> road_a;
  Ptr<engine::Sprite> road_b;
  Ptr<engine::Sprite> car_body;
  Ptr<engine::Sprite> gun_barrel;
  Ptr<engine::Sprite> gun_flame;
  Ptr<engine::Sprite> cannon_barrel;
  Ptr<engine::Sprite> cannon_flame;
  Ptr<engine::Sprite> rocket_launcher;
  Ptr<engine::Sprite> back_wheel;
  Ptr<engine::Sprite> front_wheel;
  Ptr<engine::MenuItemImage> play_button;
  Ptr<engine::MenuItemImage> store_button;
  Ptr<engine::MenuItemImage> leaderboard_button;
  Ptr<engine::MenuItemToggle> sound_toggle;
  Ptr<engine::MenuItemImage> facebook_button;
  Ptr<engine::MenuItemImage> twitter_button;
  Ptr<engine::MenuItemImage> coin_store_button;
  Ptr<engine::MenuItemImage> comic_button;
  Ptr<engine::MenuItemImage> rate_button;
  Ptr<engine::Sprite> coins_board;
  Ptr<engine::Label> coins_label;
  Ptr<engine::Sprite> title_logo;
};
