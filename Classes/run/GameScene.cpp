// The run's screen: creation, set-up of the sky, buttons, HUD labels and health bars, the
// small helpers every group shares, and the state the automation interface shows.
#include "run/GameScene.h"

#include <algorithm>
#include <string>

#include "screens/ScreenCommon.h"
#include "rules/GameRules.h"

using namespace run_ids;

using engine::Color3B;
using engine::Director;
using engine::Vec2;

namespace {

// Heads-up display z-order and font.
constexpr const char* kFont = "SketchBlock.ttf";

using screen_common::settings;

/// The press bounce around `scale`, repeated for ever.
engine::Ptr<engine::Action> pulse(float scale) {
  return engine::RepeatForever::create(screen_common::bounce(scale));
}

}  // namespace

// ---- Creation and destruction ------------------------------------------------------------

engine::Ptr<engine::Scene> GameScene::scene() {
  engine::Ptr<engine::Scene> scene = engine::Scene::create();
  if (Ptr<GameScene> layer = create()) scene->addChild(layer);
  return scene;
}

engine::Ptr<GameScene> GameScene::create() {
  Ptr<GameScene> layer = engine::make<GameScene>();
  if (!layer->init()) return nullptr;
  return layer;
}

bool GameScene::init() {
  if (!Screen::init()) return false;
  engine::SettingsStore& store = settings();

  screen_common::play_music("ingame.mp3", 0.4f);

  // Per-run keys: stocks, the continue price, the monster counter, distance and bought items.
  store.setInt("total_cannons", rules::kCannonsAtStart);
  store.setInt("total_rockets", rules::kRocketsAtStart);
  store.setInt("save_coins", rules::kContinuePriceAtStart);
  store.setInt("monster_no", 0);
  store.setInt("distance", 0);
  store.setInt("double_damage", 0);
  store.setInt("double_damage_timer", 0);
  store.setInt("triple_damage", 0);
  store.setInt("triple_damage_timer", 0);
  store.setInt("booster", 0);

  enemies.clear();
  projectiles.clear();
  health_packets.clear();
  enemy_switches.assign(15, 0);
  car_animation = engine::Animation::create(0.07f, true);

  bullet_speed = int(1920 * scale_y);
  cloud_speed = 80;
  car_health = max_car_health();
  road_step = 2;
  missile_speed = int(1200 * scale_y);
  monster_speed = int(1000 * scale_y);
  flappy_speed = int(1000 * scale_y);
  monster_ball_speed = int(1000 * scale_y);
  health_packet_speed = int(700 * scale_y);
  bird_time_offset = 0;
  ground_time_offset = 0;

  random.seed(engine::seedFromTime());

  cannon_ball_active = false;
  booster_on = false;
  rocket_active = false;
  booster_distance = 0;
  stage = 1;

  set_menu_and_display();
  ending.prefetch_pictures();

  initialize_car_animation();
  add_car();

  cannon_refill_seconds = refill_seconds(store.getInt("cannon"));
  rocket_refill_seconds = refill_seconds(store.getInt("rocket"));
  const float height = screen_size.height;

  // A countdown starts at its longest text and only shrinks: placed left of its button's centre,
  // but never so far that its first digit runs off the screen's left edge.
  auto countdown_x = [this](engine::Node* button, engine::Label* label) {
    return std::max(button->getPositionX() - 40 * scale_y, label->getContentSize().width / 2 + 10 * scale_y);
  };
  cannon_refill_label = engine::Label::create(screen_common::format_int("%d", cannon_refill_seconds), kFont, 100 * scale_y);
  cannon_refill_label->setPosition(countdown_x(cannon_button.get(), cannon_refill_label.get()), 0.45f * height);
  cannon_refill_label->setColor(Color3B::black());
  cannon_refill_label->setOutline(Color3B(255, 246, 214), 8 * scale_y);  // legible on the dark-red button
  cannon_refill_label->setVisible(false);
  addChild(cannon_refill_label, kHudZ);
  rocket_refill_label = engine::Label::create(screen_common::format_int("%d", rocket_refill_seconds), kFont, 100 * scale_y);
  rocket_refill_label->setPosition(countdown_x(rocket_button.get(), rocket_refill_label.get()), 0.67f * height);
  rocket_refill_label->setColor(Color3B::black());
  rocket_refill_label->setOutline(Color3B(255, 246, 214), 8 * scale_y);  // legible on the dark-red button
  rocket_refill_label->setVisible(false);
  addChild(rocket_refill_label, kHudZ);

  cannon_button_empty = engine::Sprite::create("canon_red.png");
  cannon_button_empty->setPosition(cannon_button->getPosition());
  cannon_button_empty->setScale(scale_y, scale_y);
  cannon_button_empty->setVisible(false);
  addChild(cannon_button_empty, kEmptyButtonZ);
  rocket_button_empty = engine::Sprite::create("rocket_red.png");
  rocket_button_empty->setPosition(rocket_button->getPosition());
  rocket_button_empty->setScale(scale_y, scale_y);
  rocket_button_empty->setVisible(false);
  addChild(rocket_button_empty, kEmptyButtonZ);

  scheduleOnce(GAME_TIMER_NAMED("cretae_ingame_store", create_run_shop), 0.8f);
  return true;
}

// ---- Layout ----------------------------------------------------------------------------------

void GameScene::set_menu_and_display() {
  add_sky();
  add_hud_buttons();
  add_hud_labels();
  add_health_bars();
  add_booster_distance_label();
}

void GameScene::add_sky() {
  const float width = screen_size.width, height = screen_size.height;

  // Sky: background, three clouds drifting left in a loop, and a slowly pulsing sun.
  Ptr<engine::Sprite> background = engine::Sprite::create("background.jpg");
  background->setPosition(width / 2, height / 2);
  // A picture of the 2048 x 1536 design size, stretched over the screen.
  background->setScale(scale_x, scale_y);
  addChild(background, kBackgroundZ);

  struct Cloud {
    const char* picture;
    float x_factor, y_factor;
    int tag;
  };
  for (Cloud c : {Cloud{"cloud1.png", 1.5f, 0.65f, 98}, Cloud{"cloud2.png", 1.25f, 0.75f, 99},
                  Cloud{"cloud3.png", 1.75f, 0.85f, 100}}) {
    Ptr<engine::Sprite> cloud = engine::Sprite::create(c.picture);
    Vec2 start(c.x_factor * width, c.y_factor * height);
    cloud->setPosition(start);
    cloud->setScale(scale_y, scale_y);
    addChild(cloud, 0, c.tag);
    float duration = c.x_factor * width / float(cloud_speed);
    cloud->runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::MoveTo::create(duration, Vec2(-cloud->getContentSize().width * scale_x, c.y_factor * height)),
        engine::MoveTo::create(0, start),
    })));
  }

  Ptr<engine::Sprite> sun = engine::Sprite::create("sun.jpg");
  engine::Size sun_size = sun->getContentSize();
  sun->setPosition(width - sun_size.width / 2 * scale_x, height - sun_size.height / 2 * scale_y);
  sun->setScale(scale_y, scale_y);
  addChild(sun, -1);
  sun->runAction(engine::RepeatForever::create(
      engine::Sequence::create({engine::FadeTo::create(2, 127), engine::FadeTo::create(2, 255)})));
}

void GameScene::add_hud_buttons() {
  engine::SettingsStore& store = settings();
  const float width = screen_size.width, height = screen_size.height;

  // Buttons, all in one menu.
  auto press = [this](engine::MenuItem* item) { button_pressed(item); };
  Ptr<engine::MenuItemImage> pause_on = engine::MenuItemImage::create("pause_button.jpg", "pause_button.jpg", nullptr);
  Ptr<engine::MenuItemImage> pause_off = engine::MenuItemImage::create("pause_button.jpg", "pause_button.jpg", nullptr);
  Ptr<engine::MenuItemToggle> pause_toggle = engine::MenuItemToggle::create(press, {pause_on, pause_off});
  engine::Size pause_size = pause_on->getContentSize();
  pause_toggle->setTag(kPauseButton);
  pause_toggle->setPosition(pause_size.width / 2 * scale_x, height - pause_size.height / 2 * scale_y);
  pause_toggle->setScale(scale_y, scale_y);

  cannon_button = engine::MenuItemImage::create("canon.png", "canon.png", press);
  cannon_button->setTag(kCannonButton);
  cannon_button->setPosition(cannon_button->getContentSize().width / 2 * scale_x, 0.45f * height);
  cannon_button->setScale(scale_y, scale_y);
  cannon_button->setColor(store.getInt("total_cannons") < 1 ? Color3B::red() : Color3B::green());

  rocket_button = engine::MenuItemImage::create("rocket_btn.png", "rocket_btn.png", press);
  rocket_button->setTag(kRocketButton);
  rocket_button->setPosition(rocket_button->getContentSize().width / 2 * scale_x, 0.67f * height);
  rocket_button->setScale(scale_y, scale_y);
  rocket_button->setColor(store.getInt("total_rockets") < 1 ? Color3B::red() : Color3B::green());

  booster_button = engine::MenuItemImage::create("boost_button.png", "boost_button.png", press);
  engine::Size booster_size = booster_button->getContentSize();
  Vec2 booster_point(width / 2, height - booster_size.height * scale_y);
  booster_button->setTag(kBoosterButton);
  booster_button->setPosition(booster_point);
  booster_button->setScale(scale_y, scale_y);
  booster_button->runAction(pulse(scale_y));
  booster_button->setVisible(store.getInt("booster") >= 1);

  double_damage_button = engine::MenuItemImage::create("2x_damage.png", "2x_damage.png", press);
  double_damage_button->setTag(kDoubleDamageButton);
  double_damage_button->setPosition(booster_point);
  double_damage_button->setScale(scale_y, scale_y);
  double_damage_button->runAction(pulse(scale_y));
  double_damage_button->setVisible(false);

  triple_damage_button = engine::MenuItemImage::create("3x_damage.png", "3x_damage.png", press);
  triple_damage_button->setTag(kTripleDamageButton);
  triple_damage_button->setPosition(booster_point);
  triple_damage_button->setScale(scale_y, scale_y);
  triple_damage_button->runAction(pulse(scale_y));
  triple_damage_button->setVisible(false);

  Ptr<engine::Menu> menu = engine::Menu::create(
      {pause_toggle, cannon_button, booster_button, rocket_button, double_damage_button, triple_damage_button});
  menu->setPosition(0, 0);
  set_roles(menu, {{kPauseButton, ButtonRole::Pause},
                   {kCannonButton, ButtonRole::FireCannon},
                   {kRocketButton, ButtonRole::FireRocket}});
  addChild(menu, kHudMenuZ);
}

void GameScene::add_hud_labels() {
  engine::SettingsStore& store = settings();
  const float width = screen_size.width, height = screen_size.height;
  const engine::Size booster_size = booster_button->getContentSize();

  // Labels.
  booster_count_label = engine::Label::create(screen_common::format_int(" x %d", store.getInt("booster")), kFont, 150 * scale_y);
  booster_count_label->setPosition(width / 2 + booster_size.width * 0.75f * scale_x,
                                   height - booster_size.height * scale_y);
  booster_count_label->setColor(Color3B::blue());
  booster_count_label->runAction(pulse(booster_count_label->getScaleX()));
  booster_count_label->setVisible(store.getInt("booster") >= 1);
  addChild(booster_count_label, kHudZ);

  distance_label = engine::Label::create(screen_common::format_int("Distance: %d m", store.getInt("distance")), kFont, 50 * scale_y);
  distance_label->setColor(Color3B::black());
  place_hud_label(distance_label, 0.9f);
  addChild(distance_label, kHudZ);

  coins_label = engine::Label::create(screen_common::format_int("Coins : %d", store.getInt("coins")), kFont, 50 * scale_y);
  coins_label->setColor(Color3B::black());
  place_hud_label(coins_label, 0.85f);
  addChild(coins_label, kHudZ);

  cannon_count_label = engine::Label::create(screen_common::format_int("x %d", store.getInt("total_cannons")), kFont, 70 * scale_y);
  cannon_count_label->setPosition(
      cannon_button->getContentSize().width * scale_x + cannon_count_label->getContentSize().width / 2 * scale_x,
      0.45f * height);
  cannon_count_label->setColor(Color3B::black());
  addChild(cannon_count_label, kHudZ);

  rocket_count_label = engine::Label::create(screen_common::format_int("x %d", store.getInt("total_rockets")), kFont, 70 * scale_y);
  rocket_count_label->setPosition(
      rocket_button->getContentSize().width * scale_x + rocket_count_label->getContentSize().width / 2 * scale_x,
      0.67f * height);
  rocket_count_label->setColor(Color3B::black());
  addChild(rocket_count_label, kHudZ);

  health_label = engine::Label::create("Health:", kFont, 50 * scale_y);
  health_label->setPosition(0.35f * width, 0.98f * height - health_label->getContentSize().height / 2 * scale_y);
  health_label->setColor(Color3B::black());
  addChild(health_label, kHudZ);

  monster_label = engine::Label::create("Monster:", kFont, 50 * scale_y);
  engine::Size monster_label_size = monster_label->getContentSize();
  monster_label->setPosition(width / 2 + monster_label_size.width * scale_x + 100 * scale_x,
                             0.98f * height - monster_label_size.height / 2 * scale_y);
  monster_label->setColor(Color3B::red());
  monster_label->setVisible(false);
  addChild(monster_label, kHudZ);

}

void GameScene::add_health_bars() {
  const float height = screen_size.height;

  // Health bars: an invisible anchor fixes where each bar's left end sits; the bars shrink
  // from the right by their x scale.
  const float margin = height >= 700 ? 20 : 50;
  auto make_bar = [&]() {
    Ptr<engine::Sprite> bar = engine::Sprite::create("healthbar.jpg");
    bar->setScale(scale_y, scale_y);
    addChild(bar, 0);
    return bar;
  };
  health_bar_anchor = make_bar();
  const float bar_width = health_bar_anchor->getContentSize().width;
  health_bar_anchor->setPosition(health_label->getPositionX() - health_label->getContentSize().width / 2 * scale_y -
                                     bar_width / 2 * scale_y - margin * scale_y,
                                 0.93f * height);
  health_bar_anchor->setVisible(false);

  monster_health_bar_anchor = make_bar();
  monster_health_bar_anchor->setPosition(monster_label->getPositionX() - monster_label->getContentSize().width / 2 * scale_y -
                                             bar_width / 2 * scale_y - margin * scale_y,
                                         0.93f * height);
  monster_health_bar_anchor->setVisible(false);

  health_bar = make_bar();
  health_bar->setPosition(health_bar_anchor->getPositionX() + bar_width * scale_y, 0.93f * height);

  monster_health_bar = make_bar();
  monster_health_bar->setPosition(monster_health_bar_anchor->getPositionX() + bar_width * scale_y, 0.93f * height);
  monster_health_bar->setColor(Color3B::red());
  monster_health_bar->setVisible(false);
}

void GameScene::add_booster_distance_label() {
  // The metres counted under the speed booster, shown big while it runs.
  booster_distance_label = engine::Label::create(screen_common::format_int("%d", booster_distance), kFont, 130 * scale_y);
  booster_distance_label->setPosition(screen_size.width / 2, 0.85f * screen_size.height);
  booster_distance_label->setColor(Color3B::red());
  booster_distance_label->setVisible(false);
  addChild(booster_distance_label, kHudZ);
}

void GameScene::place_hud_label(engine::Label* label, float height_fraction) {
  engine::Size size = label->getContentSize();
  label->setPosition(size.width / 2 * scale_x + 100 * scale_x, height_fraction * screen_size.height - size.height * scale_y);
}

void GameScene::make_visible(Node* node) { node->setVisible(true); }

void GameScene::make_invisible(Node* node) { node->setVisible(false); }

// ---- Shared helpers --------------------------------------------------------------------------

void GameScene::play_effect(const char* file) {
  if (!screen_common::sound_on()) return;
  engine::Audio& audio = Director::get()->audio();
  audio.setEffectsVolume(2.5f);
  audio.playEffect(file);
}

void GameScene::press_bounce(Node* node) { screen_common::press_bounce(node, scale_y); }

void GameScene::send_message(const std::string& name, engine::Dictionary params) {
  screen_common::send_message(name, std::move(params), [](const engine::Dictionary&) {});
}

int GameScene::max_car_health() const { return rules::kCarHealth.at(settings().getInt("car")); }

int GameScene::refill_seconds(int level) { return rules::kRefillSeconds.at(level); }

void GameScene::show_balance(int coins) {
  refresh_coins_label();
  shop.show_balance(coins);
}

void GameScene::refresh_coins_label(const char* pattern) {
  if (!coins_label) return;
  coins_label->setString(screen_common::format_int(pattern, settings().getInt("coins")));
  place_hud_label(coins_label, 0.85f);
}

// ---- Automation state ------------------------------------------------------------------------

void GameScene::inspect(StateVisitor& v) const {
  Screen::inspect(v);
  v.field("fire_target", fire_target);
  v.field("cannon_refill_seconds", cannon_refill_seconds);
  v.field("rocket_refill_seconds", rocket_refill_seconds);
  v.field("bird_time_offset", bird_time_offset);
  v.field("cloud_speed", cloud_speed);
  v.field("missile_speed", missile_speed);
  v.field("flappy_speed", flappy_speed);
  v.field("monster_speed", monster_speed);
  v.field("ground_time_offset", ground_time_offset);
  v.field("bullet_flight_time", bullet_flight_time);
  v.field("bullet_speed", bullet_speed);
  v.field("car_health", car_health);
  v.field("is_paused", ending.paused());
  v.field("cannon_ball_active", cannon_ball_active);
  v.field("rocket_active", rocket_active);
  v.field("cannon_ball_dx", cannon_ball_dx);
  v.field("cannon_ball_dy", cannon_ball_dy);
  v.field("stage", stage);
  v.field("flappy_fraction", flappy_fraction);
  v.field("flappy_side_roll", flappy_side_roll);
  v.field("missile2_fraction", second_missile_fraction);
  v.field("missile2_side_roll", second_missile_side_roll);
  v.field("monster_target_x", monster_target_x);
  v.field("monster_target_y", monster_target_y);
  v.field("monster_ball_speed", monster_ball_speed);
  v.field("monster_on", monster_on);
  v.field("booster_on", booster_on);
  v.field("car_down", ending.car_down());
  v.field("health_packet_speed", health_packet_speed);
  v.field("booster_distance", booster_distance);
  v.field("road_step", road_step);
  v.field("store_booster_seconds", shop.booster_seconds());
  v.field("touch_enabled", isTouchEnabled());
  v.records("enemies", int(enemies.size()), [this](int i, StateVisitor& e) {
    const CustomSprite& enemy = *enemies[size_t(i)];
    e.field("type", enemy.get_type());
    e.field("category", enemy.get_category());
    e.field("power", enemy.get_power());
    e.field("x", enemy.getPositionX());
    e.field("y", enemy.getPositionY());
  });
  v.field("projectiles", int(projectiles.size()));
  v.field("health_packets", int(health_packets.size()));
  v.field("enemy_switches", enemy_switches);
}
