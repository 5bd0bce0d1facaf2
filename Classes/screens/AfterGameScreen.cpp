// The after-game screen: records the best distance, shows the run's result and the balance,
// and offers replay, home, the upgrade store and two share buttons paying 50 coins per reply.
#include "screens/AfterGameScreen.h"

#include <algorithm>

#include "run/GameScene.h"
#include "screens/MainPage.h"
#include "screens/ScreenCommon.h"
#include "store/Store.h"

using namespace screen_common;

namespace {

// Button tags (keys, the pad and the automation find buttons by them).
enum Button : int {
  // The values must stay distinct, because menuCloseCallback picks its action by the tag alone and
  // set_roles ties roles to the same tags.
  kFacebookButton = 1,
  kTwitterButton = 2,
  kReplayButton = 3,
  kHomeButton = 4,
  kStoreButton = 5,
};
const int share_reward = 50;
// In seconds, and shared by every slide, so all elements settle at the same moment.
const float slide_time = 1;
}  // namespace

engine::Ptr<engine::Scene> AfterGameScreen::scene() { return wrap(create()); }

engine::Ptr<AfterGameScreen> AfterGameScreen::create() { return create_screen<AfterGameScreen>(); }

bool AfterGameScreen::init() {
  if (!Screen::init()) return false;
  auto& settings = engine::Director::get()->settings();
  const int distance = settings.getInt("distance");
  // Must come before set_button_sprites, which reads the best distance back for the panel. After a
  // run of 1200 with a best of 900, the panel shows 1200 on both lines.
  if (distance >= settings.getInt("best_distance")) settings.setInt("best_distance", distance);

  play_music("main.mp3", 0.5f);

  add_background(this, "aftergame_bg.jpg");
  set_button_sprites();
  // Runs after the layout, because each slide takes the laid-out position as its end point.
  animate_All_Nodes();

  send_message("hide_google_banner", {}, [this](const engine::Dictionary& d) { hide_google_banner(d); });
  send_message("show_google_add", {}, [this](const engine::Dictionary& d) { show_google_add(d); });
  return true;
}

// The checks allow a call before set_button_sprites has made the labels. Both labels show the same
// balance and have to change together.
void AfterGameScreen::show_balance(int coins) {
  const std::string text = number_text(coins);
  if (coins_label) coins_label->setString(text);
  if (panel_coins_label) panel_coins_label->setString(text);
}

void AfterGameScreen::set_button_sprites() {
  auto& settings = engine::Director::get()->settings();
  const float width = screen_size.width, height = screen_size.height;
  auto size = [](engine::Node* n) { return n->getContentSize(); };
  auto press = [this](engine::MenuItem* item) { menuCloseCallback(item); };
  // All five buttons share one press handler and rest at scale_y, the same scale that press_bounce
  // is given on a press.
  auto button = [&](const char* file, int tag) {
    auto item = image_button(file, tag, press);
    item->setScale(scale_y);
    return item;
  };

  share_caption = engine::Sprite::create("share_text.png");
  share_caption->setScale(scale_y);
  // The centre sits at three quarters of the scaled width, which leaves a quarter of it as left
  // margin: 400 wide at scale 0.5 puts the centre at 150 and the left edge at 50.
  share_caption->setPosition(size(share_caption).width * 0.75f * scale_y, 0.85f * height);
  addChild(share_caption, 0);

  home_button = button("shome.png", kHomeButton);
  home_button->setPosition(0.25f * width + size(home_button).width * scale_y, size(home_button).height * scale_y);
  replay_button = button("sreplay.png", kReplayButton);
  // Takes its height from the home button, which therefore has to be placed first; the store
  // button does the same.
  replay_button->setPosition(0.1f * width + size(replay_button).width * scale_y, home_button->getPositionY());
  facebook_button = button("sfb.png", kFacebookButton);
  facebook_button->setPosition(share_caption->getPositionX() + size(share_caption).width / 2 * scale_x +
                                   size(facebook_button).width / 2 * scale_x,
                               share_caption->getPositionY());
  twitter_button = button("stw.png", kTwitterButton);
  // Side by side with a little room between them, so each keeps a finger's touch area.
  const float share_step = (size(facebook_button).width / 2 + size(twitter_button).width / 2) * scale_y;
  // For two buttons 200 wide at scale 0.5 the step is 100, so their centres are 150 apart with a
  // gap of 50. A minimum touch size of 180 would widen that to 180.
  twitter_button->setPosition(facebook_button->getPositionX() +
                                  std::max(1.5f * share_step, engine::Director::get()->getMinimumTouchSize()),
                              share_caption->getPositionY());
  store_button = button("m_4.png", kStoreButton);
  store_button->setPosition(width - size(store_button).width * scale_y, home_button->getPositionY());

  auto menu = engine::Menu::create({replay_button, home_button, facebook_button, twitter_button, store_button});
  menu->setPosition(0, 0);
  set_roles(menu, {{kReplayButton, ButtonRole::Replay}, {kHomeButton, ButtonRole::Back}});
  addChild(menu, 1);

  coins_board = add_coins_board(this, screen_size, scale_y, 0);
  const int coins = settings.getInt("coins");
  coins_label = add_coins_label(this, *coins_board, screen_size, scale_y, coins);

  result_panel = engine::Sprite::create("spanel.png");
  result_panel->setScale(scale_y);
  result_panel->setPosition(width / 2, height / 2);
  // The negative order keeps the panel behind the caption and the buttons, which sit at 0 and 1.
  addChild(result_panel, -1);

  // The panel's labels live in its own unscaled space, so they scale with it.
  auto panel_label = [this](const std::string& text, engine::Vec2 at) {
    auto label = engine::Label::create(text, "SketchBlock.ttf", 80);
    label->setColor(engine::Color3B::black());
    label->setPosition(at);
    result_panel->addChild(label, 999);
    return label;
  };
  panel_coins_label = panel_label(number_text(coins), {850, 165});
  panel_best_label = panel_label(number_text(settings.getInt("best_distance"), true), {850, 350});
  panel_distance_label = panel_label(number_text(settings.getInt("distance"), true), {850, 530});
}

void AfterGameScreen::animate_All_Nodes() {
  const float width = screen_size.width, height = screen_size.height;
  auto slide = [](engine::Node* n, engine::Vec2 away) {
    // The element is first put off screen and then moved by the exact opposite, so it ends where
    // the layout put it: a panel at y 540 on a screen 1080 high starts at 1620 and comes back down
    // by 1080.
    n->setPosition(n->getPosition() + away);
    n->runAction(engine::MoveBy::create(slide_time, away * -1));
  };
  slide(result_panel, {0, height});
  // The list type is spelled out because the elements are of different classes and a plain braced
  // list would have no common type.
  for (engine::Node* n : std::initializer_list<engine::Node*>{facebook_button, twitter_button, store_button, coins_board})
    slide(n, {width, 0});
  slide(share_caption, {-width, 0});
  slide(home_button, {0, -height});
  slide(replay_button, {0, -height});
  // Covers half the distance the board does in the same second, so both still arrive together.
  slide(coins_label, {width / 2, 0});
}

void AfterGameScreen::menuCloseCallback(engine::MenuItem* button) {
  play_effect("buttons.mp3");
  press_bounce(button, scale_y);
  switch (button->getTag()) {
    case kFacebookButton:
    // Both share buttons send the same message, and it does not say which one was pressed. No
    // coins are paid here: that waits for the reply, in sharing().
    case kTwitterButton: {
      const int distance = engine::Director::get()->settings().getInt("distance");
      // The key is "url", but the value sent is the last run's distance as text.
      send_message("sharing", {{"url", number_text(distance)}}, [this](const engine::Dictionary& d) { sharing(d); });
      break;
    }
    case kReplayButton:
      change_scene(GameScene::scene());
      break;
    case kHomeButton:
      change_scene(MainPage::scene());
      break;
    case kStoreButton:
      change_scene(Store::scene());
      break;
    // An unknown tag still gets the sound and the bounce, but leads nowhere.
    default:
      break;
  }
}

void AfterGameScreen::sharing(const engine::Dictionary&) {
  auto& settings = engine::Director::get()->settings();
  settings.setInt("tw_coins", 1);
  // Every reply pays again, with no look at earlier ones: a balance of 120 becomes 170, then 220.
  // The returned total is what both labels show.
  const int coins = screen_common::add_to_count("coins", share_reward);
  settings.flush();  // earned coins outlive a kill
  // There is no null check as in show_balance, so the labels must have been made before a reply
  // arrives.
  coins_label->setString(number_text(coins));
  panel_coins_label->setString(number_text(coins));
}

// The two messages sent in init() need a handler for their replies, but nothing on this screen
// depends on them.
void AfterGameScreen::hide_google_banner(const engine::Dictionary&) {}
void AfterGameScreen::show_google_add(const engine::Dictionary&) {}
