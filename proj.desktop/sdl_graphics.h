// The SDL drawing backend: pictures through SDL_image, text through SDL_ttf, triangles through
// SDL_RenderGeometry, on a window renderer or an offscreen software surface.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <utility>

#include "engine/render/graphics.h"

namespace host {

/// A picture held as an SDL texture of the renderer that made it.
class SdlTexture : public engine::Texture {
 public:
  SdlTexture(std::string name, SDL_Texture* texture, int width, int height)
      : Texture(std::move(name), width, height), texture_(texture) {}
  ~SdlTexture() override;
  SDL_Texture* sdl() const { return texture_; }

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
  void beginFrame(engine::Size screen) override;
  void drawTriangles(const engine::Texture* texture, const engine::Vertex* vertices, int count,
                     engine::BlendFunc blend) override;
  void endFrame() override;
  /// Offscreen: writes the surface. Window: the next finished frame is written before it is shown.
  bool saveScreenshot(const std::string& path) override;

  /// Headless runs switch drawing off between screenshots: frame calls then do nothing.
  void setDrawingEnabled(bool enabled) { drawing_ = enabled; }
  bool drawingEnabled() const { return drawing_; }
  /// Size of what is drawn on, in pixels: the renderer's viewport (the window's drawable size,
  /// the letterboxed part of it that the window loop sets, or the surface).
  engine::Size outputSize() const;
  bool offscreen() const { return surface_ != nullptr; }
  SDL_Renderer* renderer() const { return renderer_; }
  /// Frames finished since creation (drawn, not skipped).
  long framesDrawn() const { return frames_; }

 private:
  SdlGraphics(SDL_Renderer* renderer, SDL_Surface* surface, std::string resourceDir);
  std::string resourcePath(const std::string& name) const;
  TTF_Font* font(const std::string& name, int size);
  void applyBlend(SDL_Texture* texture, engine::BlendFunc blend);
  bool writeRendererPixels(const std::string& path);
  bool copyQuad(SDL_Texture* texture, const SDL_Vertex* quad);  // false: not a picture rectangle

  SDL_Renderer* renderer_;
  SDL_Surface* surface_;   // the offscreen target, null for a window
  bool software_ = false;  // SDL's software renderer (offscreen, or a window without GPU drivers)
  std::string resourceDir_;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
  std::map<std::string, bool> reportedFonts_;
  bool drawing_ = true;
  bool inFrame_ = false;
  float frameWidth_ = 0, frameHeight_ = 0;
  long frames_ = 0;
  std::string pendingShot_;   // window mode: written at the next endFrame
  std::string lastShotError_;
};

/// SDL_ttf must be initialised once per process before text is rendered; safe to call again.
bool initFonts();

}  // namespace host
