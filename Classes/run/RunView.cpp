// GameScene::view(): the run's snapshot, read from the screen's fields and HUD; and the two
// seams that put an enemy or a shot made by hand into the run, or move it to a later stage.
#include "run/RunView.h"

#include "run/CustomSprite.h"
#include "run/GameScene.h"

namespace run {

// Copies a run's state into a RunView of plain values and bare node pointers, and offers a few
// ways to push changes into the run. view() reads the run's parts and HUD, using small helpers
// that turn a label or node into text and visibility, and an enemy's number into a name, or "" for
// a number not in the table. The pointers own nothing, so a snapshot's nodes may be used only
// while the run keeps them alive. The methods at the end do change the run: they add an enemy or
// shot to its lists or set its stage.
const char* kind_name(int type) {
  static const struct {
    int kind;
    const char* name;
  } kNames[] = {{kind::ground_run, "ground_run"},   {kind::ground_stone, "ground_stone"},
                {kind::ground_sword, "ground_sword"}, {kind::ground_fire, "ground_fire"},
                {kind::witch, "witch"},             {kind::bird, "bird"},
                {kind::missile, "missile"},         {kind::monster, "monster"},
                {kind::fireball, "fireball"},       {kind::ground_army, "ground_army"},
                {kind::ground_vick, "ground_vick"}, {kind::ground_monster, "ground_monster"}};
  for (const auto& n : kNames)
    if (n.kind == type) return n.name;
  return "";
}

namespace {

// A null label gives the defaults: empty text, not shown, no node. A visible label without a
// parent counts as not shown, but the visibility of its ancestors is not looked at.
LabelView label_view(const engine::Label* label) {
  LabelView v;
  if (!label) return v;
  v.text = label->getString();
  v.shown = label->isVisible() && label->getParent();
  v.node = label;
  return v;
}

bool shows(const engine::Node* node) { return node && node->isVisible() && node->getParent(); }

// The shop is open while it shows and its buttons take taps (closing disables them at once,
// while the layer still shrinks away).
bool shop_open(const engine::Node* shop) {
  // During the 0.01 seconds in which RunShop::open() keeps the layer hidden, the shop does not
  // count as open yet.
  if (!shows(shop)) return false;
  // The layer's children include pictures and labels, so the cast picks out the menus; one enabled
  // menu is enough.
  for (const engine::Ptr<engine::Node>& child : shop->getChildren())
    if (auto* menu = dynamic_cast<const engine::Menu*>(child.get()); menu && menu->isEnabled()) return true;
  return false;
}

}  // namespace

}  // namespace run

// Parts that may not exist yet are checked for null, and their fields then keep the defaults from
// RunView.
run::RunView GameScene::view() const {
  run::RunView v;
  v.health = car.health();
  v.max_health = car.max_health();
  // A whole bar has an x scale of scale_y, so dividing by it gives the fraction: 0.25 at a scale_y
  // of 0.5 reads as 0.5. The zero check avoids a division by zero.
  if (hud.health_bar() && scale_y != 0) v.health_fraction = hud.health_bar()->getScaleX() / scale_y;
  v.car_down = ending.car_down();
  if (car.body()) v.car = car.body()->getPosition();
  v.car_body = car.body().get();
  v.back_wheel = car.back_wheel().get();
  v.front_wheel = car.front_wheel().get();
  v.gun_barrel = gun.barrel().get();

  v.aim = gun.target();
  v.bullet_flight_time = gun.flight_time();
  v.bullet_speed = gun.bullet_speed();
  for (const Ptr<engine::Sprite>& p : projectiles) v.projectiles.push_back(p.get());
  // Reads either weapon in the same way, so the cannon's and rocket's views cannot drift apart.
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
  v.cannon = weapon(cannon.in_flight(), cannon.refill_seconds(), hud.cannon_count_label().get(),
                    hud.cannon_refill_label().get(), hud.cannon_button_empty().get(), hud.cannon_button().get());
  v.rocket = weapon(rocket.in_flight(), rocket.refill_seconds(), hud.rocket_count_label().get(),
                    hud.rocket_refill_label().get(), hud.rocket_button_empty().get(), hud.rocket_button().get());

  v.stage = stage;
  v.paused = ending.paused();
  v.booster_on = booster.on();
  v.monster_on = monsters.fighting();
  // Only one panel is reported, and the order decides which: the save-me prompt comes before the
  // pause panel, and both before the shop.
  if (getChildByTag(run_ids::kSaveBackgroundTag)) v.panel = run::Panel::SaveMe;
  else if (getChildByTag(run_ids::kPauseBackdropTag)) v.panel = run::Panel::Pause;
  else if (run::shop_open(shop.layer().get())) v.panel = run::Panel::Shop;
  v.enemy_switches = enemy_switches;
  // The values fill EnemyView by position, so their order must match its fields. Entries are used
  // without a null check, which is why add_enemy() turns null away.
  for (const Ptr<CustomSprite>& e : enemies)
    v.enemies.push_back({run::kind_name(e->get_type()), e->get_type(), e->get_category(), e->get_power(),
                         e->getPosition(), e.get()});
  for (const Ptr<engine::Sprite>& p : health_packs.packs()) v.health_packets.push_back(p.get());
  v.monster_sprite = monsters.sprite().get();
  v.missile_speed = missiles.speed();
  v.flappy_speed = witches.speed();
  v.monster_speed = monsters.speed();
  v.cloud_speed = cloud_speed;
  v.health_packet_speed = health_packs.fall_speed();
  v.random_state = random.state();
  v.bird_time_offset = birds.time_offset();
  v.ground_time_offset = ground.time_offset();
  v.booster_seconds = shop.booster_seconds();
  v.monster_target = engine::Vec2(float(monsters.target_x()), float(monsters.target_y()));

  v.distance = run::label_view(hud.distance_label().get());
  v.coins = run::label_view(hud.coins_label().get());
  v.health_label = run::label_view(hud.health_label().get());
  v.booster_count = run::label_view(hud.booster_count_label().get());
  v.booster_distance = run::label_view(hud.booster_distance_label().get());
  v.reward = run::label_view(reward_label.get());
  v.booster_coins = run::label_view(booster_coins_label.get());
  v.monster = run::label_view(hud.monster_label().get());
  // These labels are null until the shop opens, and label_view() then returns empty views.
  v.shop_coins = run::label_view(shop.coins_label().get());
  v.shop_booster = run::label_view(shop.booster_label().get());
  v.shop_cannons = run::label_view(shop.cannons_label().get());
  v.shop_rockets = run::label_view(shop.rockets_label().get());
  v.shop_double_damage = run::label_view(shop.double_damage_label().get());
  v.shop_triple_damage = run::label_view(shop.triple_damage_label().get());
  if (hud.monster_health_bar() && scale_y != 0)
    v.monster_health_fraction = hud.monster_health_bar()->getScaleX() / scale_y;

  v.health_bar = hud.health_bar().get();
  v.health_bar_anchor = hud.health_bar_anchor().get();
  v.monster_health_bar = hud.monster_health_bar().get();
  v.monster_health_bar_anchor = hud.monster_health_bar_anchor().get();
  // This follows the layer's parent alone, so it stays set while a closing shop shrinks, when
  // `panel` no longer says Shop.
  if (shop.layer() && shop.layer()->getParent()) v.shop = shop.layer().get();
  v.overlay_menu = ending.overlay_menu().get();
  v.road_a = road.tile_a().get();
  v.road_b = road.tile_b().get();
  return v;
}

// The list takes over the caller's pointer. The enemy is not attached to the scene here, so a
// caller who wants it drawn must add the node too.
void GameScene::add_enemy(Ptr<CustomSprite> enemy) {
  if (enemy) enemies.push_back(std::move(enemy));
}

// Works like add_enemy(): null is ignored, so view() lists no null shots from here, and the sprite
// is not attached to the scene.
void GameScene::add_shot(Ptr<engine::Sprite> shot) {
  if (shot) projectiles.push_back(std::move(shot));
}

void GameScene::drive_to_stage(int to) {
  // The stage is set first because the call below takes no argument and has to find the new stage
  // in the field. The number is not range-checked here.
  stage = to;
  enemies_appearing_logic();
}
