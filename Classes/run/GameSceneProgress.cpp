// The run's timers, the distance counter and the difficulty stages that switch enemies on.

#include "run/GameScene.h"
#include "screens/ScreenCommon.h"
#include "rules/GameRules.h"

using engine::Director;

namespace {

/// The monster number the fixed distances bring, or 0.
int fixed_monster(int d) {
  const int step = d - rules::kFirstMonsterMetres;
  if (step < 0 || step % rules::kMonsterStepMetres != 0) return 0;
  const int number = step / rules::kMonsterStepMetres + 1;
  return number <= rules::kFixedMonsters ? number : 0;
}

/// Beyond the fixed monsters, random ones come ever more often.
bool random_monster_due(int d) {
  for (const rules::RandomMonsters& r : rules::kRandomMonsters)
    if (d >= r.from) return d % r.every == 0;
  return false;
}

}  // namespace

void GameScene::run_schedulers() {
  schedule(GAME_TIMER(add_missiles), rules::kMissileInterval);
  schedule(GAME_TIMER_NAMED("add_missiles2", add_second_missile), rules::kSecondMissileInterval);
  schedule(GAME_TIMER(add_flappy), rules::kWitchInterval);
  schedule(GAME_TIMER(add_birds_to_screen), rules::kBirdInterval);
  schedule(GAME_TIMER(add_birds_to_screen_from_up), rules::kBirdInterval);
  schedule(GAME_TIMER(add_ground_enemies), rules::kGroundInterval);
  // Under the speed booster nothing can hit the car: the tick stays off.
  if (!booster.on()) schedule(GAME_TIMER(game_over), 0.01f);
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

  hud.show_distance(d);

  if (d % rules::kStageMetres == 0) {
    ++stage;
    enemies_appearing_logic();
  }
  if (booster.on()) return;

  // A monster's pictures are asked for ahead (10 s at the usual pace), so that a browser has
  // decoded them when it comes instead of holding the run up for them.
  if (int coming = fixed_monster(screen_common::saturated_add(d, rules::kMonsterPrefetchMetres)))
    CustomSprite::prefetch_monster(coming);
  // Each check on its own: 1200 m both drops a health pack and brings monster 4.
  if (d == rules::kWitchBurstMetres) witches_burst();
  if (d % rules::kHealthPackMetres == 0) health_packs.drop();
  if (int number = fixed_monster(d)) {
    store.setInt("monster_on_screen", 1);
    store.setInt("monster_no", number);
    monsters.enter();
  }
  if (random_monster_due(d)) {
    const int k = int(random.next() % 70);
    store.setInt("monster_no", k < 60 ? k / 10 + 1 : 7);
    store.setInt("monster_on_screen", 1);
    monsters.enter();
  }
}

void GameScene::enemies_appearing_logic() {
  const int row = stage < 1 ? 0 : stage > 7 ? 6 : stage - 1;
  if (enemy_switches.size() < 15) enemy_switches.resize(15, 0);
  for (int i = 0; i < 10; ++i) enemy_switches[size_t(i)] = rules::kStageSwitches[row][i];
}

void GameScene::reschedule_everything() { cannon.blast_over(); }

float GameScene::random_float(float lo, float hi) {
  const float r = float(random.next());
  return lo + (r / 2147483648.0f) * (hi - lo);
}
