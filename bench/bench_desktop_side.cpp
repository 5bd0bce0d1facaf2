// The desktop half of the web comparison (bench/web_bench.js runs the browser half and prints
// the ratios): drawing the busiest run scene (bench/busy_run.jsonl played on a seeded headless
// game) and whole frames of the sprite benchmark scene, both with SDL's software renderer
// offscreen at 1024x768. Prints one JSON line: {"busy_draw_ms":..., "sprites_ms":...}.
#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "automation.h"
#include "bench_util.h"
#include "desktop_platform.h"
#include "game_host.h"
#include "sdl_graphics.h"
#include "sprite_field.h"

namespace {

// Two independent measurements share this canvas size and run one after the other from main, each
// building its own offscreen graphics. The first replays a script into a seeded game and times
// redraws of the scene it ends on; the second times update and draw together on a field of
// sprites. Each result is a mean in milliseconds per frame.
constexpr int kWidth = 1024, kHeight = 768;

// Returns -1 when the game does not launch, which main turns into a failing exit code.
double busyDrawMs(const std::string& script, int frames) {
  host::Options o;
  o.headless = true;
  o.seed = 7;
  o.width = kWidth;
  o.height = kHeight;
  o.settings = "/tmp/kobi-bench-desktop-side.txt";
  // Runs before the launch so that settings left by an earlier run cannot change the replay.
  auto clean = [&o] {
    for (const char* suffix : {"", ".bak", ".leaderboard.txt"}) std::remove((o.settings + suffix).c_str());
  };
  clean();
  engine::setFixedSeed(*o.seed);
  host::DesktopPlatform platform;
  std::unique_ptr<host::SdlGraphics> g(
      host::SdlGraphics::createOffscreen(kWidth, kHeight, KOBI_BENCH_RESOURCES));
  engine::RecordingAudio audio;
  platform.setGraphics(g.get());
  double ms = -1;
  {
    host::GameHost game(o, platform);
    // The replay itself is not drawn; only the scene it leaves behind is.
    g->setDrawingEnabled(false);
    if (game.launch(*g, audio, &audio, engine::Size(kWidth, kHeight))) {
      host::Automation automation(game.session());
      std::ifstream in(script);
      std::string line;
      bool quit = false;
      while (std::getline(in, line))
        if (!line.empty()) automation.handle(line, quit);
      g->setDrawingEnabled(true);
      // One untimed draw first, so that first-draw costs stay out of the mean.
      engine::Director::get()->drawScene();
      const double start = bench::now();
      // Only drawing is repeated, without the main loop: 60 draws in 0.3 s give 5 ms.
      for (int i = 0; i < frames; ++i) engine::Director::get()->drawScene();
      ms = (bench::now() - start) * 1000 / frames;
    }
  }
  // Comes after the block, because the game writes its settings as it is destroyed.
  clean();
  return ms;
}

double spritesMs(int count, int frames) {
  std::unique_ptr<host::SdlGraphics> g(
      host::SdlGraphics::createOffscreen(kWidth, kHeight, KOBI_BENCH_RESOURCES));
  // Drops whatever director state the game run left.
  engine::Director::reset();
  engine::Director* d = engine::Director::get();
  engine::Services s;
  s.graphics = g.get();
  d->setServices(s);
  d->setWinSize(engine::Size(kWidth, kHeight));
  d->runWithScene(bench::makeSpriteField(count, engine::Size(kWidth, kHeight), "fireball.png"));
  d->mainLoop(1.0f / 60.0f);
  const double start = bench::now();
  for (int i = 0; i < frames; ++i) d->mainLoop(1.0f / 60.0f);
  const double ms = (bench::now() - start) * 1000 / frames;
  // The scene must release its textures while the renderer in g still exists.
  engine::Director::reset();
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string script = bench::option(argc, argv, "--script", KOBI_BENCH_SOURCE "/busy_run.jsonl");
  const int frames = bench::intOption(argc, argv, "--frames", 60);
  const int sprites = bench::intOption(argc, argv, "--sprites", 1000);
  SDL_Init(0);
  const double busy = busyDrawMs(script, frames);
  const double field = spritesMs(sprites, frames);
  std::printf("{\"busy_draw_ms\":%.3f,\"sprites_ms\":%.3f,\"sprites\":%d,\"frames\":%d}\n", busy, field,
              sprites, frames);
  SDL_Quit();
  return busy > 0 && field > 0 ? 0 : 1;
}
