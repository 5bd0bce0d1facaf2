// Timings for the comparison with the desktop (bench/web_bench.js reads them): the cost of
// drawing the running scene, and of whole frames of the sprite benchmark scene, waiting each
// time until WebGL has finished (a pixel read back), so that the figures hold the drawing itself.
#include <GLES2/gl2.h>
#include <emscripten/emscripten.h>

#include <memory>

#include "../bench/sprite_field.h"
#include "webgl_graphics.h"

namespace {

// Reading a pixel back waits until everything drawn so far is finished (glFinish need not wait).
void waitForDrawing() {
  unsigned char pixel[4];
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

}  // namespace

extern "C" {

/// Milliseconds per drawing of the running scene, over `frames` drawings.
EMSCRIPTEN_KEEPALIVE double kobi_bench_draw(int frames) {
  engine::Director* d = engine::Director::get();
  auto* g = dynamic_cast<web::WebGlGraphics*>(&d->graphics());
  if (!g || frames <= 0) return -1;
  const bool was = g->drawingEnabled();
  g->setDrawingEnabled(true);
  d->drawScene();
  waitForDrawing();
  const double start = emscripten_get_now();
  for (int i = 0; i < frames; ++i) {
    d->drawScene();
    waitForDrawing();
  }
  const double ms = (emscripten_get_now() - start) / frames;
  g->setDrawingEnabled(was);
  return ms;
}

/// Milliseconds per frame (actions and drawing) of `count` sprites, over `frames` frames, on a
/// canvas of 1024x768 of its own; call it on a page where the game was not started.
EMSCRIPTEN_KEEPALIVE double kobi_bench_sprites(int count, int frames) {
  static std::unique_ptr<web::WebGlGraphics> graphics;
  if (!graphics) graphics = web::WebGlGraphics::create("#canvas", 1024, 768, "/Resources");
  if (!graphics || frames <= 0) return -1;
  engine::Director::reset();
  engine::Director* d = engine::Director::get();
  engine::Services s;
  s.graphics = graphics.get();
  d->setServices(s);
  d->setWinSize(engine::Size(1024, 768));
  d->runWithScene(bench::makeSpriteField(count, engine::Size(1024, 768), "fireball.png"));
  d->mainLoop(1.0f / 60.0f);
  waitForDrawing();
  const double start = emscripten_get_now();
  for (int i = 0; i < frames; ++i) {
    d->mainLoop(1.0f / 60.0f);
    waitForDrawing();
  }
  const double ms = (emscripten_get_now() - start) / frames;
  engine::Director::reset();
  return ms;
}

}  // extern "C"
