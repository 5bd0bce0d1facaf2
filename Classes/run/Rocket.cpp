// The rocket's flight and its countdown.
#include "run/Rocket.h"

#include "run/GameScene.h"
#include "screens/ScreenCommon.h"

using engine::CallFuncN;
using engine::Vec2;

namespace {

// Upgrade levels 1 and 2 share a picture and level 3 has its own. Every other stored value, 0
// included, falls to the last one.
const char* rocket_picture() {
  switch (screen_common::settings().getInt("rocket")) {
    case 1: case 2: return "rocket1.png";
    case 3: return "rocket2.png";
    default: return "rocket3.png";
  }
}

}  // namespace

void Rocket::mount(engine::Node* car, const char* picture) {
  launcher_ = engine::Sprite::create(picture);
  launcher_->setPosition(Vec2(137, 110));
  launcher_->setVisible(true);
  car->addChild(launcher_, 999);
}

void Rocket::fire() {
  const float width = run_.screen_size.width, scale_x = run_.scale_x, scale_y = run_.scale_y;
  run_.play_effect("rocket.mp3");
  in_flight_ = true;
  Ptr<engine::Sprite>& rocket = run_.rocket_sprite;
  rocket = engine::Sprite::create(rocket_picture());
  rocket->setPosition(137 * scale_x, 280 * scale_y);
  rocket->setScale(scale_y, scale_y);
  run_.addChild(rocket, 999);
  // The trail rides on `rocket_sprite`, so the sprite must be assigned and placed before this
  // call.
  run_.create_particle_effect(run_ids::kRocketTrailEffect, Vec2(width / 2, rocket->getPositionY()));
  rocket->setTag(GameScene::rocket_tag);
  // The flight ends half a scaled picture past the right edge: on an 800-wide screen, a 200-wide
  // picture at scale 0.5 stops at 850, just out of sight.
  rocket->runAction(engine::Sequence::create({
      engine::MoveTo::create(2, Vec2(width + rocket->getContentSize().width / 2 * scale_y, rocket->getPositionY())),
      CallFuncN::create([this](engine::Node* n) { lands(n); }),
  }));
  run_.projectiles.push_back(rocket);
}

void Rocket::lands(engine::Node* node) {
  // Holds the node until the end, since the list and the parent both give up their references
  // below.
  Ptr<engine::Node> keep(node);
  in_flight_ = false;
  for (auto it = run_.projectiles.begin(); it != run_.projectiles.end(); ++it) {
    if (it->get() == node) {
      run_.projectiles.erase(it);
      // The erase invalidates `it`, so the loop must stop here.
      break;
    }
  }
  node->removeFromParent();
}

void Rocket::reset_countdown() {
  refill_seconds_ = GameScene::refill_seconds(screen_common::settings().getInt("rocket"));
}

void Rocket::count_down() {
  // Stops at zero and stays there until reset_countdown().
  if (refill_seconds_ > 0) --refill_seconds_;
}
