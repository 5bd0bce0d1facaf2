// The upgrade store: four items (cannon, gun, rocket, car), each bought one level at a time
// from 1 to 4; a level-4 item's button is hidden.
#include "store/Store.h"

#include <cstdio>

#include "screens/MainPage.h"
#include "screens/ScreenCommon.h"
#include "rules/GameRules.h"
#include "store/StoreCoins.h"

using namespace screen_common;

namespace {

// Button tags besides the four items' (1 cannon, 2 gun, 3 rocket, 4 car).
constexpr int kBuyCoinsButton = 5;
constexpr int kBackButton = 7;

// One row per upgrade: `key` is the setting that stores its level, and `prefix` starts its picture
// names in panel_picture.
struct Item {
  const char* key;
  const char* prefix;
  // Points into the shared price table and is indexed by level - 1, so it must have three entries.
  const int* prices;  // steps 1 to 2, 2 to 3, 3 to 4
};
// By button tag 1 to 4.
const Item items[4] = {
    {"cannon", "ssc", rules::kUpgradePrices[0]},
    {"gun", "ssg", rules::kUpgradePrices[1]},
    {"rocket", "ssr", rules::kUpgradePrices[2]},
    {"car", "ssm", rules::kUpgradePrices[3]},
};
// Price of a step from a level outside 1 to 3.
const int other_level_price = rules::kOtherUpgradePrice;
const float entrance_time = 0.5f;

// Tags count from 1 and the array from 0, so tag 3 gives items[2]. Callers must check for null
// before reading the row.
const Item* item_of(int tag) { return (tag >= 1 && tag <= 4) ? &items[tag - 1] : nullptr; }

}  // namespace

// For example, tag 2 at level 3 reads items[1].prices[2], the step from 3 to 4. Levels outside 1
// to 3 never index the table.
int Store::upgrade_price(int tag, int level) {
  const Item* item = item_of(tag);
  if (!item) return other_level_price;
  return (level >= 1 && level <= 3) ? item->prices[level - 1] : other_level_price;
}

std::string Store::item_key(int tag) {
  const Item* item = item_of(tag);
  return item ? item->key : "";
}

std::string Store::panel_picture(int tag, int level) {
  const Item* item = item_of(tag);
  if (!item) return "";
  char name[32];
  // Pictures of level 3 and up are PNG and lower ones JPG, so the gun gives "ssg2.jpg" at level 2
  // and "ssg4.png" at level 4. The extension has to match the picture files.
  std::snprintf(name, sizeof name, level >= 3 ? "%s%d.png" : "%s%d.jpg", item->prefix, level);
  return name;
}

engine::Ptr<engine::Scene> Store::scene() { return wrap(create()); }

engine::Ptr<Store> Store::create() { return create_screen<Store>(); }

bool Store::init() {
  if (!Screen::init()) return false;
  add_background(this, "purple_bg.jpg");
  set_menu_and_display();
  // Comes before the animation, which moves the nodes created here away from their final
  // positions.
  animate_everything();
  return true;
}

void Store::show_balance(int coins) {
  // The label is created last in set_menu_and_display, so a balance arriving before that is
  // skipped.
  if (coins_label) coins_label->setString(number_text(coins));
}

// Returns the member itself, so that callers can replace the panel as well as use it. Any tag
// other than 1 to 3 gives the car's panel, so callers pass 1 to 4.
engine::Ptr<engine::Sprite>& Store::panel_for(int tag) {
  switch (tag) {
    case 1: return cannon_panel;
    case 2: return gun_panel;
    case 3: return rocket_panel;
    default: return car_panel;
  }
}

engine::Ptr<engine::MenuItemImage>& Store::button_for(int tag) {
  switch (tag) {
    case 1: return cannon_upgrade_btn;
    case 2: return gun_upgrade_btn;
    case 3: return rocket_upgrade_btn;
    default: return car_upgrade_btn;
  }
}

engine::Vec2 Store::panel_position(int tag) const {
  // Stacked from the bottom: car, rocket, gun, cannon; each sits on the ones below it.
  const float s = scale_y;
  // All four panels must exist before this is called, because the heights of the lower ones are
  // read too.
  const engine::Sprite* stack[4] = {car_panel.get(), rocket_panel.get(), gun_panel.get(), cannon_panel.get()};
  // The number of panels underneath: 0 for the car, 3 for the cannon.
  const int place = tag == 4 ? 0 : tag == 3 ? 1 : tag == 2 ? 2 : 3;
  // Half of the panel's own height plus the full heights below gives its centre. With four panels
  // 100 high at scale 1, the gun (place 2) sits at 50 + 200 = 250. Content sizes are unscaled,
  // hence the factor s.
  float y = stack[place]->getContentSize().height / 2 * s;
  for (int below = 0; below < place; ++below) y += stack[below]->getContentSize().height * s;
  return {screen_size.width / 2 - 70 * s, y};
}

void Store::set_menu_and_display() {
  auto& settings = engine::Director::get()->settings();
  const float width = screen_size.width, height = screen_size.height, s = scale_y;

  for (int tag = 1; tag <= 4; ++tag) {
    // The stored level picks the picture, so the store opens showing what was bought earlier.
    auto panel = engine::Sprite::create(panel_picture(tag, settings.getInt(item_key(tag))));
    panel->setScale(s);
    addChild(panel, -998);
    panel_for(tag) = panel;
  }
  // A second loop, since a position depends on the heights of other panels: the cannon, created
  // first, rests on the three created after it.
  for (int tag = 1; tag <= 4; ++tag) panel_for(tag)->setPosition(panel_position(tag));

  coins_board = add_coins_board(this, screen_size, s, 999);

  auto press = [this](engine::MenuItem* item) { button_pressed(item); };
  auto button = [&](const char* file, int tag) { return image_button(file, tag, press); };
  cannon_upgrade_btn = button("upgrade.png", 1);
  rocket_upgrade_btn = button("upgrade.png", 3);
  gun_upgrade_btn = button("upgrade.png", 2);
  car_upgrade_btn = button("upgrade.png", 4);
  buy_coins_btn = button("buy_coins.png", kBuyCoinsButton);
  back_btn = button("back_store.png", kBackButton);

  for (int tag = 1; tag <= 4; ++tag) {
    engine::MenuItemImage* btn = button_for(tag);
    engine::Sprite* panel = panel_for(tag);
    btn->setScale(s);
    // Starts at the panel's right edge and goes back three quarters of the button's width. A
    // button 200 wide at scale 1 is centred 150 inside the edge, which leaves a gap of 50.
    btn->setPosition(panel->getPositionX() + panel->getContentSize().width / 2 * s -
                         0.75f * btn->getContentSize().width * s,
                     panel->getPositionY());
    // A button at the highest level is hidden but still created, so button_for and the animation
    // can use it for every item.
    btn->setVisible(settings.getInt(item_key(tag)) != max_level);
  }
  buy_coins_btn->setScale(s);
  buy_coins_btn->setPosition(width - buy_coins_btn->getContentSize().width / 2 * s, 835 * s);
  back_btn->setScale(1.3f * s);
  // The 1.3 of the button's scale is repeated here so that the enlarged button still touches the
  // left and top edges.
  back_btn->setPosition(back_btn->getContentSize().width / 2 * s * 1.3f,
                        height - back_btn->getContentSize().height / 2 * s * 1.3f);

  auto menu = engine::Menu::create(
      {cannon_upgrade_btn, rocket_upgrade_btn, gun_upgrade_btn, car_upgrade_btn, buy_coins_btn, back_btn});
  menu->setPosition(0, 0);
  set_roles(menu, {{kBackButton, ButtonRole::Back}});
  addChild(menu, 999);

  // Needs coins_board, so it comes after the board is added.
  coins_label = add_coins_label(this, *coins_board, screen_size, s, settings.getInt("coins"));
}

void Store::animate_everything() {
  const float width = screen_size.width, height = screen_size.height;
  auto slide = [](engine::Node* n, engine::Vec2 away) {
    // Jumps away first, then moves back by the opposite offset, so the node ends where the layout
    // put it. A node at y 250 with an offset of 1000 starts at 1250 and returns to 250.
    n->setPosition(n->getPosition() + away);
    n->runAction(engine::Sequence::create({engine::MoveBy::create(entrance_time, away * -1)}));
  };
  // Each panel shares its offset with its button, so the two travel together. The upper two items
  // drop in from above and the lower two rise from below.
  for (engine::Node* n : std::initializer_list<engine::Node*>{cannon_panel, cannon_upgrade_btn, gun_panel, gun_upgrade_btn})
    slide(n, {0, height});
  for (engine::Node* n : std::initializer_list<engine::Node*>{rocket_panel, rocket_upgrade_btn, car_panel, car_upgrade_btn})
    slide(n, {0, -height});
  for (engine::Node* n : std::initializer_list<engine::Node*>{buy_coins_btn, coins_board, coins_label})
    slide(n, {width / 2, 0});
  slide(back_btn, {-width / 2, 0});
}

void Store::button_pressed(engine::MenuItem* button) {
  play_effect("buttons.mp3");
  press_bounce(button, scale_y);
  const int tag = button->getTag();
  if (tag >= 1 && tag <= 4) {
    purchase(tag);
  } else if (tag == kBuyCoinsButton) {
    change_scene(StoreCoins::scene());
  } else if (tag == kBackButton) {
    change_scene(MainPage::scene());
  }
}

void Store::purchase(int tag) {
  auto& settings = engine::Director::get()->settings();
  const std::string key = item_key(tag);
  const int level = settings.getInt(key);
  const int price = upgrade_price(tag, level);
  const int balance = settings.getInt("coins");
  // A balance equal to the price is enough and leaves 0. When coins are short, the method returns
  // before any setting or picture changes.
  if (balance < price) {
    send_message("less_coins", {}, [this](const engine::Dictionary& d) { less_coins(d); });
    return;
  }
  // Level 2 becomes 3, and the cap keeps the stored level from passing 4.
  const int new_level = level >= max_level ? max_level : level + 1;
  if (new_level == max_level) button_for(tag)->setVisible(false);

  // A reference to the member, so the assignment further down replaces the stored panel. The old
  // sprite must leave the screen first, while the member still points to it.
  engine::Ptr<engine::Sprite>& panel = panel_for(tag);
  removeChild(panel);
  // Level and balance are both set before the single flush, so the upgrade and its payment are
  // saved together.
  settings.setInt(key, new_level);
  settings.setInt("coins", balance - price);
  settings.flush();  // a bought upgrade outlives a kill

  panel = engine::Sprite::create(panel_picture(tag, new_level));
  panel->setScale(scale_y);
  // panel_position reads the height from the member, so the new sprite must already be assigned
  // there.
  panel->setPosition(panel_position(tag));
  addChild(panel, -998);

  coins_label->setString(number_text(balance - price));
  play_effect("coins_deduction.mp3");
}

void Store::less_coins(const engine::Dictionary&) {}
