// The run's heads-up display: what it builds and how each of its parts shows the run.
#include "run/RunHud.h"

#include <algorithm>
#include <initializer_list>

#include "run/GameScene.h"
#include "screens/ScreenCommon.h"

using namespace run_ids;

using engine::Color3B;
using engine::Node;
using engine::Vec2;

namespace {

constexpr const char* kFont = "SketchBlock.ttf";

using screen_common::settings;

/// The press bounce around `scale`, repeated for ever.
engine::Ptr<engine::Action> pulse(float scale) {
  return engine::RepeatForever::create(screen_common::bounce(scale));
}

}  // namespace

// ---- Set-up ------------------------------------------------------------------------------------

void RunHud::build() {
  // The order matters: the labels are measured against the buttons, and the health bars are placed
  // from the health and monster labels.
  add_buttons();
  add_labels();
  add_health_bars();
  add_booster_distance_label();
}

// Call this after build(), since it reads the positions of the cannon and rocket buttons. It must
// also come before the stock and refill-seconds updates, which use these labels without a null
// check.
void RunHud::add_refill_countdowns(int cannon_seconds, int rocket_seconds) {
  const float height = run_.screen_size.height, scale_y = run_.scale_y;
  // A countdown starts at its longest text and only shrinks: placed left of its button's centre,
  // but never so far that its first digit runs off the screen's left edge.
  auto countdown_x = [scale_y](Node* button, engine::Label* label) {
    // At scale 1, a button centred at 60 and a label 120 wide give max(20, 70) = 70, so the
    // label's left edge stays 10 from the screen's edge.
    return std::max(button->getPositionX() - 40 * scale_y, label->getContentSize().width / 2 + 10 * scale_y);
  };
  cannon_refill_label_ = engine::Label::create(screen_common::format_int("%d", cannon_seconds), kFont, 100 * scale_y);
  cannon_refill_label_->setPosition(countdown_x(cannon_button_.get(), cannon_refill_label_.get()), 0.45f * height);
  cannon_refill_label_->setColor(Color3B::black());
  cannon_refill_label_->setOutline(Color3B(255, 246, 214), 8 * scale_y);  // legible on the dark-red button
  // Hidden until the stock runs out: show_cannon_stock() or show_after_continue() reveals it.
  cannon_refill_label_->setVisible(false);
  run_.addChild(cannon_refill_label_, kHudZ);
  rocket_refill_label_ = engine::Label::create(screen_common::format_int("%d", rocket_seconds), kFont, 100 * scale_y);
  rocket_refill_label_->setPosition(countdown_x(rocket_button_.get(), rocket_refill_label_.get()), 0.67f * height);
  rocket_refill_label_->setColor(Color3B::black());
  rocket_refill_label_->setOutline(Color3B(255, 246, 214), 8 * scale_y);  // legible on the dark-red button
  rocket_refill_label_->setVisible(false);
  run_.addChild(rocket_refill_label_, kHudZ);

  // A plain sprite laid on the same spot and at the same scale as the cannon button. It carries no
  // callback, so the press still belongs to `cannon_button_`.
  cannon_button_empty_ = engine::Sprite::create("canon_red.png");
  cannon_button_empty_->setPosition(cannon_button_->getPosition());
  cannon_button_empty_->setScale(scale_y, scale_y);
  cannon_button_empty_->setVisible(false);
  run_.addChild(cannon_button_empty_, kEmptyButtonZ);
  rocket_button_empty_ = engine::Sprite::create("rocket_red.png");
  rocket_button_empty_->setPosition(rocket_button_->getPosition());
  rocket_button_empty_->setScale(scale_y, scale_y);
  rocket_button_empty_->setVisible(false);
  run_.addChild(rocket_button_empty_, kEmptyButtonZ);
}

// ---- Parts -------------------------------------------------------------------------------------

void RunHud::add_buttons() {
  engine::SettingsStore& store = settings();
  const float width = run_.screen_size.width, height = run_.screen_size.height;

  // Buttons, all in one menu.
  auto press = [this](engine::MenuItem* item) { run_.button_pressed(item); };
  // Both states of the toggle use the same picture, and neither has a callback of its own, because
  // the toggle itself reports the press.
  Ptr<engine::MenuItemImage> pause_on = engine::MenuItemImage::create("pause_button.jpg", "pause_button.jpg", nullptr);
  Ptr<engine::MenuItemImage> pause_off = engine::MenuItemImage::create("pause_button.jpg", "pause_button.jpg", nullptr);
  Ptr<engine::MenuItemToggle> pause_toggle = engine::MenuItemToggle::create(press, {pause_on, pause_off});
  engine::Size pause_size = pause_on->getContentSize();
  pause_toggle->setTag(kPauseButton);
  pause_toggle->setPosition(pause_size.width / 2 * run_.scale_x, height - pause_size.height / 2 * run_.scale_y);
  pause_toggle->setScale(run_.scale_y, run_.scale_y);

  cannon_button_ = engine::MenuItemImage::create("canon.png", "canon.png", press);
  cannon_button_->setTag(kCannonButton);
  cannon_button_->setPosition(cannon_button_->getContentSize().width / 2 * run_.scale_x, 0.45f * height);
  cannon_button_->setScale(run_.scale_y, run_.scale_y);
  // The same rule as in show_cannon_stock(): red below one in stock, green otherwise. It is
  // applied here so that the colour is right before the first stock change.
  cannon_button_->setColor(store.getInt("total_cannons") < 1 ? Color3B::red() : Color3B::green());

  rocket_button_ = engine::MenuItemImage::create("rocket_btn.png", "rocket_btn.png", press);
  rocket_button_->setTag(kRocketButton);
  rocket_button_->setPosition(rocket_button_->getContentSize().width / 2 * run_.scale_x, 0.67f * height);
  rocket_button_->setScale(run_.scale_y, run_.scale_y);
  rocket_button_->setColor(store.getInt("total_rockets") < 1 ? Color3B::red() : Color3B::green());

  booster_button_ = engine::MenuItemImage::create("boost_button.png", "boost_button.png", press);
  engine::Size booster_size = booster_button_->getContentSize();
  // The centre lies one full scaled button height below the top: on a 720-high screen a button 100
  // high at scale 1 is centred at 620, with a gap of 50 above it. The two damage badges share this
  // point, so any two shown together would overlap.
  Vec2 booster_point(width / 2, height - booster_size.height * run_.scale_y);
  booster_button_->setTag(kBoosterButton);
  booster_button_->setPosition(booster_point);
  booster_button_->setScale(run_.scale_y, run_.scale_y);
  // The pulse is started once here. Showing or hiding the button later only changes its
  // visibility.
  booster_button_->runAction(pulse(run_.scale_y));
  booster_button_->setVisible(store.getInt("booster") >= 1);

  double_damage_button_ = engine::MenuItemImage::create("2x_damage.png", "2x_damage.png", press);
  double_damage_button_->setTag(kDoubleDamageButton);
  double_damage_button_->setPosition(booster_point);
  double_damage_button_->setScale(run_.scale_y, run_.scale_y);
  double_damage_button_->runAction(pulse(run_.scale_y));
  double_damage_button_->setVisible(false);

  triple_damage_button_ = engine::MenuItemImage::create("3x_damage.png", "3x_damage.png", press);
  triple_damage_button_->setTag(kTripleDamageButton);
  triple_damage_button_->setPosition(booster_point);
  triple_damage_button_->setScale(run_.scale_y, run_.scale_y);
  triple_damage_button_->runAction(pulse(run_.scale_y));
  triple_damage_button_->setVisible(false);

  // The toggle is a local because nothing here changes it after set-up, while the other buttons
  // are members so that later updates can recolour, show or hide them.
  Ptr<engine::Menu> menu = engine::Menu::create(
      {pause_toggle, cannon_button_, booster_button_, rocket_button_, double_damage_button_, triple_damage_button_});
  // With the menu at the origin, the positions given to its items are screen positions.
  menu->setPosition(0, 0);
  run_.set_roles(menu, {{kPauseButton, ButtonRole::Pause},
                   {kCannonButton, ButtonRole::FireCannon},
                   {kRocketButton, ButtonRole::FireRocket}});
  run_.addChild(menu, kHudMenuZ);
}

void RunHud::add_labels() {
  engine::SettingsStore& store = settings();
  const float width = run_.screen_size.width, height = run_.screen_size.height;
  const engine::Size booster_size = booster_button_->getContentSize();

  // Labels.
  booster_count_label_ = engine::Label::create(screen_common::format_int(" x %d", store.getInt("booster")), kFont, 150 * run_.scale_y);
  // Three quarters of the button's width right of the centre line, at the button's height: 640 +
  // 150 = 790 for a screen 1280 wide and a button 200 wide at scale 1.
  booster_count_label_->setPosition(width / 2 + booster_size.width * 0.75f * run_.scale_x,
                                   height - booster_size.height * run_.scale_y);
  booster_count_label_->setColor(Color3B::blue());
  // The font size already includes the screen scale, so the label pulses around its own scale and
  // not around `scale_y` as the buttons do.
  booster_count_label_->runAction(pulse(booster_count_label_->getScaleX()));
  booster_count_label_->setVisible(store.getInt("booster") >= 1);
  run_.addChild(booster_count_label_, kHudZ);

  distance_label_ = engine::Label::create(screen_common::format_int("Distance: %d m", store.getInt("distance")), kFont, 50 * run_.scale_y);
  distance_label_->setColor(Color3B::black());
  place_label(distance_label_, 0.9f);
  run_.addChild(distance_label_, kHudZ);

  coins_label_ = engine::Label::create(screen_common::format_int("Coins : %d", store.getInt("coins")), kFont, 50 * run_.scale_y);
  coins_label_->setColor(Color3B::black());
  place_label(coins_label_, 0.85f);
  run_.addChild(coins_label_, kHudZ);

  cannon_count_label_ = engine::Label::create(screen_common::format_int("x %d", store.getInt("total_cannons")), kFont, 70 * run_.scale_y);
  // The label starts where the button ends: at scale 1, a button 120 wide and a label 80 wide give
  // a centre of 160, so the text spans 120 to 200. This is worked out once, from the opening
  // stock; show_cannon_stock() changes the text but not the centre.
  cannon_count_label_->setPosition(
      cannon_button_->getContentSize().width * run_.scale_x + cannon_count_label_->getContentSize().width / 2 * run_.scale_x,
      0.45f * height);
  cannon_count_label_->setColor(Color3B::black());
  run_.addChild(cannon_count_label_, kHudZ);

  rocket_count_label_ = engine::Label::create(screen_common::format_int("x %d", store.getInt("total_rockets")), kFont, 70 * run_.scale_y);
  rocket_count_label_->setPosition(
      rocket_button_->getContentSize().width * run_.scale_x + rocket_count_label_->getContentSize().width / 2 * run_.scale_x,
      0.67f * height);
  rocket_count_label_->setColor(Color3B::black());
  run_.addChild(rocket_count_label_, kHudZ);

  health_label_ = engine::Label::create("Health:", kFont, 50 * run_.scale_y);
  // add_health_bars() measures from this label's centre and width, so moving it moves the health
  // bar too.
  health_label_->setPosition(0.35f * width, 0.98f * height - health_label_->getContentSize().height / 2 * run_.scale_y);
  health_label_->setColor(Color3B::black());
  run_.addChild(health_label_, kHudZ);

  monster_label_ = engine::Label::create("Monster:", kFont, 50 * run_.scale_y);
  engine::Size monster_label_size = monster_label_->getContentSize();
  monster_label_->setPosition(width / 2 + monster_label_size.width * run_.scale_x + 100 * run_.scale_x,
                             0.98f * height - monster_label_size.height / 2 * run_.scale_y);
  monster_label_->setColor(Color3B::red());
  // The label and its bar appear together through show_monster_bar().
  monster_label_->setVisible(false);
  run_.addChild(monster_label_, kHudZ);

}

void RunHud::add_health_bars() {
  const float height = run_.screen_size.height;

  // Health bars: an invisible anchor fixes where each bar's left end sits; the bars shrink
  // from the right by their x scale.
  const float margin = height >= 700 ? 20 : 50;
  // All four sprites come from the same picture at the same scale, which is why one `bar_width`
  // serves both anchors and both bars.
  auto make_bar = [&]() {
    Ptr<engine::Sprite> bar = engine::Sprite::create("healthbar.jpg");
    bar->setScale(run_.scale_y, run_.scale_y);
    run_.addChild(bar, 0);
    return bar;
  };
  health_bar_anchor_ = make_bar();
  // This is the unscaled width, so each use below multiplies it by `scale_y`.
  const float bar_width = health_bar_anchor_->getContentSize().width;
  // The anchor's right edge ends one margin short of the label's left edge. At scale 1, with the
  // label centred at 400 and 100 wide, a bar 200 wide and a margin of 20, the centre is 400 - 50 -
  // 100 - 20 = 230 and the anchor spans 130 to 330.
  health_bar_anchor_->setPosition(health_label_->getPositionX() - health_label_->getContentSize().width / 2 * run_.scale_y -
                                     bar_width / 2 * run_.scale_y - margin * run_.scale_y,
                                 0.93f * height);
  health_bar_anchor_->setVisible(false);

  monster_health_bar_anchor_ = make_bar();
  monster_health_bar_anchor_->setPosition(monster_label_->getPositionX() - monster_label_->getContentSize().width / 2 * run_.scale_y -
                                             bar_width / 2 * run_.scale_y - margin * run_.scale_y,
                                         0.93f * height);
  monster_health_bar_anchor_->setVisible(false);

  health_bar_ = make_bar();
  // One full bar width right of the anchor's centre, so the bar begins exactly where the anchor
  // ends: with the anchor at 230 it is centred at 430 and spans 330 to 530. That left end at 330
  // is what the later updates keep fixed.
  health_bar_->setPosition(health_bar_anchor_->getPositionX() + bar_width * run_.scale_y, 0.93f * height);

  monster_health_bar_ = make_bar();
  monster_health_bar_->setPosition(monster_health_bar_anchor_->getPositionX() + bar_width * run_.scale_y, 0.93f * height);
  monster_health_bar_->setColor(Color3B::red());
  monster_health_bar_->setVisible(false);
}

void RunHud::add_booster_distance_label() {
  // The metres counted under the speed booster, shown big while it runs.
  booster_distance_label_ = engine::Label::create(screen_common::format_int("%d", run_.booster.distance()), kFont, 130 * run_.scale_y);
  booster_distance_label_->setPosition(run_.screen_size.width / 2, 0.85f * run_.screen_size.height);
  booster_distance_label_->setColor(Color3B::red());
  booster_distance_label_->setVisible(false);
  run_.addChild(booster_distance_label_, kHudZ);
}

void RunHud::place_label(engine::Label* label, float height_fraction) {
  // The position is the label's centre, so this must run again after every text change to keep the
  // left edge 100 scaled units from the screen's edge. At scale 1, a text 200 wide is centred at
  // 200 and one 240 wide at 220, and both start at 100.
  engine::Size size = label->getContentSize();
  label->setPosition(size.width / 2 * run_.scale_x + 100 * run_.scale_x, height_fraction * run_.screen_size.height - size.height * run_.scale_y);
}

// ---- Coins and distance ------------------------------------------------------------------------

void RunHud::show_coins(const char* pattern) {
  // Before build() there is no label, and the call does nothing.
  if (!coins_label_) return;
  // The amount comes from the settings, so the caller must store the new balance first, as
  // RunEnd::save_pressed() does. `pattern` needs one %d for it.
  coins_label_->setString(screen_common::format_int(pattern, settings().getInt("coins")));
  place_label(coins_label_, 0.85f);
}

void RunHud::show_distance(int metres) {
  distance_label_->setString(screen_common::format_int("Distance: %d m", metres));
  place_label(distance_label_, 0.9f);
  // Updated even while hidden, so the number is current when show_booster_distance() reveals it.
  booster_distance_label_->setString(screen_common::number_text(metres, true));
}

void RunHud::show_booster_distance(bool shown) {
  if (booster_distance_label_) booster_distance_label_->setVisible(shown);
}

// ---- Health bars -------------------------------------------------------------------------------

void RunHud::show_health(float fraction) {
  if (!health_bar_) return;
  // `fraction` is the share of health left, and a full bar has an x scale of `scale_y`, not 1. The
  // scale must be set before the position, which reads it back.
  health_bar_->setScaleX(run_.scale_y * fraction);
  const float anchor_x = health_bar_anchor_ ? health_bar_anchor_->getPositionX() : 0.0f;
  const float anchor_w = health_bar_anchor_ ? health_bar_anchor_->getContentSize().width : 0.0f;
  // The anchor's right edge plus half the bar's current width. With the anchor at 230, a width of
  // 200 and scale 1, half health gives 230 + 100 + 50 = 380, so the bar spans 330 to 430 and its
  // left end has not moved.
  health_bar_->setPosition(anchor_x + anchor_w / 2 * run_.scale_y +
                               health_bar_->getContentSize().width / 2 * health_bar_->getScaleX(),
                           0.93f * run_.screen_size.height);
}

void RunHud::empty_health() {
  // Leaves a sliver too thin to see: a picture 200 wide shrinks to 0.02. The position is left
  // alone, as there is nothing visible to align.
  if (health_bar_) health_bar_->setScaleX(0.0001f);
}

// Undoes what the save-me prompt hid through hide_weapons() and on the health bar. The flags must
// describe the stock as it is now, since the refill parts may show only for an empty weapon.
void RunHud::show_after_continue(bool no_cannons, bool no_rockets) {
  const std::initializer_list<Node*> shown = {health_bar_.get(), cannon_count_label_.get(), cannon_button_.get(),
                                              rocket_count_label_.get(), rocket_button_.get()};
  for (Node* node : shown) {
    if (node) node->setVisible(true);
  }
  if (rocket_refill_label_) rocket_refill_label_->setVisible(no_rockets);
  if (rocket_button_empty_) rocket_button_empty_->setVisible(no_rockets);
  if (cannon_refill_label_) cannon_refill_label_->setVisible(no_cannons);
  if (cannon_button_empty_) cannon_button_empty_->setVisible(no_cannons);
  if (health_bar_) {
    // Back to full width. The position below equals show_health(1): half the anchor plus half a
    // full bar is one whole width.
    health_bar_->setScaleX(run_.scale_y);
    const float anchor_x = health_bar_anchor_ ? health_bar_anchor_->getPositionX() : 0.0f;
    const float anchor_w = health_bar_anchor_ ? health_bar_anchor_->getContentSize().width : 0.0f;
    health_bar_->setPosition(anchor_x + anchor_w * run_.scale_y, 0.93f * run_.screen_size.height);
  }
}

// Only the visibility changes; the bar appears at whatever width it last had, which is full after
// hide_monster_bar().
void RunHud::show_monster_bar() {
  if (monster_health_bar_) monster_health_bar_->setVisible(true);
  if (monster_label_) monster_label_->setVisible(true);
}

void RunHud::hide_monster_bar() {
  if (monster_health_bar_) {
    monster_health_bar_->setVisible(false);
    // Restores the full width while the bar is out of sight, so the next monster does not start
    // with the last one's remains. The position is then reset to match.
    monster_health_bar_->setScale(run_.scale_y);
    if (monster_health_bar_anchor_)
      monster_health_bar_->setPosition(
          monster_health_bar_anchor_->getPositionX() + monster_health_bar_anchor_->getContentSize().width * run_.scale_y,
          0.93f * run_.screen_size.height);
  }
  if (monster_label_) monster_label_->setVisible(false);
}

// Unlike hide_monster_bar(), this keeps the bar's width and place, so showing it again continues
// from the same health.
void RunHud::hide_monster_health() {
  if (monster_health_bar_) monster_health_bar_->setVisible(false);
  if (monster_label_) monster_label_->setVisible(false);
}

// The raw x scale, where full is `run_.scale_y` and not 1. A caller that wants the share of health
// left must divide by that. Without a bar it reads 0.
float RunHud::monster_bar_scale() const { return monster_health_bar_ ? monster_health_bar_->getScaleX() : 0.0f; }

void RunHud::set_monster_bar_scale(float scale) {
  // Scaling works around the centre, so follow this with place_monster_bar() to bring the left end
  // back to its place.
  if (monster_health_bar_) monster_health_bar_->setScaleX(scale);
}

void RunHud::place_monster_bar() {
  if (!monster_health_bar_ || !monster_health_bar_anchor_) return;
  // The same sum as in show_health(). At screen scale 0.5, with the anchor at 600 and a width of
  // 200, a full bar is centred at 600 + 50 + 50 = 700 and a quarter bar (x scale 0.125) at 662.5;
  // both start at 650.
  monster_health_bar_->setPosition(
      monster_health_bar_anchor_->getPositionX() + monster_health_bar_anchor_->getContentSize().width / 2 * run_.scale_y +
          monster_health_bar_->getContentSize().width / 2 * monster_health_bar_->getScaleX(),
      0.93f * run_.screen_size.height);
}

// ---- Weapons and badges ------------------------------------------------------------------------

void RunHud::show_cannon_stock(int stock) {
  cannon_count_label_->setString(screen_common::format_int("x %d", stock));
  // One test drives the tint, the countdown and the red picture, so the three cannot disagree.
  // Stock 1 still counts as loaded; 0 or less is empty.
  const bool empty = stock < 1;
  cannon_button_->setColor(empty ? Color3B::red() : Color3B::green());
  cannon_refill_label_->setVisible(empty);
  cannon_button_empty_->setVisible(empty);
}

void RunHud::show_rocket_stock(int stock) {
  rocket_count_label_->setString(screen_common::format_int("x %d", stock));
  // The same rule as for the cannon. Both weapons need add_refill_countdowns() to have run, as the
  // refill label and red picture are used unchecked.
  const bool empty = stock < 1;
  rocket_button_->setColor(empty ? Color3B::red() : Color3B::green());
  rocket_refill_label_->setVisible(empty);
  rocket_button_empty_->setVisible(empty);
}

// Sets both numbers whether or not they are shown, so a countdown is right as soon as its weapon
// runs out. The labels keep the centre chosen for their first text.
void RunHud::show_refill_seconds(int cannon_seconds, int rocket_seconds) {
  cannon_refill_label_->setString(screen_common::format_int("%d", cannon_seconds));
  rocket_refill_label_->setString(screen_common::format_int("%d", rocket_seconds));
}

void RunHud::hide_weapons() {
  const std::initializer_list<Node*> hud = {cannon_count_label_.get(),  cannon_button_.get(),
                                            rocket_count_label_.get(),  rocket_button_.get(),
                                            cannon_refill_label_.get(), rocket_refill_label_.get(),
                                            cannon_button_empty_.get(), rocket_button_empty_.get()};
  // The null checks allow a call before the refill countdowns exist. Repeating the call is
  // harmless, which matters because the save-me prompt and the game-over sequence each make it.
  for (Node* node : hud) {
    if (node) node->setVisible(false);
  }
}

// The button and its count are separate nodes, one in the menu and one on the run screen, so both
// must be hidden.
void RunHud::hide_booster_badge() {
  booster_button_->setVisible(false);
  booster_count_label_->setVisible(false);
}

// Touches only the chosen badge. Both sit on the same point, so a switch from double to triple
// needs one call to hide the first and another to show the second.
void RunHud::show_damage_badge(bool triple, bool shown) {
  (triple ? triple_damage_button_ : double_damage_button_)->setVisible(shown);
}
