// The story comic: an opening caption, eight sliding panels with sound cues, seven speech
// bubbles and a closing caption; skippable until the closing caption starts.
#pragma once

#include "screens/Screen.h"
#include "engine/engine.h"

class Comic : public Screen {
 public:
  template <class T>
  using Ptr = engine::Ptr<T>;

  /// A new scene holding a new comic.
  static Ptr<engine::Scene> scene();
  /// A new comic, set up; null when set-up fails.
  static Ptr<Comic> create();

  bool init() override;
  std::string screenName() const override { return "comic"; }
  void inspect(StateVisitor& visitor) const override;

  /// Opening caption; it starts the panels.
  void add_text();
  /// The eight panels and seven bubbles with their whole timelines.
  void place_all_background_parts();
  /// Clears the screen and shows the closing caption, which ends in go_to_next_screen.
  void add_text2();
  void make_visible(engine::Node* node);
  void remove_object(engine::Node* node);
  void king_sound();
  void monster_sound();
  void witch_sound();
  /// The skip button.
  void button_pressed(engine::MenuItem* button);
  /// Leaves for a new run or the main page, as `from_comic` says.
  void go_to_next_screen();

  Ptr<engine::Sprite> intro_caption;
  Ptr<engine::Sprite> closing_caption;
  Ptr<engine::MenuItemImage> skip_button;

 private:
  bool leaving_ = false;  // a scene change has been asked for
};
