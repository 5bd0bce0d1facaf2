// Watches a run from outside the bot that plays it: what ran into the car each time its health
// fell, so that the figures can say what ended each run.
#pragma once

#include <cmath>
#include <limits>
#include <unordered_map>

#include "run/CustomSprite.h"
#include "run/GameScene.h"

namespace bench {

inline const char* enemyKindName(int type) {
  switch (type) {
    case kind::ground_run: return "runner";
    case kind::ground_stone: return "stone thrower";
    case kind::ground_sword: return "swordsman";
    case kind::ground_fire: return "fire thrower";
    case kind::witch: return "witch";
    case kind::bird: return "bird";
    case kind::missile: return "missile";
    case kind::monster: return "monster";
    case kind::fireball: return "fireball";
    case kind::ground_army: return "soldier";
    case kind::ground_vick: return "viking";
    case kind::ground_monster: return "ground monster";
    default: return "unknown";
  }
}

class RunWatch {
 public:
  /// Call once a frame, after the frame ran.
  void afterFrame() {
    auto* game = dynamic_cast<GameScene*>(engine::Director::get()->getRunningScreen());
    if (!game) return;
    const run::RunView view = game->view();
    if (!view.car_body) return;
    now_.clear();
    for (const run::EnemyView& e : view.enemies) now_[e.sprite] = Seen{e.position.x, e.position.y, e.type};
    if (game_ == game && view.health < health_) {
      // The enemy nearest the car before the frame that is gone after it.
      const float cx = view.car.x, cy = view.car.y;
      float best = std::numeric_limits<float>::max();
      for (const auto& [node, seen] : last_) {
        if (now_.count(node)) continue;
        const float d = std::hypot(seen.x - cx, seen.y - cy);
        if (d < best) {
          best = d;
          lastHit_ = seen.type;
        }
      }
    }
    if (view.car_down && !down_) endedBy_ = enemyKindName(lastHit_);
    down_ = view.car_down;
    health_ = view.health;
    game_ = game;
    last_.swap(now_);
  }
  /// What ran into the car last before it last went down ("" when it never did).
  const char* endedBy() const { return endedBy_; }

 private:
  struct Seen {
    float x, y;
    int type;
  };
  const GameScene* game_ = nullptr;
  std::unordered_map<const engine::Node*, Seen> last_, now_;
  int health_ = 0, lastHit_ = 0;
  bool down_ = false;
  const char* endedBy_ = "";
};

}  // namespace bench
