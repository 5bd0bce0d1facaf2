// The main page: road, clouds, the upgraded car, the title logo, the coin counter and the
// buttons that start a run, open the stores or the comic, switch the sound and reach the host.
#include "screens/MainPage.h"

#include <algorithm>
#include <cmath>

#include "run/GameScene.h"
#include "screens/ScreenCommon.h"
#include "store/Store.h"
#include "store/StoreCoins.h"
#include "screens/Comic.h"

using engine::Vec2;
using namespace screen_common;

namespace {

// Button tags (keys, the pad and the automation find buttons by them).
enum Button : int {
  kPlayButton = 3,
  kStoreButton = 4,
  kLeaderboardButton = 6,
  kSoundToggle = 7,
  kFacebookButton = 8,
  kTwitterButton = 9,
  kCoinStoreButton = 15,
  kComicButton = 20,
  kRateButton = 21,
};

// Car pictures by upgrade level 1, 2, 3 and 4 (any other level takes the last column).
const char* const gun_pictures[4] = {"gun1.png", "gun21.png", "gun31.png", "gun41.png"};
const char* const gun_flame_pictures[4] = {"gun2.png", "gun22.png", "gun32.png", "gun42.png"};
const char* const rocket_pictures[4] = {"rocket1.png", "rocket1.png", "rocket2.png", "rocket3.png"};
const char* const cannon_pictures[4] = {"cannon1.png", "cannon1.png", "cannon21.png", "cannon31.png"};
const char* const cannon_flame_pictures[4] = {"cannon2.png", "cannon2.png", "cannon22.png", "cannon32.png"};

// Maps levels 1, 2 and 3 to columns 0, 1 and 2, and everything else to 3: level 2 gives 1, while
// 4, 0 or -1 gives 3. The result is always a valid index into the four-entry picture tables,
// whatever number the settings hold.
int level_column(int level) { return (level >= 1 && level <= 3) ? level - 1 : 3; }

// Seconds shared by all the slides in animate_All_Nodes, so the car, the buttons and the coin
// counter arrive together.
const float slide_time = 1.5f;

// The logo's size once grown: larger on screens under 700 pixels high.
float grown_title_scale(float height, float scale_y) { return height >= 700 ? 1.3f * scale_y : 1.5f * scale_y; }

}  // namespace

// A failed set-up passes through wrap as a null scene, which change_scene ignores, so the screen
// showing stays.
engine::Ptr<engine::Scene> MainPage::scene() { return wrap(create()); }

engine::Ptr<MainPage> MainPage::create() { return create_screen<MainPage>(); }

// The order of the steps matters: add_car reads the position of road_a, title_x later reads the
// size of play_button, and animate_All_Nodes shifts nodes that add_car and set_button_sprites must
// already have created and placed.
bool MainPage::init() {
  if (!Screen::init()) return false;
  play_music("main.mp3", 0.3f);

  // Pixels per second for the clouds. It divides their travel distance below, so it must be set,
  // and not be zero, before the loop.
  cloud_speed = 120;
  // Created empty here; initialize_animation fills it and FireCannon plays it.
  title_animation = engine::Animation::create();

  const float width = screen_size.width, height = screen_size.height;

  add_background(this, "white_bg.jpg");

  road_a = engine::Sprite::create("path.jpg");
  road_b = engine::Sprite::create("path.jpg");
  const float road_w = road_a->getContentSize().width;
  // The first tile starts centred and the second starts with its left edge on the screen's right
  // edge. With a 2048-pixel screen, a 2048-pixel picture and scale_x 1, the centres are at 1024
  // and 3072, so the tiles meet at 2048.
  road_a->setPosition(width / 2, 285 * scale_y);
  road_b->setPosition(width + road_w / 2 * scale_x, 285 * scale_y);
  for (auto* road : {road_a.get(), road_b.get()}) {
    road->setScale(scale_x, scale_y);
    addChild(road, -998);
  }

  struct Cloud {
    const char* file;
    float start_x, y;  // fractions of the width and the height
  };
  // Each start_x is above 1, so the clouds begin beyond the right edge, at different distances,
  // and drift in one after another.
  for (const Cloud& c : {Cloud{"cloud1.png", 1.5f, 0.65f}, Cloud{"cloud2.png", 1.25f, 0.75f},
                         Cloud{"cloud3.png", 1.75f, 0.85f}}) {
    auto cloud = engine::Sprite::create(c.file);
    const Vec2 start(c.start_x * width, c.y * height);
    // The exit point is left of the screen by the picture's width. On a 2048 x 1536 screen a cloud
    // 200 wide is drawn 300 wide, so at -200 its right edge is at -50 and the jump back to the
    // start goes unseen.
    const Vec2 exit(-cloud->getContentSize().width * scale_x, c.y * height);
    cloud->setScale(1.5f * scale_y);
    cloud->setOpacity(170);
    cloud->setPosition(start);
    addChild(cloud, 999);
    // The time is the distance from the start to x = 0 over the speed: cloud1 on a 2048-pixel
    // screen takes 1.5 * 2048 / 120 = 25.6 seconds. The second move lasts no time and puts the
    // cloud back for the next round.
    cloud->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::MoveTo::create(c.start_x * width / float(cloud_speed), exit), engine::MoveTo::create(0, start)})));
  }

  initialize_animation();
  add_car();
  set_button_sprites();
  animate_All_Nodes();

  // run_path moves the road a fixed 2 pixels a call and ignores the elapsed time, so this interval
  // sets the road's speed.
  schedule(GAME_TIMER(run_path), 0.01f);

  send_message("hide_google_banner", {}, [this](const engine::Dictionary& d) { hide_google_banner(d); });
  return true;
}

// Changes only the text; the stored balance is the caller's business. The label is null until
// set_button_sprites has run, hence the check.
void MainPage::show_balance(int coins) {
  if (coins_label) coins_label->setString(number_text(coins));
}

void MainPage::inspect(StateVisitor& visitor) const {
  Screen::inspect(visitor);
  visitor.field("cloud_speed", cloud_speed);
  // The index is relative to how the page opened: 0 is the sound state at that moment, on or off,
  // and 1 is the opposite. -1 means the toggle has not been built.
  visitor.field("sound_toggle", sound_toggle ? sound_toggle->getSelectedIndex() : -1);
}

void MainPage::initialize_animation() {
  char name[64];
  for (int i = 1; i <= 2; ++i) {
    std::snprintf(name, sizeof name, "%s%d.png", "name_main_page", i);
    title_animation->addFrame(name);
  }
  // Two frames of a quarter second each make a cycle of half a second.
  title_animation->setDelayPerUnit(0.25f);
  title_animation->setRestoreOriginalFrame(true);
}

// The weapons and wheels are children of car_body, so they slide, scale and rock with it. Only the
// body is placed on the screen, and road_a must already be placed because the body's height is
// taken from it.
void MainPage::add_car() {
  auto& settings = engine::Director::get()->settings();
  const int gun = level_column(settings.getInt("gun"));
  const int cannon = level_column(settings.getInt("cannon"));
  const int rocket = level_column(settings.getInt("rocket"));

  car_body = engine::Sprite::create("car_body.png");
  // `at` is in the unscaled pixels of the car body's picture, not in screen pixels; the body's own
  // scale is applied on top.
  auto part = [this](const char* file, Vec2 at, bool visible) {
    auto sprite = engine::Sprite::create(file);
    sprite->setPosition(at);
    sprite->setVisible(visible);
    car_body->addChild(sprite, 999);
    return sprite;
  };
  gun_barrel = part(gun_pictures[gun], {307, 192}, true);
  // The flame starts hidden at the same point as its barrel, so the two pictures line up.
  gun_flame = part(gun_flame_pictures[gun], {307, 192}, false);
  rocket_launcher = part(rocket_pictures[rocket], {137, 110}, true);
  cannon_barrel = part(cannon_pictures[cannon], {101, 193}, true);
  cannon_flame = part(cannon_flame_pictures[cannon], {101, 193}, false);
  const float cannon_angle = screen_size.width >= 1200 ? -55.f : -65.f;
  // Barrel and flame take the same angle to stay in line with each other.
  cannon_barrel->setRotation(cannon_angle);
  cannon_flame->setRotation(cannon_angle);
  back_wheel = part("wheel.png", {60, 60}, true);
  front_wheel = part("wheel.png", {295, 60}, true);
  for (auto* wheel : {back_wheel.get(), front_wheel.get()})
    wheel->runAction(engine::RepeatForever::create(engine::RotateBy::create(3, 360)));

  const engine::Size body = car_body->getContentSize();
  // Puts the scaled car's left edge at x = 0 and its bottom 20 design units below the road's
  // centre line. With scale_y 1 and a body 400 x 200, the centre is (300, 285 + 150 - 20 = 415)
  // and the bottom is at 265.
  car_body->setPosition(body.width / 2 * scale_y * 1.5f,
                        road_a->getPositionY() + body.height / 2 * scale_y * 1.5f - 20 * scale_y);
  car_body->setScale(1.5f * scale_y);
  // Below the clouds at 999 and above the title logo at 996, so the logo passes behind the car
  // where they overlap.
  addChild(car_body, 997);
  // The turns are relative and cancel out each second, so the car rocks without slowly tipping
  // over.
  car_body->runAction(engine::RepeatForever::create(
      engine::Sequence::create({engine::RotateBy::create(0.5f, -2), engine::RotateBy::create(0.5f, 2)})));
}

// The positions set here are where things come to rest; animate_All_Nodes then moves them off to
// the side and slides them back by the same distance.
void MainPage::set_button_sprites() {
  const float width = screen_size.width, height = screen_size.height;
  auto press = [this](engine::MenuItem* item) { button_pressed(item); };
  auto button = [&](const char* file, int tag) { return image_button(file, tag, press); };
  play_button = button("m_3.png", kPlayButton);
  store_button = button("m_4.png", kStoreButton);
  leaderboard_button = button("m_6.png", kLeaderboardButton);
  facebook_button = button("m_8.png", kFacebookButton);
  twitter_button = button("m_9.png", kTwitterButton);
  coin_store_button = button("coins_store.png", kCoinStoreButton);
  comic_button = button("comic_b.png", kComicButton);
  rate_button = button("rate_b.png", kRateButton);

  // The toggle's first state shows the current setting.
  const bool on = sound_on();
  // The two states have no callback of their own, since the toggle around them carries the press
  // handler.
  auto state_on = engine::MenuItemImage::create("m_7.png", "m_7.png", nullptr);
  auto state_off = engine::MenuItemImage::create("m_77.png", "m_77.png", nullptr);
  auto first = on ? state_on : state_off;
  sound_toggle = engine::MenuItemToggle::create(press, {first, on ? state_off : state_on});
  sound_toggle->setTag(kSoundToggle);

  // Gives the unscaled picture size, so the sums below apply the scale themselves.
  auto size = [](engine::Node* n) { return n->getContentSize(); };
  const float tall = 1.3f * scale_y;
  const float w_tw = size(twitter_button).width, w_fb = size(facebook_button).width;
  const float w_toggle = size(first).width, h_toggle = size(first).height;

  store_button->setScale(tall);
  // The three big buttons stand in a column at 400, 600 and 800 of the 1536 design height. The
  // centre is one unscaled picture width, times scale_x, from the right edge: at scale 1 a picture
  // 300 wide is drawn 390 wide and leaves a margin of 105.
  store_button->setPosition(width - size(store_button).width * scale_x, 600 * scale_y);
  play_button->setScale(tall);
  play_button->setPosition(width - size(play_button).width * scale_x, 800 * scale_y);
  comic_button->setScale(tall);
  comic_button->setPosition(width - size(comic_button).width * scale_x, 400 * scale_y);

  twitter_button->setScale(scale_y);
  // The bottom row is built from right to left, each offset adding the widths of the buttons
  // already placed. With every picture 100 wide and scale_x 1, the centres are 100, 200, 300, 400
  // and 500 pixels from the right edge.
  twitter_button->setPosition(width - w_tw * scale_x, 0.75f * size(twitter_button).height * scale_y);
  facebook_button->setScale(scale_y);
  facebook_button->setPosition(width - (w_fb + w_tw) * scale_x, 0.75f * size(facebook_button).height * scale_y);
  sound_toggle->setScale(scale_y);
  sound_toggle->setPosition(width - (w_fb + w_tw + w_toggle) * scale_x, 0.75f * h_toggle * scale_y);
  leaderboard_button->setScale(scale_y);
  leaderboard_button->setPosition(width - (w_fb + w_tw + w_toggle + size(leaderboard_button).width) * scale_x,
                                  0.75f * size(leaderboard_button).height * scale_y);
  rate_button->setScale(scale_y);
  // Measured from the leaderboard button, which therefore has to be placed first.
  rate_button->setPosition(leaderboard_button->getPositionX() - size(leaderboard_button).width / 2 * scale_x -
                               size(rate_button).width / 2 * scale_x,
                           0.75f * size(rate_button).height * scale_y);
  const engine::Size coin_button = size(coin_store_button);
  coin_store_button->setScale(scale_y);
  // Same picture, scale and corner as add_coins_board uses, so the pressable area matches the
  // board that is drawn. Change both together.
  coin_store_button->setPosition(width - coin_button.width / 2 * scale_y, height - coin_button.height / 2 * scale_y);
  coin_store_button->setOpacity(0);  // invisible, but the coin counter under it stays pressable

  auto menu = engine::Menu::create({play_button, store_button, leaderboard_button, sound_toggle, facebook_button,
                                    twitter_button, coin_store_button, comic_button, rate_button});
  // With the menu at the origin, its buttons' positions are screen positions.
  menu->setPosition(0, 0);
  // Roles are found by walking the menu's children, so the menu must exist first. Only the sound
  // toggle gets a role here; the other buttons are told apart by tag.
  set_roles(menu, {{kSoundToggle, ButtonRole::Sound}});
  addChild(menu, 1);

  // Over the drifting clouds (added before it at the same z).
  coins_board = add_coins_board(this, screen_size, scale_y, 999);
  coins_label = add_coins_label(this, *coins_board, screen_size, scale_y,
                                engine::Director::get()->settings().getInt("coins"));
}

void MainPage::animate_All_Nodes() {
  const float width = screen_size.width;
  for (engine::Node* n : std::initializer_list<engine::Node*>{
           sound_toggle, leaderboard_button, twitter_button, facebook_button, store_button, play_button,
           rate_button, comic_button}) {
    // Starts one screen width to the right and moves back by the same width, which ends at the
    // place set_button_sprites chose.
    n->setPositionX(n->getPositionX() + width);
    n->runAction(engine::EaseBackOut::create(engine::MoveBy::create(slide_time, {-width, 0})));
  }
  car_body->setPositionX(car_body->getPositionX() - width);
  // FireCannon runs as the last step of the slide, so the logo is not created until the car is in
  // place.
  car_body->runAction(engine::Sequence::create(
      {engine::MoveBy::create(slide_time, {width, 0}), engine::CallFuncN::create([this](engine::Node*) { FireCannon(); })}));
  // The invisible button moves exactly as the board and label do, which keeps it over them during
  // the slide.
  for (engine::Node* n : std::initializer_list<engine::Node*>{coins_board, coin_store_button, coins_label}) {
    n->setPositionX(n->getPositionX() + width);
    n->runAction(engine::MoveBy::create(slide_time, {-width, 0}));
  }
}

void MainPage::FireCannon() {
  const float height = screen_size.height;
  // Must be assigned before title_x is called below, because that measures the logo's picture.
  title_logo = engine::Sprite::create("name_main_page1.png");
  title_logo->setScale(scale_y / 20);
  title_logo->setPosition(101, 193);
  addChild(title_logo, 996);
  title_logo->runAction(engine::RepeatForever::create(engine::Animate::create(title_animation)));
  // The move is practically a jump to the resting place while the logo is still tiny;
  // FireCannonEnded then grows it there.
  title_logo->runAction(engine::Sequence::create({engine::MoveTo::create(0.001f, {title_x(), 0.65f * height}),
                                                  engine::CallFuncN::create([this](engine::Node* n) { FireCannonEnded(n); })}));
  // These turns go to fixed angles. title_x counts on the 5 degrees, so change both together.
  title_logo->runAction(engine::RepeatForever::create(
      engine::Sequence::create({engine::RotateTo::create(1, -5), engine::RotateTo::create(1, 5)})));
}

float MainPage::title_x() const {
  const float width = screen_size.width, grown = grown_title_scale(screen_size.height, scale_y);
  // The logo swings 5 degrees each way: its widest reach across is the turned picture's hull.
  const engine::Size logo = title_logo ? title_logo->getContentSize() : engine::Size();
  const float turn = 5 * 3.14159265f / 180;
  // Half the width of the box around the turned logo. For a 1000 x 400 picture grown to 1.3 this
  // is (996.2 + 34.9) / 2 * 1.3, about 670.
  const float half_logo = (logo.width * std::cos(turn) + logo.height * std::sin(turn)) / 2 * grown;
  // The big buttons' left edge where they come to rest (set_button_sprites).
  const engine::Size play = play_button ? play_button->getContentSize() : engine::Size();
  // Repeats the play button's resting place from set_button_sprites rather than reading its
  // position, which is off to the side during the slide. At scale 1 on a 2048-pixel screen, a
  // picture 300 wide gives 2048 - 300 - 195 = 1553.
  const float buttons_left = width - play.width * scale_x - play.width / 2 * 1.3f * scale_y;
  // With those numbers the logo may reach 1553 - 10 = 1543, so its centre goes to about 873
  // instead of the middle at 1024.
  return std::min(width / 2, buttons_left - 10 * scale_y - half_logo);
}

void MainPage::FireCannonEnded(engine::Node* logo) {
  const float height = screen_size.height, x = title_x();
  logo->runAction(engine::EaseBackOut::create(engine::ScaleTo::create(1, grown_title_scale(height, scale_y))));
  // Both moves name absolute points and use the same title_x as the jump in FireCannon, so the
  // bobbing neither drifts nor shifts the logo sideways. It can run beside the growth and the
  // swing because they change scale and rotation, not position.
  logo->runAction(engine::RepeatForever::create(
      engine::Sequence::create({engine::MoveTo::create(1, {x, 0.65f * height + 10}),
                                engine::MoveTo::create(1, {x, 0.65f * height - 10})})));
}

void MainPage::run_path() {
  for (auto* road : {road_a.get(), road_b.get()}) {
    road->setPositionX(road->getPositionX() - 2);
    const float half = road->getContentSize().width / 2 * scale_x;
    // A tile whose right edge is under 5 pixels goes back with its left edge on the screen's right
    // edge. With a 2048-pixel screen and a half width of 1024, a centre at -1018 stays, while
    // -1020 becomes 3072.
    if (road->getPositionX() + half < 5) road->setPositionX(screen_size.width + half);
  }
}

void MainPage::button_pressed(engine::MenuItem* button) {
  auto& settings = engine::Director::get()->settings();
  // Checked before the sound toggle flips the setting: switching off clicks, switching on is silent.
  play_effect("buttons.mp3");
  const int tag = button->getTag();
  press_bounce(button, (tag == kPlayButton || tag == kStoreButton) ? 1.3f * scale_y : scale_y);

  switch (tag) {
    case kPlayButton:
      // The first press of Play shows the comic and later ones start the run. The flag is stored
      // before the comic opens, so leaving it early still counts. from_comic is 0 on this path and
      // 1 from the comic button, which tells the two apart.
      if (settings.getInt("comic_show") == 1) {
        change_scene(GameScene::scene());
      } else {
        settings.setInt("from_comic", 0);
        settings.setInt("comic_show", 1);
        change_scene(Comic::scene());
      }
      break;
    case kStoreButton:
      change_scene(Store::scene());
      break;
    case kLeaderboardButton:
      send_message("leader_board", {}, [this](const engine::Dictionary& d) { leader_board(d); });
      break;
    case kSoundToggle:
      if (settings.getInt("sound_on") == 1) {
        settings.setInt("sound_on", 0);
        engine::Director::get()->audio().stopMusic();
      } else {
        // Stored before play_music, which does nothing unless sound_on is already 1.
        settings.setInt("sound_on", 1);
        play_music("main.mp3", 0.5f);
      }
      break;
    case kFacebookButton:
      send_message("open_url", {{"url", engine::Director::get()->config("facebook_url")}},
                   [this](const engine::Dictionary& d) { open_url(d); });
      break;
    case kTwitterButton:
      send_message("open_url", {{"url", engine::Director::get()->config("twitter_url")}},
                   [this](const engine::Dictionary& d) { open_url(d); });
      break;
    case kCoinStoreButton:
      change_scene(StoreCoins::scene());
      break;
    case kComicButton:
      settings.setInt("from_comic", 1);
      change_scene(Comic::scene());
      break;
    case kRateButton:
      send_message("rate_app", {{"url", engine::Director::get()->config("store_url")}},
                   [this](const engine::Dictionary& d) { rate_app(d); });
      break;
    default:
      break;
  }
}

// send_message registers a callback for each message, and these empty ones serve where the page
// has nothing to do with the reply.
void MainPage::hide_google_banner(const engine::Dictionary&) {}
void MainPage::leader_board(const engine::Dictionary&) {}
void MainPage::open_url(const engine::Dictionary&) {}
void MainPage::rate_app(const engine::Dictionary&) {}
