// The collision and health tick: at most one contact per tick, damage both ways, kill
// rewards, and the car's health bar.
#include <algorithm>

#include "GameScene.h"
#include "ScreenCommon.h"
#include "rules/game_rules.h"

using namespace run_ids;

using engine::CallFuncN;
using engine::Color3B;
using engine::Director;
using engine::Rect;
using engine::Vec2;

namespace {

const Color3B kWitchViolet(115, 0, 171);
const Color3B kBirdGrey(128, 128, 128);
constexpr double kContactSoundSeconds = 0.3;  // the length of "car_hit.mp3"

using screen_common::settings;

/// A box centred on `at` of size*factor, with an x offset factor for the left edge.
Rect centred_box(Vec2 at, engine::Size size, float factor) {
  // The factor grows or shrinks the box about its centre, because the left and bottom edges move
  // by half of what the width and height gain: a 100 wide picture with factor 1.8 reaches 90 to
  // each side.
  return Rect(at.x - size.width / 2 * factor, at.y - size.height / 2 * factor, size.width * factor,
              size.height * factor);
}

}  // namespace

// Runs every 0.01 s while the run's timers are on. Health is tested before this tick's contacts,
// so a hit that takes the last health brings up the save-me prompt on the next tick. The bar is
// redrawn only after a contact with the car, which is what a true result from detect_collision()
// means.
void GameScene::game_over() {
  if (car_health < 1) {
    health_bar->setScaleX(0.0001f);
    if (!car_down) show_save_me();
  }
  if (detect_collision()) show_health_fraction();
}

// Rounds health up to whole steps of 100. With a maximum of 400 there are 4 steps: health 250
// gives bucket 249 / 100 = 2 and so 3 / 4 = 0.75, while exactly 200 gives bucket 1 and 0.5.
float GameScene::health_fraction() const {
  const int level = settings().getInt("car");
  const int steps = max_car_health() / 100;  // one step of the bar for every 100 health
  // Looked up by bucket at car level 3. The test against `steps` below keeps the index inside the
  // table as long as that level has at most 600 health; a higher maximum needs more entries.
  static const float kLevel3[] = {0.17f, 0.34f, 0.52f, 0.68f, 0.85f, 1.0f};
  // The first bucket takes 100 and everything below it, zero and negatives too.
  int bucket = car_health <= 100 ? 0 : (car_health - 1) / 100;
  if (bucket >= steps) return 0.0001f;
  if (level == 3) return kLevel3[bucket];
  return float(bucket + 1) / float(steps);
}

// The scale must be set before the position, which reads it back. The centre is put half the
// scaled width to the right of the anchor picture's edge, so the left end stays where it is and
// the bar shortens from the right.
void GameScene::show_health_fraction() {
  health_bar->setScaleX(scale_y * health_fraction());
  health_bar->setPosition(health_bar_anchor->getPositionX() + health_bar_anchor->getContentSize().width / 2 * scale_y +
                              health_bar->getContentSize().width / 2 * health_bar->getScaleX(),
                          0.93f * screen_size.height);
}

void GameScene::remove_label(Node* node) { node->removeFromParent(); }

// Looks at the car first and at the shots only when nothing touches it. Each contact returns at
// once, because handling it changes the lists being walked; going on with the old indexes could
// skip an entry or run past the end.
bool GameScene::detect_collision() {
  const engine::Size car_size = car_body->getContentSize();
  const Vec2 car = car_body->getPosition();
  const float half = scale_y / 2;
  // Half the picture's width and height at scale_y, moved towards the rear: a 400 wide car at
  // scale_y 1 is hit from 150 left of its position to 50 right of it.
  const Rect car_box(car.x - 0.75f * car_size.width * half, car.y - car_size.height / 2 * half,
                     car_size.width * half, car_size.height * half);

  // A hit puff: the enemy's blood animation on a separate sprite, gone after 0.5 s.
  auto puff = [this](CustomSprite* enemy, Color3B tint, float scale) {
    Ptr<engine::Sprite> p = engine::Sprite::create("poof_cloud0.png");
    p->setPosition(enemy->getPosition());
    p->setScale(scale, scale);
    p->setColor(tint);
    addChild(p);
    // This animation has no end of its own; the sequence started next to it takes the puff away. A
    // separate sprite lets the puff outlive an enemy that is removed in the same tick.
    p->runAction(engine::RepeatForever::create(engine::Animate::create(enemy->get_blood_animation())));
    p->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.5f), CallFuncN::create([this](engine::Node* n) { remove_blood(n); })}));
  };
  auto puff_tint = [](int type) {
    return type == kind::witch ? kWitchViolet : type == kind::bird ? kBirdGrey : Color3B::green();
  };

  // Enemies against the car.
  for (size_t i = 0; i < enemies.size(); ++i) {
    // A handle of its own, not a reference into the list: the entry may be erased below while the
    // enemy is still needed.
    Ptr<CustomSprite> enemy = enemies[i];
    const int type = enemy->get_type();
    if (!centred_box(enemy->getPosition(), enemy->getContentSize(), scale_y).intersects(car_box)) continue;
    if (type != kind::missile && type != kind::monster && type != kind::fireball)
      puff(enemy, puff_tint(type), scale_y);
    // A monster over the car touches it every tick: its hit sound is not started again while
    // the last one plays.
    const double now = Director::get()->totalTime();
    // The time is kept on the enemy, so a different enemy touching the car is heard at once.
    if (!car_down && now >= enemy->contact_sound_until) {
      play_effect("car_hit.mp3");
      enemy->contact_sound_until = now + kContactSoundSeconds;
    }
    create_particle_effect(kCarContactEffect, enemy->getPosition());
    if (!car_down) shake_screen();
    // Health is not held at 0: a car with 200 left that meets a missile (500) goes to -300. Code
    // that reads it must accept negative values. A monster's damage is 0, so its contact on tick
    // after tick costs nothing.
    car_health -= rules::enemy(type).damage_to_car;
    // Other enemies are used up by the contact, so their damage counts once; a monster stays in
    // play.
    if (type != kind::monster) {
      enemies.erase(enemies.begin() + long(i));
      enemy->removeFromParent();
    }
    for (engine::Sprite* part : {car_body.get(), cannon_barrel.get(), gun_barrel.get(), rocket_launcher.get(),
                                 back_wheel.get(), front_wheel.get()}) {
      part->stopActionByTag(kCarBlinkTag);  // a blink still running starts again, it is not stacked
      // Both fades go to fixed opacities, so a blink that was cut short is still brought back to
      // 255 by the one that replaces it.
      auto blink = engine::Sequence::create({engine::FadeTo::create(0.1f, 102), engine::FadeTo::create(0.1f, 255)});
      blink->setTag(kCarBlinkTag);
      part->runAction(blink);
    }
    return true;
  }

  // The player's projectiles against enemies, then against health packets. The gun level is
  // read only when a shot lands, so a tick without a hit reads no setting.
  for (size_t p = 0; p < projectiles.size(); ++p) {
    Ptr<engine::Sprite> shot = projectiles[p];
    const Rect shot_box = centred_box(shot->getPosition(), shot->getContentSize(), half);
    const bool is_rocket = shot->getTag() == rocket_tag;
    for (size_t i = 0; i < enemies.size(); ++i) {
      Ptr<CustomSprite> enemy = enemies[i];
      const int type = enemy->get_type();
      // Enemies are larger targets for shots than for the car: at scale_y 1 a ground_fire 100 wide
      // reaches 90 to each side here, but 50 in the car test above.
      const Rect box = centred_box(enemy->getPosition(), enemy->getContentSize(), scale_y * rules::enemy(type).bullet_box);
      if (!box.intersects(shot_box)) continue;
      // A rocket's direct hit also takes the gun's damage, for example 200 at gun level 2; its
      // blast is handled separately further down.
      const int damage = rules::kBulletDamage.at(settings().getInt("gun"));

      // These range tests rely on the numeric order of the kinds, so renumbering them changes who
      // gets a puff and who lingers while dying.
      if ((type >= kind::ground_run && type <= kind::ground_fire) || type == kind::witch || type == kind::bird)
        puff(enemy, puff_tint(type), scale_y);
      else if (type >= kind::ground_army && type <= kind::ground_monster)
        puff(enemy, Color3B::green(), 2 * scale_y);

      // Held at 0 because the kill test below is for exactly 0: power 100 hit for 500 must not end
      // at -400. An enemy whose power is already 0 dies at its first hit.
      if (enemy->get_power() > 0) enemy->set_power(std::max(0, enemy->get_power() - damage));

      if (enemy->get_power() == 0) {
        // Must come before the dying animation starts, or it would stop that too. It also ends the
        // movement, along with any call waiting at its end.
        enemy->stopAllActions();
        enemy->runAction(engine::RepeatForever::create(engine::Animate::create(enemy->get_dying_animation())));
        if (type == kind::monster) {
          enemy->runAction(engine::Sequence::create(
              {engine::DelayTime::create(0), CallFuncN::create([this](engine::Node* n) { remove_monster(n); })}));
        } else if (type == kind::fireball) {
          create_particle_effect(kFireballDownEffect, enemy->getPosition());
          enemy->runAction(CallFuncN::create([this](engine::Node* n) { remove_enemies(n); }));
        } else {
          if (type == kind::missile) {
            play_effect("missile_kill.mp3");
            create_particle_effect(kMissileDownEffect, enemy->getPosition());
            if (!car_down) heavy_shake_screen();
          } else if (type == kind::witch) {
            play_effect("flappy_dead.mp3");
            create_particle_effect(kWitchDownEffect, enemy->getPosition());
            if (!car_down) heavy_shake_screen();
          }
          const float delay = type >= kind::ground_run && type <= kind::ground_fire ? 0.56f : 0.0f;
          enemy->runAction(engine::Sequence::create(
              {engine::DelayTime::create(delay), CallFuncN::create([this](engine::Node* n) { remove_enemies(n); })}));
        }

        // For a monster this adds 0, since its row in the enemy table pays nothing; its own reward
        // is in the monster table.
        screen_common::add_to_count("coins", rules::enemy(type).reward);
        if (type == kind::witch || type == kind::missile) {
          // The text is fixed, while the coins come from the enemy table, where witch and missile
          // both pay 5. Change them together.
          Ptr<engine::Label> label = engine::Label::create("+5 Coins", "SketchBlock.ttf", 100 * scale_y);
          label->setPosition(screen_size.width / 2, 0.85f * screen_size.height);
          label->setColor(Color3B::red());
          addChild(label, kHudZ);
          label->runAction(engine::Sequence::create(
              {engine::FadeTo::create(1.8f, 0), CallFuncN::create([this](engine::Node* n) { remove_label(n); })}));
          (type == kind::witch ? booster_coins_label : reward_label) = label;
        }
        refresh_coins_label();
        // Out of the list at once, so it can neither hit nor be hit while it dies.
        for (auto it = enemies.begin(); it != enemies.end(); ++it) {
          if (it->get() == enemy.get()) {
            enemies.erase(it);
            break;
          }
        }
      } else if (type == kind::monster) {
        create_particle_effect(kMonsterHitEffect, enemy->getPosition());
        // The number of hits that empties a full bar: monster 1 has 20000 hit points, so at 100
        // damage each hit takes 1/200 of scale_y off. The lowest hit points, 20000, are far above
        // the highest damage, 500, so this division cannot give 0.
        const int hits = rules::monster(settings().getInt("monster_no")).hit_points / damage;
        monster_health_bar->setScaleX(monster_health_bar->getScaleX() - scale_y / float(hits));
        monster_health_bar->setPosition(monster_health_bar_anchor->getPositionX() +
                                            monster_health_bar_anchor->getContentSize().width / 2 * scale_y +
                                            monster_health_bar->getContentSize().width / 2 *
                                                monster_health_bar->getScaleX(),
                                        0.93f * screen_size.height);
        enemy->runAction(engine::Sequence::create({engine::FadeTo::create(0.1f, 102), engine::FadeTo::create(0.1f, 255)}));
        enemy->runAction(engine::Sequence::create(
            {engine::TintTo::create(0.1f, Color3B::red()), engine::TintTo::create(0.1f, Color3B::white())}));
      }

      if (is_rocket) {
        create_particle_effect(kRocketHitEffect, shot->getPosition());
        play_effect("blast.mp3");
        // The sweep is handed the rocket, so the rocket is removed only afterwards.
        remove_all_enemies_from_screen_rocket(shot);
        remove_rocket(shot);
      } else {
        remove_fire(shot);
      }
      return false;
    }

    // Reached only by a shot that hit no enemy. A rocket that hits a pack is simply removed,
    // without its blast.
    for (size_t k = 0; k < health_packets.size(); ++k) {
      Ptr<engine::Sprite> pack = health_packets[k];
      if (!centred_box(pack->getPosition(), pack->getContentSize(), scale_y).intersects(shot_box)) continue;
      increase_health();
      remove_health_packet(pack);
      if (is_rocket)
        remove_rocket(shot);
      else
        remove_fire(shot);
      return false;
    }
  }
  return false;
}
