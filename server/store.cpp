// Every statement of the scores store, written once for SQLite and PostgreSQL (the tables: schema.cpp).
#include "store.h"

#include <cstdio>
#include <ctime>

#include "compress.h"
#include "padding.h"
#include "schema.h"

namespace scores {
namespace {

const char* const kBoardNames[] = {"today", "week", "all", "daily"};

// Each board also counts its entries per bucket of kBucket metres and per span of kSpan metres,
// so that a rank or an offset costs a walk over the spans above it, over the buckets of one span
// and a count within one bucket, not a walk over every entry above it: a board of a million
// players answers in milliseconds.
constexpr long long kBucket = 16, kSpan = 1024;

// Empty text, which is how the SQLite side returns NULL, counts as 0; other text that does not
// start with a number makes stoll throw.
long long number(const std::string& text) { return text.empty() ? 0 : std::stoll(text); }
Value str(long long n) { return Value(n); }

}  // namespace

std::optional<Board> boardNamed(const std::string& name) {
  for (int i = 0; i < 4; ++i)
    if (name == kBoardNames[i]) return Board(i);
  return std::nullopt;
}

long long Store::periodOf(Board which, long long at) {
  long long day = at >= 0 ? at / 86400 : (at - 86399) / 86400;
  switch (which) {
    case Board::Today:
    case Board::Daily:
      return day;
    case Board::Week:  // 1970-01-01 was a Thursday: day 4 of the week that began on Monday, 1969-12-29
      return (day + 3 >= 0) ? (day + 3) / 7 : (day + 3 - 6) / 7;
    case Board::All:
      break;
  }
  return 0;
}

// A connection borrowed from the pool for one operation.
class Store::Lease {
 public:
  Lease(Store& store, std::unique_ptr<Database> db) : store_(store), db_(std::move(db)) {}
  Lease(Lease&& other) noexcept : store_(other.store_), db_(std::move(other.db_)) {}
  // Gives back either the connection or the right to open one, then wakes one waiter in
  // connection(). It takes the store's mutex, so a lease must not end while its thread holds that
  // mutex, and the store must outlive it.
  ~Lease() {
    std::lock_guard<std::mutex> lock(store_.mutex_);
    if (db_)
      store_.idle_.push_back(std::move(db_));
    else
      ++store_.free_;  // it failed or was never made: another may be opened in its place
    store_.freed_.notify_one();
  }
  Database* operator->() { return db_.get(); }
  Database& operator*() { return *db_; }
  /// After a failed statement the connection may be in any state: it is closed, not reused.
  void discard() { db_.reset(); }

 private:
  Store& store_;
  std::unique_ptr<Database> db_;
};

// Runs one operation on a lease and drops the connection on any exception, so that a transaction
// left half done cannot reach the next borrower. It goes around inTransaction, not inside it.
template <typename F>
static auto guarded(Store::Lease& db, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (...) {
    db.discard();
    throw;
  }
}

Store::Store(std::string where, int connections, Clock clock)
    : where_(std::move(where)), clock_(std::move(clock)), free_(connections < 1 ? 1 : connections) {
  auto db = connection();
  auto applied = guarded(db, [&] { return upgradeSchema(*db, where_); });
  // A new database gets every step; one that held scores before is told about, step by step.
  if (applied.size() < size_t(latestSchemaVersion()))
    for (const auto& what : applied)
      std::fprintf(stderr, "kobi-scores: upgraded the database %s: %s\n", maskedAddress(where_).c_str(), what.c_str());
}

Store::~Store() = default;

// Prefers an idle connection, opens a new one while slots are left, and otherwise waits for a
// lease to end. Idle connections, free slots and those lent out or being opened always add up to
// the number given to the constructor.
Store::Lease Store::connection() {
  std::unique_lock<std::mutex> lock(mutex_);
  freed_.wait(lock, [&] { return !idle_.empty() || free_ > 0; });
  if (!idle_.empty()) {
    auto db = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(db));
  }
  // The slot is taken before the lock is let go, so threads opening at the same time cannot go
  // over the limit.
  --free_;
  lock.unlock();
  // Opened outside the lock; a failure gives the slot back through an empty lease.
  std::unique_ptr<Database> db;
  try {
    db = openDatabase(where_);
  } catch (...) {
    // Its destructor locks the mutex, which works only because the lock was released above.
    Lease giveBack(*this, nullptr);
    throw;
  }
  return Lease(*this, std::move(db));
}

long long Store::now() const { return clock_ ? clock_() : (long long)time(nullptr); }

Database::Kind Store::kind() { return connection()->kind(); }

Store::Submitted Store::submit(const Submission& s) { return queue(s, paddingIn(s.recording)); }

Store::Submitted Store::submit(const Submission& s, const host::Recording& run) {
  return queue(s, paddingIn(s.recording, run));
}

// Padding is refused here, before anything big is stored or a verifier spends a replay on it:
// the run is kept as rejected (with its hash, so sending it again is a duplicate).
Store::Submitted Store::queue(const Submission& s, const std::string& padding) {
  const std::string packed = padding.empty() ? compress(s.recording) : std::string();
  auto db = connection();
  return guarded(db, [&] {
    return inTransaction(*db, [&]() -> Submitted {
      // The same bytes, or the same run (its fingerprint) in other bytes or under another key.
      const char* const same = "SELECT id FROM runs WHERE hash = ? OR (fingerprint <> '' AND fingerprint = ?)";
      auto seen = db->run(same, {s.hash, s.fingerprint});
      if (!seen.empty()) return {number(seen.at(0, 0)), true};
      long long t = now();
      db->run("INSERT INTO players (key, name, created_at) VALUES (?, ?, ?) "
              "ON CONFLICT (key) DO UPDATE SET name = excluded.name",
              {s.key, s.name, str(t)});
      // Two servers taking the same recording at once: the second finds it here.
      auto id = db->run("INSERT INTO runs (hash, player, distance, score, status, reason, submitted_at, finished_at, "
                        "fingerprint, daily) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING RETURNING id",
                        {s.hash, s.key, str(s.claim.distance), str(s.claim.score),
                         padding.empty() ? "pending" : "rejected", padding, str(t), str(padding.empty() ? 0 : t),
                         // a padded copy must not hold the run's seeds against the honest recording
                         padding.empty() ? s.fingerprint : std::string(), str(s.daily)});
      if (id.empty()) return {number(db->run(same, {s.hash, s.fingerprint}).at(0, 0)), true};
      if (padding.empty()) {
        db->run("INSERT INTO recordings (run, size, data) VALUES (?, ?, ?)",
                {Value(number(id.at(0, 0))), Value((long long)s.recording.size()), Value::blob(packed)});
        for (size_t n = 0; n < s.segments.size(); ++n)
          db->run("INSERT INTO segments (run, n, data) VALUES (?, ?, ?)",
                  {Value(number(id.at(0, 0))), Value((long long)n), Value::blob(compress(s.segments[n]))});
      }
      return {number(id.at(0, 0)), false};
    });
  });
}

Store::Renamed Store::rename(const std::string& key, const std::string& name, long long at) {
  auto db = connection();
  return guarded(db, [&] {
    // One statement, so two copies of a change sent at once cannot both be taken.
    if (!db->run("UPDATE players SET name = ?, name_at = ? WHERE key = ? AND name_at < ? RETURNING key",
                 {name, str(at), key, str(at)})
             .empty())
      return Renamed::Done;
    return db->run("SELECT key FROM players WHERE key = ?", {key}).empty() ? Renamed::NoSuchPlayer
                                                                           : Renamed::NotNewer;
  });
}

std::optional<RunStatus> Store::status(long long id) {
  auto db = connection();
  return guarded(db, [&]() -> std::optional<RunStatus> {
    auto rows = db->run(
        "SELECT r.id, r.status, r.reason, r.player, p.name, r.distance, r.score, r.submitted_at, r.levels, "
        "r.start_coins, r.continues, r.proved, r.daily FROM runs r JOIN players p ON p.key = r.player WHERE r.id = ?",
        {str(id)});
    if (rows.empty()) return std::nullopt;
    auto& row = rows.rows[0];
    RunStatus s{number(row[0]), row[1], row[2], row[3], row[4], number(row[5]), number(row[6]), number(row[7]), row[8],
                number(row[9]), number(row[10]), row[11] == "1", number(row[12])};
    if (s.status == "working") s.status = "pending";
    return s;
  });
}

std::optional<Job> Store::take(const std::string& worker, int leaseSeconds) {
  auto db = connection();
  return guarded(db, [&]() -> std::optional<Job> {
    long long t = now();
    // SKIP LOCKED lets many verifiers take from one PostgreSQL queue without waiting on each
    // other; SQLite has one writer at a time, so the plain statement is already exclusive.
    std::string pick =
        "SELECT id FROM runs w WHERE (status = 'pending' OR (status = 'working' AND lease_until < ?)) "
        "AND NOT EXISTS (SELECT 1 FROM runs e WHERE e.player = w.player AND e.id < w.id "
        "AND e.status IN ('pending', 'working')) ORDER BY id LIMIT 1";
    if (db->kind() == Database::Kind::Postgres) pick += " FOR UPDATE SKIP LOCKED";
    auto rows = db->run("UPDATE runs SET status = 'working', worker = ?, lease_until = ?, attempts = attempts + 1 "
                        "WHERE id = (" + pick + ") RETURNING id, distance, score, attempts, player, daily, submitted_at",
                        {worker, str(t + leaseSeconds), str(t)});
    if (rows.empty()) return std::nullopt;
    auto& row = rows.rows[0];
    Job job{number(row[0]), "", row[4], {}, Claim{number(row[1]), number(row[2])}, int(number(row[3])),
            number(row[5]), number(row[6])};
    for (const auto& segment : db->run("SELECT data FROM segments WHERE run = ? ORDER BY n", {str(job.id)}).rows)
      job.segments.push_back(decompress(segment[0], kMaxRecordingBytes).value_or(""));
    // A run taken is never pruned, so its recording is there (a damaged one reads as missing).
    auto packed = db->run("SELECT data FROM recordings WHERE run = ?", {str(job.id)});
    if (!packed.empty()) job.recording = decompress(packed.at(0, 0), kMaxRecordingBytes).value_or("");
    return job;
  });
}

bool Store::finish(long long id, const std::string& worker, const Verdict& verdict) {
  auto db = connection();
  return guarded(db, [&] {
    return inTransaction(*db, [&] {
      long long t = now();
      auto done = db->run(
          "UPDATE runs SET status = ?, reason = ?, levels = ?, finished_at = ?, lease_until = 0, start_coins = ?, "
          "continues = ?, proved = ? WHERE id = ? AND worker = ? AND status = 'working' RETURNING player",
          {verdict.verified ? "verified" : "rejected", verdict.reason, verdict.levels.empty() ? "{}" : verdict.levels,
           str(t), str(verdict.startCoins), str(verdict.continues), verdict.proved ? "1" : "0", str(id), worker});
      if (done.empty()) return false;
      // The segments are replayed: the chain's progress is what the server keeps of them.
      db->run("DELETE FROM segments WHERE run = ?", {str(id)});
      if (verdict.chain) {
        const Chain& c = *verdict.chain;
        const std::vector<Value> values{c.head, stateText(c.state), str(c.segments), str(c.credits), str(t),
                                        done.at(0, 0), verdict.chainFrom};
        // A player's runs are verified one at a time and in order, so the chain is where it was.
        const bool moved =
            db->run("UPDATE chains SET head = ?, state = ?, segments = ?, credits = ?, updated_at = ? "
                    "WHERE player = ? AND head = ?",
                    values)
                    .changed == 1 ||
            (verdict.chainFrom.empty() &&
             db->run("INSERT INTO chains (head, state, segments, credits, updated_at, player) VALUES (?, ?, ?, ?, ?, ?) "
                     "ON CONFLICT (player) DO NOTHING",
                     std::vector<Value>(values.begin(), values.end() - 1))
                     .changed == 1);
        if (moved)
          for (const std::string& hash : c.added)
            db->run("INSERT INTO chain_links (player, hash) VALUES (?, ?) ON CONFLICT DO NOTHING", {done.at(0, 0), hash});
      }
      if (!verdict.verified) {  // a rejected run keeps its reason, not its recording
        db->run("DELETE FROM recordings WHERE run = ?", {str(id)});
        return true;
      }
      auto run = db->run("SELECT player, distance, submitted_at, score FROM runs WHERE id = ?", {str(id)});
      const auto& player = run.at(0, 0);
      long long at = number(run.at(0, 2));
      const long long score = number(run.at(0, 3));
      // Two verifiers finishing runs of one player at once take turns here (SQLite's writers
      // always do), so each sees the other's entry.
      if (db->kind() == Database::Kind::Postgres) db->run("SELECT key FROM players WHERE key = ? FOR UPDATE", {player});
      const long long distance = number(run.at(0, 1));
      auto count = [&](const std::string& board, const Value& period, long long d, long long n) {
        db->run("INSERT INTO buckets (board, period, bucket, n) VALUES (?, ?, ?, ?) "
                "ON CONFLICT (board, period, bucket) DO UPDATE SET n = buckets.n + excluded.n",
                {board, period, str(d / kBucket), str(n)});
        db->run("INSERT INTO spans (board, period, span, n) VALUES (?, ?, ?, ?) "
                "ON CONFLICT (board, period, span) DO UPDATE SET n = spans.n + excluded.n",
                {board, period, str(d / kSpan), str(n)});
      };
      // A daily challenge's run is on its day's daily board and no other; every other run on the rest.
      std::vector<std::pair<Board, long long>> boards;
      if (verdict.daily >= 0)
        boards = {{Board::Daily, verdict.daily}};
      else
        for (Board b : {Board::Today, Board::Week, Board::All}) boards.push_back({b, periodOf(b, at)});
      for (const auto& [b, when] : boards) {
        const std::string board = kBoardNames[int(b)];
        const Value period = str(when);
        auto old =
            db->run("SELECT distance, score FROM entries WHERE board = ? AND period = ? AND player = ?",
                    {board, period, player});
        if (old.empty()) {
          db->run(
              "INSERT INTO entries (board, period, player, run, distance, at, score) VALUES (?, ?, ?, ?, ?, "
              "?, ?)",
              {board, period, player, str(id), str(distance), str(at), str(score)});
          count(board, period, distance, 1);
        } else if (const long long was = number(old.at(0, 0));
                   distance > was || (b == Board::Daily && distance == was && score > number(old.at(0, 1)))) {
          // A better run replaces the player's entry; on the daily board also one as far, scoring more.
          db->run(
              "UPDATE entries SET run = ?, distance = ?, at = ?, score = ? WHERE board = ? AND period = ? "
              "AND player = ?",
              {str(id), str(distance), str(at), str(score), board, period, player});
          count(board, period, number(old.at(0, 0)), -1);
          count(board, period, distance, 1);
        }
      }
      pruneStep(*db, player);
      return true;
    });
  });
}

std::string stateText(const std::map<std::string, long long>& state) {
  std::string out;
  for (const auto& [key, value] : state) out += key + " " + std::to_string(value) + "\n";
  return out;
}

std::map<std::string, long long> stateOf(const std::string& text) {
  std::map<std::string, long long> state;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const size_t space = line.rfind(' ');
    if (space != std::string::npos) state[line.substr(0, space)] = std::stoll(line.substr(space + 1));
    at = end + 1;
  }
  return state;
}

std::optional<Chain> Store::chain(const std::string& key) {
  auto db = connection();
  return guarded(db, [&]() -> std::optional<Chain> {
    auto rows = db->run("SELECT head, state, segments, credits FROM chains WHERE player = ?", {key});
    if (rows.empty()) return std::nullopt;
    return Chain{rows.at(0, 0), stateOf(rows.at(0, 1)), number(rows.at(0, 2)), number(rows.at(0, 3)), {}};
  });
}

bool Store::knowsSegment(const std::string& key, const std::string& hash) {
  auto db = connection();
  return guarded(db, [&] {
    return !db->run("SELECT 1 FROM chain_links WHERE player = ? AND hash = ?", {key, hash}).empty();
  });
}

bool Store::holdsPlace(Database& db, long long id) {
  const long long t = now();
  // The daily board of yesterday too: its runs are still taken for a while after midnight.
  return !db.run("SELECT 1 FROM entries WHERE run = ? AND (board = 'all' OR (board = 'today' AND period = ?) "
                 "OR (board = 'week' AND period = ?) OR (board = 'daily' AND period >= ?)) LIMIT 1",
                 {str(id), str(periodOf(Board::Today, t)), str(periodOf(Board::Week, t)),
                  str(periodOf(Board::Daily, t) - 1)})
              .empty();
}

std::optional<Store::Watchable> Store::watchable(long long id) {
  auto db = connection();
  return guarded(db, [&]() -> std::optional<Watchable> {
    auto rows = db->run("SELECT r.hash, c.data FROM runs r JOIN recordings c ON c.run = r.id "
                        "WHERE r.id = ? AND r.status = 'verified'",
                        {str(id)});
    if (rows.empty() || !holdsPlace(*db, id)) return std::nullopt;
    return Watchable{rows.at(0, 1), rows.at(0, 0)};
  });
}

bool Store::keeps(Database& db, long long id, const std::string& player, const std::string& status) {
  if (status == "pending" || status == "working") return true;
  if (status != "verified") return false;
  if (holdsPlace(db, id)) return true;
  auto later = db.run("SELECT COUNT(*) FROM (SELECT 1 FROM runs WHERE player = ? AND id > ? AND status = 'verified' "
                      "LIMIT ?) later",
                      {player, str(id), str(kKeptPerPlayer)});
  return number(later.at(0, 0)) < kKeptPerPlayer;
}

long long Store::sweep(Database& db, int budget) {
  long long from = sweptTo_.load(), pruned = 0;
  auto rows = db.run("SELECT c.run, r.player, r.status FROM recordings c JOIN runs r ON r.id = c.run "
                     "WHERE c.run > ? ORDER BY c.run LIMIT ?",
                     {str(from), str(budget)});
  for (const auto& row : rows.rows) {
    from = number(row[0]);
    if (!keeps(db, from, row[1], row[2])) pruned += db.run("DELETE FROM recordings WHERE run = ?", {str(from)}).changed;
  }
  sweptTo_ = int(rows.rows.size()) < budget ? 0 : from;  // at the end: from the start again
  return pruned;
}

void Store::pruneStep(Database& db, const std::string& player) {
  // The player's newest recordings first: a run just beaten on every board goes at once.
  auto mine = db.run("SELECT r.id, r.status FROM runs r JOIN recordings c ON c.run = r.id WHERE r.player = ? "
                     "ORDER BY r.id DESC LIMIT ?",
                     {player, str(kKeptPerPlayer + kSweepPerRun / 2)});
  for (const auto& row : mine.rows)
    if (!keeps(db, number(row[0]), player, row[1])) db.run("DELETE FROM recordings WHERE run = ?", {Value(number(row[0]))});
  // Then a few of everyone's, in turn: runs that left a board when its day or week ended.
  sweep(db, kSweepPerRun);
}

long long Store::prune(int budget) {
  auto db = connection();
  return guarded(db, [&] { return inTransaction(*db, [&] { return sweep(*db, budget); }); });
}

bool Store::renew(long long id, const std::string& worker, int leaseSeconds) {
  auto db = connection();
  return guarded(db, [&] {
    return db->run("UPDATE runs SET lease_until = ? WHERE id = ? AND worker = ? AND status = 'working'",
                   {str(now() + leaseSeconds), str(id), worker})
               .changed == 1;
  });
}

long long Store::waiting() {
  auto db = connection();
  return guarded(db, [&] {
    return number(db->run("SELECT COUNT(*) FROM runs WHERE status IN ('pending', 'working')").at(0, 0));
  });
}

long long Store::rankOf(Database& db, Board which, long long period, const Entry& e) {
  std::string board = kBoardNames[int(which)];
  Value p = str(period);
  const long long bucket = e.distance / kBucket, span = e.distance / kSpan;
  long long above =
      number(db.run("SELECT COALESCE(SUM(n), 0) FROM spans WHERE board = ? AND period = ? AND span > ?", {board, p, str(span)})
                 .at(0, 0)) +
      number(db.run("SELECT COALESCE(SUM(n), 0) FROM buckets WHERE board = ? AND period = ? AND bucket > ? AND bucket < ?",
                    {board, p, str(bucket), str((span + 1) * (kSpan / kBucket))})
                 .at(0, 0));
  long long inBucket = number(db.run("SELECT COUNT(*) FROM entries WHERE board = ? AND period = ? AND distance > ? "
                                     "AND distance < ?",
                                     {board, p, str(e.distance), str((bucket + 1) * kBucket)})
                                  .at(0, 0));
  // Ties on distance: the earlier run first; on the daily board the higher score before that.
  const std::string earlier = "(at < ? OR (at = ? AND run < ?))";
  long long tied =
      which == Board::Daily
          ? number(
                db.run("SELECT COUNT(*) FROM entries WHERE board = 'daily' AND period = ? AND distance = ? "
                       "AND (score > ? OR (score = ? AND " +
                           earlier + "))",
                       {p, str(e.distance), str(e.score), str(e.score), str(e.at), str(e.at), str(e.run)})
                    .at(0, 0))
          : number(
                db.run("SELECT COUNT(*) FROM entries WHERE board = ? AND period = ? AND distance = ? AND " +
                           earlier,
                       {board, p, str(e.distance), str(e.at), str(e.at), str(e.run)})
                    .at(0, 0));
  return above + inBucket + tied + 1;
}

static const char* const kEntryColumns =
    "SELECT e.player, p.name, e.distance, e.at, e.run, r.levels, r.start_coins, r.continues, r.proved, "
    "COALESCE(c.credits, 0), e.score FROM entries e JOIN players p ON p.key = e.player JOIN runs r ON r.id = "
    "e.run "
    "LEFT JOIN chains c ON c.player = e.player ";

static Entry entryOf(const std::vector<std::string>& row) {
  Entry e;
  e.key = row[0];
  e.name = row[1];
  e.distance = number(row[2]);
  e.at = number(row[3]);
  e.run = number(row[4]);
  e.levels = row[5];
  e.startCoins = number(row[6]);
  e.continues = number(row[7]);
  e.proved = row[8] == "1";
  e.credits = number(row[9]);
  e.score = number(row[10]);
  return e;
}

Page Store::board(Board which, long long offset, long long limit, const std::string& around,
                  std::optional<long long> when) {
  auto db = connection();
  return guarded(db, [&] {
    long long period = when ? *when : periodOf(which, now());
    std::string board = kBoardNames[int(which)];
    Value p = str(period);
    Page page;
    auto spans = db->run("SELECT span, n FROM spans WHERE board = ? AND period = ? AND n > 0 ORDER BY span DESC",
                         {board, p});
    for (const auto& row : spans.rows) page.total += number(row[1]);
    if (!around.empty()) {
      auto mine = db->run(std::string(kEntryColumns) + "WHERE e.board = ? AND e.period = ? AND e.player = ?",
                          {board, p, around});
      if (!mine.empty()) {
        long long rank = rankOf(*db, which, period, entryOf(mine.rows[0]));
        offset = std::max(0LL, std::min(rank - 1 - limit / 2, page.total - limit));
      }
    }
    // The spans above the offset are skipped whole; the rest of the offset is counted on the
    // rank index within one span, and only the page's rows are joined.
    long long skipped = 0, below = -1;
    // The spans above the offset, then the buckets above it within its span.
    for (const auto& span : spans.rows) {
      if (skipped + number(span[1]) <= offset) {
        skipped += number(span[1]);
        continue;
      }
      const long long first = number(span[0]) * (kSpan / kBucket);
      auto buckets = db->run("SELECT bucket, n FROM buckets WHERE board = ? AND period = ? AND bucket >= ? "
                             "AND bucket < ? AND n > 0 ORDER BY bucket DESC",
                             {board, p, str(first), str(first + kSpan / kBucket)});
      for (const auto& bucket : buckets.rows) {
        if (skipped + number(bucket[1]) > offset) {
          below = (number(bucket[0]) + 1) * kBucket;
          break;
        }
        skipped += number(bucket[1]);
      }
      break;
    }
    if (below < 0) return page;  // past the end of the board
    // The daily board's order names its board outright, so that its own index serves it.
    const bool daily = which == Board::Daily;
    const std::string order = daily ? "distance DESC, score DESC, at, run" : "distance DESC, at, run";
    const std::string outer =
        daily ? "e.distance DESC, e.score DESC, e.at, e.run" : "e.distance DESC, e.at, e.run";
    auto rows = db->run(
        "SELECT e.player, p.name, e.distance, e.at, e.run, r.levels, r.start_coins, r.continues, r.proved, "
        "COALESCE(c.credits, 0), e.score FROM "
        "(SELECT player, distance, score, at, run FROM entries WHERE board = " +
            std::string(daily ? "'daily'" : "?") + " AND period = ? AND distance < ? ORDER BY " + order +
            " LIMIT ? OFFSET ?) e "
            "JOIN players p ON p.key = e.player JOIN runs r ON r.id = e.run LEFT JOIN chains c ON c.player = "
            "e.player "
            "ORDER BY " +
            outer,
        daily ? std::vector<Value>{p, str(below), str(limit), str(offset - skipped)}
              : std::vector<Value>{board, p, str(below), str(limit), str(offset - skipped)});
    for (size_t i = 0; i < rows.rows.size(); ++i) {
      page.entries.push_back(entryOf(rows.rows[i]));
      page.entries.back().rank = offset + (long long)i + 1;
    }
    return page;
  });
}

std::optional<Entry> Store::best(Board which, const std::string& key, std::optional<long long> when) {
  auto db = connection();
  return guarded(db, [&]() -> std::optional<Entry> {
    long long period = when ? *when : periodOf(which, now());
    auto mine = db->run(std::string(kEntryColumns) + "WHERE e.board = ? AND e.period = ? AND e.player = ?",
                        {kBoardNames[int(which)], str(period), key});
    if (mine.empty()) return std::nullopt;
    Entry e = entryOf(mine.rows[0]);
    e.rank = rankOf(*db, which, period, e);
    return e;
  });
}

}  // namespace scores
