// What the weapons' buttons and timers route to the gun, the cannon and the rocket (run/Gun.*,
// run/Cannon.*, run/Rocket.*): one of cannon and rocket in the air at a time, their stocks, and
// the refills.
#include <cmath>

#include "run/GameScene.h"
#include "screens/ScreenCommon.h"

using namespace run_ids;

using engine::CallFuncN;
using engine::Director;
using engine::Vec2;

using screen_common::settings;

// ---- Gun (run/Gun.*) ---------------------------------------------------------------------------

void GameScene::add_fire_to_screen() { gun.fire(); }

// Runs as the last step of a bullet's flight, and needs a non-null node. The local reference keeps
// the bullet alive after the list drops its own, so the removal from the parent still has a valid
// object.
void GameScene::remove_fire(Node* node) {
  Ptr<Node> keep(node);
  for (auto it = projectiles.begin(); it != projectiles.end(); ++it) {
    if (it->get() == node) {
      projectiles.erase(it);
      // Gun::fire lists each bullet once, so the first match is enough; leaving the loop also
      // avoids using the iterator that erase invalidated.
      break;
    }
  }
  node->removeFromParent();
}

// ---- Cannon ------------------------------------------------------------------------------

void GameScene::cannon_pressed(engine::MenuItem* button) {
  // The braces fill StockedWeapon by position, so their order must match its fields. The in-flight
  // flag is a copy taken before the shot.
  fire_stocked_weapon(button, {"total_cannons", cannon.in_flight(), &GameScene::shoot_cannon_ball, hud.cannon_button().get(),
                               hud.cannon_button_empty().get(), hud.cannon_count_label().get(),
                               hud.cannon_refill_label().get()});
}

// Shared path of both weapon buttons: bounce, check, shoot, then take one from the stock and
// redraw the button. A press that cannot fire leaves the stock unchanged.
void GameScene::fire_stocked_weapon(engine::MenuItem* button, const StockedWeapon& weapon) {
  engine::SettingsStore& store = settings();
  // The bounce depends on this weapon's own flight and stock alone, while the return below also
  // considers the other weapon.
  if (!weapon.active && store.getInt(weapon.stock_key) > 0) {
    press_bounce(button);
    press_bounce(weapon.empty_cover);
  }
  // One of the two in flight at a time.
  if (cannon.in_flight() || rocket.in_flight() || store.getInt(weapon.stock_key) <= 0) return;
  (this->*weapon.shoot)();
  // With 1 in stock this leaves 0: the label reads "x 0", the button turns red, and the refill
  // label and empty cover appear. With 3 it leaves 2 and the button stays green.
  const int left = store.getInt(weapon.stock_key) - 1;
  store.setInt(weapon.stock_key, left);
  weapon.count_label->setString(screen_common::format_int("x %d", left));
  const bool empty = left < 1;
  weapon.button->setColor(empty ? engine::Color3B::red() : engine::Color3B::green());
  weapon.refill_label->setVisible(empty);
  weapon.empty_cover->setVisible(empty);
}

void GameScene::shoot_cannon_ball() { cannon.fire(); }

void GameScene::remove_ball_from_screen(Node* node) { node->removeFromParent(); }

// ---- Rocket ------------------------------------------------------------------------------

void GameScene::rocket_pressed(engine::MenuItem* button) {
  fire_stocked_weapon(button, {"total_rockets", rocket.in_flight(), &GameScene::shoot_rocket, hud.rocket_button().get(),
                               hud.rocket_button_empty().get(), hud.rocket_count_label().get(),
                               hud.rocket_refill_label().get()});
}

void GameScene::shoot_rocket() { rocket.fire(); }

// ---- Refills -----------------------------------------------------------------------------

void GameScene::update_cannon_counter() {
  // add_to_count returns the new total, which the shop and the HUD both show. The countdown
  // restarts here so that the displayed seconds follow the timer's next interval.
  const int stock = screen_common::add_to_count("total_cannons", 1);
  shop.show_cannons(stock);
  hud.show_cannon_stock(stock);
  cannon.reset_countdown();
}

void GameScene::update_rocket_counter() {
  const int stock = screen_common::add_to_count("total_rockets", 1);
  shop.show_rockets(stock);
  hud.show_rocket_stock(stock);
  rocket.reset_countdown();
}
