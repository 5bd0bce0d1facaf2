// The after-game screen: the run's distance, the best distance and the balance on a panel,
// replay / home / store buttons and two share buttons that pay a reward per host reply.
#pragma once

#include "screens/Screen.h"
#include "engine/engine.h"

class AfterGameScreen : public Screen {
 public:
  template <class T>
  using Ptr = engine::Ptr<T>;

  /// A new scene holding a new after-game screen.
  static Ptr<engine::Scene> scene();
  /// A new after-game screen, set up; null when set-up fails.
  static Ptr<AfterGameScreen> create();

  bool init() override;
  void show_balance(int coins) override;
  std::string screenName() const override { return "AfterGameScreen"; }

  /// Lays out the buttons, captions, coin counter and result panel.
  void set_button_sprites();
  /// Slides every element in from off screen.
  void animate_All_Nodes();
  /// The press handler of all five buttons; dispatches on the tag.
  void menuCloseCallback(engine::MenuItem* button);
  /// Reply of "sharing": pays the share reward, whatever the reply holds.
  void sharing(const engine::Dictionary& data);
  // Replies of the advertising messages; they do nothing.
  void hide_google_banner(const engine::Dictionary& data);
  void show_google_add(const engine::Dictionary& data);

  Ptr<engine::MenuItemImage> facebook_button;
  Ptr<engine::MenuItemImage> twitter_button;
  Ptr<engine::MenuItemImage> replay_button;
  Ptr<engine::MenuItemImage> home_button;
  Ptr<engine::MenuItemImage> store_button;
  Ptr<engine::Sprite> share_caption;
  Ptr<engine::Sprite> coins_board;
  Ptr<engine::Sprite> result_panel;
  Ptr<engine::Label> coins_label;
  Ptr<engine::Label> panel_coins_label;
  Ptr<engine::Label> panel_best_label;
  Ptr<engine::Label> panel_distance_label;
};
