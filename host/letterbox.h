// Fitting the game's picture into a window or canvas of another shape: the largest centred
// rectangle of the game's shape, with bars on the other two sides, and pointer positions mapped
// back through it.
#pragma once

#include "engine/base/geometry.h"

namespace host {

/// Where a picture of `game` pixels is drawn inside an output of `output` pixels. Whole pixels,
/// origin at the top left of the output (as windows and canvases count).
struct Letterbox {
  int x = 0, y = 0, width = 0, height = 0;
  engine::Size game;

  static Letterbox fit(engine::Size game, engine::Size output);
  /// The size the game lays out for in an output of `output` pixels: the output itself when its
  /// shape lies between 4:3 and 21:9, else the largest part of it of the nearer of those two
  /// shapes, the rest left to the bars (an upright window, a very wide screen). Whole pixels.
  static engine::Size layoutSize(engine::Size output);
  /// An output pixel (origin top left) as a game point (origin bottom left). False on a bar.
  bool toGame(engine::Vec2 out, engine::Vec2& point) const;
  /// The same for a drag that strays onto a bar: kept at the nearest edge of the picture.
  engine::Vec2 toGameClamped(engine::Vec2 out) const;
};

}  // namespace host
