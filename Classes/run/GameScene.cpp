// The run's screen: creation, set-up of the sky and the HUD, the small helpers every group
// shares, and the state the automation interface shows.
#include "run/GameScene.h"

#include <algorithm>
#include <string>

#include "screens/ScreenCommon.h"
#include "rules/GameRules.h"

using namespace run_ids;

using engine::Color3B;
using engine::Director;
using engine::Vec2;

using screen_common::settings;

// ---- Creation and destruction ------------------------------------------------------------

engine::Ptr<engine::Scene> GameScene::scene() {
  engine::Ptr<engine::Scene> scene = engine::Scene::create();
  // When set-up fails the scene still comes back, without a run in it.
  if (Ptr<GameScene> layer = create()) scene->addChild(layer);
  return scene;
}

engine::Ptr<GameScene> GameScene::create() {
  Ptr<GameScene> layer = engine::make<GameScene>();
  if (!layer->init()) return nullptr;
  return layer;
}

// Builds a run in a fixed order: per-run settings, the parts' own `start`, the random seed, the
// sky and HUD, the car, then the refill countdowns. Later steps use what earlier ones set, so
// check both before moving one. It returns false only when the base screen fails, before anything
// here is changed.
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
  enemy_switches.assign(15, 0);

  gun.start();
  // Must be set before `add_sky`, which divides by it to time the clouds.
  cloud_speed = 80;
  // Makes the animation that `Car::drive_in` appends to, so it has to come before `add_car`.
  car.start();
  missiles.start();
  monsters.start();
  witches.start();
  health_packs.start();
  birds.start();
  ground.start();

  // Seeded before the shop can close and start the spawners. Where the host fixes the seed, a run
  // can repeat its draws.
  random.seed(engine::seedFromTime());

  stage = 1;

  set_menu_and_display();
  ending.prefetch_pictures();

  add_car();

  cannon.reset_countdown();
  rocket.reset_countdown();
  // Needs the HUD built and both countdowns reset, as it is given their seconds.
  hud.add_refill_countdowns(cannon.refill_seconds(), rocket.refill_seconds());

  // Play does not start here: the shop opens 0.8 s later, and its closing starts the distance and
  // the spawners.
  scheduleOnce(GAME_TIMER_NAMED("cretae_ingame_store", create_run_shop), 0.8f);
  return true;
}

// ---- Layout ----------------------------------------------------------------------------------

void GameScene::set_menu_and_display() {
  add_sky();
  hud.build();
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
    // Factors above 1 put each cloud's start beyond the right edge, at 1.25, 1.5 or 1.75 screen
    // widths.
    Vec2 start(c.x_factor * width, c.y_factor * height);
    cloud->setPosition(start);
    cloud->setScale(scale_y, scale_y);
    addChild(cloud, 0, c.tag);
    // At speed 80 a screen 1000 wide gives the first cloud 1.5 * 1000 / 80 = 18.75 s. The stretch
    // past the left edge is not counted, so it moves slightly faster than `cloud_speed`.
    float duration = c.x_factor * width / float(cloud_speed);
    // The zero-length move jumps back to the start once the cloud has passed the left edge, so the
    // return is not seen as a drift.
    cloud->runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::MoveTo::create(duration, Vec2(-cloud->getContentSize().width * scale_x, c.y_factor * height)),
        engine::MoveTo::create(0, start),
    })));
  }

  Ptr<engine::Sprite> sun = engine::Sprite::create("sun.jpg");
  engine::Size sun_size = sun->getContentSize();
  // Half its size in from both edges puts the sun in the top right corner: 200 wide at scale 1 on
  // a screen of 1000 gives x = 900.
  sun->setPosition(width - sun_size.width / 2 * scale_x, height - sun_size.height / 2 * scale_y);
  sun->setScale(scale_y, scale_y);
  // Below the clouds' 0, so they pass in front of the sun.
  addChild(sun, -1);
  sun->runAction(engine::RepeatForever::create(
      engine::Sequence::create({engine::FadeTo::create(2, 127), engine::FadeTo::create(2, 255)})));
}

void GameScene::make_visible(Node* node) { node->setVisible(true); }

void GameScene::make_invisible(Node* node) { node->setVisible(false); }

// ---- Shared helpers --------------------------------------------------------------------------

void GameScene::play_effect(const char* file) {
  if (!screen_common::sound_on()) return;
  engine::Audio& audio = Director::get()->audio();
  // The volume is set on the shared audio object, so it is set again before each effect in case
  // other code changed it.
  audio.setEffectsVolume(2.5f);
  audio.playEffect(file);
}

void GameScene::press_bounce(Node* node) { screen_common::press_bounce(node, scale_y); }

void GameScene::send_message(const std::string& name, engine::Dictionary params) {
  screen_common::send_message(name, std::move(params), [](const engine::Dictionary&) {});
}

int GameScene::refill_seconds(int level) { return rules::kRefillSeconds.at(level); }

void GameScene::show_balance(int coins) {
  hud.show_coins();
  shop.show_balance(coins);
}

// ---- Automation state ------------------------------------------------------------------------

void GameScene::inspect(StateVisitor& v) const {
  Screen::inspect(v);
  v.field("fire_target", gun.target());
  v.field("cannon_refill_seconds", cannon.refill_seconds());
  v.field("rocket_refill_seconds", rocket.refill_seconds());
  v.field("bird_time_offset", birds.time_offset());
  v.field("cloud_speed", cloud_speed);
  v.field("missile_speed", missiles.speed());
  // The keys stay as they are when code is renamed: "flappy" keys report the witches, "missile2"
  // keys the second missile spawner.
  v.field("flappy_speed", witches.speed());
  v.field("monster_speed", monsters.speed());
  v.field("ground_time_offset", ground.time_offset());
  v.field("bullet_flight_time", gun.flight_time());
  v.field("bullet_speed", gun.bullet_speed());
  v.field("car_health", car.health());
  v.field("is_paused", ending.paused());
  v.field("cannon_ball_active", cannon.in_flight());
  v.field("rocket_active", rocket.in_flight());
  v.field("cannon_ball_dx", cannon.ball_dx());
  v.field("cannon_ball_dy", cannon.ball_dy());
  v.field("stage", stage);
  // `missiles` is built with these same draws, so a missile of the first spawner may have written
  // them last.
  v.field("flappy_fraction", witches.draws().fraction);
  v.field("flappy_side_roll", witches.draws().side_roll);
  v.field("missile2_fraction", missiles.second_draws().fraction);
  v.field("missile2_side_roll", missiles.second_draws().side_roll);
  v.field("monster_target_x", monsters.target_x());
  v.field("monster_target_y", monsters.target_y());
  v.field("monster_ball_speed", monsters.fireball_speed());
  v.field("monster_on", monsters.fighting());
  v.field("booster_on", booster.on());
  v.field("car_down", ending.car_down());
  v.field("health_packet_speed", health_packs.fall_speed());
  v.field("booster_distance", booster.distance());
  v.field("road_step", road.step());
  v.field("store_booster_seconds", shop.booster_seconds());
  v.field("touch_enabled", isTouchEnabled());
  v.records("enemies", int(enemies.size()), [this](int i, StateVisitor& e) {
    // The list must hold no null pointers, as each entry is dereferenced unchecked.
    const CustomSprite& enemy = *enemies[size_t(i)];
    e.field("type", enemy.get_type());
    e.field("category", enemy.get_category());
    e.field("power", enemy.get_power());
    e.field("x", enemy.getPositionX());
    e.field("y", enemy.getPositionY());
  });
  v.field("projectiles", int(projectiles.size()));
  v.field("health_packets", int(health_packs.packs().size()));
  v.field("enemy_switches", enemy_switches);
}
