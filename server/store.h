// The scores kept in the database: players, submitted runs (also the verifiers' queue), their
// recordings, and the boards' entries, the best verified run of each player per day, per week
// and of all time.
// Every operation is one short transaction, so many API servers and verifiers can share it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "database.h"
#include "submission.h"

namespace host {
struct Recording;
}

namespace scores {

/// Daily: the daily challenge's runs, one board a UTC day (the day the run's seeds are of).
enum class Board { Today, Week, All, Daily };
/// "today", "week", "all", "daily" -> the board; nullopt for anything else.
std::optional<Board> boardNamed(const std::string& name);

/// A run's state as its submitter sees it.
struct RunStatus {
  long long id = 0;
  std::string status;  ///< "pending" (also while a verifier works on it), "verified", "rejected"
  std::string reason;  ///< why it was rejected
  std::string key, name;
  long long distance = 0, score = 0, at = 0;
  std::string levels;  ///< JSON object of the starting upgrade levels, "{}" until verified
  long long startCoins = 0, continues = 0;  ///< the balance the run began with, continues it paid for
  bool proved = false;  ///< started from the player's proved progress
  long long daily = -1;  ///< the day (since 1970) of a daily challenge's run, -1 for any other
};

/// A player's proved progress: the last segment of their chain the server replayed (its hash),
/// the settings it ended with, how many segments so far, and the coins credited by store answers
/// and share rewards, which no replay can check.
struct Chain {
  std::string head;
  std::map<std::string, long long> state;
  long long segments = 0, credits = 0;
  std::vector<std::string> added = {};  ///< in a verdict: the segments replayed for it, oldest first
};
/// The settings as the chains table keeps them ("key value" a line) and back.
std::string stateText(const std::map<std::string, long long>& state);
std::map<std::string, long long> stateOf(const std::string& text);

/// A run a verifier has taken from the queue.
struct Job {
  long long id = 0;
  std::string recording;
  std::string player;
  std::vector<std::string> segments;  ///< the chain's segments before the run, oldest first
  Claim claim;
  int attempts = 0;  ///< including this one
  long long daily = -1;       ///< the day a daily challenge's run says it is of, -1 for any other
  long long submittedAt = 0;  ///< when the server took it (seconds since 1970)
};

/// What a verifier found.
struct Verdict {
  bool verified = false;
  std::string reason;  ///< why not
  std::string levels;  ///< JSON object of the starting upgrade levels
  long long startCoins = 0, continues = 0;  ///< the balance the run began with, continues it paid for
  bool proved = false;  ///< started from the player's proved progress
  /// The player's chain after the segments that replayed, and the head it went on from; none:
  /// unchanged.
  std::optional<Chain> chain = std::nullopt;
  std::string chainFrom = "";
  /// A verified daily challenge's run goes on that day's daily board only; -1: the other boards.
  long long daily = -1;
};

struct Entry {
  long long rank = 0;
  std::string name, key;
  long long distance = 0, at = 0, run = 0;
  long long score = 0;  ///< what the game reported for the run: the daily board's first tie-break
  std::string levels;
  long long startCoins = 0, continues = 0;  ///< the balance the run began with, continues it paid for
  bool proved = false;     ///< the run started from its player's proved progress
  long long credits = 0;   ///< the player's coins from store answers and share rewards so far
};
struct Page {
  std::vector<Entry> entries;
  long long total = 0;
};

class Store {
 public:
  using Clock = std::function<long long()>;  ///< seconds since 1970 (UTC)
  /// Opens the database at `where` (see openDatabase) with up to `connections` connections used
  /// at once, and brings its schema up to date (schema.h): made when missing, upgraded when older,
  /// refused (DatabaseError) when newer.
  explicit Store(std::string where, int connections = 4, Clock clock = {});
  ~Store();

  struct Submitted {
    long long id = 0;
    bool duplicate = false;  ///< the same recording or run was submitted before, as run `id`; nothing stored
  };
  /// Queues a checked submission as a pending run; the player's name becomes the one given.
  Submitted submit(const Submission& s);
  /// The same, for a submission whose recording the caller has parsed already (into `run`).
  Submitted submit(const Submission& s, const host::Recording& run);
  std::optional<RunStatus> status(long long id);
  enum class Renamed { Done, NoSuchPlayer, NotNewer };
  /// The player's name from now on, on every board, when `at` (the change's signed date) is
  /// after the last change taken; a change sent again or an older one is NotNewer.
  Renamed rename(const std::string& key, const std::string& name, long long at);

  /// The player's proved progress; none before the server has replayed any of their play.
  std::optional<Chain> chain(const std::string& key);
  /// Whether the segment with this hash was once part of the player's proved progress.
  bool knowsSegment(const std::string& key, const std::string& hash);

  /// Takes the oldest run waiting for a verifier (or one whose verifier's lease ran out: it died
  /// or hangs) and leases it to `worker` for `leaseSeconds`. Never the same run to two workers
  /// whose leases are both current, and never a run while an earlier one of its player waits (a
  /// player's chain is replayed in order).
  std::optional<Job> take(const std::string& worker, int leaseSeconds);
  /// Records a verifier's verdict on a run it holds; a verified run enters the boards. False
  /// when the lease was lost (another worker took the run over): nothing is changed then.
  bool finish(long long id, const std::string& worker, const Verdict& verdict);
  /// Extends the lease of a run `worker` still holds by `leaseSeconds` from now; false when it
  /// holds it no longer.
  bool renew(long long id, const std::string& worker, int leaseSeconds);
  /// Runs not yet verified or rejected.
  long long waiting();

  /// A recording is kept while its run waits for a verifier, holds a place on a board now shown
  /// (all time, this day's, this week's) or is among its player's last kKeptPerPlayer verified
  /// runs; the rest are pruned as runs are verified: the player's own at once, and kSweepPerRun of
  /// everyone's in turn, so the work of one verdict stays bounded.
  static constexpr int kKeptPerPlayer = 3;
  static constexpr int kSweepPerRun = 16;
  /// Looks at the next `budget` recordings in turn and prunes those no longer kept; how many.
  long long prune(int budget);

  /// A page of a board as it stands now: `limit` entries from `offset`, or, when `around` names
  /// a player on the board, the page that has that player in its middle. `period`: another
  /// than the current one (the daily board of another day).
  Page board(Board which, long long offset, long long limit, const std::string& around = "",
             std::optional<long long> period = std::nullopt);
  /// A recording anyone may watch: that of a verified run holding a place on a board now shown.
  struct Watchable {
    std::string packed;  ///< the recording as kept (zstd, see compress.h)
    std::string hash;    ///< the run's hash: the same bytes for as long as it is kept
  };
  std::optional<Watchable> watchable(long long id);
  /// A player's entry on a board (of `period`, or the current one), if any.
  std::optional<Entry> best(Board which, const std::string& key, std::optional<long long> period = std::nullopt);

  Database::Kind kind();
  /// The store's clock: seconds since 1970 (UTC).
  long long now() const;

  /// Day and week numbers of a time on the boards (UTC; weeks begin on Monday).
  static long long periodOf(Board which, long long at);

  class Lease;  ///< a pooled connection, borrowed for one operation

 private:
  Lease connection();
  Submitted queue(const Submission& s, const std::string& padding);
  long long rankOf(Database& db, Board which, long long period, const Entry& e);
  bool keeps(Database& db, long long id, const std::string& player, const std::string& status);
  /// Whether run `id` holds a place on a board now shown (all time, this day's, this week's).
  bool holdsPlace(Database& db, long long id);
  long long sweep(Database& db, int budget);
  void pruneStep(Database& db, const std::string& player);

  std::string where_;
  Clock clock_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Database>> idle_;
  int free_ = 0;  // connections that may still be opened
  std::condition_variable freed_;
  std::atomic<long long> sweptTo_{0};  // the last recording the sweep looked at
};

}  // namespace scores
