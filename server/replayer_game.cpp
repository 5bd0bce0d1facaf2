// The verifiers' replayer: the game itself, replayed headless in this process.
#include "host/recording.h"
#include "host/replay.h"
#include "verifier.h"

namespace scores {
namespace {

class GameReplayer : public Replayer {
 public:
  explicit GameReplayer(std::string resources) : resources_(std::move(resources)) {}

  Outcome replay(const std::string& bytes) override {
    Outcome o;
    o.replayedBy = host::gameVersion();
    host::Recording recording;
    if (!host::parseRecording(bytes, recording, o.error)) return o;
    o.version = recording.version;
    for (const auto& [key, value] : recording.settings) o.start[key] = value;
    host::ReplayOptions options;
    options.resources = resources_;
    host::ReplayOutcome r = host::replay(recording, options);
    o.ok = r.ok;
    if (!r.ok) o.error = r.error;
    o.distance = r.distance;
    o.score = r.score.value_or(-1);  // a run that never reported its score matches no claim
    o.coinsEarned = r.coinsEarned;
    o.coinsSpent = r.coinsSpent;
    o.continues = r.continues;
    o.frames = (long long)r.frames;
    o.matchesRecording = r.matchesRecording;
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
