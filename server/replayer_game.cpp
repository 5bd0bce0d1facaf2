// The verifiers' replayer: the game itself, replayed headless in this process, after every check
// that costs less than the replay: size, format and bounds (the parser), game version, length,
// the starting settings and the state hashes; then the replay under a processor-time budget.
#include "host/recording.h"
#include "host/replay.h"
#include "verifier.h"

namespace scores {
namespace {

// Whole seconds of game time the recorded steps cross: as many hashes as the recorder takes (one
// fewer when the run ended in the frame that crossed the last).
size_t secondsCrossed(const host::Recording& r) {
  host::SecondClock clock;
  size_t n = 0;
  for (float step : r.steps) n += clock.advance(step) ? 1 : 0;
  return n;
}

class GameReplayer : public Replayer {
 public:
  explicit GameReplayer(std::string resources) : resources_(std::move(resources)) {}

  Outcome replay(const std::string& bytes) override { return replayWatched(bytes, {}); }

  Outcome replayWatched(const std::string& bytes, const std::function<void()>& progress) override {
    Outcome o;
    o.replayedBy = host::gameVersion();
    if (bytes.size() > kMaxRecordingBytes) {
      o.refused = "the recording is larger than " + std::to_string(kMaxRecordingBytes) + " bytes";
      return o;
    }
    host::Recording recording;
    std::string why;
    if (!host::parseRecording(bytes, recording, why)) {
      o.refused = "the recording is refused: " + why;
      return o;
    }
    o.version = recording.version;
    for (const auto& [key, value] : recording.settings) o.start[key] = value;
    if (o.version != o.replayedBy) return o;  // judged on the version
    if ((long long)recording.steps.size() > kMaxFrames) {
      o.refused = "the recording is longer than an hour of play (" + std::to_string(kMaxFrames) + " frames)";
      return o;
    }
    if (!startRefusal(o.start).empty()) return o;  // judged on the starting settings
    const size_t crossed = secondsCrossed(recording);
    if (recording.hashes.size() + 1 < crossed || recording.hashes.size() > crossed) {
      o.refused = "the recording lacks its state hashes (" + std::to_string(recording.hashes.size()) + " for " +
                  std::to_string(crossed) + " seconds)";
      return o;
    }
    host::ReplayOptions options;
    options.resources = resources_;
    options.cpuSeconds = kReplayCpuSeconds;
    options.progress = progress;
    host::ReplayOutcome r = host::replay(recording, options);
    o.ok = r.ok;
    if (!r.ok) o.error = r.error;
    if (r.overBudget) o.refused = "the recording is refused: " + r.error;
    o.matchesRecording = r.hashes == recording.hashes;
    // A run that departs from its recording is told as that, not by where it got to.
    if (r.ok && !r.ended && *o.matchesRecording)
      o.refused = "the recording stops before its run ended on the after-game screen";
    o.distance = r.distance;
    o.score = r.score.value_or(-1);  // a run that never reported its score matches no claim
    o.coinsEarned = r.coinsEarned;
    o.coinsSpent = r.coinsSpent;
    o.continues = r.continues;
    o.frames = (long long)r.frames;
    return o;
  }

 private:
  std::string resources_;
};

}  // namespace

std::unique_ptr<Replayer> gameReplayer(const std::string& resources) {
  return std::make_unique<GameReplayer>(resources);
}

}  // namespace scores
