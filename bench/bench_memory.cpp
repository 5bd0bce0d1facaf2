// Memory of the game over many scene replacements: the real offscreen graphics, recording audio,
// a settings file of its own and the desktop bridge, cycling through the game's screens.
#include <SDL.h>
#include <SDL_image.h>
#include <malloc.h>
#include <unistd.h>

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
#include "host_services.h"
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

  const std::vector<std::string> wanted = {"Main_page", "Store", "StoreCoins", "AfterGameScreen", "GameScene", "comic"};
  std::vector<std::string> cycle, missing;
  for (const std::string& name : wanted) (AppDelegate::scene_for(name) ? cycle : missing).push_back(name);
  Director::reset();  // the probe scenes above are gone; the real run starts from nothing
  if (cycle.empty()) {
    std::fprintf(stderr, "bench_memory: the game has none of its screens yet\n");
    return 1;
  }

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
    const std::string settingsPath = dir + "/settings.txt";
    auto settings = std::make_unique<engine::SettingsStore>(settingsPath);
    engine::Config config;
    engine::Bridge bridge;
    host::HostServices::Setup setup;
    setup.headless = true;
    setup.leaderboardPath = host::Leaderboard::pathFor(settingsPath);
    auto services = std::make_unique<host::HostServices>(bridge, setup);
    bridge.setHost(services.get());
    std::unique_ptr<host::SdlGraphics> graphics(host::SdlGraphics::createOffscreen(kWidth, kHeight, resources));
    engine::RecordingAudio audio;
    if (!graphics) {
      status = 1;
    } else {
      engine::Services s;
      s.graphics = graphics.get();
      s.audio = &audio;
      s.settings = settings.get();
      s.bridge = &bridge;
      s.config = &config;
      Director* d = Director::get();
      d->setServices(s);
      d->setWinSize(engine::Size(kWidth, kHeight));
      AppDelegate::seed_first_launch(*settings);   // screens read the progress as they are made

      // Screens the game can make now (some may still be missing while it is being written).
      for (const std::string& name : wanted) (AppDelegate::scene_for(name) ? cycle : missing).push_back(name);
      if (cycle.empty()) {
        std::fprintf(stderr, "bench_memory: the game has none of its screens yet\n");
        status = 1;
      }
    }
    if (status == 0) {
      Director* d = Director::get();
      AppDelegate app(cycle.front());
      app.applicationDidFinishLaunching();
      host::Session session(app, *services, *settings, bridge, graphics.get(), &audio);
      // What a host would take off the recording backend and the sent list every frame, so
      // that the records of a test harness are not counted as the game's memory.
      auto frame = [&] {
        session.frame();
        audio.takeCalls();
        bridge.takeSent();
      };
      for (int i = 0; i < settle; ++i) frame();
      samples.push_back(sample());

      for (int r = 1; r <= replacements; ++r) {
        const std::string& name = cycle[size_t(r) % cycle.size()];
        d->replaceScene(AppDelegate::scene_for(name), kFade, engine::Color3B::white());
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
      settings->flush();
    }
    Director::reset();   // scenes let go of their textures while the renderer still exists
    services.reset();
    bridge.setHost(nullptr);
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
  // replacement showing the same screen as the last one once every screen has been shown.
  const int n = int(cycle.size());
  const int last = int(samples.size()) - 1;
  int warm = last % n;
  while (warm < n) warm += n;
  if (warm > last) warm = last;
  const Sample& a = samples[1];
  const Sample& w = samples[size_t(warm)];
  const Sample& z = samples[size_t(last)];

  std::string shown, absent;
  for (const auto& c : cycle) shown += " " + c;
  for (const auto& m : missing) absent += " " + m;
  std::printf("Memory: %d replacements (fade %.1f s, %d frames after each), %dx%d offscreen software renderer\n",
              last, double(kFade), settle, kWidth, kHeight);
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
