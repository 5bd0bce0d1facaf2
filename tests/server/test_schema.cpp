// The schema's upgrades on both databases: a database made by the first release (its tables as
// that release made them, with a few rows) keeps every run, entry and recording through the
// upgrade, and through a failed one; a database from a newer server is refused; servers
// starting together upgrade once.
#include <thread>

#include "backends.h"
#include "schema.h"

using namespace scores;

namespace {

// The tables as the first release of kobi-scores made them; {SERIAL} stands for the id column.
const char* const kFirstRelease = R"(
CREATE TABLE IF NOT EXISTS players (key TEXT PRIMARY KEY, name TEXT NOT NULL, created_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS runs (
  id {SERIAL}, hash TEXT NOT NULL UNIQUE, player TEXT NOT NULL REFERENCES players(key),
  distance BIGINT NOT NULL, score BIGINT NOT NULL, recording TEXT NOT NULL, status TEXT NOT NULL,
  reason TEXT NOT NULL DEFAULT '', levels TEXT NOT NULL DEFAULT '{}', submitted_at BIGINT NOT NULL,
  worker TEXT NOT NULL DEFAULT '', lease_until BIGINT NOT NULL DEFAULT 0, attempts INTEGER NOT NULL DEFAULT 0,
  finished_at BIGINT NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS runs_queue ON runs (status, id);
CREATE TABLE IF NOT EXISTS entries (
  board TEXT NOT NULL, period BIGINT NOT NULL, player TEXT NOT NULL REFERENCES players(key),
  run BIGINT NOT NULL REFERENCES runs(id), distance BIGINT NOT NULL, at BIGINT NOT NULL,
  PRIMARY KEY (board, period, player));
CREATE INDEX IF NOT EXISTS entries_rank ON entries (board, period, distance DESC, at, run, player);
CREATE TABLE IF NOT EXISTS buckets (board TEXT NOT NULL, period BIGINT NOT NULL, bucket BIGINT NOT NULL,
  n BIGINT NOT NULL, PRIMARY KEY (board, period, bucket));
CREATE TABLE IF NOT EXISTS spans (board TEXT NOT NULL, period BIGINT NOT NULL, span BIGINT NOT NULL,
  n BIGINT NOT NULL, PRIMARY KEY (board, period, span));
)";

// Rows as that release wrote them: Alice's verified 500 m on the all-time board, Bob's run
// waiting for a verifier, and a rejected run whose recording was dropped.
const char* const kFirstReleaseRows = R"(
INSERT INTO players (key, name, created_at) VALUES ('{ALICE}', 'Alice', 1798761600), ('{BOB}', 'Bob', 1798761600);
INSERT INTO runs (hash, player, distance, score, recording, status, levels, submitted_at, attempts, finished_at)
  VALUES ('h1', '{ALICE}', 500, 480, 'a29iaS1ydW4gMQphbGljZQo=', 'verified', '{"cannon":2,"gun":1,"car":1,"rocket":1}',
          1798761600, 1, 1798761601);
INSERT INTO runs (hash, player, distance, score, recording, status, submitted_at)
  VALUES ('h2', '{BOB}', 300, 290, 'a29iaS1ydW4gMQpib2IK', 'pending', 1798761610);
INSERT INTO runs (hash, player, distance, score, recording, status, reason, submitted_at)
  VALUES ('h3', '{BOB}', 9000, 1, '', 'rejected', 'the replay ends at 12 m', 1798761620);
INSERT INTO entries (board, period, player, run, distance, at) VALUES ('all', 0, '{ALICE}', 1, 500, 1798761600);
INSERT INTO buckets (board, period, bucket, n) VALUES ('all', 0, 31, 1);
INSERT INTO spans (board, period, span, n) VALUES ('all', 0, 0, 1);
)";

// Each round searches again from the start, so `to` must not contain `from`, or the loop would
// never end. An empty `from` would not end either, as it is found in any text.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
  return text;
}

// The fixture adds two fixed player keys to Backend. They have 64 characters, the length of a real
// public key in hex, and are put into the SQL where {ALICE} and {BOB} stand.
class SchemaTest : public Backend {
 protected:
  std::string alice = std::string(64, 'a'), bob = std::string(64, 'b');
};

}  // namespace

TEST_P(SchemaTest, ADatabaseOfTheFirstReleaseKeepsEveryRowThroughTheUpgrade) {
  {
    // The block closes this connection before the store opens the same database and upgrades it.
    auto db = openDatabase(where());
    const bool pg = db->kind() == Database::Kind::Postgres;
    // The script differs between the databases only in the id column. Both forms number the rows
    // themselves, so the three runs inserted next get ids 1, 2 and 3, which the entry row and the
    // checks below rely on.
    runScript(*db, replaced(kFirstRelease, "{SERIAL}", pg ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT"));
    runScript(*db, replaced(replaced(kFirstReleaseRows, "{ALICE}", alice), "{BOB}", bob));
  }
  auto store = open();
  Page page = store->board(Board::All, 0, 10);
  ASSERT_EQ(page.total, 1);
  ASSERT_EQ(page.entries.size(), 1u);
  EXPECT_EQ(page.entries[0].name, "Alice");
  EXPECT_EQ(page.entries[0].distance, 500);
  EXPECT_EQ(page.entries[0].levels, R"({"cannon":2,"gun":1,"car":1,"rocket":1})");
  // Run 3 is the rejected one. Its reason has to survive even though it has no recording to carry
  // over.
  EXPECT_EQ(store->status(3)->reason, "the replay ends at 12 m");

  auto job = store->take("w", 30);  // Bob's run waits as it did, with its recording
  ASSERT_TRUE(job);
  // Run 2 is the only one pending, so it is the one handed out: verified and rejected runs must
  // not return to the queue through the upgrade.
  EXPECT_EQ(job->id, 2);
  EXPECT_EQ(job->recording, "kobi-run 1\nbob\n");
  EXPECT_EQ(job->claim.distance, 300);

  auto db = openDatabase(where());
  // The version is compared with latestSchemaVersion(), so the test keeps holding when later
  // upgrades are added.
  EXPECT_EQ(db->run("SELECT MAX(version) FROM schema_version").at(0, 0), std::to_string(latestSchemaVersion()));
  EXPECT_EQ(db->run("SELECT COUNT(*) FROM recordings").at(0, 0), "2");  // Alice's and Bob's, not the rejected one
  // New runs follow the old ones, and the upgraded database opens again as it is.
  auto next = store->submit(submission(makeKeyPair(), "Carol", 100, "carol's run"));
  // The three old runs hold ids 1 to 3, so 4 shows that numbering goes on after them and does not
  // start again.
  EXPECT_EQ(next.id, 4);
  // The first store is closed before the second opens, so the reopening is a real start on a
  // database that is already upgraded.
  store.reset();
  store = open();
  EXPECT_EQ(store->board(Board::All, 0, 10).total, 1);
  // The two are Bob's run, taken above but never given a verdict, and Carol's new one.
  EXPECT_EQ(store->waiting(), 2);
}

TEST_P(SchemaTest, DailyEntriesMadeBeforeTheScoreTieBreakRankByTheirRunsScores) {
  // The day is counted from 1970 in UTC: 20822 * 86400 = 1799020800, the time of Alice's run.
  // Bob's is 60 seconds later, so both belong to the same daily board.
  const long long day = 20822;
  {
    auto db = openDatabase(where());
    const bool pg = db->kind() == Database::Kind::Postgres;
    runScript(*db, replaced(kFirstRelease, "{SERIAL}",
                            pg ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT"));
    // Alice and Bob both 500 m on one day's daily board, Alice sent first, Bob scoring more.
    runScript(*db, replaced(replaced(R"(
INSERT INTO players (key, name, created_at) VALUES ('{ALICE}', 'Alice', 1798761600), ('{BOB}', 'Bob', 1798761600);
INSERT INTO runs (hash, player, distance, score, recording, status, submitted_at)
  VALUES ('h1', '{ALICE}', 500, 480, '', 'verified', 1799020800), ('h2', '{BOB}', 500, 495, '', 'verified', 1799020860);
INSERT INTO entries (board, period, player, run, distance, at)
  VALUES ('daily', 20822, '{ALICE}', 1, 500, 1799020800), ('daily', 20822, '{BOB}', 2, 500, 1799020860);
INSERT INTO buckets (board, period, bucket, n) VALUES ('daily', 20822, 31, 2);
INSERT INTO spans (board, period, span, n) VALUES ('daily', 20822, 0, 2);
)",
                                     "{ALICE}", alice),
                            "{BOB}", bob));
  }
  auto store = open();
  // The day is passed explicitly because the rows belong to a fixed date, which need not be the
  // day the test runs.
  const Page page = store->board(Board::Daily, 0, 10, "", day);
  ASSERT_EQ(page.entries.size(), 2u);
  // At 500 m each, the earlier time would put Alice first. The old entries table has no score
  // column, so Bob can lead only if the upgrade brought in the scores of the runs, 495 against
  // 480.
  EXPECT_EQ(page.entries[0].name, "Bob");
  EXPECT_EQ(page.entries[0].score, 495);
  EXPECT_EQ(page.entries[1].name, "Alice");
  EXPECT_EQ(page.entries[1].score, 480);
  // The rank of a single player is asked for separately, and has to agree with the order of the
  // page.
  EXPECT_EQ(store->best(Board::Daily, alice, day)->rank, 2);
}

TEST_P(SchemaTest, AnUpgradeThatFailsLeavesTheDatabaseAsItWas) {
  {
    auto db = openDatabase(where());
    const bool pg = db->kind() == Database::Kind::Postgres;
    runScript(*db, replaced(kFirstRelease, "{SERIAL}", pg ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT"));
    runScript(*db, replaced(replaced(kFirstReleaseRows, "{ALICE}", alice), "{BOB}", bob));
    // The upgrade creates a table of this name, so its own statement fails on the one already
    // there.
    db->run("CREATE TABLE recordings (note TEXT)");  // in the way of the upgrade's own
  }
  EXPECT_THROW(open(), DatabaseError);
  auto db = openDatabase(where());
  // The recording must still be in the runs table, where the first release kept it. Had the
  // upgrade been left half done, this column could be gone or emptied.
  EXPECT_EQ(db->run("SELECT recording FROM runs WHERE hash = 'h2'").at(0, 0), "a29iaS1ydW4gMQpib2IK");
  EXPECT_EQ(db->run("SELECT COUNT(*) FROM entries").at(0, 0), "1");
  const bool pg = db->kind() == Database::Kind::Postgres;
  // The version table must be missing too, or a later start could take the database for an
  // upgraded one. In Postgres to_regclass gives null for an unknown table, read here as an empty
  // value; in SQLite the list of tables gives no row.
  EXPECT_TRUE(pg ? db->run("SELECT to_regclass('schema_version')").at(0, 0).empty()
                 : db->run("SELECT name FROM sqlite_master WHERE name = 'schema_version'").empty());
}

TEST_P(SchemaTest, ADatabaseOfANewerServerIsRefusedAndLeftAlone) {
  // Opening once creates a database at the current version, and the reset closes it before the row
  // for a newer version is added.
  open().reset();
  const std::string newer = std::to_string(latestSchemaVersion() + 1);
  openDatabase(where())->run("INSERT INTO schema_version (version, applied_at) VALUES (" + newer + ", 0)");
  try {
    open();
    // FAIL records the failure and returns from the test without throwing, so the handler below
    // does not catch it.
    FAIL() << "a newer database was opened";
  } catch (const DatabaseError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("has schema version " + newer), std::string::npos) << what;
    EXPECT_NE(what.find("newer than this kobi-scores knows"), std::string::npos) << what;
  }
  // The highest version is still the one inserted, so the refused opening did not set it back.
  EXPECT_EQ(openDatabase(where())->run("SELECT MAX(version) FROM schema_version").at(0, 0), newer);
}

TEST_P(SchemaTest, ServersStartingTogetherUpgradeOnce) {
  std::vector<std::thread> starting;
  // The threads add to this at the same time, so it is atomic.
  std::atomic<int> failed{0};
  for (int i = 0; i < 4; ++i)
    starting.emplace_back([&] {
      // An exception that left the thread's function would end the whole test program, so it is
      // caught here and reported as a failure.
      try {
        open(1);
      } catch (const std::exception& e) {
        ++failed;
        ADD_FAILURE() << e.what();
      }
    });
  // All threads are joined before the count and the table are read, since they use variables of
  // this function by reference.
  for (auto& t : starting) t.join();
  EXPECT_EQ(failed, 0);
  auto versions = openDatabase(where())->run("SELECT version FROM schema_version ORDER BY version");
  // Each upgrade leaves one row, so a second server repeating the work would show as extra rows.
  // The loop then checks that the versions run from 1 without a gap, version v being in row v - 1.
  ASSERT_EQ(versions.rows.size(), size_t(latestSchemaVersion()));
  for (int v = 1; v <= latestSchemaVersion(); ++v) EXPECT_EQ(versions.at(size_t(v - 1), 0), std::to_string(v));
}

BACKENDS(SchemaTest);
