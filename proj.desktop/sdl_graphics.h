// The SDL drawing backend: pictures through SDL_image, text through SDL_ttf, triangles through
// SDL_RenderGeometry, on a window renderer or an offscreen software surface.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/graphics.h"

namespace desktop {

/// The colour and alpha modulation last set on an SDL texture, so they are set only on change.
struct TextureMods {
  Uint8 r = 255, g = 255, b = 255, a = 255;
};

/// A picture held as an SDL texture of the renderer that made it.
class SdlTexture : public engine::Texture {
 public:
  SdlTexture(std::string name, SDL_Texture* texture, int width, int height)
      : Texture(std::move(name), width, height), texture_(texture) {}
  ~SdlTexture() override;
  SDL_Texture* sdl() const { return texture_; }

  /// Every pixel has alpha 255 (a JPEG, or a PNG without a transparent pixel).
  bool opaque = false;
  /// The pixels (ARGB8888, rows top first) of a small picture, kept to draw it magnified as
  /// rectangles of its texels; empty for larger pictures.
  std::vector<Uint32> pixels;
  TextureMods mods;

  /// The picture scaled (and flipped) to a size it is drawn at every frame.
  struct Scaled {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0, flip = 0;
    long lastUse = 0;
    TextureMods mods;
  };
  std::vector<Scaled> scaled;               // a few sizes, the least recently used replaced
  int wantW = 0, wantH = 0, wantFlip = -1;  // the last size asked for that is not kept yet

 private:
  SDL_Texture* texture_;
};

/// engine::Graphics on SDL_Renderer. Screen positions arrive with the origin at the bottom
/// left (y up) and are flipped to SDL's top-left origin here.
class SdlGraphics : public engine::Graphics {
 public:
  /// Draws into a window (vsync when `vsync`). Null renderer on failure (see error()).
  static SdlGraphics* createForWindow(SDL_Window* window, bool vsync, const std::string& resourceDir);
  /// Draws into an offscreen surface of the given size; needs no video subsystem.
  static SdlGraphics* createOffscreen(int width, int height, const std::string& resourceDir);
  ~SdlGraphics() override;
  SdlGraphics(const SdlGraphics&) = delete;
  SdlGraphics& operator=(const SdlGraphics&) = delete;

  engine::Ptr<engine::Texture> loadTexture(const std::string& name) override;
  engine::Ptr<engine::Texture> renderText(const std::string& fontName, float size, const std::string& text) override;
  /// SDL_ttf's own measure: the size of the surface renderText() would make, nothing drawn.
  bool measureText(const std::string& fontName, float size, const std::string& text, engine::Size& out) override;
  void beginFrame(engine::Size screen) override;
  void drawTriangles(const engine::Texture* texture, const engine::Vertex* vertices, int count,
                     engine::BlendFunc blend) override;
  void endFrame() override;
  /// Offscreen: writes the surface. Window: the next finished frame is written before it is shown.
  bool saveScreenshot(const std::string& path) override;

  /// Headless runs switch drawing off between screenshots: frame calls then do nothing.
  void setDrawingEnabled(bool enabled) override { drawing_ = enabled; }
  /// Off with drawing, so the engine skips the frames nobody sees (on in the reference path).
  bool isDrawing() const override { return drawing_ || reference_; }
  bool drawingEnabled() const override { return drawing_; }
  /// The plain reference path: every shortcut off, each triangle list drawn as it comes. Kept
  /// to check that the shortcuts draw the same picture, and as the benchmarks' baseline.
  void setReference(bool reference) { reference_ = reference; }
  bool reference() const { return reference_; }
  /// Size of what is drawn on, in pixels: the renderer's viewport (the window's drawable size,
  /// the letterboxed part of it that the window loop sets, or the surface).
  engine::Size outputSize() const;
  bool offscreen() const { return surface_ != nullptr; }
  SDL_Renderer* renderer() const { return renderer_; }
  /// Frames finished since creation (drawn, not skipped).
  long framesDrawn() const { return frames_; }
  /// Times each frame's drawing (flushed before presenting) and presenting, for --stats.
  void setTiming(bool timing) { timing_ = timing; }
  double lastDrawSeconds() const { return lastDraw_; }        ///< beginFrame to the end of drawing
  double lastPresentSeconds() const { return lastPresent_; }  ///< SDL_RenderPresent

 private:
  SdlGraphics(SDL_Renderer* renderer, SDL_Surface* surface, std::string resourceDir);
  std::string resourcePath(const std::string& name) const;
  TTF_Font* font(const std::string& name, int size);
  void applyBlend(SDL_Texture* texture, engine::BlendFunc blend);
  bool writeRendererPixels(const std::string& path);
  bool copyQuad(SDL_Texture* texture, const SDL_Vertex* quad);  // false: not a picture rectangle
  // The plain path, kept as the reference the shortcuts are checked against.
  void drawReference(SdlTexture* st, const engine::Vertex* vertices, int count, engine::BlendFunc blend);
  // The shortcuts (sdl_graphics_fast.cpp): no allocation per call, nothing drawn that cannot be
  // seen, opaque pictures unblended, pictures kept at the size they are drawn, huge rectangles
  // cut to the screen.
  void drawFast(SdlTexture* st, const engine::Vertex* vertices, int count, engine::BlendFunc blend);
  bool fastQuad(SdlTexture* st, const SDL_Vertex* quad, engine::BlendFunc blend);
  bool fillMagnified(SdlTexture* st, const SDL_FRect& dst, int flip, SDL_Color color, SDL_BlendMode mode);
  SDL_Texture* scaledFor(SdlTexture* st, int w, int h, int flip, TextureMods*& mods);
  SDL_BlendMode modeFor(engine::BlendFunc blend, bool opaqueResult) const;
  static void describePixels(SDL_Surface* s, SdlTexture& texture);
  /// Pictures of at most this many pixels keep a copy of them (drawn magnified as rectangles).
  static constexpr int kMagnifiedPixels = 64 * 64;

  SDL_Renderer* renderer_;
  SDL_Surface* surface_;   // the offscreen target, null for a window
  bool software_ = false;  // SDL's software renderer (offscreen, or a window without GPU drivers)
  std::string resourceDir_;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
  std::map<std::string, bool> reportedFonts_;
  bool drawing_ = true;
  bool reference_ = false;
  bool inFrame_ = false;
  float frameWidth_ = 0, frameHeight_ = 0;
  float outWidth_ = 0, outHeight_ = 0;              // the drawable's size, read once a frame
  std::vector<SDL_Vertex> verts_, rest_, clipped_;  // reused by every draw call
  long frames_ = 0;
  bool timing_ = false;
  Uint64 frameStart_ = 0;
  double lastDraw_ = 0, lastPresent_ = 0;
  std::string pendingShot_;   // window mode: written at the next endFrame
  std::string lastShotError_;
};

/// SDL_ttf must be initialised once per process before text is rendered; safe to call again.
bool initFonts();

}  // namespace desktop
