// The monsters are run/Monsters.*; what the run's end asks of them here: the king's laugh.
#include "run/GameScene.h"

void GameScene::king_sound() { play_effect("king_laugh.mp3"); }
