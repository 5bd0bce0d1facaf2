// The browser's drawing backend: pictures decoded by the browser, text from the game's TrueType
// fonts, and the engine's triangles drawn with WebGL 1 in batches, one draw call for each run
// of triangles that share a texture and a blend.
#pragma once

#include <GLES2/gl2.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/graphics.h"
#include "scene_layer.h"
#include "text_renderer.h"

namespace web {

/// A picture held as a WebGL texture.
class GlTexture : public engine::Texture {
 public:
  GlTexture(std::string name, GLuint id, int width, int height, bool opaque = false, bool text = false)
      : Texture(std::move(name), width, height), id_(id), opaque_(opaque), text_(text) {}
  ~GlTexture() override;
  GLuint id() const { return id_; }
  /// Every texel fully opaque (a JPEG, a picture without alpha): drawn without blending when
  /// its corners are opaque too.
  bool opaque() const { return opaque_; }
  /// A line of text (drawn at the canvas's density even when the scene is drawn at a lower one).
  bool text() const { return text_; }

 private:
  GLuint id_;
  bool opaque_;
  bool text_;
};

class WebGlGraphics : public engine::Graphics {
 public:
  /// Makes a WebGL 1 context on the canvas with this CSS selector ("#canvas") and sizes its
  /// drawing buffer to `width` x `height` pixels. Null when the browser gives no context.
  static std::unique_ptr<WebGlGraphics> create(const std::string& canvas, int width, int height,
                                               const std::string& resourceDir);
  /// The size in the game's pixels of a picture of the page's data packages; false for others.
  static bool packedPictureSize(const std::string& name, int& width, int& height);
  ~WebGlGraphics() override;
  WebGlGraphics(const WebGlGraphics&) = delete;
  WebGlGraphics& operator=(const WebGlGraphics&) = delete;

  /// A picture of the page's data packages, decoded by the browser (WebP or PNG) into the
  /// texture as soon as it is there; any other from the resource folder, decoded with stb_image.
  engine::Ptr<engine::Texture> loadTexture(const std::string& name) override;
  void prefetchTexture(const std::string& name) override;
  /// White text with coverage in alpha, tinted by the vertex colour when drawn.
  engine::Ptr<engine::Texture> renderText(const std::string& fontName, float size,
                                          const std::string& text) override;
  /// The game's screen fills the canvas's drawing buffer, whatever its size (the page may
  /// change it between frames; the game's layout and points stay the same). When the page asks
  /// for the scene at a fraction of the canvas's pixels, the frame is drawn into the scene layer
  /// at that density and its lines of text are held back; at the frame's end (or at the first
  /// draw that covers held text) the layer is stretched over the canvas, the held text drawn on
  /// it, and anything after that too: text stays as sharp as the canvas, in the same order.
  void beginFrame(engine::Size screen) override;
  /// Joins the batch when texture and blend match the previous call's, else draws the batch first.
  /// An opaque picture (or flat colour) with opaque corners over the usual alpha blend is drawn
  /// with blending off: the same pixels, without reading the screen under it.
  void drawTriangles(const engine::Texture* texture, const engine::Vertex* vertices, int count,
                     engine::BlendFunc blend) override;
  void endFrame() override;  ///< draws what is left in the batch
  /// Writes the frame drawn last as PNG at the game's screen size; call in the same task as the
  /// drawing (the browser clears the canvas once it has shown it).
  bool saveScreenshot(const std::string& path) override;

  /// Frames that are not shown (catching up after a stall, automation between screenshots) are
  /// not drawn: frame calls then do nothing.
  void setDrawingEnabled(bool enabled) override { drawing_ = enabled; }
  bool drawingEnabled() const override { return drawing_; }
  /// While drawing is off the director builds no frame at all.
  bool isDrawing() const override { return drawing_; }
  /// Off for an automated run (drawn only for screenshots); on while a player plays, also
  /// through the frames a stall makes it skip.
  void setShowsFrames(bool shown) { shown_ = shown; }
  bool showsFrames() const override { return shown_; }
  /// Draw calls of the last finished frame.
  int drawCalls() const { return lastDrawCalls_; }
  /// Frames finished since creation.
  long framesDrawn() const { return frames_; }

 private:
  struct GlVertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
  };
  WebGlGraphics(int context, std::string resourceDir);
  bool setUp();
  void flush();
  /// Stretches the scene layer over the canvas, draws the text held back on it, and draws on
  /// the canvas from then on.
  void composeScene();
  /// Adds vertices to the batch, drawing the batch first when their texture or blend differs.
  void queue(GLuint texture, engine::BlendFunc blend, const GlVertex* vertices, int count);
  static GlVertex glVertex(const engine::Vertex& e) {
    return GlVertex{e.pos.x, e.pos.y, e.uv.x, e.uv.y, e.color.r, e.color.g, e.color.b, e.color.a};
  }
  GLuint upload(const uint8_t* rgba, int width, int height);

  int context_;
  std::string resourceDir_;
  TextRenderer text_;
  GLuint program_ = 0, buffer_ = 0, white_ = 0;
  GLint scaleUniform_ = -1;
  bool shown_ = true;
  bool drawing_ = true, inFrame_ = false;
  int width_ = 0, height_ = 0;              // the game's screen of the frame being drawn
  int bufferWidth_ = 0, bufferHeight_ = 0;  // the canvas's drawing buffer it is drawn into
  SceneLayer scene_;
  bool inScene_ = false;                    // drawing into the scene layer now
  // What a draw covers, in the game's points.
  struct Box {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    void add(float x, float y) { x0 = std::min(x0, x); y0 = std::min(y0, y); x1 = std::max(x1, x); y1 = std::max(y1, y); }
    void add(const Box& b) { add(b.x0, b.y0); add(b.x1, b.y1); }
    bool meets(const Box& b) const { return x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1; }
  };
  // Text drawn while in the scene layer, held back for the canvas.
  struct Held {
    GLuint texture;
    engine::BlendFunc blend;
    Box box;
    std::vector<GlVertex> vertices;
  };
  std::vector<Held> held_;
  Box heldBox_;                             // all of held_
  std::vector<GlVertex> batch_;
  GLuint batchTexture_ = 0;
  engine::BlendFunc batchBlend_;
  bool blendSet_ = false;
  engine::BlendFunc currentBlend_;
  int drawCalls_ = 0, lastDrawCalls_ = 0;
  long frames_ = 0;
};

}  // namespace web
