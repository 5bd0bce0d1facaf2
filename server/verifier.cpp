// Judging replays, and the verifier's loop.
#include "verifier.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "daily.h"
#include "recording.h"

namespace scores {
namespace {

// Every key the game keeps in its settings, with the values play can give it: upgrade levels
// 1 to 4 (seeded at 1 on the first launch), a bounded balance, switches 0 or 1, counters in their
// ranges. The keys a run resets as it is set up may hold anything a run leaves behind.
struct Range {
  const char* key;
  long long lo, hi;
};
constexpr long long kAny = 2147483647;
const Range kStartRanges[] = {
    {"cannon", 1, 4}, {"gun", 1, 4}, {"car", 1, 4}, {"rocket", 1, 4},
    {"coins", 0, kMaxStartCoins}, {"distance", 0, kMaxDistance}, {"best_distance", 0, kMaxDistance},
    {"total_distance", 0, kAny}, {"booster", 0, kAny}, {"sound_on", 0, 1}, {"monster_no", 0, 7},
    {"save_coins", 0, kAny}, {"fb_coins", 0, 1}, {"tw_coins", 0, 1}, {"director_paused", 0, 1},
    {"total_cannons", 0, kAny}, {"total_rockets", 0, kAny}, {"monster_on_screen", 0, 1}, {"add_counter", 0, 5},
    {"comic_show", 0, 1}, {"from_comic", -kAny, kAny}, {"double_damage", 0, 1}, {"double_damage_timer", 0, kAny},
    {"triple_damage", 0, 1}, {"triple_damage_timer", 0, kAny}, {"coins_tag_add", 0, 4},
};
const char* const kLevels[] = {"cannon", "gun", "car", "rocket"};

// Why a run sent as `day`'s daily challenge at `sentAt` is not one, before any replay: sent
// outside its day (and the grace after it), seeds not the day's, a start not the day's loadout.
std::string dailyRefusal(long long day, long long sentAt, const std::string& recording) {
  host::Recording r;
  std::string error;
  if (!host::parseRecording(recording, r, error)) return "the recording does not replay: " + error;
  if (!host::daily::takenAt(day, sentAt))
    return "the daily run of " + host::daily::dateOf(day) + " came on " + host::daily::dateOf(host::daily::dayOf(sentAt)) +
           ", outside its day";
  std::map<std::string, long long> start(r.settings.begin(), r.settings.end());
  return host::daily::refusal(day, r.runSeed, r.systemSeed, start);
}

}  // namespace

std::string startRefusal(const std::map<std::string, long long>& start) {
  for (const auto& [key, value] : start) {
    const Range* range = nullptr;
    for (const Range& r : kStartRanges)
      if (key == r.key) range = &r;
    if (!range) return "the starting settings hold \"" + key.substr(0, 40) + "\", which the game does not keep";
    if (value < range->lo || value > range->hi)
      return "the starting " + key + " of " + std::to_string(value) + " cannot be reached in the game";
  }
  return "";
}

Verdict judge(const Outcome& o, const Claim& claim) {
  Verdict v;
  auto reject = [&](std::string why) {
    v.reason = std::move(why);
    return v;
  };
  if (!o.version.empty() && o.version != o.replayedBy)
    return reject("the recording was made by game version " + o.version + ", this server replays " + o.replayedBy);
  if (std::string why = startRefusal(o.start); !why.empty()) return reject(why);
  if (!o.refused.empty()) return reject(o.refused);
  if (!o.ok) return reject("the recording does not replay: " + o.error);
  if (o.matchesRecording == false) return reject("the replay departs from the run as it was recorded");
  if (o.frames <= 0 || o.frames > kMaxFrames) return reject("the recording's length is out of range");
  if (o.distance != claim.distance)
    return reject("the replay ends at " + std::to_string(o.distance) + " m, not the " +
                  std::to_string(claim.distance) + " m claimed");
  if (o.score != claim.score)
    return reject("the replay scores " + std::to_string(o.score) + ", not the " + std::to_string(claim.score) +
                  " claimed");
  v.verified = true;
  v.proved = o.proved;
  v.levels = "{";
  for (const char* level : kLevels) {
    auto it = o.start.find(level);
    long long n = it == o.start.end() ? 1 : it->second;
    if (v.levels.size() > 1) v.levels += ",";
    v.levels += std::string("\"") + level + "\":" + std::to_string(n);
  }
  v.levels += "}";
  auto coins = o.start.find("coins");
  v.startCoins = coins == o.start.end() ? 0 : coins->second;
  v.continues = o.continues;
  return v;
}

bool Worker::step() {
  auto job = store_.take(name_, lease_);
  if (!job) return false;
  Verdict verdict;
  if (job->attempts > kMaxAttempts) {
    verdict.reason = "verifiers failed on the recording " + std::to_string(job->attempts - 1) + " times";
  } else if (job->recording.empty()) {
    verdict.reason = "the recording is missing";
  } else if (job->daily >= 0) {
    // The daily challenge's run starts from the day's loadout, not the player's progress: its
    // day and start are checked first, then it is replayed alone, and the chain is not touched.
    verdict.reason = dailyRefusal(job->daily, job->submittedAt, job->recording);
    if (verdict.reason.empty()) {
      auto renewed = std::chrono::steady_clock::now();
      const auto every = std::chrono::milliseconds(lease_ * 1000 / 3);
      const long long id = job->id;
      const Outcome outcome = replayer_.replayWatched(job->recording, [&] {
        const auto now = std::chrono::steady_clock::now();
        if (now - renewed < every) return;
        renewed = now;
        store_.renew(id, name_, lease_);
      });
      verdict = judge(outcome, job->claim);
      verdict.proved = false;
      verdict.daily = job->daily;
    }
  } else {
    // The lease is renewed while the replay runs (at its first word of progress, then every third
    // of the lease), so that no other verifier takes the run over.
    auto renewed = std::chrono::steady_clock::now() - std::chrono::hours(1);
    const auto every = std::chrono::milliseconds(lease_ * 1000 / 3);
    const long long id = job->id;
    const std::optional<Chain> from = store_.chain(job->player);
    const Outcome outcome = replayer_.replayChain(job->segments, job->recording, from, [&] {
      const auto now = std::chrono::steady_clock::now();
      if (now - renewed < every) return;
      renewed = now;
      store_.renew(id, name_, lease_);
    });
    verdict = judge(outcome, job->claim);
    // Play that goes on from an earlier point of the player's proved progress (or from a fresh
    // start) is another device's: the first to arrive holds, the other is told so.
    if (outcome.follows && from &&
        (outcome.follows->empty() || store_.knowsSegment(job->player, *outcome.follows)))
      verdict.reason = "another device of this player's reached the board first; its progress is the one the "
                       "server holds (" + verdict.reason + ")";
    else if (outcome.follows)
      verdict.reason += ": a gap in the chain (segments the server never had)";
    // The progress that replayed is the player's, whatever becomes of the run's claim.
    verdict.chain = outcome.chain;
    verdict.chainFrom = from ? from->head : "";
  }
  if (!store_.finish(job->id, name_, verdict))
    std::fprintf(stderr, "kobi-scores: %s: run %lld was taken over by another verifier\n", name_.c_str(), job->id);
  else
    std::fprintf(stderr, "kobi-scores: %s: run %lld %s%s%s\n", name_.c_str(), job->id,
                 verdict.verified ? (verdict.proved ? "verified, proved from its player's history" : "verified")
                                  : "rejected",
                 verdict.verified ? "" : ": ", verdict.reason.c_str());
  return true;
}

void Worker::run(const volatile bool& stop, int idleMs) {
  while (!stop) {
    bool worked = false;
    // An exception skips finish() for that run and leaves worked false, so the loop rests before
    // it tries again.
    try {
      worked = step();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kobi-scores: %s: %s\n", name_.c_str(), e.what());
    }
    if (!worked && !stop) std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
  }
}

}  // namespace scores
