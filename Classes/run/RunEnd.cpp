// The run's ends: the pause panel, the save-me prompt that sells a continue, and the game-over
// sequence that reports the score and leaves for the after-game screen.
#include "run/RunEnd.h"

#include <cstdio>
#include <initializer_list>
#include <string>

#include "rules/GameRules.h"
#include "run/GameScene.h"
#include "screens/AfterGameScreen.h"
#include "screens/ScreenCommon.h"

using namespace run_ids;

using engine::Node;

namespace {

constexpr float kSlideSeconds = 0.5f;
constexpr const char* kSaveMeBackground = "save_bg.png";
constexpr const char* kGameOverTitle = "game_over_text.png";

void leave_for_after_game() { screen_common::change_scene(AfterGameScreen::scene()); }

// Twice the last price paid, without wrapping on a huge stored price.
int save_me_price() {
  const int last = screen_common::settings().getInt("save_coins");
  return screen_common::saturated_add(last, last);
}

void resume_director() {
  auto* director = engine::Director::get();
  director->settings().setInt("director_paused", 0);
  director->resume();
}

}  // namespace

void RunEnd::prefetch_pictures() {
  // The big pictures of the run's end, which nearly every run shows: a browser decodes them
  // while the run is played instead of holding the end up for them.
  for (const char* name : {kSaveMeBackground, kGameOverTitle}) engine::Director::get()->textures().prefetch(name);
}

void RunEnd::remove_overlay() {
  for (int tag : {kPauseBackdropTag, kSaveBackgroundTag, kSaveTimerTag, kSavePriceTag}) run_.removeChildByTag(tag);
  if (overlay_menu_) overlay_menu_->removeFromParent();
  overlay_menu_ = nullptr;
}

// ---- Pause panel ----------------------------------------------------------------------------

void RunEnd::pause_toggled() {
  if (paused_) {
    // From the save-me prompt to the end of the run the toggle does nothing.
    if (!car_down_) {
      paused_ = false;
      resume_director();
    }
  } else {
    paused_ = true;
    show_pause_menu();
  }
}

void RunEnd::resume_pressed() {
  remove_overlay();
  paused_ = false;
  resume_director();
}

void RunEnd::show_pause_menu() {
  const float width = run_.screen_size.width, height = run_.screen_size.height;
  // A panel left up by resuming with the toggle is replaced, not stacked under the new one.
  if (run_.getChildByTag(kPauseBackdropTag)) remove_overlay();
  auto backdrop = engine::Sprite::create("black.jpg");
  backdrop->setPosition(width / 2, height / 2);
  backdrop->setScale(2000);
  backdrop->setOpacity(200);
  run_.addChild(backdrop, kPauseBackdropZ, kPauseBackdropTag);

  auto pressed = [this](engine::MenuItem* b) { run_.button_pressed(b); };
  auto quit = engine::MenuItemImage::create("quit.png", "quit.png", pressed);
  quit->setTag(kQuitButton);
  quit->setScale(run_.scale_y);
  quit->setPosition(width / 2 + quit->getContentSize().width * run_.scale_y, height / 2);
  auto resume = engine::MenuItemImage::create("resume.png", "resume.png", pressed);
  resume->setTag(kResumeButton);
  resume->setScale(run_.scale_y);
  resume->setPosition(width / 2 - resume->getContentSize().width * run_.scale_y, height / 2);
  overlay_menu_ = engine::Menu::create({quit, resume});
  overlay_menu_->setPosition(0, 0);
  run_.set_roles(overlay_menu_, {{kResumeButton, ButtonRole::Resume}});
  run_.addChild(overlay_menu_, kPauseMenuZ);
  slide_in_pause_panel();
}

void RunEnd::pause_when_away() {
  if (paused_ || car_down_ || !run_.isTouchEnabled()) return;
  paused_ = true;
  show_pause_menu();
}

void RunEnd::slide_in_pause_panel() {
  if (!overlay_menu_) return;
  const float height = run_.screen_size.height;
  overlay_menu_->setPosition(overlay_menu_->getPositionX(), overlay_menu_->getPositionY() - height);
  overlay_menu_->runAction(engine::Sequence::create({
      engine::MoveBy::create(kSlideSeconds, engine::Vec2(0, height)),
      engine::CallFuncN::create([this](Node*) { pause_director_after_slide(); }),
  }));
}

void RunEnd::pause_director_after_slide() {
  // The toggle pressed again while the panel slid in has already resumed the game.
  if (!paused_) return;
  engine::Director::get()->settings().setInt("director_paused", 1);
  engine::Director::get()->pause();
}

void RunEnd::leave_run() {
  // Touches are ignored during the fade, so nothing can press a button after this; what could
  // still act is the run's own timers and the panel's slide, which would pause the next screen.
  run_.unscheduleAllCallbacks();  // the distance, the spawners, collisions and refills
  run_.stopAllActions();
  run_.setPosition(0, 0);  // a shake cut short would leave the last frames off by a few pixels
  if (overlay_menu_) overlay_menu_->stopAllActions();
  auto* director = engine::Director::get();
  director->settings().setInt("director_paused", 0);
  director->resume();
  leave_for_after_game();
}

// ---- Save-me prompt -------------------------------------------------------------------------

void RunEnd::show_save_me() {
  const float width = run_.screen_size.width, height = run_.screen_size.height;
  auto& settings = engine::Director::get()->settings();

  // A pause panel still sliding in would pause the game under the prompt and leave it waiting
  // for ever: the prompt replaces it.
  if (run_.getChildByTag(kPauseBackdropTag)) {
    remove_overlay();
    settings.setInt("director_paused", 0);
    engine::Director::get()->resume();
  }

  if (run_.hud.health_bar()) run_.hud.health_bar()->setVisible(false);
  car_down_ = true;
  paused_ = true;
  run_.hud.hide_weapons();

  auto background = engine::Sprite::create(kSaveMeBackground);
  background->setScale(run_.scale_x, run_.scale_y);
  background->setPosition(width / 2, height / 2);
  run_.addChild(background, kSaveBackgroundZ, kSaveBackgroundTag);

  auto slab = engine::Sprite::create("blue_slab.jpg");
  slab->setScale(run_.scale_x, run_.scale_y);
  slab->setPosition(width / 2, 0.35f * height);
  run_.addChild(slab, kSaveTimerZ, kSaveTimerTag);
  slab->runAction(engine::ScaleTo::create(rules::kSaveMeSeconds, 0.001f, run_.scale_y));

  char text[64];
  std::snprintf(text, sizeof text, "You need %d coins to save Kobi!", save_me_price());
  auto price = engine::Label::create(text, "SketchBlock.ttf", 50 * run_.scale_y);
  price->setColor(engine::Color3B::black());
  price->setPosition(width / 2, 0.65f * height + price->getContentSize().height * run_.scale_y);
  run_.addChild(price, kSavePriceZ, kSavePriceTag);

  auto save = engine::MenuItemImage::create("save.png", "save.png",
                                            [this](engine::MenuItem* b) { save_pressed(b); });
  save->setTag(kContinueButton);
  save->setScale(run_.scale_y);
  save->setPosition(width / 2, height / 2);
  overlay_menu_ = engine::Menu::create({save});
  overlay_menu_->setPosition(0, 0);
  run_.set_roles(overlay_menu_, {{kContinueButton, ButtonRole::Continue}});
  run_.addChild(overlay_menu_, kSaveMenuZ);
  slide_in_save_me();
}

void RunEnd::slide_in_save_me() {
  if (!overlay_menu_) return;
  const float height = run_.screen_size.height;
  overlay_menu_->setPosition(overlay_menu_->getPositionX(), overlay_menu_->getPositionY() - height);
  overlay_menu_->runAction(engine::Sequence::create({
      engine::MoveBy::create(kSlideSeconds, engine::Vec2(0, height)),
      engine::DelayTime::create(rules::kSaveMeSeconds),
      engine::CallFuncN::create([this](Node*) { automatically_hide_save_me(); }),
  }));
}

void RunEnd::save_pressed(engine::MenuItem* button) {
  auto* director = engine::Director::get();
  auto& settings = director->settings();
  settings.setInt("director_paused", 0);
  director->resume();
  run_.play_effect("buttons.mp3");
  if (button) run_.press_bounce(button);

  // Taking the menu away also cancels the pending time-out.
  remove_overlay();

  const int price = save_me_price();
  const int coins = settings.getInt("coins");
  if (coins < price) {
    close_save_me();
    return;
  }
  run_.play_effect("coins_deduction.mp3");
  settings.setInt("save_coins", price);
  settings.setInt("coins", screen_common::saturated_add(coins, -static_cast<long long>(price)));
  run_.hud.show_coins("Coins : %d");
  run_.car.repair();
  run_.hud.show_after_continue(settings.getInt("total_cannons") < 1, settings.getInt("total_rockets") < 1);
  car_down_ = false;
  paused_ = false;
  run_.remove_all_enemies_from_screen();
}

void RunEnd::automatically_hide_save_me() {
  remove_overlay();
  end_run_after_save_me();
}

void RunEnd::close_save_me() { end_run_after_save_me(); }

void RunEnd::end_run_after_save_me() {
  run_.unschedule("update_distance");
  run_.stop_schedulers();
  run_.unscheduleAllCallbacks();  // the road, the refill timers and every other timer
  run_.stopAllActions();
  run_.setPosition(0, 0);  // a shake cut short would leave the whole screen off by a few pixels
  run_.remove_all_enemies_after_game();
  show_game_over();
}

// ---- Game over ------------------------------------------------------------------------------

void RunEnd::show_game_over() {
  const float width = run_.screen_size.width, height = run_.screen_size.height;
  screen_common::play_music("ingame.mp3", 0.4f);
  run_.play_effect("car_explode.mp3");
  auto& settings = engine::Director::get()->settings();
  settings.flush();  // the run's result is on disk before anything else happens
  run_.send_message("report_score", {{"score", std::to_string(settings.getInt("distance"))}});
  run_.destroy_car();
  run_.hud.hide_weapons();

  auto king = engine::Sprite::create("king.png");
  king->setPosition(0.95f * width, 0.22f * height);
  king->setScale(run_.scale_y);
  king->setVisible(false);
  run_.addChild(king, kEndTitleZ);
  king->runAction(engine::Sequence::create({
      engine::FadeTo::create(0.0001f, 0),
      engine::CallFuncN::create([this](Node* n) { run_.make_visible(n); }),
      engine::FadeTo::create(1.0f, 255),
  }));
  king->runAction(engine::Sequence::create({
      engine::DelayTime::create(1.0f),
      engine::CallFuncN::create([this](Node*) { run_.king_sound(); }),
  }));

  auto victory = engine::Sprite::create("vic.png");
  victory->setPosition(0.82f * width, 0.42f * height);
  victory->setScale(run_.scale_y);
  victory->setVisible(false);
  run_.addChild(victory, kVictoryZ);
  victory->runAction(engine::Sequence::create({
      engine::ScaleTo::create(0.0001f, 0.0001f * run_.scale_y),
      engine::CallFuncN::create([this](Node* n) { run_.make_visible(n); }),
      engine::DelayTime::create(3.0f),
      engine::ScaleTo::create(0.2f, run_.scale_y),
      engine::DelayTime::create(2.0f),
      engine::CallFuncN::create([this](Node* n) { run_.make_invisible(n); }),
  }));

  run_.runAction(engine::Sequence::create({
      engine::DelayTime::create(5.5f),
      engine::CallFuncN::create([this](Node*) { middle_work_for_game_over(); }),
  }));
}

void RunEnd::middle_work_for_game_over() {
  const float width = run_.screen_size.width, height = run_.screen_size.height;
  run_.play_effect("game_over.mp3");
  const engine::Vec2 car =
      run_.car.body() ? run_.car.body()->getPosition() : engine::Vec2(width / 2, height / 2);
  run_.create_particle_effect(kSkullsEffect, car);

  auto title = engine::Sprite::create(kGameOverTitle);
  title->setPosition(car);
  title->setScale(run_.scale_y / 20);
  run_.addChild(title, kEndTitleZ);
  title->runAction(engine::MoveTo::create(1.0f, engine::Vec2(width / 2, height / 2)));
  title->runAction(engine::ScaleTo::create(1.0f, 1.3f * run_.scale_y));
  title->runAction(engine::RepeatForever::create(engine::Sequence::create({
      engine::RotateTo::create(1.0f, -5.0f),
      engine::RotateTo::create(1.0f, 5.0f),
  })));
  title->runAction(engine::RepeatForever::create(engine::Sequence::create({
      engine::DelayTime::create(1.0f),
      engine::MoveTo::create(1.0f, engine::Vec2(width / 2, height / 2 + 10)),
      engine::MoveTo::create(1.0f, engine::Vec2(width / 2, height / 2 - 10)),
  })));

  run_.runAction(engine::Sequence::create({
      engine::DelayTime::create(4.0f),
      engine::CallFuncN::create([this](Node*) { go_to_after_game(); }),
  }));
}

void RunEnd::go_to_after_game() {
  auto& settings = engine::Director::get()->settings();
  const int counter = settings.getInt("add_counter");
  if (counter == 5) {
    settings.setInt("add_counter", 1);
    run_.send_message("show_own_add");
  } else {
    settings.setInt("add_counter", counter >= 5 ? 1 : counter + 1);
    run_.send_message("load_full");
  }
  leave_for_after_game();
}
