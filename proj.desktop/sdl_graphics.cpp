// SDL drawing backend: loads pictures and fonts from the resource folder and draws the
// engine's triangles with SDL_RenderGeometry.
#include "sdl_graphics.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "sdl_quads.h"

namespace desktop {

SDL_BlendMode builtinMode(engine::BlendFunc b) {
  using F = engine::BlendFactor;
  if (b.src == F::SrcAlpha && b.dst == F::OneMinusSrcAlpha) return SDL_BLENDMODE_BLEND;
  if (b.src == F::SrcAlpha && b.dst == F::One) return SDL_BLENDMODE_ADD;
  if (b.src == F::One && b.dst == F::Zero) return SDL_BLENDMODE_NONE;
  return SDL_BLENDMODE_INVALID;
}

SDL_BlendMode fallbackMode(engine::BlendFunc b) {
  return b.dst == engine::BlendFactor::One ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

SDL_BlendMode drawnMode(engine::BlendFunc b) {
  const SDL_BlendMode mode = builtinMode(b);
  return mode == SDL_BLENDMODE_INVALID ? fallbackMode(b) : mode;
}

namespace {
// Linear blend of two corners (position, texture coordinate and colour), t in 0..1.
SDL_Vertex lerp(const SDL_Vertex& a, const SDL_Vertex& b, float t) {
  auto mix = [t](float x, float y) { return x + (y - x) * t; };
  auto mix8 = [&](Uint8 x, Uint8 y) { return Uint8(std::lround(mix(float(x), float(y)))); };
  SDL_Vertex v;
  v.position = SDL_FPoint{mix(a.position.x, b.position.x), mix(a.position.y, b.position.y)};
  v.tex_coord = SDL_FPoint{mix(a.tex_coord.x, b.tex_coord.x), mix(a.tex_coord.y, b.tex_coord.y)};
  v.color = SDL_Color{mix8(a.color.r, b.color.r), mix8(a.color.g, b.color.g), mix8(a.color.b, b.color.b),
                      mix8(a.color.a, b.color.a)};
  return v;
}
}  // namespace

// Clips one triangle to the rectangle [x0,x1]x[y0,y1] and appends the result as a triangle fan.
// SDL's renderers overflow on triangles far larger than the screen (a small picture scaled by
// 10000 as a backdrop), and clipping keeps the drawn part exact: interpolation is affine.
void clipTriangle(const SDL_Vertex* tri, float x0, float y0, float x1, float y1, std::vector<SDL_Vertex>& out) {
  thread_local std::vector<SDL_Vertex> poly, next;
  poly.assign(tri, tri + 3);
  for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
    auto dist = [&](const SDL_Vertex& v) {
      switch (edge) {
        case 0: return v.position.x - x0;
        case 1: return x1 - v.position.x;
        case 2: return v.position.y - y0;
        default: return y1 - v.position.y;
      }
    };
    next.clear();
    for (size_t i = 0; i < poly.size(); ++i) {
      const SDL_Vertex& a = poly[i];
      const SDL_Vertex& b = poly[(i + 1) % poly.size()];
      const float da = dist(a), db = dist(b);
      if (da >= 0) next.push_back(a);
      if ((da >= 0) != (db >= 0)) next.push_back(lerp(a, b, da / (da - db)));
    }
    poly.swap(next);
  }
  for (size_t i = 1; i + 1 < poly.size(); ++i) {
    out.push_back(poly[0]);
    out.push_back(poly[i]);
    out.push_back(poly[i + 1]);
  }
}

bool quadShape(const SDL_Vertex* q, QuadShape& shape) {
  // The layout every picture is drawn in: bottom left, bottom right, top right, bottom left,
  // top right, top left, one colour, texture coordinates at the picture's corners.
  auto same = [](const SDL_Vertex& a, const SDL_Vertex& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.tex_coord.x == b.tex_coord.x &&
           a.tex_coord.y == b.tex_coord.y;
  };
  auto sameColor = [](const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
  };
  if (!same(q[0], q[3]) || !same(q[2], q[4])) return false;
  for (int i = 1; i < 6; ++i)
    if (!sameColor(q[i].color, q[0].color)) return false;
  const SDL_Vertex &bl = q[0], &br = q[1], &tr = q[2], &tl = q[5];
  auto corner = [](float c) { return c == 0.0f || c == 1.0f; };
  for (const SDL_Vertex* p : {&bl, &br, &tr, &tl})
    if (!corner(p->tex_coord.x) || !corner(p->tex_coord.y)) return false;
  if (bl.tex_coord.y != br.tex_coord.y || tl.tex_coord.y != tr.tex_coord.y ||
      bl.tex_coord.x != tl.tex_coord.x || br.tex_coord.x != tr.tex_coord.x ||
      bl.tex_coord.x == br.tex_coord.x || bl.tex_coord.y == tl.tex_coord.y)
    return false;
  const float ux = br.position.x - bl.position.x, uy = br.position.y - bl.position.y;
  const float vx = tl.position.x - bl.position.x, vy = tl.position.y - bl.position.y;
  // Upright pictures (most of them) need no square roots: sqrt(x * x) is |x| exactly.
  const bool upright = uy == 0 && vx == 0;
  const float w = upright ? std::fabs(ux) : std::sqrt(ux * ux + uy * uy);
  const float h = upright ? std::fabs(vy) : std::sqrt(vx * vx + vy * vy);
  shape.empty = w < 1e-3f || h < 1e-3f;
  if (shape.empty) return true;                                    // nothing to see
  if (std::fabs(ux * vx + uy * vy) > 1e-3f * w * h) return false;  // skewed: not a rectangle
  // Expected corners of tr, so a quad whose fourth corner is elsewhere stays triangles.
  if (std::fabs(bl.position.x + ux + vx - tr.position.x) > 0.01f ||
      std::fabs(bl.position.y + uy + vy - tr.position.y) > 0.01f)
    return false;
  int flip = SDL_FLIP_NONE;
  if (bl.tex_coord.x > br.tex_coord.x) flip ^= SDL_FLIP_HORIZONTAL;
  if (bl.tex_coord.y < tl.tex_coord.y) flip ^= SDL_FLIP_VERTICAL;
  if (ux * vy - uy * vx > 0) flip ^= SDL_FLIP_VERTICAL;  // mirrored: the top edge lies below
  shape.flip = flip;
  shape.angle =
      upright && ux > 0 ? 0.0 : std::atan2(double(uy), double(ux)) * 180.0 / M_PI;  // clockwise on screen
  const float cx = bl.position.x + (ux + vx) / 2, cy = bl.position.y + (uy + vy) / 2;
  shape.dst = SDL_FRect{cx - w / 2, cy - h / 2, w, h};
  return true;
}

bool initFonts() {
  if (TTF_WasInit()) return true;
  if (TTF_Init() != 0) {
    std::fprintf(stderr, "kobi: cannot start the font renderer (%s)\n", TTF_GetError());
    return false;
  }
  return true;
}

SdlTexture::~SdlTexture() {
  for (Scaled& s : scaled) SDL_DestroyTexture(s.texture);
  if (texture_) SDL_DestroyTexture(texture_);
}

SdlGraphics* SdlGraphics::createForWindow(SDL_Window* window, bool vsync, const std::string& resourceDir) {
  Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags);
  if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!r) {
    std::fprintf(stderr, "kobi: cannot create a renderer (%s)\n", SDL_GetError());
    return nullptr;
  }
  initFonts();
  return new SdlGraphics(r, nullptr, resourceDir);
}

SdlGraphics* SdlGraphics::createOffscreen(int width, int height, const std::string& resourceDir) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    std::fprintf(stderr, "kobi: cannot create a %dx%d drawing surface (%s)\n", width, height, SDL_GetError());
    return nullptr;
  }
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
  if (!r) {
    std::fprintf(stderr, "kobi: cannot create the offscreen renderer (%s)\n", SDL_GetError());
    SDL_FreeSurface(s);
    return nullptr;
  }
  initFonts();
  return new SdlGraphics(r, s, resourceDir);
}

SdlGraphics::SdlGraphics(SDL_Renderer* renderer, SDL_Surface* surface, std::string resourceDir)
    : renderer_(renderer), surface_(surface), resourceDir_(std::move(resourceDir)) {
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlGraphics::~SdlGraphics() {
  for (auto& f : fonts_)
    if (f.second) TTF_CloseFont(f.second);
  // Textures still held by nodes die with the renderer; their handles must not be used after this.
  SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

std::string SdlGraphics::resourcePath(const std::string& name) const {
  if (resourceDir_.empty()) return name;
  return resourceDir_ + "/" + name;
}

engine::Size SdlGraphics::outputSize() const {
  // The viewport: the whole output, or the letterboxed part of a window the frame is fitted to.
  SDL_Rect viewport{0, 0, 0, 0};
  SDL_RenderGetViewport(renderer_, &viewport);
  return engine::Size(float(viewport.w), float(viewport.h));
}

engine::Ptr<engine::Texture> SdlGraphics::loadTexture(const std::string& name) {
  SDL_Surface* s = IMG_Load(resourcePath(name).c_str());
  if (!s) return nullptr;  // the texture cache names the missing picture once
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
  const int w = s->w, h = s->h;
  if (!t) {
    SDL_FreeSurface(s);
    std::fprintf(stderr, "graphics: cannot make a texture of \"%s\" (%s)\n", name.c_str(), SDL_GetError());
    return nullptr;
  }
  engine::Ptr<SdlTexture> texture = engine::make<SdlTexture>(name, t, w, h);
  describePixels(s, *texture);
  SDL_FreeSurface(s);
  return texture;
}

void SdlGraphics::describePixels(SDL_Surface* s, SdlTexture& texture) {
  const bool alpha = s->format->Amask != 0 || SDL_HasColorKey(s) || s->format->palette;
  const bool small = s->w * s->h <= kMagnifiedPixels;
  if (!alpha) texture.opaque = true;
  if (!alpha && !small) return;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return;
  bool opaque = true;
  std::vector<Uint32> pixels;
  pixels.reserve(size_t(argb->w) * size_t(argb->h));
  for (int y = 0; y < argb->h; ++y) {
    const Uint32* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < argb->w; ++x) {
      opaque = opaque && (row[x] >> 24) == 255;
      pixels.push_back(row[x]);
    }
  }
  SDL_FreeSurface(argb);
  texture.opaque = opaque;
  if (small) texture.pixels = std::move(pixels);
}

TTF_Font* SdlGraphics::font(const std::string& name, int size) {
  auto key = std::make_pair(name, size);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = initFonts() ? TTF_OpenFont(resourcePath(name).c_str(), size) : nullptr;
  if (!f && !reportedFonts_[name]) {
    reportedFonts_[name] = true;
    std::fprintf(stderr, "graphics: cannot open font \"%s\" (%s)\n", name.c_str(), TTF_GetError());
  }
  fonts_[key] = f;  // a missing font is remembered too, so it is not retried every label
  return f;
}

namespace {
int textPixels(float size) { return std::min(2000, std::isfinite(size) ? std::max(1, int(std::lround(size))) : 1); }
}  // namespace

bool SdlGraphics::measureText(const std::string& fontName, float size, const std::string& text, engine::Size& out) {
  TTF_Font* f = font(fontName, textPixels(size));
  if (!f) return false;
  int w = 0, h = TTF_FontLineSkip(f);
  if (!text.empty() && TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) w = 0, h = TTF_FontLineSkip(f);
  out = engine::Size(float(w), float(h));
  return true;
}

engine::Ptr<engine::Texture> SdlGraphics::renderText(const std::string& fontName, float size,
                                                     const std::string& text) {
  TTF_Font* f = font(fontName, textPixels(size));
  if (!f) return nullptr;
  if (text.empty()) return engine::make<SdlTexture>("", nullptr, 0, TTF_FontLineSkip(f));
  SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) {
    std::fprintf(stderr, "graphics: cannot render text in \"%s\" (%s)\n", fontName.c_str(), TTF_GetError());
    return engine::make<SdlTexture>("", nullptr, 0, TTF_FontLineSkip(f));
  }
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
  const int w = s->w, h = s->h;
  SDL_FreeSurface(s);
  if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return engine::make<SdlTexture>("", t, w, h);
}

void SdlGraphics::beginFrame(engine::Size screen) {
  if (!drawing_) return;
  inFrame_ = true;
  if (timing_) frameStart_ = SDL_GetPerformanceCounter();
  frameWidth_ = screen.width;
  frameHeight_ = screen.height;
  const engine::Size out = outputSize();  // read once a frame: it cannot change within one
  outWidth_ = out.width;
  outHeight_ = out.height;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
}

void SdlGraphics::applyBlend(SDL_Texture* texture, engine::BlendFunc blend) {
  const SDL_BlendMode mode = drawnMode(blend);
  if (texture)
    SDL_SetTextureBlendMode(texture, mode);
  else
    SDL_SetRenderDrawBlendMode(renderer_, mode);
}

bool SdlGraphics::copyQuad(SDL_Texture* t, const SDL_Vertex* q) {
  QuadShape shape;
  if (!quadShape(q, shape)) return false;
  if (shape.empty) return true;
  const double angle = shape.angle;
  const SDL_FRect dst = shape.dst;
  const int flip = shape.flip;
  SDL_SetTextureColorMod(t, q[0].color.r, q[0].color.g, q[0].color.b);
  SDL_SetTextureAlphaMod(t, q[0].color.a);
  const bool ok = (std::fabs(angle) < 1e-4
                       ? SDL_RenderCopyExF(renderer_, t, nullptr, &dst, 0.0, nullptr, SDL_RendererFlip(flip))
                       : SDL_RenderCopyExF(renderer_, t, nullptr, &dst, angle, nullptr, SDL_RendererFlip(flip))) == 0;
  SDL_SetTextureColorMod(t, 255, 255, 255);
  SDL_SetTextureAlphaMod(t, 255);
  return ok;
}

void SdlGraphics::drawTriangles(const engine::Texture* texture, const engine::Vertex* vertices, int count,
                                engine::BlendFunc blend) {
  if (!drawing_ || !inFrame_ || count < 3) return;
  count -= count % 3;
  // Every texture this backend hands out is one of its own.
  auto* st = const_cast<SdlTexture*>(static_cast<const SdlTexture*>(texture));
  SDL_Texture* t = st ? st->sdl() : nullptr;
  if (st && !t) return;  // an empty text texture draws nothing
  if (reference_)
    drawReference(st, vertices, count, blend);
  else
    drawFast(st, vertices, count, blend);
}

void SdlGraphics::drawReference(SdlTexture* st, const engine::Vertex* vertices, int count,
                                engine::BlendFunc blend) {
  SDL_Texture* t = st ? st->sdl() : nullptr;
  if (st && (st->mods.r != 255 || st->mods.g != 255 || st->mods.b != 255 || st->mods.a != 255)) {
    // Left modulated by the shortcuts: this path expects the texture as loaded.
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    st->mods = TextureMods();
  }
  // The engine draws in screen pixels; a drawable of another size (high-density window) is scaled.
  const engine::Size out = outputSize();
  const float sy = frameHeight_ > 0 ? out.height / frameHeight_ : 1.0f;
  const float sx = frameWidth_ > 0 ? out.width / frameWidth_ : 1.0f;
  std::vector<SDL_Vertex> v(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const engine::Vertex& e = vertices[i];
    v[size_t(i)].position = SDL_FPoint{e.pos.x * sx, (frameHeight_ - e.pos.y) * sy};
    v[size_t(i)].tex_coord = SDL_FPoint{e.uv.x, e.uv.y};
    v[size_t(i)].color = SDL_Color{e.color.r, e.color.g, e.color.b, e.color.a};
  }
  // Triangles reaching far outside the frame are cut to it (with a margin, so edges stay exact).
  const float margin = 8, x0 = -margin, y0 = -margin, x1 = out.width + margin, y1 = out.height + margin;
  const float far = 2 * std::max(out.width, out.height) + 64;
  std::vector<SDL_Vertex> clipped;
  bool anyFar = false;
  for (const SDL_Vertex& p : v)
    anyFar = anyFar || std::fabs(p.position.x) > far || std::fabs(p.position.y) > far;
  if (anyFar) {
    clipped.reserve(v.size() * 2);
    for (size_t i = 0; i + 2 < v.size(); i += 3) clipTriangle(&v[i], x0, y0, x1, y1, clipped);
    v.swap(clipped);
    count = int(v.size());
    if (count == 0) return;
  }
  applyBlend(t, blend);
  if (software_ && t && !anyFar) {
    // The software renderer mis-draws some textured quads given as triangles (pieces of one
    // picture turn up cut along a diagonal), so whole pictures go through its copy path and
    // only what is not a plain picture rectangle stays triangles.
    std::vector<SDL_Vertex> rest;
    for (size_t i = 0; i + 5 < v.size(); i += 6)
      if (!copyQuad(t, &v[i])) rest.insert(rest.end(), v.begin() + long(i), v.begin() + long(i) + 6);
    for (size_t i = v.size() - v.size() % 6; i < v.size(); ++i) rest.push_back(v[i]);
    v.swap(rest);
    count = int(v.size());
    if (count == 0) return;
  }
  if (SDL_RenderGeometry(renderer_, t, v.data(), count, nullptr, 0) != 0) {
    static bool reported = false;
    if (!reported) {
      reported = true;
      std::fprintf(stderr, "graphics: cannot draw triangles (%s)\n", SDL_GetError());
    }
  }
}

bool SdlGraphics::writeRendererPixels(const std::string& path) {
  const engine::Size out = outputSize();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, int(out.width), int(out.height), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0 &&
            IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) std::fprintf(stderr, "graphics: cannot write screenshot %s (%s)\n", path.c_str(), SDL_GetError());
  SDL_FreeSurface(s);
  return ok;
}

void SdlGraphics::endFrame() {
  if (!drawing_ || !inFrame_) return;
  inFrame_ = false;
  ++frames_;
  if (surface_) return;  // the surface holds the frame until the next one
  if (!pendingShot_.empty()) {
    writeRendererPixels(pendingShot_);
    pendingShot_.clear();
  }
  if (!timing_) {
    SDL_RenderPresent(renderer_);
    return;
  }
  // Queued drawing runs at the flush, so the present is timed on its own.
  SDL_RenderFlush(renderer_);
  const Uint64 drawn = SDL_GetPerformanceCounter();
  SDL_RenderPresent(renderer_);
  const double tick = 1.0 / double(SDL_GetPerformanceFrequency());
  lastDraw_ = double(drawn - frameStart_) * tick;
  lastPresent_ = double(SDL_GetPerformanceCounter() - drawn) * tick;
}

bool SdlGraphics::saveScreenshot(const std::string& path) {
  if (path.empty()) return false;
  if (!surface_) {
    pendingShot_ = path;
    return true;
  }
  if (frames_ == 0) return false;  // nothing drawn yet
  SDL_RenderFlush(renderer_);
  // Encoded in memory and written with every error checked: SDL's file writer reports no
  // failure of the final flush, so a full disk (or /dev/full) would pass for a saved picture.
  std::string png;
  SDL_RWops* out = SDL_AllocRW();
  if (!out) return false;
  out->hidden.unknown.data1 = &png;
  out->write = [](SDL_RWops* rw, const void* data, size_t size, size_t count) -> size_t {
    static_cast<std::string*>(rw->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
    return count;
  };
  out->close = [](SDL_RWops* rw) -> int {
    SDL_FreeRW(rw);
    return 0;
  };
  if (IMG_SavePNG_RW(surface_, out, 1) != 0) {
    std::fprintf(stderr, "graphics: cannot encode screenshot %s (%s)\n", path.c_str(), SDL_GetError());
    return false;
  }
  std::string err;
  if (!engine::files::writeWhole(path, png, err)) {
    std::fprintf(stderr, "graphics: cannot write screenshot %s (%s)\n", path.c_str(), err.c_str());
    return false;
  }
  return true;
}

}  // namespace desktop
