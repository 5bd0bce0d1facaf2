// The run's ends: the pause panel, the save-me prompt that sells a continue, and the game-over
// sequence that reports the score and leaves for the after-game screen. It keeps whether the run
// is paused, whether the car is down and the panel or prompt that is up; the run's screen routes
// the pause, quit, resume and continue buttons and the car's destruction to it.
#pragma once

#include "engine/engine.h"

class GameScene;

class RunEnd {
 public:
  template <class T>
  using Ptr = engine::Ptr<T>;

  explicit RunEnd(GameScene& run) : run_(run) {}
  RunEnd(const RunEnd&) = delete;
  RunEnd& operator=(const RunEnd&) = delete;

  /// Asks for the end's big pictures ahead (see TextureCache::prefetch).
  void prefetch_pictures();

  // ---- Pause panel ----
  /// The HUD's pause toggle: opens the pause panel, or resumes (not once the car is down).
  void pause_toggled();
  /// The pause panel's resume: the panel goes and the game runs on.
  void resume_pressed();
  /// The pause panel's quit: the run's result is final from here. Every timer and the panel's
  /// slide stop (a slide that ended by pausing would freeze the next screen), the engine runs,
  /// and the screen fades out to the after-game screen. No score report, no advert.
  void leave_run();
  /// The player turned away: a run in play opens the pause panel (nothing while the shop before
  /// the run, the pause panel or the save-me prompt is up).
  void pause_when_away();

  // ---- Save-me prompt and game over ----
  /// The car's health ran out: the prompt offers a continue for twice the last price.
  void show_save_me();
  /// The prompt's button: pays and plays on with full health and a cleared screen, or, short of
  /// coins, ends the run.
  void save_pressed(engine::MenuItem* button);
  /// The prompt refused: every timer stops, then the game-over sequence.
  void close_save_me();
  /// The game-over sequence's last step: the advert's message by the stored counter, then the
  /// after-game screen.
  void go_to_after_game();

  /// True from a pause (the panel, the player away, the prompt) until the game runs again.
  bool paused() const { return paused_; }
  /// True from the car's destruction until a continue is paid.
  bool car_down() const { return car_down_; }
  /// The pause panel's or the prompt's buttons while one is up, else null.
  const Ptr<engine::Menu>& overlay_menu() const { return overlay_menu_; }

 private:
  void show_pause_menu();
  void slide_in_pause_panel();
  void pause_director_after_slide();
  void slide_in_save_me();
  void automatically_hide_save_me();
  /// Common end of a refused or timed-out save-me: every timer stops, then the game-over sequence.
  void end_run_after_save_me();
  void show_game_over();
  void middle_work_for_game_over();
  /// Takes away whichever pause panel or save-me prompt is up (backdrop, pictures and menu).
  void remove_overlay();

  GameScene& run_;
  Ptr<engine::Menu> overlay_menu_;
  bool paused_ = false;
  bool car_down_ = false;
};
