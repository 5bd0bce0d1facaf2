// The engine's sprite benchmark in the browser: the scene of bench_render (N sprites spinning
// and walking squares) updated by the director and drawn by the web build's WebGL backend,
// with the GPU work waited for at the end of every frame. Prints one JSON line per sprite count
// (console.log), then sets window.benchDone. Run by scripts/bench-web.sh.
#include <GLES2/gl2.h>
#include <emscripten/emscripten.h>

#include <cstdio>
#include <vector>

#include "bench_util.h"
#include "sprite_scene.h"
#include "webgl_graphics.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr float kDt = 1.0f / 60.0f;

// Reading one pixel back makes the browser finish every drawing command sent before it.
void finishGpu() {
  unsigned char pixel[4];
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

void measure(web::WebGlGraphics& g, int count, int reps, int frames) {
  engine::Director* d = engine::Director::get();
  engine::Services withGraphics;
  withGraphics.graphics = &g;
  d->setServices(withGraphics);
  d->setWinSize(engine::Size(kWidth, kHeight));
  std::vector<engine::Sprite*> sprites;
  engine::Ptr<engine::Scene> scene = bench::makeScene(bench::makeMotions(count, kWidth, kHeight), sprites, "fireball.png");
  d->runWithScene(scene);
  d->setServices(engine::Services());  // the sprites hold their texture; drawing is timed below
  std::vector<double> update, draw;
  for (int r = 0; r <= reps; ++r) {  // the first run warms up and is not counted
    double u = 0, w = 0;
    for (int f = 0; f < frames; ++f) {
      const double t0 = bench::now();
      d->mainLoop(kDt);
      const double t1 = bench::now();
      g.beginFrame(engine::Size(kWidth, kHeight));
      scene->visit(g, engine::Affine(), 1.0f);
      g.endFrame();
      finishGpu();
      const double t2 = bench::now();
      u += t1 - t0;
      w += t2 - t1;
    }
    if (r == 0) continue;
    update.push_back(u / frames);
    draw.push_back(w / frames);
  }
  const double mu = bench::median(update) * 1e3, md = bench::median(draw) * 1e3;
  std::printf("{\"sprites\":%d,\"update_ms\":%.3f,\"draw_ms\":%.3f,\"engine_ms\":%.3f,\"draw_calls\":%d}\n", count,
              mu, md, mu + md, g.drawCalls());
  std::fflush(stdout);
}

}  // namespace

int main() {
  auto g = web::WebGlGraphics::create("#canvas", kWidth, kHeight, "/Resources");
  if (!g) {
    std::printf("{\"error\":\"no WebGL\"}\n");
  } else {
    // ?reps=N&frames=M, as bench_render's --reps and --frames.
    const int reps = emscripten_run_script_int("Number(new URLSearchParams(location.search).get('reps')) || 5");
    const int frames = emscripten_run_script_int("Number(new URLSearchParams(location.search).get('frames')) || 20");
    for (int count : {500, 2000}) measure(*g, count, reps, frames);
  }
  emscripten_run_script("window.benchDone = true");
  return 0;
}
