// The shop that opens each run, what closing it starts, the speed-booster reward and the
// double and triple damage boosts.

#include "run/GameScene.h"
#include "screens/ScreenCommon.h"
#include "rules/GameRules.h"

using namespace run_ids;

using engine::CallFuncN;
using engine::Color3B;
using engine::Director;
using engine::Vec2;

namespace {

const Color3B kStoreYellow(255, 246, 0);
constexpr const char* kStoreFont = "TheThreeStoogesFont-1.ttf";

// Items of the shop by button tag.
constexpr int kBoosterItem = 1, kCannonItem = 2, kRocketItem = 3, kDoubleItem = 4, kTripleItem = 5, kCloseItem = 6;

using screen_common::settings;

int price_of(int tag) {
  switch (tag) {
    case kBoosterItem: return rules::kBoosterPrice;
    case kCannonItem: return rules::kCannonPrice;
    case kRocketItem: return rules::kRocketPrice;
    case kDoubleItem: return rules::kDoubleDamagePrice;
    case kTripleItem: return rules::kTripleDamagePrice;
    default: return 0;
  }
}

}  // namespace

void GameScene::create_run_shop() {
  const float width = screen_size.width, height = screen_size.height;
  // The cards are pictures scaled by scale_y about the screen's centre, so what sits on them is
  // placed from that centre at the same scale: x * scale_x at 4:3, and still on its card at a
  // wider shape, where x * scale_x would drift towards the screen's edges. One set of places
  // serves every height: the cards are the same pictures on short screens too.
  auto across = [this, width](float x) { return width / 2 + (x - 1024) * scale_y; };

  store_layer = engine::Layer::create();
  store_layer->setPosition(0, 0);
  addChild(store_layer, kStoreZ);
  store_layer->setVisible(false);
  store_layer->runAction(engine::Sequence::create({
      engine::DelayTime::create(0.01f),
      CallFuncN::create([this](Node* n) { make_visible(n); }),
  }));

  auto picture = [this](const char* file, int z) {
    Ptr<engine::Sprite> s = engine::Sprite::create(file);
    s->setScale(scale_y, scale_y);
    store_layer->addChild(s, z);
    return s;
  };
  Ptr<engine::Sprite> backdrop = picture("black_ingame_store.jpg", 900);
  backdrop->setScale(scale_x, scale_y);
  backdrop->setPosition(width / 2, height / 2);
  Ptr<engine::Sprite> title = picture("shoop_ingame.png", 901);
  title->setPosition(title->getContentSize().width / 2 * scale_x, height - title->getContentSize().height / 2 * scale_y);
  Ptr<engine::Sprite> lower = picture("lower_ingame.png", 901);
  lower->setPosition(width / 2, lower->getContentSize().height / 2 * scale_y + 50 * scale_y);
  Ptr<engine::Sprite> upper = picture("upper_ingame.png", 902);
  upper->setPosition(width / 2, lower->getPositionY() + lower->getContentSize().height / 2 * scale_y +
                                    upper->getContentSize().height / 2 * scale_y);

  auto press = [this](engine::MenuItem* item) { store_pressed(item); };
  auto button = [&](const char* file, int tag) {
    Ptr<engine::MenuItemImage> b = engine::MenuItemImage::create(file, file, press);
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
  const float bottom_row = twice->getContentSize().height / 2 * scale_y + 50 * scale_y;
  twice->setPosition(across(405), bottom_row);
  Ptr<engine::MenuItemImage> thrice = button("buy_ingame.png", kTripleItem);
  thrice->setPosition(across(1575), bottom_row);
  Ptr<engine::Menu> menu = engine::Menu::create({close, booster, cannon, rocket, twice, thrice});
  menu->setPosition(0, 0);
  set_roles(menu, {{kCloseItem, ButtonRole::Back}});
  store_layer->addChild(menu, 999);

  store_coin_holder = picture("top_coin_holder.png", 999);
  store_coin_holder->setPosition(width / 2, height - store_coin_holder->getContentSize().height / 2 * scale_y);

  auto label = [this](const std::string& text, float size, Vec2 at) {
    Ptr<engine::Label> l = engine::Label::create(text, kStoreFont, size * scale_y);
    l->setColor(kStoreYellow);
    l->setPosition(at);
    store_layer->addChild(l, 1000);
    return l;
  };
  engine::SettingsStore& store = settings();
  store_coins_label = label(screen_common::format_int("%d", store.getInt("coins")), 80,
                            store_coin_holder->getPosition() + Vec2(0, 15 * scale_y));
  store_booster_label = label(screen_common::format_int("%dsec", store_booster_seconds), 60,
                              Vec2(across(395), 1240 * scale_y + 50 * scale_y));
  store_cannons_label = label(screen_common::format_int("%d", store.getInt("total_cannons")), 60,
                              Vec2(across(1000), 1230 * scale_y + 50 * scale_y));
  store_rockets_label = label(screen_common::format_int("%d", store.getInt("total_rockets")), 60,
                              Vec2(across(1570), 1230 * scale_y + 50 * scale_y));
  store_double_damage_label = label(screen_common::format_int("%dsec", store.getInt("double_damage_timer")), 60,
                                    Vec2(across(400), 636 * scale_y + 50 * scale_y));
  store_triple_damage_label = label(screen_common::format_int("%dsec", store.getInt("triple_damage_timer")), 60,
                                    Vec2(across(1570), 625 * scale_y + 50 * scale_y));
}

void GameScene::store_pressed(engine::MenuItem* button) {
  play_effect("buttons.mp3");
  screen_common::press_bounce(button, scale_y, 0.05f);  // the shop's buttons bounce twice as fast
  const int tag = button->getTag();
  if (tag == kCloseItem) {
    close_ingame_store();
    return;
  }
  const int price = price_of(tag);
  if (price == 0) return;
  engine::SettingsStore& store = settings();
  if (store.getInt("coins") < price) {
    screen_common::send_message("less_coins", {},
                                [this](const engine::Dictionary& data) { less_coins(data); });
    return;
  }
  store.setInt("coins", store.getInt("coins") - price);
  store_coins_label->setString(screen_common::format_int("%d", store.getInt("coins")));
  switch (tag) {
    case kBoosterItem:
      screen_common::add_to_count("booster", 1);
      store_booster_seconds += rules::kSecondsPerPurchase;
      store_booster_label->setString(screen_common::format_int("%dsec", store_booster_seconds));
      break;
    case kCannonItem:
      update_cannon_counter();
      break;
    case kRocketItem:
      update_rocket_counter();
      break;
    case kDoubleItem: {
      store.setInt("double_damage", 1);
      const int seconds = screen_common::add_to_count("double_damage_timer", rules::kSecondsPerPurchase);
      store_double_damage_label->setString(screen_common::format_int("%dsec", seconds));
      break;
    }
    case kTripleItem: {
      store.setInt("triple_damage", 1);
      const int seconds = screen_common::add_to_count("triple_damage_timer", rules::kSecondsPerPurchase);
      store_triple_damage_label->setString(screen_common::format_int("%dsec", seconds));
      break;
    }
    default:
      break;
  }
  play_effect("coins_deduction.mp3");
}

void GameScene::less_coins(const engine::Dictionary&) {}

void GameScene::close_ingame_store() {
  engine::SettingsStore& store = settings();
  send_message("unhide_banner");
  store_layer->runAction(engine::ScaleTo::create(0.5f, 0.001f, 0.001f));
  // The shop is closed for good: its buttons take no more taps while it shrinks away, so a
  // second tap can neither start the run again nor buy an item whose timer would never run.
  for (const Ptr<Node>& child : store_layer->getChildren())
    if (auto* menu = dynamic_cast<engine::Menu*>(child.get())) menu->setEnabled(false);

  const bool damage_bought = store.getInt("triple_damage") == 1 || store.getInt("double_damage") == 1;
  if (store.getInt("booster") > 0) {
    booster_on_after_store();
    scheduleOnce(GAME_TIMER(show_booster_coins), float(store_booster_seconds));
    if (damage_bought) scheduleOnce(GAME_TIMER(run_timer_damager), float(store_booster_seconds));
  } else {
    schedule(GAME_TIMER(update_distance), rules::kDistanceTick);
    if (damage_bought) run_timer_damager();
  }

  scheduleOnce(GAME_TIMER(run_schedulers), 0.1f);
  enemies_appearing_logic();
  setTouchEnabled(true);

  cannon_refill_seconds = refill_seconds(store.getInt("cannon"));
  schedule(GAME_TIMER(update_cannon_counter), float(cannon_refill_seconds));
  rocket_refill_seconds = refill_seconds(store.getInt("rocket"));
  schedule(GAME_TIMER(update_rocket_counter), float(rocket_refill_seconds));
  schedule(GAME_TIMER(update_refill_timers), 1.0f);

  refresh_coins_label();
}

void GameScene::booster_on_after_store() {
  refresh_coins_label();
  booster_on = true;
  booster_button->setVisible(false);
  booster_count_label->setVisible(false);
  scheduleOnce(GAME_TIMER(speed_booster), 0.1f);
  schedule(GAME_TIMER(update_distance), rules::kBoosterDistanceTick);
  schedule(GAME_TIMER(update_booster_distance_label), rules::kBoosterDistanceTick);
  settings().setInt("booster", settings().getInt("booster") - 1);
  cloud_speed = 80;
}

void GameScene::show_booster_coins() {
  engine::SettingsStore& store = settings();
  // One booster was taken when the shop closed: the reward counts every one bought.
  const long long boosters = static_cast<long long>(store.getInt("booster")) + 1;
  const int reward = screen_common::saturated_add(0, boosters * rules::kBoosterReward);
  screen_common::add_to_count("coins", reward);
  booster_coins_label = engine::Label::create(screen_common::format_int("+%d Coins", reward), "SketchBlock.ttf", 100 * scale_y);
  booster_coins_label->setPosition(screen_size.width / 2, screen_size.height * 0.85f);
  booster_coins_label->setColor(Color3B::red());
  addChild(booster_coins_label, kHudZ);
  booster_coins_label->runAction(engine::Sequence::create({
      engine::FadeTo::create(1.8f, 0),
      CallFuncN::create([this](Node* n) { remove_label(n); }),
  }));
  refresh_coins_label();
}

void GameScene::run_timer_damager() {
  engine::SettingsStore& store = settings();
  if (store.getInt("triple_damage") == 1)
    triple_damage_button->setVisible(true);
  else if (store.getInt("double_damage") == 1)
    double_damage_button->setVisible(true);
  // Triple damage ends first; double damage then runs for its own bought time.
  const int triple_seconds = store.getInt("triple_damage_timer");
  const int double_seconds = store.getInt("double_damage_timer");
  scheduleOnce(GAME_TIMER(stop_triple_damage), float(triple_seconds));
  scheduleOnce(GAME_TIMER(stop_double_damage), float(triple_seconds + double_seconds));
}

void GameScene::stop_triple_damage() {
  second_gun->setVisible(false);
  third_gun->setVisible(false);
  settings().setInt("triple_damage", 0);
  triple_damage_button->setVisible(false);
  if (settings().getInt("double_damage") == 1) double_damage_button->setVisible(true);
}

void GameScene::stop_double_damage() {
  second_gun->setVisible(false);
  double_damage_button->setVisible(false);
  settings().setInt("double_damage", 0);
}

void GameScene::update_refill_timers() {
  if (cannon_refill_seconds > 0) --cannon_refill_seconds;
  if (rocket_refill_seconds > 0) --rocket_refill_seconds;
  cannon_refill_label->setString(screen_common::format_int("%d", cannon_refill_seconds));
  rocket_refill_label->setString(screen_common::format_int("%d", rocket_refill_seconds));
}
