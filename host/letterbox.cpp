// Letterbox arithmetic.
#include "letterbox.h"

#include <algorithm>
#include <cmath>

namespace host {

Letterbox Letterbox::fit(engine::Size game, engine::Size output) {
  Letterbox b;
  b.game = game;
  if (game.width <= 0 || game.height <= 0 || output.width <= 0 || output.height <= 0) return b;
  // The smaller ratio makes the picture fit both ways: 1024x768 in 1920x1080 gives min(1.875,
  // 1.40625), so 1440x1080 with x = 240.
  const float scale = std::min(output.width / game.width, output.height / game.height);
  b.width = std::max(1, int(std::lround(game.width * scale)));
  b.height = std::max(1, int(std::lround(game.height * scale)));
  // Rounding to the nearest pixel can pass the whole pixels of a fractional output: 100.6 wide may
  // round to 101 where only 100 fit.
  b.width = std::min(b.width, int(output.width));
  b.height = std::min(b.height, int(output.height));
  b.x = (int(output.width) - b.width) / 2;
  b.y = (int(output.height) - b.height) / 2;
  return b;
}

engine::Size Letterbox::layoutSize(engine::Size output) {
  constexpr float kNarrowest = 4.0f / 3.0f, kWidest = 21.0f / 9.0f;
  float w = std::max(1.0f, std::round(output.width)), h = std::max(1.0f, std::round(output.height));
  // An output 1000 high keeps at most 2333 of its width; one of 768x1024 fails the next test
  // instead and becomes 768x576.
  if (w > h * kWidest) w = std::max(1.0f, std::floor(h * kWidest + 0.5f));
  if (w < h * kNarrowest) h = std::max(1.0f, std::floor(w / kNarrowest + 0.5f));
  return engine::Size(w, h);
}

bool Letterbox::toGame(engine::Vec2 out, engine::Vec2& point) const {
  if (width <= 0 || height <= 0) return false;
  // The right and bottom edges are exclusive, so a picture with x = 240 and width 1440 takes 240
  // up to just under 1680.
  if (out.x < float(x) || out.y < float(y) || out.x >= float(x + width) || out.y >= float(y + height))
    return false;
  point = toGameClamped(out);
  return true;
}

engine::Vec2 Letterbox::toGameClamped(engine::Vec2 out) const {
  if (width <= 0 || height <= 0) return {};
  const float u = std::clamp((out.x - float(x)) / float(width), 0.0f, 1.0f);
  const float v = std::clamp((out.y - float(y)) / float(height), 0.0f, 1.0f);
  return engine::Vec2(u * game.width, (1.0f - v) * game.height);
}

}  // namespace host
