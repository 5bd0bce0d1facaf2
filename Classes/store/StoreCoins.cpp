// The coin store: four coin packs asked of the host's store service; the pack waiting for the
// host's answer is remembered in `coins_tag_add` and credited by CoinPurchases.
#include "store/StoreCoins.h"

#include "store/CoinPurchases.h"
#include "screens/ScreenCommon.h"
#include "store/Store.h"

using namespace screen_common;

namespace {

// The back button's tag, beside the packs' 1 to 4.
constexpr int kBackButton = 7;

// Rows follow the button tags, which run down the left column and then the right. The pack number
// differs from the tag in the two middle rows.
struct Pack {
  const char* picture;
  const char* price;
  int number;   // what the host sells and `coins_tag_add` remembers
  float side_x;  // -1 left, +1 right of the centre
  float side_y;  // +1 above, -1 below the centre
};
// By button tag 1 to 4.
const Pack packs[4] = {
    {"coin1.png", "1.99 $", 1, -1, +1},
    {"coin3.png", "5.99 $", 3, -1, -1},
    {"coin2.png", "3.99 $", 2, +1, +1},
    {"coin4.png", "9.99 $", 4, +1, -1},
};
const float slide_time = 1.5f;
const float board_slide_time = 0.5f;

}  // namespace

// Tag 2 reads packs[1] and gives pack 3. The 0 for other tags is also the value that means no pack
// is waiting in `coins_tag_add`.
int StoreCoins::pack_for_tag(int tag) { return (tag >= 1 && tag <= 4) ? packs[tag - 1].number : 0; }

engine::Ptr<engine::Scene> StoreCoins::scene() { return wrap(create()); }

engine::Ptr<StoreCoins> StoreCoins::create() { return create_screen<StoreCoins>(); }

bool StoreCoins::init() {
  if (!Screen::init()) return false;
  // Both offsets must be set before set_menu_and_display, which places the packs with them. At
  // scale 1 the packs sit 350 to either side of the centre and 300 above or below it.
  pack_offset_x = 350 * scale_x;
  pack_offset_y = 300 * scale_y;
  add_background(this, "booster_bg.jpg");
  set_menu_and_display();
  animate_everything();
  return true;
}

void StoreCoins::inspect(StateVisitor& visitor) const {
  Screen::inspect(visitor);
  visitor.field("pack_offset_x", pack_offset_x);
  visitor.field("pack_offset_y", pack_offset_y);
}

void StoreCoins::set_menu_and_display() {
  const float width = screen_size.width, height = screen_size.height, s = scale_y;

  coins_board = add_coins_board(this, screen_size, s, 999);

  coins_label = engine::Label::create(number_text(engine::Director::get()->settings().getInt("coins")),
                                      "SketchBlock.ttf", 80 * s);
  coins_label->setColor(engine::Color3B::black());
  // Takes its x from the board, so the board has to be added first.
  coins_label->setPosition(coins_board->getPositionX(), height * 0.85f - coins_label->getContentSize().height / 2 * s);
  addChild(coins_label, 999);

  title = engine::Sprite::create("coin_packs.png");
  title->setScale(s);
  // Puts the centre 0.65 of the title's height below the top edge. A title 100 high at scale 1
  // keeps a gap of 15 above it.
  title->setPosition(width / 2, height - title->getContentSize().height * 0.65f * s);
  addChild(title, -998);

  auto press = [this](engine::MenuItem* item) { button_pressed(item); };
  std::vector<engine::Ptr<engine::MenuItem>> items;
  for (int i = 0; i < 4; ++i) {
    const Pack& pack = packs[i];
    // The tag is the row index plus 1, which pack_for_tag undoes when the button is pressed.
    auto button = image_button(pack.picture, i + 1, press);
    button->setScale(s);
    // The signs choose the quarter of the screen: tag 2 has -1 and -1, so at scale 1 it lands 350
    // left of and 300 below the centre.
    button->setPosition(width / 2 + pack.side_x * pack_offset_x, height / 2 + pack.side_y * pack_offset_y);
    pack_buttons[i] = button;
    items.push_back(button);
  }
  back_btn = image_button("back_store.png", kBackButton, press);
  back_btn->setScale(1.3f * s);
  back_btn->setPosition(back_btn->getContentSize().width / 2 * s * 1.3f,
                        height - back_btn->getContentSize().height / 2 * s * 1.3f);
  items.push_back(back_btn);

  auto menu = engine::Menu::create(items);
  // The price labels are children of the screen, not of the menu. With the menu at the origin, the
  // button positions can be used for them directly.
  menu->setPosition(0, 0);
  set_roles(menu, {{kBackButton, ButtonRole::Back}});
  addChild(menu, 999);

  for (int i = 0; i < 4; ++i) {
    engine::MenuItemImage* button = pack_buttons[i];
    auto label = engine::Label::create(packs[i].price, "SketchBlock.ttf", 80 * s);
    label->setColor(engine::Color3B::black());
    // Centres the label under its button, going down by half the button's height and then half the
    // label's own.
    label->setPosition(button->getPositionX(), button->getPositionY() - button->getContentSize().height / 2 * s -
                                                   label->getContentSize().height / 2 * s);
    addChild(label, 999);
    price_labels[i] = label;
  }
}

void StoreCoins::animate_everything() {
  const float width = screen_size.width, height = screen_size.height;
  // Shifts the node away and eases it back by the same distance, overshooting a little before it
  // settles. The layout must be final before this runs.
  auto bounce = [](engine::Node* n, engine::Vec2 away) {
    n->setPosition(n->getPosition() + away);
    n->runAction(engine::Sequence::create({engine::EaseBackOut::create(engine::MoveBy::create(slide_time, away * -1))}));
  };
  bounce(back_btn, {-width / 2, 0});
  for (int i = 0; i < 4; ++i) {
    // Each pack enters from its own side: -1 starts a full screen width to the left, +1 to the
    // right. Button and price share the offset and so stay together.
    const engine::Vec2 away(packs[i].side_x * width, 0);
    bounce(pack_buttons[i], away);
    bounce(price_labels[i], away);
  }
  bounce(title, {0, height / 2});
  // The board and its number skip the easing and arrive in 0.5 seconds, while the other nodes take
  // 1.5.
  for (engine::Node* n : std::initializer_list<engine::Node*>{coins_board, coins_label}) {
    n->setPositionX(n->getPositionX() + width / 2);
    n->runAction(engine::Sequence::create({engine::MoveBy::create(board_slide_time, {-width / 2, 0})}));
  }
}

void StoreCoins::button_pressed(engine::MenuItem* button) {
  play_effect("buttons.mp3");
  press_bounce(button, scale_y);
  const int tag = button->getTag();
  if (tag >= 1 && tag <= 4) {
    const int pack = pack_for_tag(tag);
    // The answer is taken by the long-lived callback, so it is credited even after this screen goes.
    CoinPurchases::install();
    // "coin_tag" carries the pack number, not the button's tag: pressing tag 2 sends "3".
    // CoinPurchases compares it with the waiting pack when the reply comes.
    engine::Director::get()->bridge().send(
        "purchase_coins", {{"to_be_called", "purchase_coins"}, {"coin_tag", number_text(pack)}});
    auto& settings = engine::Director::get()->settings();
    // Stored in the settings, not in this screen, so the wait outlasts the screen. Pressing
    // another pack overwrites the number, and only the latest one is remembered.
    settings.setInt("coins_tag_add", pack);
    settings.flush();
  } else if (tag == kBackButton) {
    change_scene(Store::scene());
  }
}

void StoreCoins::purchase_coins(const engine::Dictionary& data) { CoinPurchases::purchase_coins(data); }

// Ignores the number passed in and reads the stored balance again, so the new balance must be in
// the settings before this is called.
void StoreCoins::show_balance(int) { update_coins_label(); }

void StoreCoins::update_coins_label() {
  coins_label->setString(number_text(engine::Director::get()->settings().getInt("coins")));
}
