// GameScene::view(): the run's snapshot, read from the screen's fields and HUD; and the two
// seams that put an enemy or a shot made by hand into the run, or move it to a later stage.
#include "run/run_view.h"

#include "CustomSprite.h"
#include "GameScene.h"

namespace run {

// A type without a case gives an empty string, not null, so callers can use the result as text
// without a check. A new kind needs its own case here to be named in the view.
const char* kind_name(int type) {
  switch (type) {
    case kind::ground_run: return "ground_run";
    case kind::ground_stone: return "ground_stone";
    case kind::ground_sword: return "ground_sword";
    case kind::ground_fire: return "ground_fire";
    case kind::witch: return "witch";
    case kind::bird: return "bird";
    case kind::missile: return "missile";
    case kind::monster: return "monster";
    case kind::fireball: return "fireball";
    case kind::ground_army: return "ground_army";
    case kind::ground_vick: return "ground_vick";
    case kind::ground_monster: return "ground_monster";
    default: return "";
  }
}

namespace {

// A null label gives the default view, so view() can pass labels that have not been made yet. A
// label counts as shown only when it is both visible and attached to a parent.
LabelView label_view(const engine::Label* label) {
  LabelView v;
  if (!label) return v;
  v.text = label->getString();
  v.shown = label->isVisible() && label->getParent();
  v.node = label;
  return v;
}

// Looks at the node's own flag and direct parent only; a hidden ancestor further up is not
// noticed.
bool shows(const engine::Node* node) { return node && node->isVisible() && node->getParent(); }

// The shop is open while it shows and its buttons take taps (closing disables them at once,
// while the layer still shrinks away).
bool shop_open(const engine::Node* shop) {
  if (!shows(shop)) return false;
  // Only direct children are searched, and one enabled menu is enough. A menu nested deeper in the
  // layer would not count.
  for (const engine::Ptr<engine::Node>& child : shop->getChildren())
    if (auto* menu = dynamic_cast<const engine::Menu*>(child.get()); menu && menu->isEnabled()) return true;
  return false;
}

}  // namespace

}  // namespace run

// Nodes are handed over through get(), so treat them as borrowed from the scene and take a new
// view after the run has moved on. Nothing in the run is changed here.
run::RunView GameScene::view() const {
  run::RunView v;
  v.health = car_health;
  v.max_health = max_car_health();
  // The bar's x scale holds both the health and the screen scale, so the screen scale is divided
  // out: 0.375 on a screen with scale_y 0.75 gives 0.5. Without a bar, or with a zero scale, the
  // field keeps its default.
  if (health_bar && scale_y != 0) v.health_fraction = health_bar->getScaleX() / scale_y;
  v.car_down = car_down;
  if (car_body) v.car = car_body->getPosition();
  v.car_body = car_body.get();
  v.back_wheel = back_wheel.get();
  v.front_wheel = front_wheel.get();
  v.gun_barrel = gun_barrel.get();

  v.aim = fire_target;
  v.bullet_flight_time = bullet_flight_time;
  v.bullet_speed = bullet_speed;
  for (const Ptr<engine::Sprite>& p : projectiles) v.projectiles.push_back(p.get());
  // Both weapons are filled through this one function so their views stay alike. The labels and
  // the cover may be null, since the helpers check for it.
  auto weapon = [](bool flying, int refill, const engine::Label* count, const engine::Label* refill_label,
                   const engine::Sprite* cover, const engine::MenuItem* button) {
    run::WeaponView w;
    w.flying = flying;
    w.refill_seconds = refill;
    w.count = run::label_view(count);
    w.refill = run::label_view(refill_label);
    w.empty_cover = run::shows(cover);
    w.button = button;
    return w;
  };
  // The two labels have the same type, so the compiler will not notice if count and refill are
  // swapped.
  v.cannon = weapon(cannon_ball_active, cannon_refill_seconds, cannon_count_label.get(), cannon_refill_label.get(),
                    cannon_button_empty.get(), cannon_button.get());
  v.rocket = weapon(rocket_active, rocket_refill_seconds, rocket_count_label.get(), rocket_refill_label.get(),
                    rocket_button_empty.get(), rocket_button.get());

  v.stage = stage;
  v.paused = is_paused;
  v.booster_on = booster_on;
  v.monster_on = monster_on;
  // The order decides when several are present: the save panel wins over the pause, and the pause
  // over the shop. The first two count as soon as their tagged child exists, while the shop must
  // also take taps. With none of them the field keeps its default.
  if (getChildByTag(run_ids::kSaveBackgroundTag)) v.panel = run::Panel::SaveMe;
  else if (getChildByTag(run_ids::kPauseBackdropTag)) v.panel = run::Panel::Pause;
  else if (run::shop_open(store_layer.get())) v.panel = run::Panel::Shop;
  v.enemy_switches = enemy_switches;
  for (const Ptr<CustomSprite>& e : enemies)
    v.enemies.push_back({run::kind_name(e->get_type()), e->get_type(), e->get_category(), e->get_power(),
                         e->getPosition(), e.get()});
  for (const Ptr<engine::Sprite>& p : health_packets) v.health_packets.push_back(p.get());
  v.monster_sprite = monster_sprite.get();
  v.missile_speed = missile_speed;
  v.flappy_speed = flappy_speed;
  v.monster_speed = monster_speed;
  v.cloud_speed = cloud_speed;
  v.health_packet_speed = health_packet_speed;
  v.random_state = random.state();
  v.bird_time_offset = bird_time_offset;
  v.ground_time_offset = ground_time_offset;
  v.booster_seconds = store_booster_seconds;
  v.monster_target = engine::Vec2(float(monster_target_x), float(monster_target_y));

  v.distance = run::label_view(distance_label.get());
  v.coins = run::label_view(coins_label.get());
  v.health_label = run::label_view(health_label.get());
  v.booster_count = run::label_view(booster_count_label.get());
  v.booster_distance = run::label_view(booster_distance_label.get());
  v.reward = run::label_view(reward_label.get());
  v.booster_coins = run::label_view(booster_coins_label.get());
  v.monster = run::label_view(monster_label.get());
  v.shop_coins = run::label_view(store_coins_label.get());
  v.shop_booster = run::label_view(store_booster_label.get());
  v.shop_cannons = run::label_view(store_cannons_label.get());
  v.shop_rockets = run::label_view(store_rockets_label.get());
  v.shop_double_damage = run::label_view(store_double_damage_label.get());
  v.shop_triple_damage = run::label_view(store_triple_damage_label.get());
  if (monster_health_bar && scale_y != 0) v.monster_health_fraction = monster_health_bar->getScaleX() / scale_y;

  v.health_bar = health_bar.get();
  v.health_bar_anchor = health_bar_anchor.get();
  v.monster_health_bar = monster_health_bar.get();
  v.monster_health_bar_anchor = monster_health_bar_anchor.get();
  // Being attached is enough here, so a shop that is still shrinking away has its node in the view
  // although the panel is no longer Shop.
  if (store_layer && store_layer->getParent()) v.shop = store_layer.get();
  v.overlay_menu = overlay_menu.get();
  v.road_a = road_a.get();
  v.road_b = road_b.get();
  return v;
}

// Only the list is touched: the sprite is not added to the scene here, so the caller sees to that.
// Null is ignored, which keeps the loop in view() from meeting an empty entry.
void GameScene::add_enemy(Ptr<CustomSprite> enemy) {
  if (enemy) enemies.push_back(std::move(enemy));
}

void GameScene::add_shot(Ptr<engine::Sprite> shot) {
  if (shot) projectiles.push_back(std::move(shot));
}

// The stage is stored first so that the logic called next works with the new value. Stages in
// between are not visited: going from 1 to 4 makes a single call. The number is taken as given,
// without a range check.
void GameScene::drive_to_stage(int to) {
  stage = to;
  enemies_appearing_logic();
}
