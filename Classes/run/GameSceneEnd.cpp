// The run's buttons and its ends: the pause panel, the save-me prompt that sells a continue,
// and the game-over sequence that reports the score and leaves for the after-game screen.
#include <cstdio>
#include <initializer_list>
#include <string>

#include "screens/AfterGameScreen.h"
#include "run/GameScene.h"
#include "screens/ScreenCommon.h"
#include "rules/GameRules.h"

using namespace run_ids;

namespace {

// Overlay tags and z-orders.
constexpr float kSlideSeconds = 0.5f;
constexpr const char* kSaveMeBackground = "save_bg.png";
constexpr const char* kGameOverTitle = "game_over_text.png";

void leave_for_after_game() { screen_common::change_scene(AfterGameScreen::scene()); }

// Twice the last price paid, without wrapping on a huge stored price.
int save_me_price() {
  const int last = screen_common::settings().getInt("save_coins");
  return screen_common::saturated_add(last, last);
}

}  // namespace

void GameScene::prefetch_end_pictures() {
  // The big pictures of the run's end, which nearly every run shows: a browser decodes them
  // while the run is played instead of holding the end up for them.
  for (const char* name : {kSaveMeBackground, kGameOverTitle}) engine::Director::get()->textures().prefetch(name);
}

// ---- Overlay and weapon HUD ---------------------------------------------------------------

void GameScene::remove_overlay() {
  for (int tag : {kPauseBackdropTag, kSaveBackgroundTag, kSaveTimerTag, kSavePriceTag}) removeChildByTag(tag);
  if (overlay_menu) overlay_menu->removeFromParent();
  overlay_menu = nullptr;
}

void GameScene::hide_weapon_hud() {
  const std::initializer_list<Node*> hud = {cannon_count_label.get(),  cannon_button.get(),
                                            rocket_count_label.get(),  rocket_button.get(),
                                            cannon_refill_label.get(), rocket_refill_label.get(),
                                            cannon_button_empty.get(), rocket_button_empty.get()};
  for (Node* node : hud) {
    if (node) node->setVisible(false);
  }
}

// ---- Buttons --------------------------------------------------------------------------------

void GameScene::button_pressed(engine::MenuItem* button) {
  if (!button) return;
  play_effect("buttons.mp3");
  auto* director = engine::Director::get();
  auto& settings = director->settings();
  const int tag = button->getTag();
  switch (tag) {
    case kCannonButton: cannon_pressed(button); return;  // bounces only when it can fire
    case kRocketButton: rocket_pressed(button); return;
    case kDoubleDamageButton:
    case kTripleDamageButton: return;  // the damage badges only show that a boost runs
    default: break;
  }
  press_bounce(button);
  switch (tag) {
    case kPauseButton:
      if (is_paused) {
        // From the save-me prompt to the end of the run the toggle does nothing.
        if (!car_down) {
          is_paused = false;
          settings.setInt("director_paused", 0);
          director->resume();
        }
      } else {
        is_paused = true;
        show_pause_menu();
      }
      break;
    case kQuitButton:  // no score report, no advert
      leave_run();
      break;
    case kResumeButton:
      remove_overlay();
      is_paused = false;
      settings.setInt("director_paused", 0);
      director->resume();
      break;
    default: break;  // the booster badge stays hidden during a run
  }
}

// ---- Pause panel ----------------------------------------------------------------------------

void GameScene::show_pause_menu() {
  const float width = screen_size.width, height = screen_size.height;
  // A panel left up by resuming with the toggle is replaced, not stacked under the new one.
  if (getChildByTag(kPauseBackdropTag)) remove_overlay();
  auto backdrop = engine::Sprite::create("black.jpg");
  backdrop->setPosition(width / 2, height / 2);
  backdrop->setScale(2000);
  backdrop->setOpacity(200);
  addChild(backdrop, kPauseBackdropZ, kPauseBackdropTag);

  auto pressed = [this](engine::MenuItem* b) { button_pressed(b); };
  auto quit = engine::MenuItemImage::create("quit.png", "quit.png", pressed);
  quit->setTag(kQuitButton);
  quit->setScale(scale_y);
  quit->setPosition(width / 2 + quit->getContentSize().width * scale_y, height / 2);
  auto resume = engine::MenuItemImage::create("resume.png", "resume.png", pressed);
  resume->setTag(kResumeButton);
  resume->setScale(scale_y);
  resume->setPosition(width / 2 - resume->getContentSize().width * scale_y, height / 2);
  overlay_menu = engine::Menu::create({quit, resume});
  overlay_menu->setPosition(0, 0);
  set_roles(overlay_menu, {{kResumeButton, ButtonRole::Resume}});
  addChild(overlay_menu, kPauseMenuZ);
  slide_in_pause_panel();
}

void GameScene::pause_when_away() {
  if (is_paused || car_down || !isTouchEnabled()) return;
  is_paused = true;
  show_pause_menu();
}

void GameScene::slide_in_pause_panel() {
  if (!overlay_menu) return;
  const float height = screen_size.height;
  overlay_menu->setPosition(overlay_menu->getPositionX(), overlay_menu->getPositionY() - height);
  overlay_menu->runAction(engine::Sequence::create({
      engine::MoveBy::create(kSlideSeconds, engine::Vec2(0, height)),
      engine::CallFuncN::create([this](Node*) { pause_director_after_slide(); }),
  }));
}

void GameScene::pause_director_after_slide() {
  // The toggle pressed again while the panel slid in has already resumed the game.
  if (!is_paused) return;
  engine::Director::get()->settings().setInt("director_paused", 1);
  engine::Director::get()->pause();
}

void GameScene::leave_run() {
  // Touches are ignored during the fade, so nothing can press a button after this; what could
  // still act is the run's own timers and the panel's slide, which would pause the next screen.
  unscheduleAllCallbacks();  // the distance, the spawners, collisions and refills
  stopAllActions();
  setPosition(0, 0);  // a shake cut short would leave the last frames off by a few pixels
  if (overlay_menu) overlay_menu->stopAllActions();
  auto* director = engine::Director::get();
  director->settings().setInt("director_paused", 0);
  director->resume();
  leave_for_after_game();
}

// ---- Save-me prompt -------------------------------------------------------------------------

void GameScene::show_save_me() {
  const float width = screen_size.width, height = screen_size.height;
  auto& settings = engine::Director::get()->settings();

  // A pause panel still sliding in would pause the game under the prompt and leave it waiting
  // for ever: the prompt replaces it.
  if (getChildByTag(kPauseBackdropTag)) {
    remove_overlay();
    settings.setInt("director_paused", 0);
    engine::Director::get()->resume();
  }

  if (health_bar) health_bar->setVisible(false);
  car_down = true;
  is_paused = true;
  hide_weapon_hud();

  auto background = engine::Sprite::create(kSaveMeBackground);
  background->setScale(scale_x, scale_y);
  background->setPosition(width / 2, height / 2);
  addChild(background, kSaveBackgroundZ, kSaveBackgroundTag);

  auto slab = engine::Sprite::create("blue_slab.jpg");
  slab->setScale(scale_x, scale_y);
  slab->setPosition(width / 2, 0.35f * height);
  addChild(slab, kSaveTimerZ, kSaveTimerTag);
  slab->runAction(engine::ScaleTo::create(rules::kSaveMeSeconds, 0.001f, scale_y));

  char text[64];
  std::snprintf(text, sizeof text, "You need %d coins to save Kobi!", save_me_price());
  auto price = engine::Label::create(text, "SketchBlock.ttf", 50 * scale_y);
  price->setColor(engine::Color3B::black());
  price->setPosition(width / 2, 0.65f * height + price->getContentSize().height * scale_y);
  addChild(price, kSavePriceZ, kSavePriceTag);

  auto save = engine::MenuItemImage::create("save.png", "save.png",
                                            [this](engine::MenuItem* b) { save_pressed(b); });
  save->setTag(kContinueButton);
  save->setScale(scale_y);
  save->setPosition(width / 2, height / 2);
  overlay_menu = engine::Menu::create({save});
  overlay_menu->setPosition(0, 0);
  set_roles(overlay_menu, {{kContinueButton, ButtonRole::Continue}});
  addChild(overlay_menu, kSaveMenuZ);
  slide_in_save_me();
}

void GameScene::slide_in_save_me() {
  if (!overlay_menu) return;
  const float height = screen_size.height;
  overlay_menu->setPosition(overlay_menu->getPositionX(), overlay_menu->getPositionY() - height);
  overlay_menu->runAction(engine::Sequence::create({
      engine::MoveBy::create(kSlideSeconds, engine::Vec2(0, height)),
      engine::DelayTime::create(rules::kSaveMeSeconds),
      engine::CallFuncN::create([this](Node*) { automatically_hide_save_me(); }),
  }));
}

void GameScene::save_pressed(engine::MenuItem* button) {
  auto* director = engine::Director::get();
  auto& settings = director->settings();
  settings.setInt("director_paused", 0);
  director->resume();
  play_effect("buttons.mp3");
  if (button) press_bounce(button);

  // Taking the menu away also cancels the pending time-out.
  remove_overlay();

  const int price = save_me_price();
  const int coins = settings.getInt("coins");
  if (coins < price) {
    close_save_me();
    return;
  }
  play_effect("coins_deduction.mp3");
  settings.setInt("save_coins", price);
  settings.setInt("coins", screen_common::saturated_add(coins, -static_cast<long long>(price)));
  refresh_coins_label("Coins : %d");
  car_health = max_car_health();
  const std::initializer_list<Node*> shown = {health_bar.get(), cannon_count_label.get(), cannon_button.get(),
                                              rocket_count_label.get(), rocket_button.get()};
  for (Node* node : shown) {
    if (node) node->setVisible(true);
  }
  const bool no_rockets = settings.getInt("total_rockets") < 1;
  const bool no_cannons = settings.getInt("total_cannons") < 1;
  if (rocket_refill_label) rocket_refill_label->setVisible(no_rockets);
  if (rocket_button_empty) rocket_button_empty->setVisible(no_rockets);
  if (cannon_refill_label) cannon_refill_label->setVisible(no_cannons);
  if (cannon_button_empty) cannon_button_empty->setVisible(no_cannons);
  if (health_bar) {
    health_bar->setScaleX(scale_y);
    const float anchor_x = health_bar_anchor ? health_bar_anchor->getPositionX() : 0.0f;
    const float anchor_w = health_bar_anchor ? health_bar_anchor->getContentSize().width : 0.0f;
    health_bar->setPosition(anchor_x + anchor_w * scale_y, 0.93f * screen_size.height);
  }
  car_down = false;
  is_paused = false;
  remove_all_enemies_from_screen();
}

void GameScene::automatically_hide_save_me() {
  remove_overlay();
  end_run_after_save_me();
}

void GameScene::close_save_me() { end_run_after_save_me(); }

void GameScene::end_run_after_save_me() {
  unschedule("update_distance");
  stop_schedulers();
  unscheduleAllCallbacks();  // the road, the refill timers and every other timer
  stopAllActions();
  setPosition(0, 0);  // a shake cut short would leave the whole screen off by a few pixels
  remove_all_enemies_after_game();
  show_game_over();
}

void GameScene::remove_all_enemies_after_game() {
  if (monster_health_bar) monster_health_bar->setVisible(false);
  if (monster_label) monster_label->setVisible(false);
  const std::vector<Ptr<CustomSprite>> gone = enemies;
  enemies.clear();
  for (const Ptr<CustomSprite>& enemy : gone) enemy->removeFromParent();
}

// ---- Game over ------------------------------------------------------------------------------

void GameScene::show_game_over() {
  const float width = screen_size.width, height = screen_size.height;
  screen_common::play_music("ingame.mp3", 0.4f);
  play_effect("car_explode.mp3");
  auto& settings = engine::Director::get()->settings();
  settings.flush();  // the run's result is on disk before anything else happens
  send_message("report_score", {{"score", std::to_string(settings.getInt("distance"))}});
  destroy_car();
  hide_weapon_hud();

  auto king = engine::Sprite::create("king.png");
  king->setPosition(0.95f * width, 0.22f * height);
  king->setScale(scale_y);
  king->setVisible(false);
  addChild(king, kEndTitleZ);
  king->runAction(engine::Sequence::create({
      engine::FadeTo::create(0.0001f, 0),
      engine::CallFuncN::create([this](Node* n) { make_visible(n); }),
      engine::FadeTo::create(1.0f, 255),
  }));
  king->runAction(engine::Sequence::create({
      engine::DelayTime::create(1.0f),
      engine::CallFuncN::create([this](Node*) { king_sound(); }),
  }));

  auto victory = engine::Sprite::create("vic.png");
  victory->setPosition(0.82f * width, 0.42f * height);
  victory->setScale(scale_y);
  victory->setVisible(false);
  addChild(victory, kVictoryZ);
  victory->runAction(engine::Sequence::create({
      engine::ScaleTo::create(0.0001f, 0.0001f * scale_y),
      engine::CallFuncN::create([this](Node* n) { make_visible(n); }),
      engine::DelayTime::create(3.0f),
      engine::ScaleTo::create(0.2f, scale_y),
      engine::DelayTime::create(2.0f),
      engine::CallFuncN::create([this](Node* n) { make_invisible(n); }),
  }));

  runAction(engine::Sequence::create({
      engine::DelayTime::create(5.5f),
      engine::CallFuncN::create([this](Node*) { middle_work_for_game_over(); }),
  }));
}

void GameScene::middle_work_for_game_over() {
  const float width = screen_size.width, height = screen_size.height;
  play_effect("game_over.mp3");
  const engine::Vec2 car = car_body ? car_body->getPosition() : engine::Vec2(width / 2, height / 2);
  create_particle_effect(kSkullsEffect, car);

  auto title = engine::Sprite::create(kGameOverTitle);
  title->setPosition(car);
  title->setScale(scale_y / 20);
  addChild(title, kEndTitleZ);
  title->runAction(engine::MoveTo::create(1.0f, engine::Vec2(width / 2, height / 2)));
  title->runAction(engine::ScaleTo::create(1.0f, 1.3f * scale_y));
  title->runAction(engine::RepeatForever::create(engine::Sequence::create({
      engine::RotateTo::create(1.0f, -5.0f),
      engine::RotateTo::create(1.0f, 5.0f),
  })));
  title->runAction(engine::RepeatForever::create(engine::Sequence::create({
      engine::DelayTime::create(1.0f),
      engine::MoveTo::create(1.0f, engine::Vec2(width / 2, height / 2 + 10)),
      engine::MoveTo::create(1.0f, engine::Vec2(width / 2, height / 2 - 10)),
  })));

  runAction(engine::Sequence::create({
      engine::DelayTime::create(4.0f),
      engine::CallFuncN::create([this](Node*) { go_to_after_game(); }),
  }));
}

void GameScene::go_to_after_game() {
  auto& settings = engine::Director::get()->settings();
  const int counter = settings.getInt("add_counter");
  if (counter == 5) {
    settings.setInt("add_counter", 1);
    send_message("show_own_add");
  } else {
    settings.setInt("add_counter", counter >= 5 ? 1 : counter + 1);
    send_message("load_full");
  }
  leave_for_after_game();
}
