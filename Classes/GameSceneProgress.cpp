// The run's timers, the distance counter and the difficulty stages that switch enemies on.

#include "GameScene.h"
#include "ScreenCommon.h"

using engine::Director;

namespace {

// Spawn values per stage, entries 0 to 9 (10 to 14 stay 0): ground bounds 0-3, witches 4,
// birds 5, missiles 6, more ground bounds 7-9. The last row holds from stage 7 on.
constexpr int kStageSwitches[7][10] = {
    {80, 0, 0, 0, 0, 100, 0, 0, 0, 0},         {60, 80, 0, 0, 0, 100, 0, 0, 0, 0},
    {20, 40, 60, 0, 100, 80, 0, 0, 0, 0},      {20, 40, 60, 80, 100, 90, 0, 0, 0, 0},
    {20, 40, 60, 80, 100, 90, 100, 100, 0, 0}, {10, 30, 50, 60, 100, 80, 100, 80, 100, 0},
    {10, 20, 30, 40, 60, 80, 100, 60, 80, 100},
};

/// The monster number the fixed distances bring, or 0.
constexpr int kMonsterPrefetchMetres = 40;

int fixed_monster(int d) {
  switch (d) {
    case 300: return 1;
    case 600: return 2;
    case 900: return 3;
    case 1200: return 4;
    case 1500: return 5;
    case 1800: return 6;
    case 2100: return 7;
    default: return 0;
  }
}

/// Beyond 2150 m monsters come ever more often.
bool random_monster_due(int d) {
  if (d > 3120) return d % 50 == 0;
  if (d >= 2721) return d % 100 == 0;
  if (d >= 2151) return d % 150 == 0;
  return false;
}

}  // namespace

void GameScene::run_schedulers() {
  schedule(GAME_TIMER(add_missiles), 7.0f);
  schedule(GAME_TIMER(add_missiles2), 7.1f);
  schedule(GAME_TIMER(add_flappy), 7.0f);
  schedule(GAME_TIMER(add_birds_to_screen), 2.5f);
  schedule(GAME_TIMER(add_birds_to_screen_from_up), 2.5f);
  schedule(GAME_TIMER(add_ground_enemies), 1.0f);
  // Under the speed booster nothing can hit the car: the tick stays off.
  if (!booster_on) schedule(GAME_TIMER(game_over), 0.01f);
}

void GameScene::stop_schedulers() {
  for (const char* name : {"add_birds_to_screen", "add_birds_to_screen_from_up", "add_ground_enemies", "add_missiles",
                           "add_missiles2", "add_flappy", "game_over"})
    unschedule(name);
}

void GameScene::update_distance() {
  engine::SettingsStore& store = Director::get()->settings();
  const int d = screen_common::add_to_count("distance", 1);
  screen_common::add_to_count("total_distance", 1);

  distance_label->setString(screen_common::format_int("Distance: %d m", d));
  place_hud_label(distance_label, 0.9f);
  booster_distance_label->setString(screen_common::number_text(d, true));

  if (d % 300 == 0) {
    ++stage;
    enimies_appearing_logic();
  }
  if (booster_on) return;

  // A monster's pictures are asked for ahead (10 s at the usual pace), so that a browser has
  // decoded them when it comes instead of holding the run up for them.
  if (int coming = fixed_monster(screen_common::saturated_add(d, kMonsterPrefetchMetres)))
    CustomSprite::prefetch_monster(coming);
  // Each check on its own: 1200 m both drops a health pack and brings monster 4.
  if (d == 1275) witches_burst();
  if (d % 400 == 0) drop_health_packet();
  if (int number = fixed_monster(d)) {
    store.setInt("monster_on_screen", 1);
    store.setInt("monster_no", number);
    add_monster();
  }
  if (random_monster_due(d)) {
    const int k = int(random.next() % 70);
    store.setInt("monster_no", k < 60 ? k / 10 + 1 : 7);
    store.setInt("monster_on_screen", 1);
    add_monster();
  }
}

void GameScene::update_booster_distance_label() {
  booster_distance_label->setVisible(true);
  ++booster_distance;
}

void GameScene::enimies_appearing_logic() {
  const int row = stage < 1 ? 0 : stage > 7 ? 6 : stage - 1;
  if (enemy_switches.size() < 15) enemy_switches.resize(15, 0);
  for (int i = 0; i < 10; ++i) enemy_switches[size_t(i)] = kStageSwitches[row][i];
}

void GameScene::reschedule_everything() { cannon_ball_active = false; }

float GameScene::RandomFloat(float lo, float hi) {
  const float r = float(random.next());
  return lo + (r / 2147483648.0f) * (hi - lo);
}
