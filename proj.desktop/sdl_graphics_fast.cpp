// The SDL backend's shortcuts. SDL's software renderer spends nearly all of a frame in its
// blitters, so the picture is kept the same and the pixels they touch are cut down: nothing is
// drawn that cannot be seen, opaque pictures are copied unblended, a picture drawn at the same
// size frame after frame is kept at that size, and a small picture magnified far beyond the
// screen is drawn as the few flat rectangles of its texels that show.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sdl_graphics.h"
#include "sdl_quads.h"

namespace desktop {

namespace {

// A picture kept at its drawn size pays for itself only when it is big on screen.
constexpr int kMinScaledArea = 96 * 96;
constexpr size_t kScaledPerPicture = 3;
// A texel this many pixels wide or more is drawn as a rectangle of its own.
constexpr float kMagnifiedTexel = 8;
constexpr int kMaxMagnifiedRects = 256;
// How far off its own size a drawn picture may come out of the transforms and still be drawn at it.
constexpr float kSnap = 0.01f;

void setMods(SDL_Texture* t, TextureMods& mods, SDL_Color c) {
  if (mods.r != c.r || mods.g != c.g || mods.b != c.b) {
    SDL_SetTextureColorMod(t, c.r, c.g, c.b);
    mods.r = c.r, mods.g = c.g, mods.b = c.b;
  }
  if (mods.a != c.a) {
    SDL_SetTextureAlphaMod(t, c.a);
    mods.a = c.a;
  }
}

// First pixel whose centre lies at or after `edge`: neighbouring rectangles share no pixel.
int pixelEdge(float edge) { return int(std::ceil(edge - 0.5f)); }

}  // namespace

SDL_BlendMode SdlGraphics::modeFor(engine::BlendFunc blend, bool opaqueResult) const {
  SDL_BlendMode mode = drawnMode(blend);
  // Blending a fully opaque source gives the source: the plain copy is several times quicker.
  if (mode == SDL_BLENDMODE_BLEND && opaqueResult) mode = SDL_BLENDMODE_NONE;
  return mode;
}

SDL_Texture* SdlGraphics::scaledFor(SdlTexture* st, int w, int h, int flip, TextureMods*& mods) {
  for (SdlTexture::Scaled& s : st->scaled) {
    if (s.w == w && s.h == h && s.flip == flip) {
      s.lastUse = frames_;
      mods = &s.mods;
      return s.texture;
    }
  }
  // Made on the second time a size is asked for, so a picture that grows or shrinks every
  // frame never makes one.
  if (st->wantW != w || st->wantH != h || st->wantFlip != flip) {
    st->wantW = w, st->wantH = h, st->wantFlip = flip;
    return nullptr;
  }
  SDL_Texture* target =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!target) return nullptr;
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, target) != 0) {
    SDL_DestroyTexture(target);
    return nullptr;
  }
  // The same scaling the renderer does when it copies the picture: an unblended copy into a
  // surface of the drawn size.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
  SDL_Texture* source = st->sdl();
  setMods(source, st->mods, SDL_Color{255, 255, 255, 255});
  SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
  SDL_RenderCopyEx(renderer_, source, nullptr, nullptr, 0.0, nullptr, SDL_RendererFlip(flip));
  SDL_SetRenderTarget(renderer_, previous);

  SdlTexture::Scaled made;
  made.texture = target;
  made.w = w, made.h = h, made.flip = flip;
  made.lastUse = frames_;
  if (st->scaled.size() >= kScaledPerPicture) {
    auto oldest = std::min_element(st->scaled.begin(), st->scaled.end(),
                                   [](const auto& a, const auto& b) { return a.lastUse < b.lastUse; });
    SDL_DestroyTexture(oldest->texture);
    *oldest = made;
    mods = &oldest->mods;
  } else {
    st->scaled.push_back(made);
    mods = &st->scaled.back().mods;
  }
  st->wantFlip = -1;
  return target;
}

bool SdlGraphics::fillMagnified(SdlTexture* st, const SDL_FRect& dst, int flip, SDL_Color color,
                                SDL_BlendMode mode) {
  const int tw = st->width(), th = st->height();
  const float cw = dst.w / float(tw), ch = dst.h / float(th);
  if (cw < kMagnifiedTexel || ch < kMagnifiedTexel) return false;
  const int i0 = std::max(0, int(std::floor(-dst.x / cw))),
            i1 = std::min(tw - 1, int(std::floor((outWidth_ - dst.x) / cw)));
  const int j0 = std::max(0, int(std::floor(-dst.y / ch))),
            j1 = std::min(th - 1, int(std::floor((outHeight_ - dst.y) / ch)));
  if (i1 < i0 || j1 < j0) return true;  // wholly off the screen
  if ((i1 - i0 + 1) * (j1 - j0 + 1) > kMaxMagnifiedRects) return false;
  const int W = int(outWidth_), H = int(outHeight_);
  for (int j = j0; j <= j1; ++j) {
    const int y0 = std::max(0, pixelEdge(dst.y + float(j) * ch)),
              y1 = std::min(H, pixelEdge(dst.y + float(j + 1) * ch));
    if (y1 <= y0) continue;
    const int sy = (flip & SDL_FLIP_VERTICAL) ? th - 1 - j : j;
    for (int i = i0; i <= i1; ++i) {
      const int x0 = std::max(0, pixelEdge(dst.x + float(i) * cw)),
                x1 = std::min(W, pixelEdge(dst.x + float(i + 1) * cw));
      if (x1 <= x0) continue;
      const int sx = (flip & SDL_FLIP_HORIZONTAL) ? tw - 1 - i : i;
      const Uint32 p = st->pixels[size_t(sy) * size_t(tw) + size_t(sx)];
      // The renderer's colour and alpha modulation: component times modulation over 255.
      const Uint8 a = Uint8(((p >> 24) & 255) * color.a / 255), r = Uint8(((p >> 16) & 255) * color.r / 255),
                  g = Uint8(((p >> 8) & 255) * color.g / 255), b = Uint8((p & 255) * color.b / 255);
      SDL_BlendMode m = mode;
      if (m == SDL_BLENDMODE_BLEND && a == 255) m = SDL_BLENDMODE_NONE;
      if (m != SDL_BLENDMODE_NONE && a == 0) continue;
      SDL_SetRenderDrawBlendMode(renderer_, m);
      SDL_SetRenderDrawColor(renderer_, r, g, b, a);
      const SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
      SDL_RenderFillRect(renderer_, &rect);
    }
  }
  return true;
}

bool SdlGraphics::fastQuad(SdlTexture* st, const SDL_Vertex* q, engine::BlendFunc blend) {
  QuadShape shape;
  if (!quadShape(q, shape)) return false;
  if (shape.empty) return true;
  const SDL_Color c = q[0].color;
  if (c.a == 0) return true;  // the software renderer's blend and add modes leave the screen as it is
  SDL_FRect d = shape.dst;
  if (st) {
    // A picture at its own size whose corners came out a rounding error off (turned sprites):
    // at its exact size the renderer neither rescales it nor loses a pixel row to truncation.
    const float w = float(st->width()), h = float(st->height());
    if (d.w != w && std::fabs(d.w - w) < kSnap) d.x -= (w - d.w) / 2, d.w = w;
    if (d.h != h && std::fabs(d.h - h) < kSnap) d.y -= (h - d.h) / 2, d.h = h;
  }
  const bool straight = std::fabs(shape.angle) < 1e-4;
  const float far = 2 * std::max(outWidth_, outHeight_) + 64;
  const bool farOut = std::fabs(d.x) > far || std::fabs(d.y) > far || std::fabs(d.x + d.w) > far ||
                      std::fabs(d.y + d.h) > far;
  if (!st) {
    // A flat colour rectangle: the screen's part of it, filled.
    if (!straight) return false;
    const int x0 = std::max(0, pixelEdge(d.x)), x1 = std::min(int(outWidth_), pixelEdge(d.x + d.w));
    const int y0 = std::max(0, pixelEdge(d.y)), y1 = std::min(int(outHeight_), pixelEdge(d.y + d.h));
    if (x1 <= x0 || y1 <= y0) return true;
    SDL_SetRenderDrawBlendMode(renderer_, modeFor(blend, c.a == 255));
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    const SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderFillRect(renderer_, &rect);
    return true;
  }
  const SDL_BlendMode mode = modeFor(blend, st->opaque && c.a == 255);
  if (straight && !st->pixels.empty() && fillMagnified(st, d, shape.flip, c, mode)) return true;
  if (farOut) return false;  // cut to the screen as triangles
  if (straight) {
    // The renderer truncates a copy's rectangle to whole pixels; a kept copy is made at that size.
    const int x = int(d.x), y = int(d.y), w = int(d.w), h = int(d.h);
    if (w <= 0 || h <= 0) return true;
    const bool resized = w != st->width() || h != st->height() || shape.flip != 0;
    TextureMods* mods = nullptr;
    SDL_Texture* kept = resized && w * h >= kMinScaledArea ? scaledFor(st, w, h, shape.flip, mods) : nullptr;
    if (kept) {
      setMods(kept, *mods, c);
      SDL_SetTextureBlendMode(kept, mode);
      const SDL_Rect rect{x, y, w, h};
      return SDL_RenderCopy(renderer_, kept, nullptr, &rect) == 0;
    }
  }
  SDL_Texture* t = st->sdl();
  setMods(t, st->mods, c);
  SDL_SetTextureBlendMode(t, mode);
  return SDL_RenderCopyExF(renderer_, t, nullptr, &d, straight ? 0.0 : shape.angle, nullptr,
                           SDL_RendererFlip(shape.flip)) == 0;
}

void SdlGraphics::drawFast(SdlTexture* st, const engine::Vertex* vertices, int count,
                           engine::BlendFunc blend) {
  SDL_Texture* t = st ? st->sdl() : nullptr;
  // The engine draws in screen pixels; a drawable of another size (high-density window) is scaled.
  const float sy = frameHeight_ > 0 ? outHeight_ / frameHeight_ : 1.0f;
  const float sx = frameWidth_ > 0 ? outWidth_ / frameWidth_ : 1.0f;
  verts_.resize(size_t(count));
  bool seen = false;
  for (int i = 0; i < count; ++i) {
    const engine::Vertex& e = vertices[i];
    SDL_Vertex& v = verts_[size_t(i)];
    v.position = SDL_FPoint{e.pos.x * sx, (frameHeight_ - e.pos.y) * sy};
    v.tex_coord = SDL_FPoint{e.uv.x, e.uv.y};
    v.color = SDL_Color{e.color.r, e.color.g, e.color.b, e.color.a};
    seen = seen || e.color.a != 0;
  }
  // Fully transparent: under the modes that read the source's alpha nothing changes.
  if (!seen && drawnMode(blend) != SDL_BLENDMODE_NONE) return;
  std::vector<SDL_Vertex>* v = &verts_;
  if (software_ && count % 6 == 0) {
    // Whole pictures go through the copy paths (the software renderer also mis-draws some
    // textured quads given as triangles); the rest stays triangles.
    rest_.clear();
    for (size_t i = 0; i + 5 < verts_.size(); i += 6)
      if (!fastQuad(st, &verts_[i], blend))
        rest_.insert(rest_.end(), verts_.begin() + long(i), verts_.begin() + long(i) + 6);
    if (rest_.empty()) return;
    v = &rest_;
  }
  // Triangles reaching far outside the frame are cut to it (with a margin, so edges stay exact).
  const float margin = 8, x0 = -margin, y0 = -margin, x1 = outWidth_ + margin, y1 = outHeight_ + margin;
  const float far = 2 * std::max(outWidth_, outHeight_) + 64;
  bool anyFar = false;
  for (const SDL_Vertex& p : *v)
    anyFar = anyFar || std::fabs(p.position.x) > far || std::fabs(p.position.y) > far;
  if (anyFar) {
    clipped_.clear();
    for (size_t i = 0; i + 2 < v->size(); i += 3) clipTriangle(&(*v)[i], x0, y0, x1, y1, clipped_);
    v = &clipped_;
    if (v->empty()) return;
  }
  if (st) setMods(t, st->mods, SDL_Color{255, 255, 255, 255});  // triangles carry their own colour
  applyBlend(t, blend);
  if (SDL_RenderGeometry(renderer_, t, v->data(), int(v->size()), nullptr, 0) != 0) {
    static bool reported = false;
    if (!reported) {
      reported = true;
      std::fprintf(stderr, "graphics: cannot draw triangles (%s)\n", SDL_GetError());
    }
  }
}

}  // namespace desktop
