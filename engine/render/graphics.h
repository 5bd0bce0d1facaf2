// The drawing seam: textures and text come from a backend, frames are drawn as textured triangles.
#pragma once

#include <string>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"

namespace engine {

/// A picture loaded by a backend. Size is the picture's own size in pixels.
class Texture : public Ref {
 public:
  Texture(std::string name, int width, int height) : name_(std::move(name)), width_(width), height_(height) {}
  const std::string& name() const { return name_; }   ///< resource name it was loaded from ("" for text)
  int width() const { return width_; }
  int height() const { return height_; }
  Size size() const { return Size(float(width_), float(height_)); }

 private:
  std::string name_;
  int width_, height_;
};

/// One corner of a drawn triangle: screen position (origin bottom left), texture coordinate, colour.
struct Vertex {
  Vec2 pos;
  Vec2 uv;   ///< 0..1, origin at the picture's top left
  Color4B color;
};

/// What a backend must provide: loading, text rendering and drawing. The engine never sees SDL.
class Graphics {
 public:
  virtual ~Graphics() = default;
  /// Loads a picture by resource name ("car_body.png"); null when missing or undecodable.
  virtual Ptr<Texture> loadTexture(const std::string& name) = 0;
  /// A hint that `name` will be loaded soon: a backend that decodes pictures in the background
  /// (the browser's) starts on it now, so that the load finds it ready. Others load on the ask.
  virtual void prefetchTexture(const std::string& name) { (void)name; }
  /// Renders one line of text in a TrueType font (resource name) at a pixel size; null when the font is missing.
  /// Empty text gives a texture of width 0 and the font's line height.
  virtual Ptr<Texture> renderText(const std::string& fontName, float size, const std::string& text) = 0;
  /// The size renderText() gives the same text, without making its picture; false when the
  /// font is missing. Backends that can measure without rasterising do so.
  virtual bool measureText(const std::string& fontName, float size, const std::string& text, Size& out) {
    Ptr<Texture> t = renderText(fontName, size, text);
    if (!t) return false;
    out = t->size();
    return true;
  }
  /// Starts a frame of the given size in pixels, cleared to black.
  virtual void beginFrame(Size screen) = 0;
  /// Draws `count` vertices as triangles (count is a multiple of 3). A null texture draws flat colour.
  virtual void drawTriangles(const Texture* texture, const Vertex* vertices, int count, BlendFunc blend) = 0;
  /// Ends the frame (presents it on a window backend).
  virtual void endFrame() = 0;
  /// Writes the last finished frame as a PNG; false when that is not possible.
  virtual bool saveScreenshot(const std::string& path) = 0;
  /// Headless runs switch drawing off between screenshots (frames are then thrown away) and on
  /// for one; a backend that always draws ignores it.
  virtual void setDrawingEnabled(bool) {}
  virtual bool drawingEnabled() const { return true; }
  /// False while frames would be thrown away (a headless run between screenshots): the
  /// director's frame then builds no vertices at all. drawScene() still draws.
  virtual bool isDrawing() const { return true; }
  /// False when nobody ever sees this backend's frames, save those drawn for a screenshot (a
  /// replay, a verifier, an automated run): the engine then skips what only the picture needs
  /// (particles are not simulated, text is measured, not rendered) until something is drawn.
  /// Unlike isDrawing(), it holds for the whole run, not frame by frame.
  virtual bool showsFrames() const { return isDrawing(); }
};

}  // namespace engine
