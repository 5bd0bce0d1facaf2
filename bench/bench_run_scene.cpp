// Frame cost of one scene of the game as the desktop's software renderer draws it: the game is
// launched with the desktop's options (--settings, --seed, --start, --size), played through a
// fixed script of frames and touches to the scene, then timed: blocks of frames played without
// drawing (the update) against blocks with every frame drawn. scripts/bench-web.sh plays the
// same script in the browser. Prints one JSON line.
//
//   bench_run_scene --seed 7 --start GameScene --settings FILE
//                   --script "f72 tap:870,690 f6 down:700,520 f960" [--frames 60] [--reps 7]
// Script words: fN plays N frames, down:X,Y / move:X,Y / up:X,Y touch the screen, tap:X,Y is a
// down and an up on the same frame.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "bench_util.h"
#include "desktop_platform.h"
#include "game_host.h"
#include "options.h"
#include "sdl_graphics.h"
#include "settings_path.h"

namespace {

int countNodes(const engine::Node* n) {
  int count = 1;
  for (const auto& child : n->getChildren()) count += countNodes(child.get());
  return count;
}

bool play(host::Session& s, const std::string& script) {
  std::istringstream words(script);
  std::string w;
  while (words >> w) {
    float x = 0, y = 0;
    const size_t colon = w.find(':');
    if (colon != std::string::npos && std::sscanf(w.c_str() + colon + 1, "%f,%f", &x, &y) != 2) return false;
    const std::string op = w.substr(0, colon);
    if (op[0] == 'f' && colon == std::string::npos) {
      for (int i = std::atoi(w.c_str() + 1); i > 0; --i) s.frame();
    } else if (op == "down") {
      s.touches.began({x, y});
    } else if (op == "move") {
      s.touches.moved({x, y});
    } else if (op == "up") {
      s.touches.ended({x, y});
    } else if (op == "tap") {
      s.touches.began({x, y});
      s.touches.ended({x, y});
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  std::string script;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--script" || a == "--frames" || a == "--reps") && i + 1 < argc) {
      if (a == "--script") script = argv[i + 1];
      ++i;
    } else {
      args.push_back(a);
    }
  }
  const int frames = bench::intOption(argc, argv, "--frames", 60);
  const int reps = bench::intOption(argc, argv, "--reps", 7);
  host::ParseResult parsed = host::parseOptions(args, AppDelegate::screen_names());
  if (!parsed.ok()) {
    std::fprintf(stderr, "bench_run_scene: %s\n", parsed.error.c_str());
    return 2;
  }
  host::Options o = parsed.options;
  o.headless = true;
  if (o.settings.empty()) o.settings = desktop::defaultSettingsPath();
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  int status = 0;
  {
    desktop::DesktopPlatform platform;
    std::unique_ptr<desktop::SdlGraphics> graphics(
        desktop::SdlGraphics::createOffscreen(o.width, o.height, o.resources.empty() ? KOBI_BENCH_RESOURCES : o.resources));
    engine::RecordingAudio audio;
    host::GameHost game(o, platform);
    if (!graphics || !game.launch(*graphics, audio, &audio, engine::Size(float(o.width), float(o.height)))) {
      std::fprintf(stderr, "bench_run_scene: the game could not start\n");
      return 1;
    }
    host::Session& s = game.session();
    graphics->setDrawingEnabled(false);
    if (!play(s, script)) {
      std::fprintf(stderr, "bench_run_scene: cannot read the script \"%s\"\n", script.c_str());
      status = 2;
    } else {
      std::vector<double> update, frame;
      for (int r = 0; r < reps; ++r) {
        graphics->setDrawingEnabled(false);
        double t0 = bench::now();
        for (int f = 0; f < frames; ++f) s.frame();
        update.push_back((bench::now() - t0) / frames);
        graphics->setDrawingEnabled(true);
        t0 = bench::now();
        for (int f = 0; f < frames; ++f) {
          s.frame();
          SDL_RenderFlush(graphics->renderer());
        }
        frame.push_back((bench::now() - t0) / frames);
      }
      engine::Director* d = engine::Director::get();
      const double u = bench::median(update) * 1e3, t = bench::median(frame) * 1e3;
      std::printf("{\"frame_ms\":%.3f,\"update_ms\":%.3f,\"draw_ms\":%.3f,\"frames\":%d,\"reps\":%d,\"nodes\":%d,"
                  "\"screen\":\"%s\",\"time\":%.3f}\n",
                  t, u, t - u, frames, reps, d->getRunningScene() ? countNodes(d->getRunningScene()) : 0,
                  d->getRunningScreen() ? d->getRunningScreen()->screenName().c_str() : "", s.time());
    }
  }
  IMG_Quit();
  return status;
}
