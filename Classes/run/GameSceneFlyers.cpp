// The airborne spawners' timers, routed to the witches, missiles and birds (run/Witches.*,
// run/Missiles.*, run/Birds.*).
#include "run/GameScene.h"

void GameScene::add_flappy() { witches.spawn(); }

void GameScene::witches_burst() { witches.burst(); }

void GameScene::add_missiles() { missiles.spawn(false); }

void GameScene::add_second_missile() { missiles.spawn(true); }

void GameScene::add_birds_to_screen() { birds.spawn(false); }

void GameScene::add_birds_to_screen_from_up() { birds.spawn(true); }
