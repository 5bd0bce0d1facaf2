// Frame cost of the engine against plain SDL: N sprites that spin for ever and walk a square,
// drawn offscreen by SDL's software renderer, once through the engine and once with
// SDL_RenderCopyExF of the same texture at the same positions and angles.
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_util.h"
#include "sprite_scene.h"
#include "engine/engine.h"
#include "sdl_graphics.h"

namespace {

using engine::Director;
using engine::Ptr;
using engine::Vec2;

constexpr int kWidth = 1024, kHeight = 768;
constexpr float kDt = 1.0f / 60.0f;
const char* const kDefaultPicture = "fireball.png";
std::string gPicture = kDefaultPicture;  // --picture overrides
bool gSpin = true;                       // --spin no: upright sprites, as SDL's own sprite test

using bench::Motion;

// The plain SDL version: the same motions evaluated directly, drawn with SDL_RenderCopyExF.
struct Baseline {
  SDL_Renderer* renderer;
  SDL_Texture* texture;
  float w, h;
  const std::vector<Motion>* motions;
  std::vector<Vec2> pos;
  std::vector<float> rot;
  double time = 0;

  void update(double dt) {
    time += dt;
    const size_t n = motions->size();
    pos.resize(n);
    rot.resize(n);
    for (size_t i = 0; i < n; ++i) {
      pos[i] = (*motions)[i].position(time);
      rot[i] = (*motions)[i].rotation(time);
    }
  }
  void draw() {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (size_t i = 0; i < pos.size(); ++i) {
      // Origin bottom left in the motion, top left in SDL; the angle is clockwise in both.
      const SDL_FRect dst{pos[i].x - w / 2, (float(kHeight) - pos[i].y) - h / 2, w, h};
      SDL_RenderCopyExF(renderer, texture, nullptr, &dst, double(rot[i]), nullptr, SDL_FLIP_NONE);
    }
    SDL_RenderFlush(renderer);
  }
  // The same sprites as two textured triangles each through SDL_RenderGeometry, one call per
  // sprite as the engine's backend makes: tells SDL's triangle cost from the engine's own.
  void drawGeometry() {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const SDL_Color white{255, 255, 255, 255};
    for (size_t i = 0; i < pos.size(); ++i) {
      const double a = double(rot[i]) * M_PI / 180.0;
      const float c = float(std::cos(a)), sn = float(std::sin(a));
      const float cx = pos[i].x, cy = float(kHeight) - pos[i].y;
      // Clockwise on screen with y down: x' = x cos - y sin, y' = x sin + y cos.
      auto corner = [&](float x, float y, float u, float v) {
        return SDL_Vertex{SDL_FPoint{cx + x * c - y * sn, cy + x * sn + y * c}, white, SDL_FPoint{u, v}};
      };
      const SDL_Vertex tl = corner(-w / 2, -h / 2, 0, 0), tr = corner(w / 2, -h / 2, 1, 0),
                       br = corner(w / 2, h / 2, 1, 1), bl = corner(-w / 2, h / 2, 0, 1);
      const SDL_Vertex v[6] = {bl, br, tr, bl, tr, tl};
      SDL_RenderGeometry(renderer, texture, v, 6, nullptr, 0);
    }
    SDL_RenderFlush(renderer);
  }
};

struct BlockTimes {
  double update = 0, draw = 0;  // seconds per frame
};

// Times `frames` frames of update then draw; the mean of each, in seconds per frame.
template <class Update, class Draw>
BlockTimes timeFrames(int frames, Update update, Draw draw) {
  BlockTimes t;
  for (int f = 0; f < frames; ++f) {
    const double t0 = bench::now();
    update();
    const double t1 = bench::now();
    draw();
    const double t2 = bench::now();
    t.update += t1 - t0;
    t.draw += t2 - t1;
  }
  t.update /= frames;
  t.draw /= frames;
  return t;
}

BlockTimes runBaseline(Baseline& b, int frames, bool geometry = false) {
  return timeFrames(
      frames, [&] { b.update(kDt); },
      [&] {
        if (geometry)
          b.drawGeometry();
        else
          b.draw();
      });
}

// The director's frame without drawing (it has no graphics service during the run), then the
// same drawing drawScene() does, into the offscreen renderer.
BlockTimes runEngine(desktop::SdlGraphics& g, engine::Scene& scene, int frames) {
  Director* d = Director::get();
  return timeFrames(
      frames, [&] { d->mainLoop(kDt); },
      [&] {
        g.beginFrame(engine::Size(kWidth, kHeight));
        scene.visit(g, engine::Affine(), 1.0f);
        g.endFrame();
        SDL_RenderFlush(g.renderer());
      });
}

// Largest difference between the engine's sprites and the plain motions at engine time `t`
// (positions in pixels, angles in degrees modulo 360): shows both draw the same picture.
void deviation(const std::vector<engine::Sprite*>& sprites, const std::vector<Motion>& motions, double t,
               double& maxPos, double& maxRot) {
  maxPos = maxRot = 0;
  for (size_t i = 0; i < sprites.size(); ++i) {
    const Vec2 p = sprites[i]->getPosition(), q = motions[i].position(t);
    maxPos = std::max(maxPos, double(std::hypot(p.x - q.x, p.y - q.y)));
    double r = std::fmod(double(sprites[i]->getRotation()) - motions[i].rotation(t), 360.0);
    if (r < 0) r += 360;
    maxRot = std::max(maxRot, std::min(r, 360 - r));
  }
}

struct Row {
  int sprites;
  double baseline, geometry, update, draw, total, ratio, drawRatio, maxPos, maxRot, refRatio;
};

Row measure(desktop::SdlGraphics& g, int count, int reps, int frames, const std::string& shots) {
  Director* d = Director::get();
  engine::Services withGraphics;
  withGraphics.graphics = &g;
  d->setServices(withGraphics);
  d->setWinSize(engine::Size(kWidth, kHeight));

  const std::vector<Motion> motions = bench::makeMotions(count, kWidth, kHeight, gSpin);
  std::vector<engine::Sprite*> sprites;
  Ptr<engine::Scene> scene = bench::makeScene(motions, sprites, gPicture);
  d->runWithScene(scene);
  engine::Texture* tex = sprites.front()->getTexture();
  if (!tex) {
    std::fprintf(stderr, "bench_render: cannot load %s\n", gPicture.c_str());
    std::exit(1);
  }
  // The sprites hold their texture; from here the director runs without drawing.
  d->setServices(engine::Services());
  const double engineStart = d->totalTime();

  Baseline base{g.renderer(), static_cast<desktop::SdlTexture*>(tex)->sdl(), float(tex->width()),
                float(tex->height()), &motions, {}, {}, 0};
  SDL_SetTextureBlendMode(base.texture, SDL_BLENDMODE_BLEND);

  // Warm caches and the allocator, then interleave, alternating which goes first.
  runBaseline(base, frames / 2 + 1);
  runBaseline(base, frames / 2 + 1, true);
  runEngine(g, *scene, frames / 2 + 1);
  std::vector<double> baseTotal, geoTotal, engUpdate, engDraw, engTotal, ratio, drawRatio, refRatio;
  // The engine once more through the backend's plain reference path (no shortcuts).
  auto runReference = [&] {
    g.setReference(true);
    const BlockTimes t = runEngine(g, *scene, frames);
    g.setReference(false);
    return t;
  };
  for (int r = 0; r < reps; ++r) {
    BlockTimes b, e, q, p;
    if (r % 2 == 0) {
      b = runBaseline(base, frames);
      q = runBaseline(base, frames, true);
      e = runEngine(g, *scene, frames);
      p = runReference();
    } else {
      p = runReference();
      e = runEngine(g, *scene, frames);
      q = runBaseline(base, frames, true);
      b = runBaseline(base, frames);
    }
    refRatio.push_back((p.update + p.draw) / (b.update + b.draw));
    baseTotal.push_back(b.update + b.draw);
    geoTotal.push_back(q.update + q.draw);
    engUpdate.push_back(e.update);
    engDraw.push_back(e.draw);
    engTotal.push_back(e.update + e.draw);
    ratio.push_back((e.update + e.draw) / (b.update + b.draw));
    drawRatio.push_back(e.draw / b.draw);
  }

  Row row{count,
          bench::median(baseTotal) * 1e3,
          bench::median(geoTotal) * 1e3,
          bench::median(engUpdate) * 1e3,
          bench::median(engDraw) * 1e3,
          bench::median(engTotal) * 1e3,
          bench::median(ratio),
          bench::median(drawRatio),
          0,
          0,
          bench::median(refRatio)};
  const double engineTime = d->totalTime() - engineStart;
  deviation(sprites, motions, engineTime, row.maxPos, row.maxRot);

  if (!shots.empty()) {
    // One frame of each at the same moment, for a look by eye.
    runEngine(g, *scene, 1);
    g.saveScreenshot(shots + "/engine_" + std::to_string(count) + ".png");
    base.time = d->totalTime() - engineStart - kDt;
    base.update(kDt);
    base.draw();
    g.saveScreenshot(shots + "/baseline_" + std::to_string(count) + ".png");
    base.drawGeometry();
    g.saveScreenshot(shots + "/geometry_" + std::to_string(count) + ".png");
  }
  d->runWithScene(engine::Scene::create());  // the sprites go before the next size is built
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string resources = bench::option(argc, argv, "--resources", KOBI_BENCH_RESOURCES);
  const int reps = bench::intOption(argc, argv, "--reps", 7);
  const int frames = bench::intOption(argc, argv, "--frames", 30);
  const std::string shots = bench::option(argc, argv, "--shots", "");
  gPicture = bench::option(argc, argv, "--picture", kDefaultPicture);
  gSpin = bench::option(argc, argv, "--spin", "yes") != "no";
  // --made N: a picture of N x N pixels made here (a disc with soft edges), for sizes the game has not.
  const int made = bench::intOption(argc, argv, "--made", 0);

  if (SDL_Init(0) != 0) {
    std::fprintf(stderr, "bench_render: SDL_Init failed (%s)\n", SDL_GetError());
    return 1;
  }
  IMG_Init(IMG_INIT_PNG);
  std::string dir = resources;
  if (made > 0) {
    char tmpl[] = "/tmp/kobi_bench_render_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    dir = tmpl;
    gPicture = "disc" + std::to_string(made) + ".png";
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, made, made, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < made; ++y)
      for (int x = 0; x < made; ++x) {
        const float r = std::hypot(x + 0.5f - made / 2.0f, y + 0.5f - made / 2.0f) / (made / 2.0f);
        const Uint8 a = Uint8(255 * std::min(1.0f, std::max(0.0f, (1.0f - r) * 4)));
        static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
            SDL_MapRGBA(s->format, 255, Uint8(64 + 3 * x), 64, a);
      }
    IMG_SavePNG(s, (dir + "/" + gPicture).c_str());
    SDL_FreeSurface(s);
  }
  int status = 0;
  {
    std::unique_ptr<desktop::SdlGraphics> g(desktop::SdlGraphics::createOffscreen(kWidth, kHeight, dir));
    if (!g) {
      status = 1;
    } else {
      SDL_RendererInfo info;
      SDL_GetRendererInfo(g->renderer(), &info);
      std::printf(
          "Render: %dx%d offscreen, SDL renderer \"%s\", picture %s (%s), median of %d interleaved runs of "
          "%d frames\n",
          kWidth, kHeight, info.name, gPicture.c_str(), gSpin ? "spinning" : "upright", reps, frames);
      std::printf("%8s %12s %12s %10s %10s %10s %8s %10s %10s\n", "sprites", "baseline ms", "sdl-geom ms",
                  "upd ms", "draw ms", "engine ms", "ratio", "draw ratio", "ref ratio");
      for (int count : {500, 2000}) {
        const Row r = measure(*g, count, reps, frames, shots);
        std::printf("%8d %12.3f %12.3f %10.3f %10.3f %10.3f %8.2f %10.2f %10.2f\n", r.sprites, r.baseline,
                    r.geometry, r.update, r.draw, r.total, r.ratio, r.drawRatio, r.refRatio);
        std::fflush(stdout);
        if (r.maxPos > 0.5 || r.maxRot > 0.5)
          std::fprintf(stderr, "bench_render: engine and baseline drift apart (%.3f px, %.3f deg)\n", r.maxPos,
                       r.maxRot);
      }
      std::printf(
          "(ms per frame; baseline: SDL_RenderCopyExF per sprite; sdl-geom: plain SDL_RenderGeometry per\n"
          " sprite; ratio: engine total / baseline; draw ratio: engine draw / baseline; each a median of\n"
          " per-run values; ref ratio: the engine through the backend's plain reference path / baseline)\n");
    }
    engine::Director::reset();  // nodes drop their textures while the renderer exists
  }
  IMG_Quit();
  if (TTF_WasInit()) TTF_Quit();
  SDL_Quit();
  if (made > 0) {
    std::remove((dir + "/" + gPicture).c_str());
    rmdir(dir.c_str());
  }
  return status;
}
