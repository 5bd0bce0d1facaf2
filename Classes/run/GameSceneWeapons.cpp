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

constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;

using screen_common::settings;

const char* bullet_picture() {
  switch (settings().getInt("gun")) {
    case 1: return "bullet0.png";
    case 2: return "bullet1.png";
    case 3: return "bullet2.png";
    default: return "bullet3.png";
  }
}

const char* rocket_picture() {
  switch (settings().getInt("rocket")) {
    case 1: case 2: return "rocket1.png";
    case 3: return "rocket2.png";
    default: return "rocket3.png";
  }
}

}  // namespace

// ---- Gun -----------------------------------------------------------------------------------

void GameScene::add_fire_to_screen() {
  if (ending.paused()) return;
  play_effect("gun.mp3");
  const Vec2 muzzle(380 * scale_x, 365 * scale_y);
  const float a = rotate_gun();

  // One bullet: grows from nothing at the muzzle, flashes its barrel, flies, and is removed.
  auto fire = [&](float rotation, Vec2 target, void (GameScene::*flash)()) {
    Ptr<engine::Sprite> bullet = engine::Sprite::create(bullet_picture());
    bullet->setPosition(muzzle);
    bullet->setScale(0.0001f);
    bullet->setRotation(rotation);
    addChild(bullet, 0);
    bullet->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(0.0001f, 0.0001f), engine::ScaleTo::create(0.2f, scale_y)}));
    bullet->runAction(engine::Sequence::create({
        CallFuncN::create([this, flash](engine::Node*) { (this->*flash)(); }),
        engine::MoveTo::create(bullet_flight_time, target),
        CallFuncN::create([this](engine::Node* n) { remove_fire(n); }),
    }));
    projectiles.push_back(bullet);
  };

  fire(a, fire_target, &GameScene::show_fire_flame);
  const float dx = fire_target.x - muzzle.x, dy = fire_target.y - muzzle.y;
  const float d = std::sqrt(dx * dx + dy * dy);
  // The extra bullets fly to points measured from the screen's origin, fanning out below the aim.
  auto fan_point = [&](float spread, float stretch) {
    const float angle = (spread - a) * kRadiansPerDegree;
    return Vec2(stretch * d * engine::math::cos(angle), stretch * d * engine::math::sin(angle));
  };
  if (settings().getInt("triple_damage") == 1) {
    fire(a - 60, fan_point(60, 1.0f), &GameScene::show_fire_flame_triple);
    fire(a - 35, fan_point(35, 1.3f), &GameScene::show_fire_flame_triple);
  } else if (settings().getInt("double_damage") == 1) {
    fire(a - 35, fan_point(35, 1.3f), &GameScene::show_fire_flame_double);
  }
}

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

namespace {

void aim_part(engine::Sprite* part, float angle) {
  part->setRotation(angle);
  part->runAction(engine::RotateTo::create(0.1f, angle));
}

}  // namespace

void GameScene::show_fire_flame() {
  const float g = settings().getInt("triple_damage") == 1 ? rotate_gun() - 30 : rotate_gun();
  aim_part(gun_barrel, g);
  aim_part(gun_flame, g);
  gun_flame->setVisible(true);
  runAction(engine::Sequence::create(
      {engine::DelayTime::create(0.1f), CallFuncN::create([this](engine::Node*) { hide_fire_flame(); })}));
}

void GameScene::hide_fire_flame() { gun_flame->setVisible(false); }

void GameScene::show_fire_flame_double() {
  const float g = rotate_gun() - 30;
  aim_part(second_gun, g);
  aim_part(second_gun_flame, g);
  second_gun->setVisible(true);
  second_gun_flame->setVisible(true);
  runAction(engine::Sequence::create(
      {engine::DelayTime::create(0.1f), CallFuncN::create([this](engine::Node*) { hide_fire_flame_double(); })}));
}

void GameScene::hide_fire_flame_double() { second_gun_flame->setVisible(false); }

void GameScene::show_fire_flame_triple() {
  const float g = rotate_gun();
  aim_part(second_gun, g - 60);
  aim_part(second_gun_flame, g - 60);
  aim_part(third_gun, g);
  aim_part(third_gun_flame, g);
  for (engine::Sprite* s : {second_gun.get(), second_gun_flame.get(), third_gun.get(), third_gun_flame.get()})
    s->setVisible(true);
  for (int pair = 0; pair < 2; ++pair)
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.1f), CallFuncN::create([this](engine::Node*) { hide_fire_flame_triple(); })}));
}

void GameScene::hide_fire_flame_triple() {
  second_gun_flame->setVisible(false);
  third_gun_flame->setVisible(false);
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
