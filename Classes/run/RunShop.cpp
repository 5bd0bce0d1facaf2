// The run's shop: its cards, buy buttons and counters, what each purchase takes and gives.
#include "run/RunShop.h"

#include "rules/GameRules.h"
#include "run/GameScene.h"
#include "screens/ScreenCommon.h"

using engine::CallFuncN;
using engine::Color3B;
using engine::Vec2;

namespace {

// Builds the shop layer over a run and sells its items for the coins kept in the settings store.
// open() creates the layer and fills it with cards, buttons and counters; each button hands its
// tap to the run, and press() acts on the button's tag. A purchase goes through buy(), which takes
// the price, then credits the item in the store, in booster_seconds_ or through the run. The show_
// methods let the run refresh the counters when a balance or stock changes elsewhere, and close()
// shrinks the layer and switches its menu off.
const Color3B kStoreYellow(255, 246, 0);
constexpr const char* kStoreFont = "TheThreeStoogesFont-1.ttf";

using screen_common::format_int;
using screen_common::settings;

// A result of 0 marks a tag that is not for sale. press() relies on it to ignore such tags,
// because buy() would accept a price of 0 with any balance that isn't negative.
int price_of(int item) {
  switch (item) {
    case RunShop::kBoosterItem: return rules::kBoosterPrice;
    case RunShop::kCannonItem: return rules::kCannonPrice;
    case RunShop::kRocketItem: return rules::kRocketPrice;
    case RunShop::kDoubleItem: return rules::kDoubleDamagePrice;
    case RunShop::kTripleItem: return rules::kTripleDamagePrice;
    default: return 0;
  }
}

}  // namespace

// The layer has to exist before the three add_ calls, since each of them attaches its nodes to
// layer_.
void RunShop::open() {
  layer_ = engine::Layer::create();
  layer_->setPosition(0, 0);
  run_.addChild(layer_, run_ids::kStoreZ);
  layer_->setVisible(false);
  layer_->runAction(engine::Sequence::create({
      engine::DelayTime::create(0.01f),
      CallFuncN::create([](engine::Node* n) { n->setVisible(true); }),
  }));
  add_cards();
  add_buttons();
  add_counters();
}

float RunShop::across(float x) const {
  // The cards are pictures scaled by scale_y about the screen's centre, so what sits on them is
  // placed from that centre at the same scale: x * scale_x at 4:3, and still on its card at a
  // wider shape, where x * scale_x would drift towards the screen's edges. One set of places
  // serves every height: the cards are the same pictures on short screens too.
  return run_.screen_size.width / 2 + (x - 1024) * run_.scale_y;
}

// Both axes take scale_y, so the picture keeps its proportions on every screen shape. The caller
// still has to position it.
engine::Ptr<engine::Sprite> RunShop::add_picture(const char* file, int z) {
  Ptr<engine::Sprite> s = engine::Sprite::create(file);
  s->setScale(run_.scale_y, run_.scale_y);
  layer_->addChild(s, z);
  return s;
}

void RunShop::add_cards() {
  const float width = run_.screen_size.width, height = run_.screen_size.height;
  const float scale_x = run_.scale_x, scale_y = run_.scale_y;
  Ptr<engine::Sprite> backdrop = add_picture("black_ingame_store.jpg", 900);
  // Replaces the even scale from add_picture(), so the backdrop follows the screen on each axis
  // separately.
  backdrop->setScale(scale_x, scale_y);
  backdrop->setPosition(width / 2, height / 2);
  Ptr<engine::Sprite> title = add_picture("shoop_ingame.png", 901);
  title->setPosition(title->getContentSize().width / 2 * scale_x, height - title->getContentSize().height / 2 * scale_y);
  Ptr<engine::Sprite> lower = add_picture("lower_ingame.png", 901);
  // Content sizes are unscaled, so half the height is multiplied by scale_y to get from edge to
  // centre. A card 600 high at scale 0.5 is centred at 150 + 25 = 175, which leaves its bottom
  // edge 25 above the screen's.
  lower->setPosition(width / 2, lower->getContentSize().height / 2 * scale_y + 50 * scale_y);
  Ptr<engine::Sprite> upper = add_picture("upper_ingame.png", 902);
  // The centre lies both half heights above the lower card's centre, so the two cards meet without
  // a gap. The lower card must therefore be placed first.
  upper->setPosition(width / 2, lower->getPositionY() + lower->getContentSize().height / 2 * scale_y +
                                    upper->getContentSize().height / 2 * scale_y);
}

void RunShop::add_buttons() {
  const float width = run_.screen_size.width, height = run_.screen_size.height, scale_y = run_.scale_y;
  // The callback holds `this`, so the shop must outlive its buttons.
  auto pressed = [this](engine::MenuItem* item) { run_.store_pressed(item); };
  // One picture serves both the normal and the pressed state; the tag is all that tells press()
  // which item was chosen.
  auto button = [&](const char* file, int tag) {
    Ptr<engine::MenuItemImage> b = engine::MenuItemImage::create(file, file, pressed);
    b->setTag(tag);
    b->setScale(scale_y, scale_y);
    return b;
  };
  Ptr<engine::MenuItemImage> close = button("cross_red.png", kCloseItem);
  close->setPosition(width - close->getContentSize().width / 2 * scale_y,
                     height - close->getContentSize().height / 2 * scale_y);
  const float top_row = 790 * scale_y + 50 * scale_y;
  Ptr<engine::MenuItemImage> booster = button("buy_ingame.png", kBoosterItem);
  booster->setPosition(across(410), top_row);
  Ptr<engine::MenuItemImage> cannon = button("buy_ingame.png", kCannonItem);
  cannon->setPosition(across(995), top_row);
  Ptr<engine::MenuItemImage> rocket = button("buy_ingame.png", kRocketItem);
  rocket->setPosition(across(1575), top_row);
  Ptr<engine::MenuItemImage> twice = button("buy_ingame.png", kDoubleItem);
  // This row is measured from the button's own height, which puts the buttons' bottom edges 50
  // design units above the screen's bottom.
  const float bottom_row = twice->getContentSize().height / 2 * scale_y + 50 * scale_y;
  twice->setPosition(across(405), bottom_row);
  Ptr<engine::MenuItemImage> thrice = button("buy_ingame.png", kTripleItem);
  thrice->setPosition(across(1575), bottom_row);
  Ptr<engine::Menu> menu = engine::Menu::create({close, booster, cannon, rocket, twice, thrice});
  // Item positions are relative to the menu, so the menu sits at the origin to make them layer
  // positions.
  menu->setPosition(0, 0);
  run_.set_roles(menu, {{kCloseItem, ButtonRole::Back}});
  layer_->addChild(menu, 999);
}

void RunShop::add_counters() {
  const float width = run_.screen_size.width, height = run_.screen_size.height, scale_y = run_.scale_y;
  coin_holder_ = add_picture("top_coin_holder.png", 999);
  coin_holder_->setPosition(width / 2, height - coin_holder_->getContentSize().height / 2 * scale_y);

  // The label itself is not scaled; its font size is multiplied by scale_y instead, so the text
  // grows with the pictures.
  auto label = [this, scale_y](const std::string& text, float size, Vec2 at) {
    Ptr<engine::Label> l = engine::Label::create(text, kStoreFont, size * scale_y);
    l->setColor(kStoreYellow);
    l->setPosition(at);
    layer_->addChild(l, 1000);
    return l;
  };
  engine::SettingsStore& store = settings();
  coins_label_ = label(format_int("%d", store.getInt("coins")), 80, coin_holder_->getPosition() + Vec2(0, 15 * scale_y));
  // The booster's seconds come from this shop's own field, while the damage timers below are read
  // from the store and so include seconds saved earlier.
  booster_label_ = label(format_int("%dsec", booster_seconds_), 60, Vec2(across(395), 1240 * scale_y + 50 * scale_y));
  cannons_label_ = label(format_int("%d", store.getInt("total_cannons")), 60,
                         Vec2(across(1000), 1230 * scale_y + 50 * scale_y));
  rockets_label_ = label(format_int("%d", store.getInt("total_rockets")), 60,
                         Vec2(across(1570), 1230 * scale_y + 50 * scale_y));
  double_damage_label_ = label(format_int("%dsec", store.getInt("double_damage_timer")), 60,
                               Vec2(across(400), 636 * scale_y + 50 * scale_y));
  triple_damage_label_ = label(format_int("%dsec", store.getInt("triple_damage_timer")), 60,
                               Vec2(across(1570), 625 * scale_y + 50 * scale_y));
}

void RunShop::press(engine::MenuItem* button) {
  run_.play_effect("buttons.mp3");
  screen_common::press_bounce(button, run_.scale_y, 0.05f);  // the shop's buttons bounce twice as fast
  const int item = button->getTag();
  if (item == kCloseItem) {
    run_.close_ingame_store();
    return;
  }
  if (price_of(item) == 0) return;
  // buy() fails only when the coins are short, so a refusal needs no other message.
  if (!buy(item)) {
    screen_common::send_message("less_coins", {}, [](const engine::Dictionary&) {});
    return;
  }
  run_.play_effect("coins_deduction.mp3");
}

// The balance is checked before anything is written, so a refused purchase changes nothing. A
// balance equal to the price is enough: 300 coins against a price of 300 leaves 0.
bool RunShop::buy(int item) {
  const int price = price_of(item);
  engine::SettingsStore& store = settings();
  if (store.getInt("coins") < price) return false;
  store.setInt("coins", store.getInt("coins") - price);
  coins_label_->setString(format_int("%d", store.getInt("coins")));
  switch (item) {
    case kBoosterItem:
      // The purchase is recorded twice: the stored count rises by one, and the seconds kept here
      // set how long SpeedBooster::race() lasts.
      screen_common::add_to_count("booster", 1);
      booster_seconds_ += rules::kSecondsPerPurchase;
      booster_label_->setString(format_int("%dsec", booster_seconds_));
      break;
    case kCannonItem:
      run_.update_cannon_counter();
      break;
    case kRocketItem:
      run_.update_rocket_counter();
      break;
    case kDoubleItem:
      // The flag stays 1 however often the boost is bought; repeated purchases add up in the timer
      // instead.
      store.setInt("double_damage", 1);
      double_damage_label_->setString(
          format_int("%dsec", screen_common::add_to_count("double_damage_timer", rules::kSecondsPerPurchase)));
      break;
    case kTripleItem:
      store.setInt("triple_damage", 1);
      triple_damage_label_->setString(
          format_int("%dsec", screen_common::add_to_count("triple_damage_timer", rules::kSecondsPerPurchase)));
      break;
    default:
      break;
  }
  return true;
}

void RunShop::close() {
  run_.send_message("unhide_banner");
  // The layer is shrunk but not removed, so layer_ and the labels stay valid and can still be
  // updated afterwards.
  layer_->runAction(engine::ScaleTo::create(0.5f, 0.001f, 0.001f));
  // The shop is closed for good: its buttons take no more taps while it shrinks away, so a
  // second tap can neither start the run again nor buy an item whose timer would never run.
  for (const Ptr<engine::Node>& child : layer_->getChildren())
    if (auto* menu = dynamic_cast<engine::Menu*>(child.get())) menu->setEnabled(false);
}

// The label is null until open() has run, so an earlier call does nothing; the two stock methods
// below keep the same rule.
void RunShop::show_balance(int coins) {
  if (coins_label_) coins_label_->setString(screen_common::number_text(coins));
}

void RunShop::show_cannons(int stock) {
  if (cannons_label_) cannons_label_->setString(format_int("%d", stock));
}

void RunShop::show_rockets(int stock) {
  if (rockets_label_) rockets_label_->setString(format_int("%d", stock));
}
