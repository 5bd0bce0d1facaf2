// The ground spawner's timer, routed to the ground troops (run/GroundTroops.*), and the small
// call-backs that take enemies and hit puffs away.
#include <algorithm>

#include "run/GameScene.h"

void GameScene::add_ground_enemies() { ground.spawn(); }

void GameScene::erase_enemy(Node* node) {
  enemies.erase(std::remove_if(enemies.begin(), enemies.end(),
                               [node](const Ptr<CustomSprite>& e) { return e.get() == node; }),
                enemies.end());
}

void GameScene::remove_enemies(Node* node) {
  if (!node) return;
  Ptr<Node> keep(node);
  erase_enemy(node);
  node->removeFromParent();
}

void GameScene::remove_blood(Node* node) {
  if (node) node->removeFromParent();
}
