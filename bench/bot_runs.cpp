// The corpus's bot runs: a plan drawn from the seed, the bot and the host's own inputs (keys,
// pad, background) around it, frame by frame as the headless host steps.
#include "bot_runs.h"

#include <cstdio>
#include <cstdlib>
#include <random>

#include "run/GameScene.h"
#include "bench_bot.h"
#include "engine/engine.h"
#include "game_host.h"
#include "input.h"
#include "recorder.h"
#include "recording.h"
#include "replay.h"

namespace bench {

namespace {

// Answers each share or web request with success and does nothing more, so a run goes on as if the
// host had obliged.
class NoPlatform : public host::Platform {
 public:
  bool shareText(const std::string&) override { return true; }
  bool openWebAddress(const std::string&) override { return true; }
};

// Host inputs at chosen frames of the run (-1: never).
struct HostPlan {
  long background = -1, away = -1, pauseKey = -1, padFrom = -1, padFor = 0;
};

}  // namespace

// Draws the whole plan first, then plays it through a single frame loop. When launch fails, only
// `plan` is filled in: `finished` stays false and `score` -1.
BotRun playBotRun(const std::string& resources, const std::string& folder, uint32_t seed, double maxSeconds,
                  const std::string& player) {
  BotRun out;
  std::mt19937 draw(seed);  // raw draws only: the same plan on every standard library
  // The order of draws is part of the plan: adding, removing or moving one changes what every
  // later draw gives for the same seed. A chance that fails also skips the pick behind it.
  auto pick = [&](uint32_t n) { return int(draw() % n); };
  auto chance = [&](uint32_t percent) { return draw() % 100 < percent; };

  int levels[4];
  for (int& l : levels) l = 1 + pick(4);
  const int coins = chance(30) ? 0 : pick(20000);
  Bot::Plan plan;
  // In seconds: a pause starts at 2 to 41, or never (-1), and lasts 0.5 to 3.4.
  plan.pauseAt = chance(40) ? 2 + pick(40) : -1;
  plan.pauseFor = 0.5 + pick(30) / 10.0;
  plan.paySaves = pick(4);
  plan.shopSeconds = 0.3 + pick(20) / 10.0;
  plan.shopTaps = chance(40) ? 1 + pick(3) : 0;
  HostPlan host;
  // In frames, unlike the bot's own times: 120 to 3119 is about 2 to 52 seconds at 60 a second. A
  // run that ends sooner never meets the input.
  if (chance(30)) host.background = 120 + pick(3000);
  if (chance(25)) host.away = 120 + pick(3000);
  if (chance(25)) host.pauseKey = 120 + pick(3000);
  if (chance(40)) {
    host.padFrom = 90 + pick(1500);
    host.padFor = 60 + pick(600);
  }
  char text[256];
  std::snprintf(text, sizeof text,
                "seed %u: levels %d/%d/%d/%d, %d coins, pause at %.0f s, %d continues, %d shop taps, background at "
                "frame %ld, away at %ld, P key at %ld, pad from %ld for %ld",
                seed, levels[0], levels[1], levels[2], levels[3], coins, plan.pauseAt, plan.paySaves, plan.shopTaps,
                host.background, host.away, host.pauseKey, host.padFrom, host.padFor);
  out.plan = text;

  NoPlatform platform;
  host::MeasuringGraphics graphics(resources);
  engine::RecordingAudio audio;
  host::Options o;
  o.headless = true;
  // The seed in the name keeps runs that share a folder from starting on each other's progress.
  o.settings = folder + "/settings-" + std::to_string(seed) + ".txt";
  o.start = "Main_page";
  engine::setFixedSeed(seed);
  {
    host::GameHost game(o, platform);
    if (!game.launch(graphics, audio, &audio, engine::Size(1024, 768))) return out;
    game.recorder().setPlayer(player);
    engine::SettingsStore& s = game.settings();
    const char* keys[] = {"car", "gun", "cannon", "rocket"};
    // Progress goes in before the scene is created below, so the run starts from it.
    for (int i = 0; i < 4; ++i) s.setInt(keys[i], levels[i]);
    s.setInt("coins", coins);
    s.setInt("comic_show", 1);  // straight into the run, not the story
    engine::Director::get()->runWithScene(GameScene::scene());
    host::Session& session = game.session();
    Bot bot(session.touches, plan);
    // Game time at 60 frames a second, whatever the real time taken: 90 seconds allow 5400 frames.
    const long most = long(maxSeconds * 60);
    for (long f = 0; f < most; ++f) {
      if (f == host.background) session.background();
      if (f == host.background + 30) session.foreground();
      if (f == host.away) session.lostFocus();
      if (f == host.pauseKey) {
        session.input.keyDown(host::Key::P);
        session.input.keyUp(host::Key::P);
      }
      const bool padding = host.padFrom >= 0 && f >= host.padFrom && f < host.padFrom + host.padFor;
      if (f == host.padFrom) {
        session.input.padAdded();
        session.input.padButton(host::PadButton::A, true);
      }
      if (padding) {
        // The stick steps through -1, 0 and 1, X every 20 frames and Y every 30. At frame 50, X is
        // 50 / 20 = 2, giving 1, and Y is 50 / 30 = 1, giving 0.
        session.input.padAxis(host::PadAxis::LeftX, float((f / 20) % 3) - 1.0f);
        session.input.padAxis(host::PadAxis::LeftY, float((f / 30) % 3) - 1.0f);
      } else {
        // The bot rests while the pad plays, so the two never steer in the same frame.
        bot.beforeFrame();
      }
      // Fire is let go before the pad is removed. Without a pad in the plan the sum is -1 + 0,
      // which no frame matches.
      if (f == host.padFrom + host.padFor) {
        session.input.padButton(host::PadButton::A, false);
        session.input.padRemoved();
      }
      if (bot.finished()) break;
      session.frame();
      audio.takeCalls();
      for (const std::string& sent : session.bridge.takeSent()) {
        std::string name, error;
        engine::Dictionary params;
        // A later report replaces an earlier one, and text that is not a number counts as 0.
        if (engine::Bridge::decode(sent, name, params, error) && name == "report_score")
          out.score = std::strtoll(params["score"].c_str(), nullptr, 10);
      }
      out.frames = f + 1;
      if (!game.recorder().recording() && game.recorder().last()) break;  // the after-game screen is up
    }
    // Asked again because the loop also ends when time runs out or the bot stops. The results are
    // read inside this block, while the game that owns the recorder and settings still exists.
    out.finished = !game.recorder().recording() && game.recorder().last().has_value();
    out.distance = s.getInt("distance");
    if (out.finished) out.recording = host::writeRecording(*game.recorder().last());
  }  // a run still going is written as the game closes
  // The fixed seed is global, so it is lifted for whatever runs next, and only once the game has
  // closed.
  engine::setFixedSeed(std::nullopt);
  return out;
}

}  // namespace bench
