// Replaying a recorded run: the recording's inputs fed back, frame by frame, to a fresh game
// with its settings in memory (no file is read or written), and hashes of the game's state
// after every second of game time. The same recording gives the same hashes on every build of
// the same game version: g++ or clang, any optimisation, or the web build.
//
// Library use (the scores server replays many runs in one process, one after another):
//
//   host::Recording run;
//   std::string error;
//   if (!host::parseRecording(bytes, run, error)) ...               // refused, with a reason
//   host::ReplayOutcome out = host::replay(run, {resourcesFolder});  // out.ok, out.distance, ...
//
// A replay owns the engine's director while it runs: replays run one at a time per process
// (not from two threads at once), and each leaves nothing behind for the next.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "recording.h"

class AppDelegate;

namespace host {

/// Processor time this thread has used, in seconds (what a replay's budget counts).
double threadCpuSeconds();

/// What a replay found.
struct ReplayOutcome {
  bool ok = false;
  std::string error;                 ///< why it could not be replayed (ok false)
  std::string version;               ///< the recording's game version
  int distance = 0;                  ///< the run's final distance in metres
  std::optional<long long> score;    ///< what the game reported with "report_score", if it did
  long long coinsEarned = 0, coinsSpent = 0;
  int continues = 0;                 ///< continues paid for
  size_t frames = 0;
  std::vector<uint64_t> hashes;      ///< state after each second of game time (keyed to the player)
  /// The run's screen gave way to another (the after-game screen) at the recording's very end.
  bool ended = false;
  bool overBudget = false;           ///< stopped: it took more processor time than allowed
  uint64_t hash = 0;                 ///< state at the end
  /// Whether `hashes` equal the ones recorded while the run was played (empty: none recorded).
  std::optional<bool> matchesRecording;
  /// The settings as the segment ended: when its screen gave way to another, or after its last
  /// frame when the game was closed during it. The next segment of the chain starts from them.
  std::map<std::string, int> endSettings;
  /// Coins gained in the frames that handed the game bridge replies (store answers, share
  /// rewards), within coinsEarned.
  long long credited = 0;
};

/// A picture's width and height by name; false when the host does not know it.
using PictureSizes = std::function<bool(const std::string& name, int& width, int& height)>;

struct ReplayOptions {
  std::string resources;     ///< the game's Resources folder: the pictures' sizes decide collisions
  bool anyVersion = false;   ///< replay a recording of another game version anyway (tools only)
  /// Asked before the files are read, for a host whose pictures are not in `resources` as PNG
  /// or JPEG (the browser's packed WebP pictures).
  PictureSizes sizes = nullptr;
  /// Processor time of the replaying thread allowed for the replay (0: no bound); past it the
  /// replay stops with overBudget.
  double cpuSeconds = 0;
  /// Called now and then while the replay runs (about every 1,000 frames), e.g. to keep a lease.
  std::function<void()> progress = nullptr;
};

/// Reads a recording's file (regular files within the size bound only), parses it and checks that
/// this game version made it; false with the reason in `error`.
bool loadRecording(const std::string& path, Recording& out, std::string& error);
/// Replays `recording` headless, as fast as it goes.
ReplayOutcome replay(const Recording& recording, const ReplayOptions& options);
/// The settings as the game leaves them once it has set `segment`'s screen up from `from` (a
/// screen's set-up writes some: a run resets its counters): where the first segment of a
/// launch, recorded once its screen was set up, begins when the settings were `from` before.
std::map<std::string, int> settingsAsSetUp(const Recording& segment, const std::map<std::string, int>& from,
                                           const ReplayOptions& options);
/// The outcome as one JSON line (no newline): {"ok":true,"version":...} or {"ok":false,"error":...}.
std::string outcomeJson(const ReplayOutcome& outcome);

/// The hash of the running game's state now: the run's screen, if it is running, and what it tells of itself
/// (its fields, enemies and their places, when each of its timers fires next), the director's
/// pause, the settings and the system random source. Drawing-only state (labels' sizes, particles, animation frames) is left out.
uint64_t stateHash(const engine::SettingsStore& settings);
/// A state hash as a recording keeps it: bound to the player's key, so that the hashes of one
/// player's run are not another's.
uint64_t keyedHash(uint64_t state, const std::string& player);

/// Game time counted frame by frame, telling when a whole second has passed (a frame that
/// spans two seconds counts once): when the state hashes are taken, while playing and replaying.
struct SecondClock {
  double time = 0, next = 1;
  bool advance(float step) {
    time += double(step);
    if (time + 1e-9 < next) return false;
    while (time + 1e-9 >= next) next += 1;
    return true;
  }
};

/// A drawing backend that draws nothing and knows the pictures' sizes from the host's `sizes`
/// or else their files' headers (PNG and JPEG) in a Resources folder: what a replay needs, with
/// no window and no SDL.
class MeasuringGraphics : public engine::Graphics {
 public:
  explicit MeasuringGraphics(std::string resources, PictureSizes sizes = {})
      : resources_(std::move(resources)), sizes_(std::move(sizes)) {}
  engine::Ptr<engine::Texture> loadTexture(const std::string& name) override;
  /// Text is 0.5 x size wide per byte and size high, as on the test backend.
  engine::Ptr<engine::Texture> renderText(const std::string& fontName, float size, const std::string& text) override;
  void beginFrame(engine::Size) override {}
  void drawTriangles(const engine::Texture*, const engine::Vertex*, int, engine::BlendFunc) override {}
  void endFrame() override {}
  bool saveScreenshot(const std::string&) override { return false; }
  bool isDrawing() const override { return false; }

 private:
  std::string resources_;
  PictureSizes sizes_;
};

/// The replay one frame at a time, for a host that shows it (kobi --replay FILE --window):
/// the caller's drawing and sound, the settings in memory.
class Replayer {
 public:
  /// Takes over the director with `graphics` and `audio` (not owned; they outlive this).
  Replayer(const Recording& recording, engine::Graphics& graphics, engine::Audio& audio);
  /// Lets the director go (Director::reset()), ready for the next replay.
  ~Replayer();
  Replayer(const Replayer&) = delete;
  Replayer& operator=(const Replayer&) = delete;

  /// Bounds the replay's processor time and asks `progress` now and then (see ReplayOptions);
  /// before start().
  void limit(double cpuSeconds, std::function<void()> progress) {
    cpuSeconds_ = cpuSeconds;
    progress_ = std::move(progress);
  }
  /// Sets the run's screen up as it was when the recording began.
  void start();
  /// The next frame with the inputs before it; false when there is none (or it failed).
  bool step();
  bool finished() const;
  /// The inputs after the last frame (none once the run has ended), then the outcome. Call once.
  ReplayOutcome finish();
  const std::string& error() const { return outcome_.error; }
  /// Frames stepped so far.
  size_t frame() const { return frame_; }
  const engine::SettingsStore& settings() const { return settings_; }

 private:
  void apply(const RunEvent& e);
  void watch();  // coins, continues and the score after each input and frame
  void fail(std::string why);
  bool overBudget();
  // Anything after the moment the run's screen gave way to another is refused.
  bool goesOnAfterTheEnd();

  const Recording& r_;
  engine::Graphics& graphics_;
  engine::Audio& audio_;
  engine::SettingsStore settings_;
  engine::Bridge bridge_;
  engine::Config config_;
  std::unique_ptr<AppDelegate> app_;
  ReplayOutcome outcome_;
  size_t frame_ = 0, event_ = 0;
  SecondClock clock_;
  int coins_ = 0, saveCoins_ = 0;
  bool failed_ = false, ended_ = false, replied_ = false;
  double cpuStart_ = 0;
  double cpuSeconds_ = 0;
  std::function<void()> progress_;
};

}  // namespace host
