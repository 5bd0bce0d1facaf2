// Memory of the game over many scene replacements: the real offscreen graphics, recording audio,
// a settings file of its own and the desktop bridge, cycling through the game's screens.
#include <SDL.h>
#include <SDL_image.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "bench_util.h"
#include "engine/engine.h"
#include "desktop_platform.h"
#include "game_host.h"
#include "leaderboard.h"
#include "sdl_graphics.h"
#include "session.h"

namespace {

using engine::Director;

constexpr int kWidth = 1024, kHeight = 768;
constexpr float kFade = 0.3f;           // the game's own quick fade
constexpr int kMaxFadeFrames = 600;     // a fade that never ends is reported, not waited for

struct Sample {
  double rss = 0, peak = 0, heap = 0, mapped = 0;   // bytes
  std::string screen;                               // what was running when it was taken
};

double residentBytes() {
  std::ifstream in("/proc/self/statm");
  long size = 0, resident = 0;
  in >> size >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE));
}

double peakResidentBytes() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      std::istringstream words(line.substr(6));
      double kb = 0;
      words >> kb;
      return kb * 1024;
    }
  }
  return 0;
}

Sample sample() {
  Sample s;
  const struct mallinfo2 m = mallinfo2();
  s.heap = double(m.uordblks);
  s.mapped = double(m.hblkhd);
  s.rss = residentBytes();
  s.peak = peakResidentBytes();
  engine::Layer* screen = Director::get()->getRunningScreen();
  s.screen = screen ? screen->screenName() : "";
  return s;
}

double mib(double bytes) { return bytes / (1024.0 * 1024.0); }

}  // namespace

int main(int argc, char** argv) {
  const std::string resources = bench::option(argc, argv, "--resources", KOBI_BENCH_RESOURCES);
  const int replacements = bench::intOption(argc, argv, "--replacements", 100);
  const int settle = bench::intOption(argc, argv, "--settle", 5);
  const std::string trace = bench::option(argc, argv, "--trace", "");

  // Drawing is off by default, as in a headless run of the game (pictures are still loaded as
  // real SDL textures): SDL 2.26's software renderer crashes drawing comic's caption scaled.
  const bool draw = bench::option(argc, argv, "--draw", "no") == "yes";
  // --reference yes: the drawing backend's plain path, which keeps no pictures at their drawn size.
  const bool reference = bench::option(argc, argv, "--reference", "no") == "yes";
  std::vector<std::string> wanted = {"Main_page", "Store", "StoreCoins", "AfterGameScreen", "GameScene", "comic"};
  const std::string only = bench::option(argc, argv, "--screens", "");   // comma-separated
  if (!only.empty()) {
    wanted.clear();
    std::istringstream names(only);
    for (std::string name; std::getline(names, name, ',');)
      if (!name.empty()) wanted.push_back(name);
  }
  std::vector<std::string> cycle, missing;

  char dirTemplate[] = "/tmp/kobi_bench_memory_XXXXXX";
  if (!mkdtemp(dirTemplate)) {
    std::perror("bench_memory: mkdtemp");
    return 1;
  }
  const std::string dir = dirTemplate;
  if (SDL_Init(0) != 0) {
    std::fprintf(stderr, "bench_memory: SDL_Init failed (%s)\n", SDL_GetError());
    return 1;
  }
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);

  int status = 0;
  std::vector<Sample> samples;   // samples[i]: after replacement i (0: after launch)
  std::vector<std::string> offScreens;  // replacements that ended on another screen than asked
  {
    // Declared before the game, so that they outlive it.
    std::unique_ptr<desktop::SdlGraphics> graphics(desktop::SdlGraphics::createOffscreen(kWidth, kHeight, resources));
    engine::RecordingAudio audio;
    desktop::DesktopPlatform platform;
    std::unique_ptr<host::GameHost> game;
    if (graphics) {
      graphics->setDrawingEnabled(draw);
      graphics->setReference(reference);
      host::Options options;
      options.headless = true;
      options.settings = dir + "/settings.txt";
      // The launch runs the first screen of the cycle (or the splash when it cannot be made).
      options.start = wanted.empty() ? "" : wanted.front();
      game = std::make_unique<host::GameHost>(options, platform);
    }
    if (!game || !game->launch(*graphics, audio, &audio, engine::Size(kWidth, kHeight))) status = 1;
    if (status == 0) {
      Director* d = Director::get();
      // Screens the game cannot make yet (null from scene_for) leave the cycle when first met;
      // they are not probed ahead, so that the first replacements load pictures as a player's do.
      cycle = wanted;
      size_t next = 0;
      auto nextScene = [&](std::string& name) -> engine::Ptr<engine::Scene> {
        while (!cycle.empty()) {
          next %= cycle.size();
          name = cycle[next];
          if (engine::Ptr<engine::Scene> scene = AppDelegate::scene_for(name)) {
            ++next;
            return scene;
          }
          missing.push_back(name);
          cycle.erase(cycle.begin() + long(next));
        }
        return nullptr;
      };
      host::Session& session = game->session();
      // What a host would take off the recording backend and the sent list every frame, so
      // that the records of a test harness are not counted as the game's memory.
      auto frame = [&] {
        session.frame();
        audio.takeCalls();
        session.bridge.takeSent();
      };
      for (int i = 0; i < settle; ++i) frame();
      samples.push_back(sample());
      if (d->getRunningScreen() && d->getRunningScreen()->screenName() == cycle.front()) next = 1;

      for (int r = 1; r <= replacements; ++r) {
        std::string name;
        engine::Ptr<engine::Scene> scene = nextScene(name);
        if (!scene) {
          std::fprintf(stderr, "bench_memory: the game has none of the screens asked for\n");
          status = 1;
          break;
        }
        d->replaceScene(scene, kFade, engine::Color3B::white());
        scene = nullptr;   // the director holds it now
        int waited = 0;
        frame();
        while (d->isTransitioning() && waited++ < kMaxFadeFrames) frame();
        if (d->isTransitioning())
          std::fprintf(stderr, "bench_memory: the fade to %s did not end in %d frames\n", name.c_str(), kMaxFadeFrames);
        for (int i = 0; i < settle; ++i) frame();
        samples.push_back(sample());
        if (samples.back().screen != name)
          offScreens.push_back(std::to_string(r) + ":" + name + "->" + samples.back().screen);
      }
    }
    game.reset();   // flushes the settings; scenes let go of their textures while the renderer still exists
    graphics.reset();
  }
  IMG_Quit();
  if (TTF_WasInit()) TTF_Quit();
  SDL_Quit();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  if (status != 0 || samples.size() < 2) return status ? status : 1;

  if (!trace.empty()) {
    std::ofstream out(trace);
    out << "replacement,screen,rss_bytes,peak_rss_bytes,heap_bytes,mmapped_bytes\n";
    for (size_t i = 0; i < samples.size(); ++i)
      out << i << ',' << samples[i].screen << ',' << samples[i].rss << ',' << samples[i].peak << ','
          << samples[i].heap << ',' << samples[i].mapped << '\n';
  }

  // After replacement 1 the cache has only met two screens. The warm reference is the first
  // replacement that shows the same screen as the last one after every screen has been shown.
  const int last = int(samples.size()) - 1;
  int warm = last;
  {
    std::vector<std::string> seen;
    for (int i = 0; i <= last; ++i) {
      const std::string& screen = samples[size_t(i)].screen;
      if (std::find(seen.begin(), seen.end(), screen) == seen.end()) seen.push_back(screen);
      if (seen.size() >= cycle.size() && screen == samples[size_t(last)].screen) {
        warm = i;
        break;
      }
    }
  }
  const Sample& a = samples[1];
  const Sample& w = samples[size_t(warm)];
  const Sample& z = samples[size_t(last)];

  std::string shown, absent;
  for (const auto& c : cycle) shown += " " + c;
  for (const auto& m : missing) absent += " " + m;
  std::printf("Memory: %d replacements (fade %.1f s, %d frames after each), %dx%d offscreen software renderer, "
              "drawing %s%s\n", last, double(kFade), settle, kWidth, kHeight, draw ? "on" : "off (as headless)",
              reference ? ", reference path" : "");
  std::printf("screens cycled:%s\n", shown.c_str());
  if (!absent.empty()) std::printf("screens not available yet:%s\n", absent.c_str());
  std::printf("%-22s %12s %12s %12s %10s %10s\n", "", "after 1", ("after " + std::to_string(warm)).c_str(),
              ("after " + std::to_string(last)).c_str(), ("ratio " + std::to_string(last) + "/1").c_str(),
              ("ratio " + std::to_string(last) + "/" + std::to_string(warm)).c_str());
  auto row = [&](const char* label, double Sample::*field) {
    std::printf("%-22s %12.2f %12.2f %12.2f %10.3f %10.3f\n", label, mib(a.*field), mib(w.*field), mib(z.*field),
                z.*field / a.*field, z.*field / w.*field);
  };
  row("resident MiB (statm)", &Sample::rss);
  row("heap in use MiB", &Sample::heap);
  row("peak resident MiB", &Sample::peak);
  row("mmapped blocks MiB", &Sample::mapped);
  std::printf("(screen after 1: %s, after %d: %s, after %d: %s)\n", a.screen.c_str(), warm, w.screen.c_str(), last,
              z.screen.c_str());
  if (!offScreens.empty()) {
    std::string list;
    for (const auto& o : offScreens) list += " " + o;
    std::printf("replacements that ended on another screen:%s\n", list.c_str());
  }
  return 0;
}
