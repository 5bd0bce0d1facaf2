// The game's own speed, played by the bot in-process on the real offscreen SDL backend:
//   --mode runs     many seeded runs, not drawn: simulated seconds per wall second and the
//                   spread of distance and coins per run, at one upgrade level
//   --mode drawn    one seeded run drawn every frame: update and draw percentiles per phase,
//                   with the backend's plain reference path and with its fast paths, in turn
//   --mode headless the busy run and the main page, not drawn: times faster than real time,
//                   with the reference path (every frame built for nothing) and without
//   --mode disk     the busy run, not drawn, with the player's files (settings, leaderboard,
//                   recordings) in --settings-dir against in --memory-dir, pairs interleaved
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "run/GameScene.h"
#include "screens/MainPage.h"
#include "bench_bot.h"
#include "bench_util.h"
#include "bench_world.h"
#include "engine/engine.h"
#include "desktop_platform.h"
#include "frame_stats.h"
#include "game_host.h"
#include "sdl_graphics.h"
#include "session.h"

namespace {

using engine::Director;

constexpr long kMaxFrames = 60L * 60 * 20;  // a run that lasts 20 simulated minutes is cut short

// The q-th quantile (q from 0 to 1), interpolated, as --stats reports them.
double percentile(const std::vector<double>& v, double q) { return desktop::FrameStats::percentile(v, 100 * q); }

// Frames played and the wall seconds they took.
struct Played {
  long frames = 0;
  double wall = 0;
};

// Plays up to `frames` frames, or until the bot's run ends.
Played play(World& w, bench::Bot* bot, long frames) {
  const double t0 = bench::now();
  Played p;
  for (; p.frames < frames; ++p.frames) {
    if (bot) {
      bot->beforeFrame();
      if (bot->finished()) break;
    }
    w.frame();
  }
  p.wall = bench::now() - t0;
  return p;
}

// ---- Many runs ------------------------------------------------------------------------------

int manyRuns(World& w, int runs, int level, uint32_t firstSeed) {
  std::vector<double> distance, coins, seconds;
  double wall = 0, simulated = 0;
  long cut = 0;
  for (int r = 0; r < runs; ++r) {
    const int startCoins = 100000;
    w.prepareRun(level, firstSeed + uint32_t(r), startCoins);
    bench::Bot bot(w.session->touches, bench::Bot::Plan());
    const Played p = play(w, &bot, kMaxFrames);
    const long frames = p.frames;
    wall += p.wall;
    simulated += double(frames) / 60.0;
    if (frames >= kMaxFrames) ++cut;
    distance.push_back(w.settings->getInt("distance"));
    coins.push_back(w.settings->getInt("coins") - startCoins);
    seconds.push_back(double(frames) / 60.0);
  }
  auto spread = [](const char* name, const std::vector<double>& v) {
    std::printf("  %-22s p10 %8.0f   median %8.0f   p90 %8.0f\n", name, percentile(v, 0.1),
                percentile(v, 0.5), percentile(v, 0.9));
  };
  std::printf(
      "Bot runs: %d seeded runs (seeds %u..%u) at upgrade level %d (car, gun, cannon, rocket), not drawn\n",
      runs, firstSeed, firstSeed + uint32_t(runs) - 1, level);
  std::printf("  simulated seconds per wall second: %.0f  (%.0f s simulated in %.1f s)\n", simulated / wall,
              simulated, wall);
  spread("distance (m)", distance);
  spread("coins earned", coins);
  spread("run length (s)", seconds);
  if (cut) std::printf("  runs cut short at %ld frames: %ld\n", kMaxFrames, cut);
  return 0;
}

// ---- One drawn run ----------------------------------------------------------------------------

struct PhaseTimes {
  std::array<std::vector<double>, size_t(bench::Phase::Count)> update, draw;
  std::vector<double> allUpdate, allDraw;
  int over16 = 0;
  double worst = 0;
};

PhaseTimes drawnRun(World& w, uint32_t seed, bool reference, int& distance) {
  w.graphics->setReference(reference);
  w.prepareRun(1, seed, 600);
  bench::Bot::Plan plan;
  plan.pauseAt = 20;
  plan.paySaves = 1;
  bench::Bot bot(w.session->touches, plan);
  PhaseTimes t;
  for (long f = 0; f < kMaxFrames; ++f) {
    const bench::Phase phase = bot.beforeFrame();
    if (bot.finished()) break;
    const double t0 = bench::now();
    w.frame();  // drawing is off: the director's frame without the backend's work
    const double t1 = bench::now();
    w.graphics->setDrawingEnabled(true);
    Director::get()->drawScene();
    SDL_RenderFlush(w.graphics->renderer());
    w.graphics->setDrawingEnabled(false);
    const double t2 = bench::now();
    const double up = (t1 - t0) * 1e3, dr = (t2 - t1) * 1e3;
    t.update[size_t(phase)].push_back(up);
    t.draw[size_t(phase)].push_back(dr);
    t.allUpdate.push_back(up);
    t.allDraw.push_back(dr);
    if (up + dr > 16) ++t.over16;
    t.worst = std::max(t.worst, up + dr);
  }
  distance = w.settings->getInt("distance");
  w.graphics->setReference(false);
  return t;
}

int drawn(World& w, uint32_t seed, const std::string& shots) {
  int distRef = 0, distFast = 0;
  // Pictures are loaded before either run is timed, so neither pays for the first loads.
  drawnRun(w, seed, false, distFast);
  const PhaseTimes ref = drawnRun(w, seed, true, distRef);
  const PhaseTimes fast = drawnRun(w, seed, false, distFast);
  std::printf(
      "Drawn bot run: seed %u, %dx%d offscreen software renderer, every frame drawn; %zu frames, %d m "
      "(reference %d m)\n",
      seed, kWidth, kHeight, fast.allDraw.size(), distFast, distRef);
  std::printf("%-10s %7s | %28s | %28s | %12s\n", "", "", "draw ms (fast paths)", "update ms", "draw ratio");
  std::printf("%-10s %7s | %8s %8s %8s %8s | %8s %8s %8s %8s | %5s %5s\n", "phase", "frames", "median", "p90",
              "p99", "max", "median", "p90", "p99", "max", "med", "p99");
  auto row = [&](const char* name, const std::vector<double>& d, const std::vector<double>& u,
                 const std::vector<double>& refD) {
    if (d.empty()) return;
    std::printf("%-10s %7zu | %8.3f %8.3f %8.3f %8.3f | %8.3f %8.3f %8.3f %8.3f | %5.2f %5.2f\n", name,
                d.size(), percentile(d, 0.5), percentile(d, 0.9), percentile(d, 0.99), percentile(d, 1),
                percentile(u, 0.5), percentile(u, 0.9), percentile(u, 0.99), percentile(u, 1),
                percentile(d, 0.5) / std::max(1e-9, percentile(refD, 0.5)),
                percentile(d, 0.99) / std::max(1e-9, percentile(refD, 0.99)));
  };
  for (size_t p = 0; p < size_t(bench::Phase::Count); ++p)
    row(bench::phaseName(bench::Phase(p)), fast.draw[p], fast.update[p], ref.draw[p]);
  row("whole run", fast.allDraw, fast.allUpdate, ref.allDraw);
  std::printf("reference path: draw median %.3f ms, p99 %.3f ms, max %.3f ms\n", percentile(ref.allDraw, 0.5),
              percentile(ref.allDraw, 0.99), percentile(ref.allDraw, 1));
  std::printf("frames over 16 ms (update + draw): %d fast (worst %.1f ms), %d reference (worst %.1f ms)\n",
              fast.over16, fast.worst, ref.over16, ref.worst);
  (void)shots;
  return 0;
}

// ---- Headless speed ---------------------------------------------------------------------------

// Times faster than real time of `frames` frames (or until the bot's run ends).
double speedOf(World& w, bench::Bot* bot, long frames) {
  const Played p = play(w, bot, frames);
  return (double(p.frames) / 60.0) / p.wall;
}

int headless(World& w, uint32_t seed, int reps) {
  // One run and the main page first, so that no timed stretch loads pictures.
  w.prepareRun(1, seed, 600);
  {
    bench::Bot bot(w.session->touches, bench::Bot::Plan());
    speedOf(w, &bot, kMaxFrames);
  }
  Director::get()->runWithScene(MainPage::scene());
  speedOf(w, nullptr, 600);

  std::vector<double> busyFast, busyRef, mainFast, mainRef, busyRatio, mainRatio;
  for (int r = 0; r < reps; ++r) {
    double busy[2] = {0, 0}, main[2] = {0, 0};
    for (bool reference : {r % 2 == 0, r % 2 != 0}) {
      w.graphics->setReference(reference);
      w.prepareRun(1, seed, 600);
      bench::Bot bot(w.session->touches, bench::Bot::Plan());
      speedOf(w, &bot, 60);                            // the shop
      busy[reference] = speedOf(w, &bot, kMaxFrames);  // the run, to the after-game screen
      Director::get()->runWithScene(MainPage::scene());
      main[reference] = speedOf(w, nullptr, 60L * 60 * 20);
    }
    busyFast.push_back(busy[0]);
    busyRef.push_back(busy[1]);
    busyRatio.push_back(busy[0] / busy[1]);
    mainFast.push_back(main[0]);
    mainRef.push_back(main[1]);
    mainRatio.push_back(main[0] / main[1]);
  }
  w.graphics->setReference(false);
  std::printf(
      "Headless speed (not drawn, times faster than real time; median of %d interleaved pairs; settings in "
      "%s)\n",
      reps, w.dir.c_str());
  std::printf("  busy run (seed %u, bot playing): %8.0f x   reference path %8.0f x   ratio %.2f\n", seed,
              bench::median(busyFast), bench::median(busyRef), bench::median(busyRatio));
  std::printf("  main page:                      %8.0f x   reference path %8.0f x   ratio %.2f\n",
              bench::median(mainFast), bench::median(mainRef), bench::median(mainRatio));
  return 0;
}

// ---- The player's files on disk against in memory ----------------------------------------

// Times faster than real time of the busy run played kRunsTimed times in a row, the game opened
// afresh with its files in `parent`.
constexpr int kRunsTimed = 4;
double busyRunsIn(const std::string& resources, const std::string& parent, uint32_t seed) {
  World w;
  double speed = 0;
  if (w.open(resources, parent)) {
    // One run first, so that no timed stretch loads pictures. The timed ones write the files a
    // run ends with (settings at game over, the leaderboard, the recording) as a player's do,
    // and run on while those are synced in the background.
    w.prepareRun(1, seed, 600);
    {
      bench::Bot bot(w.session->touches, bench::Bot::Plan());
      speedOf(w, &bot, kMaxFrames);
    }
    double frames = 0, wall = 0;
    for (int run = 0; run < kRunsTimed; ++run) {
      w.prepareRun(1, seed, 600);
      bench::Bot bot(w.session->touches, bench::Bot::Plan());
      const Played p = play(w, &bot, kMaxFrames);
      wall += p.wall;
      frames += double(p.frames);
    }
    speed = (frames / 60.0) / wall;
  }
  w.close();
  return speed;
}

int diskAgainstMemory(const std::string& resources, const std::string& disk, const std::string& memory,
                      uint32_t seed, int reps) {
  std::vector<double> onDisk, inMemory, ratio;
  for (int r = 0; r < reps; ++r) {
    double pair[2] = {0, 0};  // [0] memory, [1] disk, in alternating order
    for (int which : {r % 2, 1 - r % 2}) pair[which] = busyRunsIn(resources, which ? disk : memory, seed);
    if (pair[0] <= 0 || pair[1] <= 0) return 1;
    inMemory.push_back(pair[0]);
    onDisk.push_back(pair[1]);
    ratio.push_back(pair[0] / pair[1]);
  }
  std::printf(
      "Busy run with the player's files on disk against in memory (seed %u, %d runs in a row; median of %d "
      "interleaved pairs)\n",
      seed, kRunsTimed, reps);
  // The best of each is the figure least disturbed by whatever else the machine is doing.
  const double bestDisk = *std::max_element(onDisk.begin(), onDisk.end());
  const double bestMemory = *std::max_element(inMemory.begin(), inMemory.end());
  std::printf("  on disk (%s):   median %6.0f x real time, best %6.0f x\n", disk.c_str(), bench::median(onDisk),
              bestDisk);
  std::printf("  in memory (%s): median %6.0f x real time, best %6.0f x\n", memory.c_str(), bench::median(inMemory),
              bestMemory);
  std::printf("  memory/disk: median of pairs %.2f (%.2f..%.2f), of the best %.2f\n", bench::median(ratio),
              *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()),
              bestMemory / bestDisk);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string resources = bench::option(argc, argv, "--resources", KOBI_BENCH_RESOURCES);
  const std::string mode = bench::option(argc, argv, "--mode", "drawn");
  const int runs = bench::intOption(argc, argv, "--runs", 100);
  const int level = bench::intOption(argc, argv, "--level", 1);
  const int reps = bench::intOption(argc, argv, "--reps", 3);
  const uint32_t seed = uint32_t(bench::intOption(argc, argv, "--seed", 7));
  const std::string shots = bench::option(argc, argv, "--shots", "");
  // Where the settings file lives: its write-behind is part of the game's cost, and a disk
  // and a memory file system differ by an order of magnitude.
  const std::string folder = bench::option(argc, argv, "--settings-dir", "/tmp");
  const std::string memory = bench::option(argc, argv, "--memory-dir", "/dev/shm");

  if (SDL_Init(0) != 0) {
    std::fprintf(stderr, "bench_game: SDL_Init failed (%s)\n", SDL_GetError());
    return 1;
  }
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  int status = 1;
  if (mode == "disk") {
    status = diskAgainstMemory(resources, folder, memory, seed, reps);
  } else {
    World w;
    if (w.open(resources, folder)) {
      if (mode == "runs")
        status = manyRuns(w, runs, level, seed);
      else if (mode == "headless")
        status = headless(w, seed, reps);
      else
        status = drawn(w, seed, shots);
    }
    w.close();
  }
  IMG_Quit();
  if (TTF_WasInit()) TTF_Quit();
  SDL_Quit();
  return status;
}
