// The run's buttons, routed to the weapons and to the run's ends (run/RunEnd.*), and what the
// ends ask of the run's screen: every enemy taken away.
#include "run/GameScene.h"

using namespace run_ids;

// ---- Buttons --------------------------------------------------------------------------------

void GameScene::button_pressed(engine::MenuItem* button) {
  if (!button) return;
  play_effect("buttons.mp3");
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
    case kPauseButton: ending.pause_toggled(); break;
    case kQuitButton: ending.leave_run(); break;  // no score report, no advert
    case kResumeButton: ending.resume_pressed(); break;
    default: break;  // the booster badge stays hidden during a run
  }
}

void GameScene::pause_when_away() { ending.pause_when_away(); }

// ---- What the ends ask of the screen ------------------------------------------------------------

void GameScene::remove_all_enemies_after_game() {
  hud.hide_monster_health();
  const std::vector<Ptr<CustomSprite>> gone = enemies;
  enemies.clear();
  for (const Ptr<CustomSprite>& enemy : gone) enemy->removeFromParent();
}
