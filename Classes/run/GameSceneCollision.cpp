// The collision and health tick: at most one contact per tick, damage both ways, kill
// rewards, and the car's health bar.
#include <algorithm>

#include "run/GameScene.h"
#include "screens/ScreenCommon.h"
#include "rules/GameRules.h"
#include "run/EnemyKinds.h"

using namespace run_ids;

using engine::CallFuncN;
using engine::Color3B;
using engine::Director;
using engine::Rect;
using engine::Vec2;

namespace {

constexpr double kContactSoundSeconds = 0.3;  // the length of "car_hit.mp3"

using screen_common::settings;

/// A box centred on `at` of size*factor, with an x offset factor for the left edge.
Rect centred_box(Vec2 at, engine::Size size, float factor) {
  // For a point at (100, 50), a size of 40 by 20 and factor 0.5, the result starts at (90, 45) and
  // measures 20 by 10.
  return Rect(at.x - size.width / 2 * factor, at.y - size.height / 2 * factor, size.width * factor,
              size.height * factor);
}

}  // namespace

// Health is checked before contacts, so a hit that empties it is acted on at the next call.
// Contacts are still tested once the car is down.
void GameScene::game_over() {
  if (car.health() < 1) {
    hud.empty_health();
    if (!ending.car_down()) ending.show_save_me();
  }
  // The result is true only for an enemy touching the car, so a shot that lands does not redraw
  // the health bar.
  if (detect_collision()) show_health_fraction();
}

void GameScene::show_health_fraction() { hud.show_health(car.health_fraction()); }

void GameScene::remove_label(Node* node) { node->removeFromParent(); }

// A hit puff: the enemy's blood animation on a separate sprite, gone after 0.5 s.
void GameScene::show_hit_puff(CustomSprite* enemy, engine::Color3B tint, float scale) {
  // The puff is a sprite of its own at the enemy's present position, so it outlives an enemy
  // removed in the same tick and does not follow one that moves on.
  Ptr<engine::Sprite> p = engine::Sprite::create("poof_cloud0.png");
  p->setPosition(enemy->getPosition());
  p->setScale(scale, scale);
  p->setColor(tint);
  addChild(p);
  p->runAction(engine::RepeatForever::create(engine::Animate::create(enemy->get_blood_animation())));
  p->runAction(engine::Sequence::create(
      {engine::DelayTime::create(0.5f), CallFuncN::create([this](engine::Node* n) { remove_blood(n); })}));
}

// Needs a car body, which is read without a null test. Car contacts come first, and a contact ends
// the tick before any shot is tested.
bool GameScene::detect_collision() {
  const engine::Size car_size = car.body()->getContentSize();
  const Vec2 car_at = car.body()->getPosition();
  const float half = scale_y / 2;
  // With the car at (200, 100), a content size of 100 by 80 and scale_y 1, the box runs from x
  // 162.5 to 212.5 and from y 80 to 120, reaching further left of the centre than right.
  const Rect car_box(car_at.x - 0.75f * car_size.width * half, car_at.y - car_size.height / 2 * half,
                     car_size.width * half, car_size.height * half);

  // Enemies against the car: at most one contact a tick.
  for (size_t i = 0; i < enemies.size(); ++i) {
    CustomSprite* enemy = enemies[i].get();
    if (!centred_box(enemy->getPosition(), enemy->getContentSize(), scale_y).intersects(car_box)) continue;
    enemy_touches_car(i);
    // Leaving at once matters: the contact may have erased entry i, which would shift the entries
    // after it.
    return true;
  }

  // The player's projectiles against enemies, then against health packets: at most one hit.
  for (size_t p = 0; p < projectiles.size(); ++p) {
    // The counted copy keeps the shot alive while the hit handling takes it out of the list.
    Ptr<engine::Sprite> shot = projectiles[p];
    const Rect shot_box = centred_box(shot->getPosition(), shot->getContentSize(), half);
    for (size_t i = 0; i < enemies.size(); ++i) {
      Ptr<CustomSprite> enemy = enemies[i];
      // bullet_box resizes the target for shots only. At scale_y 1 and a bullet_box of 0.5, an
      // enemy 40 wide is hit within the middle 20, while the car test uses the full 40.
      const Rect box = centred_box(enemy->getPosition(), enemy->getContentSize(),
                                   scale_y * rules::enemy(enemy->get_type()).bullet_box);
      if (!box.intersects(shot_box)) continue;
      shot_hits_enemy(shot.get(), enemy.get());
      return false;
    }
    // Packs are tested only after this shot has missed every enemy, so an enemy overlapping a pack
    // takes the hit.
    for (size_t k = 0; k < health_packs.packs().size(); ++k) {
      Ptr<engine::Sprite> pack = health_packs.packs()[k];
      if (!centred_box(pack->getPosition(), pack->getContentSize(), scale_y).intersects(shot_box)) continue;
      health_packs.shot(pack.get());
      remove_shot(shot.get());
      return false;
    }
  }
  return false;
}

// The counted copy of the enemy keeps it usable after the erase below. That erase goes by index,
// so nothing before it may reorder the list.
void GameScene::enemy_touches_car(size_t index) {
  Ptr<CustomSprite> enemy = enemies[index];
  const int type = enemy->get_type();
  const run::EnemyKind& what = run::enemy_kind(type);
  if (what.puff_on_contact) show_hit_puff(enemy.get(), what.puff_tint, scale_y);
  // A monster over the car touches it every tick: its hit sound is not started again while
  // the last one plays.
  const double now = Director::get()->totalTime();
  // A contact at 10.0 s stores 10.3 as the end of the sound, so a touch at 10.1 s is silent.
  // Damage, particles and shake do not wait for it.
  if (!ending.car_down() && !enemy->contact_sound_playing(now)) {
    play_effect("car_hit.mp3");
    enemy->contact_sound_started(now + kContactSoundSeconds);
  }
  create_particle_effect(kCarContactEffect, enemy->getPosition());
  if (!ending.car_down()) shake_screen();
  car.hit(rules::enemy(type).damage_to_car);
  // Enemies that stay can hurt the car again on the next tick; the others are gone after one
  // contact and pay no coins.
  if (!what.stays_on_contact) {
    enemies.erase(enemies.begin() + long(index));
    enemy->removeFromParent();
  }
}

void GameScene::shot_hits_enemy(engine::Sprite* shot, CustomSprite* enemy) {
  const bool is_rocket = shot->getTag() == rocket_tag;
  const run::EnemyKind& what = run::enemy_kind(enemy->get_type());
  // The gun level is read only when a shot lands, so a tick without a hit reads no setting.
  const int damage = rules::kBulletDamage.at(settings().getInt("gun"));
  if (what.hit_puff_scale > 0) show_hit_puff(enemy, what.puff_tint, what.hit_puff_scale * scale_y);
  // Power 30 against damage 40 ends at 0, not -10, so the test for exactly 0 below catches every
  // kill.
  if (enemy->get_power() > 0) enemy->set_power(std::max(0, enemy->get_power() - damage));
  if (enemy->get_power() == 0)
    shoot_down(enemy);
  else if (what.death == run::Death::Monster)
    monster_hit(enemy, damage);

  if (is_rocket) {
    create_particle_effect(kRocketHitEffect, shot->getPosition());
    play_effect("blast.mp3");
    // The sweep reads the shot's position, so it comes before rocket.lands. An enemy killed by the
    // direct hit has already left the list and is not paid for twice.
    remove_all_enemies_from_screen_rocket(shot);
    rocket.lands(shot);
  } else {
    remove_fire(shot);
  }
}

void GameScene::remove_shot(engine::Sprite* shot) {
  if (shot->getTag() == rocket_tag)
    rocket.lands(shot);
  else
    remove_fire(shot);
}

// Old actions stop first so that movement does not go on under the dying animation. The kind's
// death then decides how the node goes: through monsters.dies, at once, or after a delay.
void GameScene::shoot_down(CustomSprite* enemy) {
  const int type = enemy->get_type();
  const run::EnemyKind& what = run::enemy_kind(type);
  enemy->stopAllActions();
  enemy->runAction(engine::RepeatForever::create(engine::Animate::create(enemy->get_dying_animation())));
  switch (what.death) {
    case run::Death::Monster:
      enemy->runAction(engine::Sequence::create(
          {engine::DelayTime::create(0), CallFuncN::create([this](engine::Node* n) { monsters.dies(n); })}));
      break;
    case run::Death::Bursts:
      create_particle_effect(what.death_effect, enemy->getPosition());
      enemy->runAction(CallFuncN::create([this](engine::Node* n) { remove_enemies(n); }));
      break;
    case run::Death::Falls:
      if (what.death_sound) play_effect(what.death_sound);
      if (what.death_effect) create_particle_effect(what.death_effect, enemy->getPosition());
      if (what.death_shakes && !ending.car_down()) heavy_shake_screen();
      // The node stays for removal_delay so the dying animation can be seen, although the enemy
      // leaves the list in this same call.
      enemy->runAction(engine::Sequence::create({engine::DelayTime::create(what.removal_delay),
                                                 CallFuncN::create([this](engine::Node* n) { remove_enemies(n); })}));
      break;
  }

  screen_common::add_to_count("coins", rules::enemy(type).reward);
  // Kinds without a label still pay their reward; only the text is left out.
  if (what.kill_label != run::KillLabel::None) {
    Ptr<engine::Label> label = engine::Label::create("+5 Coins", "SketchBlock.ttf", 100 * scale_y);
    label->setPosition(screen_size.width / 2, 0.85f * screen_size.height);
    label->setColor(Color3B::red());
    addChild(label, kHudZ);
    label->runAction(engine::Sequence::create(
        {engine::FadeTo::create(1.8f, 0), CallFuncN::create([this](engine::Node* n) { remove_label(n); })}));
    (what.kill_label == run::KillLabel::Booster ? booster_coins_label : reward_label) = label;
  }
  hud.show_coins();
  // Out of the list at once, so it can neither hit nor be hit while it dies.
  erase_enemy(enemy);
}

// Reached only while the monster has power left; the killing shot goes to shoot_down instead.
void GameScene::monster_hit(CustomSprite* monster, int damage) {
  create_particle_effect(kMonsterHitEffect, monster->getPosition());
  // Whole hits needed from full health, rounded down: 100 points at 30 damage give 3, so each hit
  // takes a third of scale_y off the bar.
  const int hits = rules::monster(settings().getInt("monster_no")).hit_points / damage;
  hud.set_monster_bar_scale(hud.monster_bar_scale() - scale_y / float(hits));
  hud.place_monster_bar();
  // The fade and the tint run side by side for 0.2 s, and both end on normal values, full opacity
  // and white, so the monster looks as before.
  monster->runAction(engine::Sequence::create({engine::FadeTo::create(0.1f, 102), engine::FadeTo::create(0.1f, 255)}));
  monster->runAction(engine::Sequence::create(
      {engine::TintTo::create(0.1f, Color3B::red()), engine::TintTo::create(0.1f, Color3B::white())}));
}
