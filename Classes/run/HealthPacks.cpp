// The health packs' fall, collection and removal.
#include "run/HealthPacks.h"

#include <algorithm>

#include "run/GameScene.h"

using engine::Node;

// Pairs a list of falling packs with their sprites on the run's screen. drop creates a sprite,
// starts its fall and lists it. A hit and a landing both end in remove, which takes the pack off
// the list at once and lets take_away detach the sprite after a short fade.
void HealthPacks::start() {
  packs_.clear();
  fall_speed_ = int(700 * run_.scale_y);
}

void HealthPacks::drop() {
  const float width = run_.screen_size.width, height = run_.screen_size.height;
  const float r = run_.random_float(0.6f, 0.95f);
  auto pack = engine::Sprite::create("health_pack.png");
  const float ch = pack->getContentSize().height;
  pack->setPosition(width * r, height - ch / 2 * run_.scale_y);
  pack->setScale(run_.scale_y);
  run_.addChild(pack, 999, run_ids::kPacketTag);
  const float fall = fall_speed_ > 0 ? width / float(fall_speed_) : 0.0f;
  pack->runAction(engine::Sequence::create({
      engine::MoveTo::create(fall, engine::Vec2(pack->getPositionX(), 0)),
      engine::CallFuncN::create([this](Node* n) { remove(n); }),
  }));
  packs_.push_back(pack);
}

void HealthPacks::shot(Node* pack) {
  run_.increase_health();
  remove(pack);
}

void HealthPacks::remove(Node* pack) {
  if (!pack) return;
  // forget may drop the list's reference, so this one keeps the pack alive through the calls
  // below.
  Ptr<Node> keep(pack);
  forget(pack);
  // Cancels a fall still under way, whose last step would otherwise call remove again.
  pack->stopAllActions();
  pack->runAction(engine::Sequence::create({
      engine::FadeTo::create(0.001f, 0),
      engine::CallFuncN::create([this](Node* n) { take_away(n); }),
  }));
}

void HealthPacks::forget(Node* pack) {
  packs_.erase(std::remove_if(packs_.begin(), packs_.end(),
                              [pack](const Ptr<engine::Sprite>& p) { return p.get() == pack; }),
               packs_.end());
}

void HealthPacks::take_away(Node* pack) {
  if (!pack) return;
  Ptr<Node> keep(pack);
  forget(pack);
  pack->removeFromParent();
}
