// Pieces of the SDL drawing backend shared by its plain path and its shortcuts: blend modes,
// clipping triangles to a rectangle, and recognising a picture rectangle among triangles.
#pragma once

#include <SDL.h>

#include <vector>

#include "engine/base/geometry.h"

namespace desktop {

/// The built-in SDL mode that matches exactly, or SDL_BLENDMODE_INVALID.
SDL_BlendMode builtinMode(engine::BlendFunc b);
/// The nearest built-in mode, for renderers that refuse custom modes (the software one does).
SDL_BlendMode fallbackMode(engine::BlendFunc b);
/// The mode a blend is drawn with on every renderer: the exact built-in one, else the nearest.
/// Custom modes are never composed, even where the renderer has them: the game's pictures carry
/// straight alpha, and factors such as (one, one minus source alpha) would draw their clear
/// texels as solid squares; the web host draws the same nearest modes.
SDL_BlendMode drawnMode(engine::BlendFunc b);

/// Clips one triangle to [x0,x1]x[y0,y1] and appends what is left as a triangle fan.
void clipTriangle(const SDL_Vertex* tri, float x0, float y0, float x1, float y1,
                  std::vector<SDL_Vertex>& out);

/// A quad of six corners that is a whole picture drawn as a (possibly turned) rectangle.
struct QuadShape {
  bool empty = false;  ///< thinner than a thousandth of a pixel: nothing to draw
  SDL_FRect dst{};     ///< the rectangle before turning, in SDL's top-left space
  double angle = 0;    ///< degrees, clockwise on screen
  int flip = 0;        ///< SDL_RendererFlip bits
};
/// True when the six corners (bottom left, bottom right, top right, bottom left, top right,
/// top left) of one colour cover the whole picture as a rectangle; fills `shape`.
bool quadShape(const SDL_Vertex* quad, QuadShape& shape);

}  // namespace desktop
