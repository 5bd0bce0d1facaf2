// What the shop's close starts, the speed-booster reward and the double and triple damage
// boosts; the shop itself is run/RunShop.*.

#include "rules/GameRules.h"
#include "run/GameScene.h"
#include "screens/ScreenCommon.h"

using namespace run_ids;

using engine::CallFuncN;
using engine::Color3B;
using engine::Director;
using engine::Vec2;

using screen_common::settings;

void GameScene::create_run_shop() { shop.open(); }

void GameScene::store_pressed(engine::MenuItem* button) { shop.press(button); }

// Turns the closed shop into a running game. With a booster in stock the booster starts now, and
// its reward and any damage boost wait until its seconds have passed; otherwise distance counting
// and a bought damage boost begin at once. The weapon refills start the same way in both cases.
void GameScene::close_ingame_store() {
  engine::SettingsStore& store = settings();
  shop.close();

  const bool damage_bought = store.getInt("triple_damage") == 1 || store.getInt("double_damage") == 1;
  if (store.getInt("booster") > 0) {
    booster.start();
    scheduleOnce(GAME_TIMER(show_booster_coins), float(shop.booster_seconds()));
    if (damage_bought) scheduleOnce(GAME_TIMER(run_timer_damager), float(shop.booster_seconds()));
  } else {
    schedule(GAME_TIMER(update_distance), rules::kDistanceTick);
    if (damage_bought) run_timer_damager();
  }

  // Fires once, 0.1 s from now. run_schedulers asks booster.on() whether to start the game_over
  // tick, so the booster has to be started before this point.
  scheduleOnce(GAME_TIMER(run_schedulers), 0.1f);
  enemies_appearing_logic();
  setTouchEnabled(true);

  // Reset first, then read: refill_seconds() becomes the interval of the repeating timer, and
  // update_refill_timers counts the weapon down every second.
  cannon.reset_countdown();
  schedule(GAME_TIMER(update_cannon_counter), float(cannon.refill_seconds()));
  rocket.reset_countdown();
  schedule(GAME_TIMER(update_rocket_counter), float(rocket.refill_seconds()));
  schedule(GAME_TIMER(update_refill_timers), 1.0f);

  hud.show_coins();
}

void GameScene::show_booster_coins() {
  engine::SettingsStore& store = settings();
  // One booster was taken when the shop closed: the reward counts every one bought.
  const long long boosters = static_cast<long long>(store.getInt("booster")) + 1;
  // The cast above keeps the product in 64 bits until saturated_add turns it into an int. A stored
  // count of 2 pays 3 times kBoosterReward.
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
  hud.show_coins();
}

void GameScene::run_timer_damager() {
  engine::SettingsStore& store = settings();
  if (store.getInt("triple_damage") == 1)
    hud.show_damage_badge(true, true);
  else if (store.getInt("double_damage") == 1)
    hud.show_damage_badge(false, true);
  // Triple damage ends first; double damage then runs for its own bought time.
  const int triple_seconds = store.getInt("triple_damage_timer");
  const int double_seconds = store.getInt("double_damage_timer");
  // Both delays start now, so 10 s of triple and 20 s of double end at 10 s and 30 s. While both
  // flags are set the gun fires triple, because it tests that flag first.
  scheduleOnce(GAME_TIMER(stop_triple_damage), float(triple_seconds));
  scheduleOnce(GAME_TIMER(stop_double_damage), float(triple_seconds + double_seconds));
}

// boost_ends(true) hides the second and third barrels. If double damage follows, its next shot
// makes the second barrel visible again, and its badge replaces the triple one here.
void GameScene::stop_triple_damage() {
  gun.boost_ends(true);
  settings().setInt("triple_damage", 0);
  hud.show_damage_badge(true, false);
  if (settings().getInt("double_damage") == 1) hud.show_damage_badge(false, true);
}

void GameScene::stop_double_damage() {
  gun.boost_ends(false);
  hud.show_damage_badge(false, false);
  settings().setInt("double_damage", 0);
}

void GameScene::update_refill_timers() {
  cannon.count_down();
  rocket.count_down();
  hud.show_refill_seconds(cannon.refill_seconds(), rocket.refill_seconds());
}
