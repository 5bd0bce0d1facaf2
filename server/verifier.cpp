// Judging replays, and the verifier's loop.
#include "verifier.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace scores {
namespace {

// Starting progress the game can reach: upgrade levels 1 to 4 (seeded at 1 on the first launch),
// a balance and distances that are never negative.
struct Range {
  const char* key;
  long long lo, hi;
};
// Both ends are inclusive, so a starting gun of 0 or 5 is refused while 1 and 4 pass. A starting
// setting whose key is not listed here is not checked at all.
const Range kStartRanges[] = {
    {"cannon", 1, 4}, {"gun", 1, 4}, {"car", 1, 4}, {"rocket", 1, 4},
    {"coins", 0, 2147483647}, {"distance", 0, kMaxDistance}, {"best_distance", 0, kMaxDistance},
    {"total_distance", 0, 2147483647}, {"booster", 0, 2147483647},
};
const char* const kLevels[] = {"cannon", "gun", "car", "rocket"};

}  // namespace

// Checks run in order and the first to fail gives the reason. Version and starting progress come
// before o.ok, so a recording from another version that also fails to replay is reported by its
// version.
Verdict judge(const Outcome& o, const Claim& claim) {
  Verdict v;
  auto reject = [&](std::string why) {
    v.reason = std::move(why);
    return v;
  };
  // An empty version passes here, leaving an unreadable recording to the o.ok check below.
  if (!o.version.empty() && o.version != o.replayedBy)
    return reject("the recording was made by game version " + o.version + ", this server replays " + o.replayedBy);
  for (const Range& r : kStartRanges) {
    auto it = o.start.find(r.key);
    if (it != o.start.end() && (it->second < r.lo || it->second > r.hi))
      return reject(std::string("the starting ") + r.key + " of " + std::to_string(it->second) +
                    " cannot be reached in the game");
  }
  if (!o.ok) return reject("the recording does not replay: " + o.error);
  // The optional equals false only when it holds false; with no value set, the run goes on to the
  // checks below.
  if (o.matchesRecording == false) return reject("the replay departs from the run as it was recorded");
  if (o.frames <= 0 || o.frames > kMaxFrames) return reject("the recording's length is out of range");
  if (o.distance != claim.distance)
    return reject("the replay ends at " + std::to_string(o.distance) + " m, not the " +
                  std::to_string(claim.distance) + " m claimed");
  if (o.score != claim.score)
    return reject("the replay scores " + std::to_string(o.score) + ", not the " + std::to_string(claim.score) +
                  " claimed");
  v.verified = true;
  v.levels = "{";
  for (const char* level : kLevels) {
    auto it = o.start.find(level);
    // A level absent from the start counts as 1, so a start of cannon 2 and car 3 gives
    // {"cannon":2,"gun":1,"car":3,"rocket":1}.
    long long n = it == o.start.end() ? 1 : it->second;
    if (v.levels.size() > 1) v.levels += ",";
    v.levels += std::string("\"") + level + "\":" + std::to_string(n);
  }
  v.levels += "}";
  return v;
}

bool Worker::step() {
  auto job = store_.take(name_, lease_);
  if (!job) return false;
  Verdict verdict;
  // With kMaxAttempts at 3, a job arriving with attempts 4 is refused without another replay, and
  // the reason says 3 times.
  if (job->attempts > kMaxAttempts) {
    verdict.reason = "verifiers failed on the recording " + std::to_string(job->attempts - 1) + " times";
  } else if (job->recording.empty()) {
    verdict.reason = "the recording is missing";
  } else {
    verdict = judge(replayer_.replay(job->recording), job->claim);
  }
  if (!store_.finish(job->id, name_, verdict))
    std::fprintf(stderr, "kobi-scores: %s: run %lld was taken over by another verifier\n", name_.c_str(), job->id);
  else
    std::fprintf(stderr, "kobi-scores: %s: run %lld %s%s%s\n", name_.c_str(), job->id,
                 verdict.verified ? "verified" : "rejected", verdict.verified ? "" : ": ", verdict.reason.c_str());
  // Even a run lost to another verifier counts as work, so run() asks for the next one without
  // resting.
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
