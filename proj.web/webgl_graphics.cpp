// WebGL 1 drawing: one shader (texture times vertex colour), one streamed vertex buffer, and a
// batch that is drawn whenever the texture or the blend changes and at the end of the frame.
#include "webgl_graphics.h"

#include <emscripten/em_js.h>
#include <emscripten/html5.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/files.h"

// The page's data loader (page/loader.js): the size of a packed picture, and its decoding by
// the browser into a texture once its package is there. Without the loader (the sprite
// benchmark's page) no picture is packed and pictures are read from the file system.
EM_JS(int, kobi_packed_picture_size, (const char* name, int* size), {
  var data = Module['kobiData'];
  var s = data ? data.size(UTF8ToString(name)) : null;
  if (!s) return 0;
  HEAP32[size >> 2] = s[0];
  HEAP32[(size >> 2) + 1] = s[1];
  HEAP32[(size >> 2) + 2] = s[2] ? 1 : 0;
  return 1;
});
EM_JS(void, kobi_packed_picture_fill, (const char* name, unsigned texture), {
  Module['kobiData'].fill(UTF8ToString(name), GLctx, GL.textures[texture]);
});
// The fraction of the canvas's pixels (each way) the page wants the scene drawn at (page/kobi-page.js).
EM_JS(double, kobi_scene_fraction, (), {
  var f = Module['kobiSceneFraction'];
  return f > 0 && f < 1 ? f : 1;
});
EM_JS(void, kobi_packed_picture_prefetch, (const char* name), {
  var data = Module['kobiData'];
  if (data) data.prefetch(UTF8ToString(name));
});

namespace web {

namespace {

const char* kVertexShader = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec2 u_scale;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(a_pos * u_scale - 1.0, 0.0, 1.0);
}
)";

const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
  gl_FragColor = texture2D(u_texture, v_uv) * v_color;
}
)";

GLuint compile(GLenum type, const char* source) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = {0};
    glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
    std::fprintf(stderr, "graphics: shader does not compile: %s\n", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLenum glFactor(engine::BlendFactor f) {
  switch (f) {
    case engine::BlendFactor::Zero:
      return GL_ZERO;
    case engine::BlendFactor::One:
      return GL_ONE;
    case engine::BlendFactor::SrcAlpha:
      return GL_SRC_ALPHA;
    case engine::BlendFactor::OneMinusSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
    case engine::BlendFactor::DstAlpha:
      return GL_DST_ALPHA;
    case engine::BlendFactor::OneMinusDstAlpha:
      return GL_ONE_MINUS_DST_ALPHA;
  }
  return GL_ONE;
}

// The blend as the desktop draws it. Its renderer has only the plain modes (replace, alpha blend,
// additive with source alpha), and the game's pictures carry straight alpha; other functions fall
// back to the nearest of those there, and the same here, so both hosts show the same picture.
engine::BlendFunc drawnBlend(engine::BlendFunc b) {
  using F = engine::BlendFactor;
  if (b.src == F::SrcAlpha && (b.dst == F::OneMinusSrcAlpha || b.dst == F::One)) return b;
  if (b.src == F::One && b.dst == F::Zero) return b;
  return engine::BlendFunc{F::SrcAlpha, b.dst == F::One ? F::One : F::OneMinusSrcAlpha};
}

bool sameBlend(engine::BlendFunc a, engine::BlendFunc b) { return a.src == b.src && a.dst == b.dst; }

bool replaces(engine::BlendFunc b) { return b.src == engine::BlendFactor::One && b.dst == engine::BlendFactor::Zero; }
bool alphaBlends(engine::BlendFunc b) {
  return b.src == engine::BlendFactor::SrcAlpha && b.dst == engine::BlendFactor::OneMinusSrcAlpha;
}

}  // namespace

GlTexture::~GlTexture() {
  if (id_) glDeleteTextures(1, &id_);
}

std::unique_ptr<WebGlGraphics> WebGlGraphics::create(const std::string& canvas, int width, int height,
                                                     const std::string& resourceDir) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.alpha = false;  // the page behind never shows through
  attrs.depth = false;
  attrs.stencil = false;
  attrs.antialias = false;
  attrs.premultipliedAlpha = false;
  attrs.preserveDrawingBuffer = false;
  attrs.enableExtensionsByDefault = false;  // plain WebGL 1 is all it draws with; asking for each costs the start
  attrs.majorVersion = 1;
  attrs.minorVersion = 0;
  emscripten_set_canvas_element_size(canvas.c_str(), width, height);
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(canvas.c_str(), &attrs);
  if (ctx <= 0) {
    std::fprintf(stderr, "graphics: this browser gives no WebGL context (%d)\n", int(ctx));
    return nullptr;
  }
  emscripten_webgl_make_context_current(ctx);
  std::unique_ptr<WebGlGraphics> g(new WebGlGraphics(int(ctx), resourceDir));
  if (!g->setUp()) return nullptr;
  return g;
}

bool WebGlGraphics::packedPictureSize(const std::string& name, int& width, int& height) {
  int size[3] = {0, 0, 0};
  if (!kobi_packed_picture_size(name.c_str(), size)) return false;
  width = size[0];
  height = size[1];
  return true;
}

WebGlGraphics::WebGlGraphics(int context, std::string resourceDir)
    : context_(context), resourceDir_(std::move(resourceDir)), text_(resourceDir_) {}

WebGlGraphics::~WebGlGraphics() {
  if (white_) glDeleteTextures(1, &white_);
  if (buffer_) glDeleteBuffers(1, &buffer_);
  if (program_) glDeleteProgram(program_);
  emscripten_webgl_destroy_context(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context_));
}

bool WebGlGraphics::setUp() {
  GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader), fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
  if (!vs || !fs) return false;
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glBindAttribLocation(program_, 0, "a_pos");
  glBindAttribLocation(program_, 1, "a_uv");
  glBindAttribLocation(program_, 2, "a_color");
  glLinkProgram(program_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    std::fprintf(stderr, "graphics: the shader program does not link\n");
    return false;
  }
  glUseProgram(program_);
  scaleUniform_ = glGetUniformLocation(program_, "u_scale");
  glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);

  glGenBuffers(1, &buffer_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex),
                        reinterpret_cast<void*>(offsetof(GlVertex, x)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex),
                        reinterpret_cast<void*>(offsetof(GlVertex, u)));
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GlVertex),
                        reinterpret_cast<void*>(offsetof(GlVertex, r)));

  // Flat colour is drawn with a white texel, so every run goes through the same shader.
  const uint8_t white[4] = {255, 255, 255, 255};
  white_ = upload(white, 1, 1);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glActiveTexture(GL_TEXTURE0);
  batch_.reserve(6 * 1024);
  return true;
}

GLuint WebGlGraphics::upload(const uint8_t* rgba, int width, int height) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  // Pictures of any size (WebGL 1 allows them without mipmaps when clamped).
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  batchTexture_ = 0;  // the binding changed under the batch
  return id;
}

engine::Ptr<engine::Texture> WebGlGraphics::loadTexture(const std::string& name) {
  int size[3] = {0, 0, 0};  // width, height, opaque
  if (kobi_packed_picture_size(name.c_str(), size)) {
    // Drawn transparent until the browser has decoded it; the page plays no frame meanwhile.
    // The texture has the picture's size in the game's pixels whatever size the file is.
    flush();
    const uint8_t clear[4] = {0, 0, 0, 0};
    GLuint id = upload(clear, 1, 1);
    kobi_packed_picture_fill(name.c_str(), id);
    return engine::make<GlTexture>(name, id, size[0], size[1], size[2] != 0);
  }
  int w = 0, h = 0, channels = 0;
  const std::string path = resourceDir_.empty() ? name : resourceDir_ + "/" + name;
  stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!pixels) return nullptr;  // the texture cache names the missing picture once
  flush();
  GLuint id = upload(pixels, w, h);
  stbi_image_free(pixels);
  return engine::make<GlTexture>(name, id, w, h, channels == 3 || channels == 1);
}

void WebGlGraphics::prefetchTexture(const std::string& name) { kobi_packed_picture_prefetch(name.c_str()); }

engine::Ptr<engine::Texture> WebGlGraphics::renderText(const std::string& fontName, float size,
                                                       const std::string& text) {
  const int px = std::isfinite(size) ? std::min(2000, std::max(1, int(std::lround(size)))) : 1;
  TextImage image;
  if (!text_.render(fontName, px, text, image)) return nullptr;
  if (image.width == 0) return engine::make<GlTexture>("", 0, 0, image.height);
  flush();
  GLuint id = upload(image.rgba.data(), image.width, image.height);
  return engine::make<GlTexture>("", id, image.width, image.height, false, true);
}

void WebGlGraphics::beginFrame(engine::Size screen) {
  if (!drawing_) return;
  inFrame_ = true;
  width_ = std::max(1, int(std::lround(screen.width)));
  height_ = std::max(1, int(std::lround(screen.height)));
  emscripten_webgl_make_context_current(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context_));
  // The page may hold the canvas at fewer pixels than the game's screen (a slow phone draws at
  // a lower density): the game's points are stretched over the whole drawing buffer.
  int bw = 0, bh = 0;
  emscripten_webgl_get_drawing_buffer_size(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context_), &bw, &bh);
  bufferWidth_ = bw > 0 ? bw : width_;
  bufferHeight_ = bh > 0 ? bh : height_;
  const double fraction = kobi_scene_fraction();
  const int sw = std::max(1, int(std::lround(bufferWidth_ * fraction)));
  const int sh = std::max(1, int(std::lround(bufferHeight_ * fraction)));
  inScene_ = (sw < bufferWidth_ || sh < bufferHeight_) && scene_.bind(sw, sh);
  held_.clear();
  heldBox_ = Box{};
  if (inScene_) {
    glViewport(0, 0, sw, sh);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, bufferWidth_, bufferHeight_);
  }
  glUniform2f(scaleUniform_, 2.0f / float(width_), 2.0f / float(height_));
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  batch_.clear();
  batchTexture_ = 0;
  blendSet_ = false;
  drawCalls_ = 0;
}

void WebGlGraphics::drawTriangles(const engine::Texture* texture, const engine::Vertex* vertices, int count,
                                  engine::BlendFunc blend) {
  if (!drawing_ || !inFrame_ || count < 3) return;
  count -= count % 3;
  const auto* gt = static_cast<const GlTexture*>(texture);
  if (gt && !gt->id()) return;  // an empty text texture draws nothing
  const GLuint id = gt ? gt->id() : white_;
  engine::BlendFunc drawn = drawnBlend(blend);
  if (drawn.src == engine::BlendFactor::SrcAlpha) {
    // Wholly transparent corners change nothing on screen (a fade at its end, a spent particle).
    int i = 0;
    while (i < count && vertices[i].color.a == 0) ++i;
    if (i == count) return;
    if (alphaBlends(drawn) && (!gt || gt->opaque()) && vertices[i].color.a == 255) {
      while (i < count && vertices[i].color.a == 255) ++i;
      if (i == count) drawn = engine::BlendFunc{engine::BlendFactor::One, engine::BlendFactor::Zero};
    }
  }
  if (inScene_) {
    Box box;
    for (int i = 0; i < count; ++i) box.add(vertices[i].pos.x, vertices[i].pos.y);
    if (gt && gt->text()) {
      // Held back for the canvas: drawn after the scene's layer, which is the same picture as
      // long as nothing drawn later covers it.
      Held held{id, drawn, box, {}};
      for (int i = 0; i < count; ++i) held.vertices.push_back(glVertex(vertices[i]));
      heldBox_.add(box);
      held_.push_back(std::move(held));
      return;
    }
    if (heldBox_.meets(box)) {
      for (const Held& h : held_) {
        if (h.box.meets(box)) {
          composeScene();  // this covers a line of text: from here on everything is on the canvas
          break;
        }
      }
    }
  }
  queue(id, drawn, nullptr, 0);
  for (int i = 0; i < count; ++i) batch_.push_back(glVertex(vertices[i]));
}

void WebGlGraphics::queue(GLuint texture, engine::BlendFunc blend, const GlVertex* vertices, int count) {
  if (!batch_.empty() && (texture != batchTexture_ || !sameBlend(blend, batchBlend_))) flush();
  batchTexture_ = texture;
  batchBlend_ = blend;
  batch_.insert(batch_.end(), vertices, vertices + count);
}

void WebGlGraphics::flush() {
  if (batch_.empty()) return;
  if (!blendSet_ || !sameBlend(batchBlend_, currentBlend_)) {
    // Replacing is drawn with blending off (the canvas has no alpha channel to keep).
    if (replaces(batchBlend_)) {
      glDisable(GL_BLEND);
    } else {
      if (!blendSet_ || replaces(currentBlend_)) glEnable(GL_BLEND);
      // The alpha channel is kept as the desktop's surface keeps it.
      glBlendFuncSeparate(glFactor(batchBlend_.src), glFactor(batchBlend_.dst), GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    currentBlend_ = batchBlend_;
    blendSet_ = true;
  }
  glBindTexture(GL_TEXTURE_2D, batchTexture_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch_.size() * sizeof(GlVertex)), batch_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(batch_.size()));
  ++drawCalls_;
  batch_.clear();
}

void WebGlGraphics::composeScene() {
  flush();
  inScene_ = false;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, bufferWidth_, bufferHeight_);
  // The layer's rows start at the bottom, as the game's points do; it replaces every pixel.
  const float w = float(width_), h = float(height_);
  const GlVertex corners[6] = {{0, 0, 0, 0, 255, 255, 255, 255}, {w, 0, 1, 0, 255, 255, 255, 255},
                               {w, h, 1, 1, 255, 255, 255, 255}, {0, 0, 0, 0, 255, 255, 255, 255},
                               {w, h, 1, 1, 255, 255, 255, 255}, {0, h, 0, 1, 255, 255, 255, 255}};
  queue(scene_.texture(), engine::BlendFunc{engine::BlendFactor::One, engine::BlendFactor::Zero}, corners, 6);
  flush();
  batchTexture_ = 0;
  for (const Held& h : held_) queue(h.texture, h.blend, h.vertices.data(), int(h.vertices.size()));
  held_.clear();
  heldBox_ = Box{};
}

void WebGlGraphics::endFrame() {
  if (!drawing_ || !inFrame_) return;
  if (inScene_) composeScene();
  flush();
  inFrame_ = false;
  lastDrawCalls_ = drawCalls_;
  ++frames_;
}

bool WebGlGraphics::saveScreenshot(const std::string& path) {
  if (path.empty() || frames_ == 0) return false;
  const int w = width_, h = height_, bw = bufferWidth_, bh = bufferHeight_;
  std::vector<uint8_t> rgba(size_t(bw) * size_t(bh) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // Always the game's screen size, whatever the drawing buffer's: a buffer at a lower density is
  // scaled up (bilinear, as the browser shows it). GL rows start at the bottom; a PNG's at the
  // top. The canvas is opaque.
  std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
  const float sx = float(bw) / float(w), sy = float(bh) / float(h);
  for (int y = 0; y < h; ++y) {
    uint8_t* dst = rgb.data() + size_t(y) * size_t(w) * 3;
    if (bw == w && bh == h) {
      const uint8_t* src = rgba.data() + size_t(h - 1 - y) * size_t(w) * 4;
      for (int x = 0; x < w; ++x) std::memcpy(dst + 3 * x, src + 4 * x, 3);
      continue;
    }
    const float fy = std::clamp((float(h - 1 - y) + 0.5f) * sy - 0.5f, 0.0f, float(bh - 1));
    const int y0 = int(fy), y1 = std::min(bh - 1, y0 + 1);
    const float ty = fy - float(y0);
    for (int x = 0; x < w; ++x) {
      const float fx = std::clamp((float(x) + 0.5f) * sx - 0.5f, 0.0f, float(bw - 1));
      const int x0 = int(fx), x1 = std::min(bw - 1, x0 + 1);
      const float tx = fx - float(x0);
      auto at = [&](int px, int py, int c) { return float(rgba[(size_t(py) * size_t(bw) + size_t(px)) * 4 + size_t(c)]); };
      for (int c = 0; c < 3; ++c) {
        const float top = at(x0, y0, c) + (at(x1, y0, c) - at(x0, y0, c)) * tx;
        const float bottom = at(x0, y1, c) + (at(x1, y1, c) - at(x0, y1, c)) * tx;
        dst[3 * x + c] = uint8_t(std::lround(top + (bottom - top) * ty));
      }
    }
  }
  // Encoded in memory, then written with every error checked (a full store must not pass for a
  // saved picture).
  std::string png;
  auto append = [](void* out, void* data, int size) {
    static_cast<std::string*>(out)->append(static_cast<char*>(data), size_t(size));
  };
  std::string err;
  if (!stbi_write_png_to_func(append, &png, w, h, 3, rgb.data(), w * 3) ||
      !engine::files::writeWhole(path, png, err)) {
    std::fprintf(stderr, "graphics: cannot write screenshot %s (%s)\n", path.c_str(),
                 err.empty() ? "cannot encode it" : err.c_str());
    return false;
  }
  return true;
}

}  // namespace web
