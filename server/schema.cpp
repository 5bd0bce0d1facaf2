// The upgrades, oldest first. A later one is one more entry at the end of kUpgrades: its
// version (the next number), what it does, and a function that does it on either database
// (runScript for plain statements; `db.kind()` where the two differ).
#include "schema.h"

#include <ctime>

#include "compress.h"
#include "submission.h"

namespace scores {
namespace {

std::string serial(Database& db) {
  return db.kind() == Database::Kind::Postgres ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
}
std::string bytes(Database& db) { return db.kind() == Database::Kind::Postgres ? "BYTEA" : "BLOB"; }

// Each board also counts its entries per bucket of metres and per span of metres (store.cpp).
void createBoards(Database& db) {
  runScript(db, R"(
CREATE TABLE IF NOT EXISTS players (
  key TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS runs (
  id )" + serial(db) + R"(,
  hash TEXT NOT NULL UNIQUE,
  player TEXT NOT NULL REFERENCES players(key),
  distance BIGINT NOT NULL,
  score BIGINT NOT NULL,
  recording TEXT NOT NULL,
  status TEXT NOT NULL,
  reason TEXT NOT NULL DEFAULT '',
  levels TEXT NOT NULL DEFAULT '{}',
  submitted_at BIGINT NOT NULL,
  worker TEXT NOT NULL DEFAULT '',
  lease_until BIGINT NOT NULL DEFAULT 0,
  attempts INTEGER NOT NULL DEFAULT 0,
  finished_at BIGINT NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS runs_queue ON runs (status, id);
CREATE TABLE IF NOT EXISTS entries (
  board TEXT NOT NULL,
  period BIGINT NOT NULL,
  player TEXT NOT NULL REFERENCES players(key),
  run BIGINT NOT NULL REFERENCES runs(id),
  distance BIGINT NOT NULL,
  at BIGINT NOT NULL,
  PRIMARY KEY (board, period, player)
);
CREATE INDEX IF NOT EXISTS entries_rank ON entries (board, period, distance DESC, at, run, player);
CREATE TABLE IF NOT EXISTS buckets (
  board TEXT NOT NULL,
  period BIGINT NOT NULL,
  bucket BIGINT NOT NULL,
  n BIGINT NOT NULL,
  PRIMARY KEY (board, period, bucket)
);
CREATE TABLE IF NOT EXISTS spans (
  board TEXT NOT NULL,
  period BIGINT NOT NULL,
  span BIGINT NOT NULL,
  n BIGINT NOT NULL,
  PRIMARY KEY (board, period, span)
);
)");
}

// Recordings leave the runs' rows (which the boards read) for a table of their own, compressed;
// those the boards hold and each player's last few are kept, the rest pruned (store.cpp).
void separateRecordings(Database& db) {
  runScript(db, R"(
CREATE TABLE recordings (
  run BIGINT PRIMARY KEY REFERENCES runs(id),
  size BIGINT NOT NULL,
  data )" + bytes(db) + R"( NOT NULL
);
CREATE INDEX runs_player ON runs (player, id);
CREATE INDEX entries_run ON entries (run);
)");
  // Already compressed: PostgreSQL need not try again.
  if (db.kind() == Database::Kind::Postgres) db.run("ALTER TABLE recordings ALTER COLUMN data SET STORAGE EXTERNAL");
  for (long long after = 0;;) {
    auto rows = db.run("SELECT id, recording FROM runs WHERE id > ? AND recording <> '' ORDER BY id LIMIT 100",
                       {Value(after)});
    for (const auto& row : rows.rows) {
      after = std::stoll(row[0]);
      auto recording = fromBase64(row[1]);
      if (!recording) continue;  // never written so; nothing to keep
      db.run("INSERT INTO recordings (run, size, data) VALUES (?, ?, ?)",
             {Value(after), Value((long long)recording->size()), Value::blob(compress(*recording))});
    }
    if (rows.rows.size() < 100) break;
  }
  db.run("ALTER TABLE runs DROP COLUMN recording");
}

// Verification's columns: fingerprint, which run a recording is (its version and seeds), unique
// among the runs that have one; start_coins and continues, what a verified run began with and paid.
void runIdentityAndStart(Database& db) {
  runScript(db, R"(
ALTER TABLE runs ADD COLUMN fingerprint TEXT NOT NULL DEFAULT '';
ALTER TABLE runs ADD COLUMN start_coins BIGINT NOT NULL DEFAULT 0;
ALTER TABLE runs ADD COLUMN continues BIGINT NOT NULL DEFAULT 0;
CREATE UNIQUE INDEX runs_fingerprint ON runs (fingerprint) WHERE fingerprint <> '';
)");
}

// Each player's last accepted name change, by the date it was signed with: one sent again (or
// an older one) is refused, so a captured change cannot be played back.
void nameChangeDates(Database& db) {
  db.run("ALTER TABLE players ADD COLUMN name_at BIGINT NOT NULL DEFAULT 0");
}

// Each player's proved progress: the chain's last segment and the settings it ended with, the
// segments and the unreplayable coin credits so far; the segments of a run waiting for a verifier;
// whether a run was proved from its player's history; the segments replayed (their hashes), so
// that play going on from an earlier one is told as another device's.
void playerChains(Database& db) {
  runScript(db, R"(
CREATE TABLE chains (
  player TEXT PRIMARY KEY REFERENCES players(key),
  head TEXT NOT NULL,
  state TEXT NOT NULL,
  segments BIGINT NOT NULL DEFAULT 0,
  credits BIGINT NOT NULL DEFAULT 0,
  updated_at BIGINT NOT NULL
);
CREATE TABLE segments (
  run BIGINT NOT NULL REFERENCES runs(id),
  n INTEGER NOT NULL,
  data )" + bytes(db) + R"( NOT NULL,
  PRIMARY KEY (run, n)
);
CREATE TABLE chain_links (
  player TEXT NOT NULL REFERENCES players(key),
  hash TEXT NOT NULL,
  PRIMARY KEY (player, hash)
);
ALTER TABLE runs ADD COLUMN proved INTEGER NOT NULL DEFAULT 0;
)");
}

// A daily challenge's run knows its day (-1 for any other run), from the line its recording names
// it with, so the verifier checks it against that day and its board is that day's.
void dailyRuns(Database& db) { db.run("ALTER TABLE runs ADD COLUMN daily BIGINT NOT NULL DEFAULT -1"); }

// The daily board breaks a tie on distance by the run's score, then the earlier run: its entries
// keep the score (the other boards' rows hold it too, unread) and an index in that order.
void dailyTieBreak(Database& db) {
  runScript(db, R"(
ALTER TABLE entries ADD COLUMN score BIGINT NOT NULL DEFAULT 0;
UPDATE entries SET score = (SELECT r.score FROM runs r WHERE r.id = entries.run) WHERE board = 'daily';
CREATE INDEX entries_daily_rank ON entries (period, distance DESC, score DESC, at, run, player) WHERE board = 'daily';
)");
}

struct Upgrade {
  int version;
  const char* what;
  void (*apply)(Database&);
  bool shrinks = false;  ///< frees much of an existing SQLite file, given back by a VACUUM afterwards
};

const Upgrade kUpgrades[] = {
    {1, "players, runs and boards", createBoards},
    {2, "recordings compressed in a table of their own", separateRecordings, true},
    {3, "runs know which run they are, the coins they began with and the continues they paid",
     runIdentityAndStart},
    {4, "players keep the date of their last name change", nameChangeDates},
    {5, "each player's proved progress, the segments that lead to a run, runs proved from history",
     playerChains},
    {6, "daily challenge runs know their day", dailyRuns},
    {7, "the daily board breaks ties by score, then the earlier run", dailyTieBreak},
};

// The version of a database: the highest recorded; 1 for one made before versions were kept
// (it has the runs table), 0 for a new one.
int versionOf(Database& db) {
  auto recorded = db.run("SELECT MAX(version) FROM schema_version");
  if (!recorded.empty() && !recorded.at(0, 0).empty()) return std::stoi(recorded.at(0, 0));
  const bool hasRuns =
      db.kind() == Database::Kind::Postgres
          ? !db.run("SELECT to_regclass('runs')").at(0, 0).empty()
          : !db.run("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'runs'").empty();
  return hasRuns ? 1 : 0;
}

}  // namespace

int latestSchemaVersion() { return std::end(kUpgrades)[-1].version; }

void runScript(Database& db, const std::string& script) {
  size_t start = 0;
  for (size_t end; (end = script.find(';', start)) != std::string::npos; start = end + 1) {
    std::string sql = script.substr(start, end - start);
    if (sql.find_first_not_of(" \n") != std::string::npos) db.run(sql);
  }
}

std::vector<std::string> upgradeSchema(Database& db, const std::string& where) {
  bool shrunk = false;
  auto applied = inTransaction(db, [&] {
    // Processes starting together upgrade one at a time (SQLite's write lock is already taken).
    if (db.kind() == Database::Kind::Postgres) db.run("SELECT pg_advisory_xact_lock(4207310665)");
    db.run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)");
    const int from = versionOf(db);
    if (from > latestSchemaVersion())
      throw DatabaseError("the database " + maskedAddress(where) + " has schema version " + std::to_string(from) +
                          ", newer than this kobi-scores knows (" + std::to_string(latestSchemaVersion()) +
                          "): run the kobi-scores that upgraded it, or a later one");
    std::vector<std::string> applied;
    for (const Upgrade& u : kUpgrades) {
      if (u.version <= from) continue;
      u.apply(db);
      db.run("INSERT INTO schema_version (version, applied_at) VALUES (?, ?)",
             {Value((long long)u.version), Value((long long)time(nullptr))});
      applied.push_back(u.what);
      shrunk = shrunk || (u.shrinks && from > 0);
    }
    return applied;
  });
  // Outside the transaction, as SQLite requires; PostgreSQL's autovacuum does its own.
  if (shrunk && db.kind() == Database::Kind::Sqlite) db.run("VACUUM");
  return applied;
}

}  // namespace scores
