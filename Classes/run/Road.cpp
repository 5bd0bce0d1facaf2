// The road's tiles and their scroll.
#include "run/Road.h"

#include "run/GameScene.h"

// Loops two copies of one picture to make an endless road. lay must run before the first scroll,
// which reads both sprites.
void Road::lay() {
  const float width = run_.screen_size.width, scale_x = run_.scale_x, scale_y = run_.scale_y;
  step_ = 2;
  a_ = engine::Sprite::create("path.jpg");
  b_ = engine::Sprite::create("path.jpg");
  const float tile_width = a_->getContentSize().width;
  a_->setPosition(width / 2, 180 * scale_y);
  b_->setPosition(width + tile_width / 2 * scale_x, 180 * scale_y);
  for (auto& tile : {a_, b_}) {
    tile->setScale(scale_x, scale_y);
    run_.addChild(tile, run_ids::kRoadZ);
  }
}

void Road::scroll_by(int pixels) {
  const float half_tile = a_->getContentSize().width / 2 * run_.scale_x;
  a_->setPositionX(a_->getPositionX() - float(pixels));
  b_->setPositionX(b_->getPositionX() - float(pixels));
  // Checked after both tiles have moved, so the new place is exact. With half_tile 1024, a at
  // -1020 has its right edge at 4; b at 1028 sends it to 3076.
  if (a_->getPositionX() + half_tile < 5) a_->setPositionX(b_->getPositionX() + 2 * half_tile);
  if (b_->getPositionX() + half_tile < 5) b_->setPositionX(a_->getPositionX() + 2 * half_tile);
}
