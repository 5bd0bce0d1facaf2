// The verifiers' replayer: the game itself, replayed headless in this process, after every check
// that costs less than the replay: size, format and bounds (the parser), game version, length,
// the starting settings and the state hashes; then the replay under a processor-time budget. A
// player's chain is replayed segment by segment, each from where the one before ended.
#include <algorithm>
#include <ctime>

#include "AppDelegate.h"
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
  GameReplayer(std::string resources, ReplayBudget budget) : resources_(std::move(resources)), budget_(budget) {}

  Outcome replay(const std::string& bytes) override { return replayWatched(bytes, {}); }

  Outcome replayWatched(const std::string& bytes, const std::function<void()>& progress) override {
    host::ReplayOutcome r;
    return replayRun(bytes, progress, r);
  }

  Outcome replayChain(const std::vector<std::string>& segments, const std::string& run,
                      const std::optional<Chain>& from, const std::function<void()>& progress) override {
    Chain c = from.value_or(Chain{"", fresh(), 0, 0, {}});
    c.added.clear();
    const double chainStart = host::threadCpuSeconds();
    bool advanced = false;
    const size_t n = segments.size();
    auto refuse = [&](size_t i, const std::string& why) {
      Outcome o;
      o.replayedBy = host::gameVersion();
      o.refused = (i == n ? std::string("the run") : "segment " + std::to_string(i + 1) + " of the " +
                                                          std::to_string(n) + " before the run") + " " + why;
      if (advanced) o.chain = c;
      return o;
    };
    for (size_t i = 0; i <= n; ++i) {
      const std::string& bytes = i < n ? segments[i] : run;
      host::Recording segment;
      host::ReplayOutcome r;
      std::string why;
      if (bytes.size() > kMaxRecordingBytes || !host::parseRecording(bytes, segment, why))
        return refuse(i, "is refused: " + (why.empty() ? "too large" : why));
      std::map<std::string, long long> start(segment.settings.begin(), segment.settings.end());
      // What no play reaches is told as that, before where it sits in the chain.
      if (i == n && (segment.version != host::gameVersion() || !startRefusal(start).empty())) {
        Outcome o = replayRun(bytes, progress, r);
        if (advanced) o.chain = c;
        return o;
      }
      if (segment.version != host::gameVersion())
        return refuse(i, "was made by game version " + segment.version + ", this server replays " + host::gameVersion());
      if (segment.previous != c.head) {
        Outcome o = refuse(i, "does not follow the last segment the server has of this player (it follows " +
                                  shortHash(segment.previous) + ", the server has " + shortHash(c.head) + ")");
        o.follows = segment.previous;
        return o;
      }
      if (std::string why = difference(start, c.state); !why.empty()) {
        // The first screen of a launch was recorded once set up: from the progress held, as the
        // game sets that screen up.
        host::ReplayOptions options;
        options.resources = resources_;
        std::map<std::string, int> held;
        for (const auto& [key, value] : c.state) held[key] = int(value);
        const std::map<std::string, int> setUp = host::settingsAsSetUp(segment, held, options);
        if (!difference(start, std::map<std::string, long long>(setUp.begin(), setUp.end())).empty())
          return refuse(i, "does not start from the progress the server holds: " + why);
      }
      if (i == n) {
        if (segment.shown != "GameScene") return refuse(i, "is not a run: it plays the screen " + segment.shown);
        Outcome o = replayRun(bytes, progress, r);
        if (o.ok && o.refused.empty() && o.matchesRecording == true && r.ended) {
          advance(c, bytes, r);
          advanced = true;
          o.proved = true;
        }
        if (advanced) o.chain = c;
        return o;
      }
      // A screen between runs may stand for hours (a desktop left open on the main page): it is
      // cheap to replay, and the processor-time budgets below bound it with the parser's length.
      // Only the run itself is held to an hour.
      const double left = budget_.chain - (host::threadCpuSeconds() - chainStart);
      if (left <= 0)
        return refuse(i, "is refused: the segments before the run took more than " +
                             std::to_string(int(budget_.chain)) + " s of processor time");
      host::ReplayOptions options;
      options.resources = resources_;
      options.cpuSeconds = std::min(budget_.replay, left);
      options.progress = progress;
      r = host::replay(segment, options);
      if (!r.ok) return refuse(i, "does not replay: " + r.error);
      if (r.hashes != segment.hashes) return refuse(i, "departs from the play as it was recorded");
      advance(c, bytes, r);
      advanced = true;
    }
    return refuse(n, "is missing");  // not reached: the loop returns at the run
  }

 private:
  // What a first launch writes into an empty settings store: a new player's progress.
  static std::map<std::string, long long> fresh() {
    engine::SettingsStore settings(std::map<std::string, int>{});
    AppDelegate::seed_first_launch(settings);
    std::map<std::string, long long> out;
    for (const auto& [key, value] : settings.all()) out[key] = value;
    return out;
  }
  static std::string shortHash(const std::string& hash) { return hash.empty() ? "none" : hash.substr(0, 12); }
  // The first setting in which `segment` (what the segment began with) and `held` differ, "" for none.
  static std::string difference(const std::map<std::string, long long>& segment,
                                const std::map<std::string, long long>& held) {
    auto text = [](const std::map<std::string, long long>& m, const std::string& key) {
      auto it = m.find(key);
      return it == m.end() ? std::string("not set") : std::to_string(it->second);
    };
    std::map<std::string, long long> keys = segment;
    keys.insert(held.begin(), held.end());
    for (const auto& kv : keys)
      if (text(segment, kv.first) != text(held, kv.first))
        return kv.first.substr(0, 40) + " is " + text(segment, kv.first) + " there, " + text(held, kv.first) +
               " in the player's proved progress";
    return "";
  }
  static void advance(Chain& c, const std::string& bytes, const host::ReplayOutcome& r) {
    c.head = host::hashOf(bytes);
    c.added.push_back(c.head);
    c.state.clear();
    for (const auto& [key, value] : r.endSettings) c.state[key] = value;
    ++c.segments;
    c.credits += r.credited;
  }

  Outcome replayRun(const std::string& bytes, const std::function<void()>& progress, host::ReplayOutcome& r) {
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
    options.cpuSeconds = budget_.replay;
    options.progress = progress;
    r = host::replay(recording, options);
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

  std::string resources_;
  ReplayBudget budget_;
};

}  // namespace

std::unique_ptr<Replayer> gameReplayer(const std::string& resources, ReplayBudget budget) {
  return std::make_unique<GameReplayer>(resources, budget);
}

}  // namespace scores
