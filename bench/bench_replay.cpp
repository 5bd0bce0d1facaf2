// Replay speed: the bot plays a busy run (a strong car, pauses, continues paid for) with the
// game recording it, up to five minutes of play; then the recording is replayed headless, settings
// in memory and no file on disk, and the simulated seconds per wall second are reported.
//   bench_replay [--seed N] [--reps N] [--keep FILE]   (--keep writes the recording to FILE)
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "run/GameScene.h"
#include "screens/MainPage.h"
#include "bench_bot.h"
#include "bench_util.h"
#include "game_host.h"
#include "recording.h"
#include "replay.h"

namespace {

using engine::Director;

constexpr long kMaxFrames = 60L * 60 * 5;  // five minutes of play

class NoPlatform : public host::Platform {
 public:
  bool shareText(const std::string&) override { return true; }
  bool openWebAddress(const std::string&) override { return true; }
};

// Plays the busy run; returns the recording's file (in `dir`).
std::string playBusyRun(const std::string& resources, const std::string& dir, uint32_t seed, long& frames) {
  NoPlatform platform;
  host::MeasuringGraphics graphics(resources);
  engine::RecordingAudio audio;
  host::Options o;
  o.headless = true;
  o.settings = dir + "/settings.txt";
  o.start = "Main_page";
  engine::setFixedSeed(seed);  // the same busy run every time
  host::GameHost game(o, platform);
  if (!game.launch(graphics, audio, &audio, engine::Size(1024, 768))) return "";
  engine::SettingsStore& s = game.settings();
  for (const char* key : {"car", "gun", "cannon", "rocket"}) s.setInt(key, 4);
  s.setInt("coins", 100000);
  s.setInt("comic_show", 1);
  Director::get()->runWithScene(GameScene::scene());
  bench::Bot::Plan plan;
  plan.pauseAt = 20;
  plan.paySaves = 5;
  bench::Bot bot(game.session().touches, plan);
  for (frames = 0; frames < kMaxFrames; ++frames) {
    bot.beforeFrame();
    if (bot.finished()) break;
    game.session().frame();
    audio.takeCalls();
    game.session().bridge.takeSent();
  }
  // Cut short at five minutes: leaving the run's screen ends its recording.
  if (game.recorder().recording()) Director::get()->runWithScene(MainPage::scene());
  return game.recorder().lastFile();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string resources = bench::option(argc, argv, "--resources", KOBI_BENCH_RESOURCES);
  const uint32_t seed = uint32_t(bench::intOption(argc, argv, "--seed", 7));
  const int reps = bench::intOption(argc, argv, "--reps", 5);
  const std::string keep = bench::option(argc, argv, "--keep", "");

  char tmpl[] = "/tmp/kobi-bench-replay-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;
  long played = 0;
  const std::string file = playBusyRun(resources, dir, seed, played);
  std::stringstream bytes;
  bytes << std::ifstream(file, std::ios::binary).rdbuf();
  host::Recording run;
  std::string error;
  if (file.empty() || !host::parseRecording(bytes.str(), run, error)) {
    std::fprintf(stderr, "bench_replay: no recording of the busy run (%s)\n", error.c_str());
    return 1;
  }
  if (!keep.empty()) std::ofstream(keep, std::ios::binary) << bytes.str();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);

  host::replay(run, {resources});  // pictures' sizes read once before timing
  std::vector<double> speeds;
  host::ReplayOutcome out;
  for (int r = 0; r < reps; ++r) {
    const double t0 = bench::now();
    out = host::replay(run, {resources});
    speeds.push_back(run.seconds() / (bench::now() - t0));
  }
  std::printf("Busy recorded run: seed %u, %.0f s of game time, %zu inputs, %zu bytes; replayed to %d m, %d continues, "
              "%s the hashes taken while played\n",
              seed, run.seconds(), run.events.size(), bytes.str().size(), out.distance, out.continues,
              out.matchesRecording.value_or(false) ? "matching" : "NOT matching");
  std::printf("  replay speed (settings in memory, median of %d): %8.0f x real time (min %.0f, max %.0f)\n", reps,
              bench::median(speeds), *std::min_element(speeds.begin(), speeds.end()),
              *std::max_element(speeds.begin(), speeds.end()));
  return 0;
}
