// Verification: a run enters the boards only when replaying its recording ends exactly where its
// submitter said, from starting progress the game can reach. The replay is behind Replayer so the
// queue mechanics can be tested on their own; the shipped verifier replays the real game.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store.h"

namespace scores {

/// What replaying a recording found.
struct Outcome {
  bool ok = false;          ///< the recording parsed and replayed to its end
  std::string error;        ///< why not
  std::string version;      ///< the game version that made the recording ("" when unreadable)
  std::string replayedBy;   ///< the game version that replayed it
  long long distance = 0, score = 0, coinsEarned = 0, coinsSpent = 0, continues = 0, frames = 0;
  std::map<std::string, long long> start;  ///< the settings the run began from
  std::optional<bool> matchesRecording;    ///< the replay's state hashes equal the recorded ones
  /// Why the recording was refused without (or while) replaying it: a bound, a key, a second run.
  std::string refused;
  /// Replayed as the end of the player's chain: the run started from the progress the server
  /// holds (replayChain).
  bool proved = false;
  /// The player's chain after the segments that replayed as they were played (the run too, when
  /// it did); none when no segment did.
  std::optional<Chain> chain;
  /// Refused for naming another segment before it than the chain's last: the one it named ("" none).
  std::optional<std::string> follows;
};

class Replayer {
 public:
  virtual ~Replayer() = default;
  virtual Outcome replay(const std::string& recording) = 0;
  /// The same, calling `progress` now and then while the replay runs (a verifier keeps its lease).
  virtual Outcome replayWatched(const std::string& recording, const std::function<void()>& progress) {
    (void)progress;
    return replay(recording);
  }
  /// The run as the end of its player's chain: `segments` (the play since the server's last
  /// segment) and then the run, each replayed from the settings the one before ended with,
  /// starting from `from` (none: a new player, from the game's fresh settings). A segment that
  /// does not name the chain's last one, or does not start from its progress, is refused with
  /// the reason, and so is all after it. This replayer has no chain: the run alone, not proved.
  virtual Outcome replayChain(const std::vector<std::string>& segments, const std::string& run,
                              const std::optional<Chain>& from, const std::function<void()>& progress) {
    (void)segments, (void)from;
    return replayWatched(run, progress);
  }
};

/// Processor time one replay may take: the longest run the bounds allow replays in well under
/// it (scripts/bench-scores.sh measures it), and past it a verifier is not held: the run is refused.
constexpr double kReplayCpuSeconds = 2.0;
/// Processor time all the segments before one run may take together (each also within
/// kReplayCpuSeconds): a verifier is held no longer by a long chain than by a few runs.
constexpr double kChainCpuSeconds = 8.0;
/// Processor time a verifier gives replays, in seconds: one replay, and all the segments before
/// one run together. A slower build (Debug, sanitizers) needs more than a Release server.
struct ReplayBudget {
  double replay = kReplayCpuSeconds;
  double chain = kChainCpuSeconds;
  /// `seconds` for one replay and four times that for a chain, as by default.
  static ReplayBudget of(double seconds) { return {seconds, 4 * seconds}; }
};

/// The game's own replayer, run in this process, with the game's pictures in `resources` (their
/// sizes decide collisions) and `budget` of processor time; null when this build has none.
std::unique_ptr<Replayer> gameReplayer(const std::string& resources, ReplayBudget budget = {});

constexpr long long kMaxFrames = 60LL * 60 * 60;  ///< an hour of play at most
constexpr int kMaxAttempts = 3;            ///< verifiers that may die on one run before it is refused
/// A starting balance the game can give: every upgrade to the top (98,000 coins) and the largest
/// coin pack (125,000) with room to spare; it pays for at most eight continues.
constexpr long long kMaxStartCoins = 250'000;

/// Why starting settings cannot be a player's (a key the game does not keep, a value out of what
/// play reaches), or "" when they can.
std::string startRefusal(const std::map<std::string, long long>& start);

/// Judges a replay against the claim: verified, or rejected with the reason.
Verdict judge(const Outcome& outcome, const Claim& claim);

/// One verifier: takes runs from the queue, replays and judges them, until stop() or, with
/// `once`, until the queue is empty.
class Worker {
 public:
  Worker(Store& store, Replayer& replayer, std::string name, int leaseSeconds)
      : store_(store), replayer_(replayer), name_(std::move(name)), lease_(leaseSeconds) {}
  /// Verifies one waiting run; false when none waits.
  bool step();
  /// Steps until stopped, resting `idleMs` whenever the queue is empty.
  void run(const volatile bool& stop, int idleMs = 200);
  const std::string& name() const { return name_; }

 private:
  Store& store_;
  Replayer& replayer_;
  std::string name_;
  int lease_;
};

}  // namespace scores
