// The car's weapons: gun bullets and their flashes, the cannon ball's flight, the rocket, and
// the stocks that refill on timers.
#include <cmath>

#include "run/GameScene.h"
#include "screens/ScreenCommon.h"

using namespace run_ids;

using engine::CallFuncN;
using engine::Director;
using engine::Vec2;

namespace {

using screen_common::settings;

const char* rocket_picture() {
  switch (settings().getInt("rocket")) {
    case 1: case 2: return "rocket1.png";
    case 3: return "rocket2.png";
    default: return "rocket3.png";
  }
}

}  // namespace

// ---- Gun (run/Gun.*) ---------------------------------------------------------------------------

void GameScene::add_fire_to_screen() { gun.fire(); }

void GameScene::remove_fire(Node* node) {
  Ptr<Node> keep(node);
  for (auto it = projectiles.begin(); it != projectiles.end(); ++it) {
    if (it->get() == node) {
      projectiles.erase(it);
      break;
    }
  }
  node->removeFromParent();
}

// ---- Cannon ------------------------------------------------------------------------------

void GameScene::cannon_pressed(engine::MenuItem* button) {
  fire_stocked_weapon(button, {"total_cannons", cannon_ball_active, &GameScene::shoot_cannon_ball, hud.cannon_button().get(),
                               hud.cannon_button_empty().get(), hud.cannon_count_label().get(),
                               hud.cannon_refill_label().get()});
}

void GameScene::fire_stocked_weapon(engine::MenuItem* button, const StockedWeapon& weapon) {
  engine::SettingsStore& store = settings();
  if (!weapon.active && store.getInt(weapon.stock_key) > 0) {
    press_bounce(button);
    press_bounce(weapon.empty_cover);
  }
  // One of the two in flight at a time.
  if (cannon_ball_active || rocket_active || store.getInt(weapon.stock_key) <= 0) return;
  (this->*weapon.shoot)();
  const int left = store.getInt(weapon.stock_key) - 1;
  store.setInt(weapon.stock_key, left);
  weapon.count_label->setString(screen_common::format_int("x %d", left));
  const bool empty = left < 1;
  weapon.button->setColor(empty ? engine::Color3B::red() : engine::Color3B::green());
  weapon.refill_label->setVisible(empty);
  weapon.empty_cover->setVisible(empty);
}

void GameScene::shoot_cannon_ball() {
  cannon_ball_active = true;
  runAction(engine::Sequence::create({
      CallFuncN::create([this](engine::Node*) { show_cannon_flame(); }),
      engine::DelayTime::create(0.5f),
      CallFuncN::create([this](engine::Node*) { hide_cannon_flame(); }),
  }));
  cannon_ball = engine::Sprite::create("canon_ball.png");
  cannon_ball->setPosition(185 * scale_x, 380 * scale_y);
  cannon_ball->setScale(scale_y, scale_y);
  addChild(cannon_ball, 0);
  cannon_ball->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.5f, 360)));
  cannon_ball->runAction(engine::ScaleTo::create(3, 2.5f * scale_y));
  const bool narrow = screen_size.width < 1200;
  cannon_ball_dx = narrow ? 300 : 500;
  cannon_ball_dy = narrow ? 750 : 800;
  play_effect("canon.mp3");
  schedule(GAME_TIMER(make_projectile_cannon_ball), 0.01f);
}

void GameScene::make_projectile_cannon_ball() {
  if (!cannon_ball) {
    unschedule("make_projectile_cannon_ball");
    return;
  }
  cannon_ball->setPosition(cannon_ball->getPositionX() + float(cannon_ball_dx) * 0.01f,
                           cannon_ball->getPositionY() + float(cannon_ball_dy) * 0.01f);
  cannon_ball_dy -= 12;
  const float y = cannon_ball->getPositionY();
  if (y > 165 * scale_y && y < 205 * scale_y) {
    unschedule("make_projectile_cannon_ball");
    cannon_ball->removeFromParent();
    add_boom_to_screen();
    return;
  }
  // A ball that stepped over the burst band (small screens) or flew off the right edge is
  // dropped, and the weapons are free again.
  if (cannon_ball->getPositionX() > screen_size.width || y < 0) {
    unschedule("make_projectile_cannon_ball");
    cannon_ball->removeFromParent();
    cannon_ball_active = false;
  }
}

void GameScene::remove_ball_from_screen(Node* node) { node->removeFromParent(); }

void GameScene::show_cannon_flame() { cannon_flame->setVisible(true); }

void GameScene::hide_cannon_flame() { cannon_flame->setVisible(false); }

// ---- Rocket ------------------------------------------------------------------------------

void GameScene::rocket_pressed(engine::MenuItem* button) {
  fire_stocked_weapon(button, {"total_rockets", rocket_active, &GameScene::shoot_rocket, hud.rocket_button().get(),
                               hud.rocket_button_empty().get(), hud.rocket_count_label().get(),
                               hud.rocket_refill_label().get()});
}

void GameScene::shoot_rocket() {
  play_effect("rocket.mp3");
  rocket_active = true;
  rocket_sprite = engine::Sprite::create(rocket_picture());
  rocket_sprite->setPosition(137 * scale_x, 280 * scale_y);
  rocket_sprite->setScale(scale_y, scale_y);
  addChild(rocket_sprite, 999);
  create_particle_effect(kRocketTrailEffect, Vec2(screen_size.width / 2, rocket_sprite->getPositionY()));
  rocket_sprite->setTag(rocket_tag);
  rocket_sprite->runAction(engine::Sequence::create({
      engine::MoveTo::create(2, Vec2(screen_size.width + rocket_sprite->getContentSize().width / 2 * scale_y,
                                     rocket_sprite->getPositionY())),
      CallFuncN::create([this](engine::Node* n) { remove_rocket(n); }),
  }));
  projectiles.push_back(rocket_sprite);
}

void GameScene::remove_rocket(Node* node) {
  Ptr<Node> keep(node);
  rocket_active = false;
  for (auto it = projectiles.begin(); it != projectiles.end(); ++it) {
    if (it->get() == node) {
      projectiles.erase(it);
      break;
    }
  }
  node->removeFromParent();
}

// ---- Refills -----------------------------------------------------------------------------

void GameScene::update_cannon_counter() {
  engine::SettingsStore& store = settings();
  const int stock = screen_common::add_to_count("total_cannons", 1);
  shop.show_cannons(stock);
  hud.show_cannon_stock(stock);
  cannon_refill_seconds = refill_seconds(store.getInt("cannon"));
}

void GameScene::update_rocket_counter() {
  engine::SettingsStore& store = settings();
  const int stock = screen_common::add_to_count("total_rockets", 1);
  shop.show_rockets(stock);
  hud.show_rocket_stock(stock);
  rocket_refill_seconds = refill_seconds(store.getInt("rocket"));
}
