// Judging a replay against what its submitter claimed, and the verifier holding its run while it
// replays.
#include <gtest/gtest.h>

#include "backends.h"
#include "database.h"
#include "verifier.h"

using namespace scores;

namespace {

// An outcome that judge() accepts for a claim of the same distance and score: it replayed, both
// versions agree, its 5400 frames are within the length limit and its starting values are in
// range. Tests spoil or raise single fields from here.
Outcome replayed(long long distance, long long score) {
  Outcome o;
  o.ok = true;
  o.version = o.replayedBy = "1.0.0+abc";
  o.distance = distance;
  o.score = score;
  o.frames = 60 * 90;
  o.start = {{"coins", 500}, {"cannon", 2}, {"gun", 1}, {"car", 4}, {"rocket", 3}};
  return o;
}

}  // namespace

// The starting coins are not among the levels: they come back apart, in startCoins. The levels are
// compared as text, so their order counts too.
TEST(Judge, AReplayThatEndsAsClaimedIsVerifiedWithItsStartingLevels) {
  Verdict v = judge(replayed(300, 300), {300, 300});
  EXPECT_TRUE(v.verified) << v.reason;
  EXPECT_EQ(v.levels, R"({"cannon":2,"gun":1,"car":4,"rocket":3})");
}

// Every case spoils an otherwise acceptable outcome while the claim stays at 300 and 300, so a
// refusal can only come from that change.
TEST(Judge, RefusesWhatTheReplayDoesNotBearOut) {
  struct Case {
    const char* what;
    std::function<void(Outcome&)> change;
    // Only a part of the reason, looked for with find(), so the words around it are free to
    // change.
    const char* reason;
  } cases[] = {
      {"claimed farther", [](Outcome& o) { o.distance = 299; }, "ends at 299 m, not the 300 m claimed"},
      {"claimed a higher score", [](Outcome& o) { o.score = 250; }, "scores 250"},
      {"replay failed", [](Outcome& o) { o.ok = false; o.error = "frame 12: a touch off the screen"; },
       "does not replay: frame 12"},
      {"other version", [](Outcome& o) { o.version = "1.0.0+old"; }, "made by game version 1.0.0+old"},
      {"an edited input", [](Outcome& o) { o.matchesRecording = false; }, "departs from the run as it was recorded"},
      {"level past the top", [](Outcome& o) { o.start["gun"] = 5; }, "starting gun of 5"},
      {"level zero", [](Outcome& o) { o.start["rocket"] = 0; }, "starting rocket of 0"},
      {"negative balance", [](Outcome& o) { o.start["coins"] = -1; }, "starting coins of -1"},
      {"too long", [](Outcome& o) { o.frames = kMaxFrames + 1; }, "length"},
      {"no frames", [](Outcome& o) { o.frames = 0; }, "length"},
      {"a key the game does not keep", [](Outcome& o) { o.start["turbo"] = 1; }, "\"turbo\", which the game does not keep"},
      {"a balance past what play gives", [](Outcome& o) { o.start["coins"] = kMaxStartCoins + 1; },
       "starting coins of 250001"},
      {"refused before the replay", [](Outcome& o) { o.refused = "the recording lacks its state hashes"; },
       "lacks its state hashes"},
  };
  for (auto& c : cases) {
    // Built afresh for each case: otherwise the 299 m of the first case would linger and be the
    // ground for refusing later ones.
    Outcome o = replayed(300, 300);
    c.change(o);
    Verdict v = judge(o, {300, 300});
    EXPECT_FALSE(v.verified) << c.what;
    EXPECT_NE(v.reason.find(c.reason), std::string::npos) << c.what << ": " << v.reason;
  }
}

TEST(Judge, AVerdictCarriesTheStartingBalanceAndTheContinuesPaid) {
  Outcome o = replayed(300, 300);
  // The limit itself is still allowed; the table above refuses one coin more.
  o.start["coins"] = kMaxStartCoins;
  o.continues = 3;
  Verdict v = judge(o, {300, 300});
  ASSERT_TRUE(v.verified) << v.reason;
  EXPECT_EQ(v.startCoins, kMaxStartCoins);
  EXPECT_EQ(v.continues, 3);
}

namespace {

// A replay during which the store's clock runs on, telling its progress on the way.
class LongReplayer : public Replayer {
 public:
  // Both must be set before a replay, since they are called unchecked and an empty std::function
  // throws. Only progress may be empty, as it is when replay() is called.
  std::function<void()> before, after;  // around the word of progress
  Outcome replay(const std::string&) override { return replayWatched("", {}); }
  Outcome replayWatched(const std::string&, const std::function<void()>& progress) override {
    before();
    if (progress) progress();
    after();
    return replayed(300, 300);
  }
};

class VerifierLease : public Backend {};

}  // namespace

// The run is taken at T until T+30. Word of progress at T+20 renews the lease to T+50, so the
// other verifier finds nothing to take at T+40. Without the renewal the lease would have lapsed at
// T+30 and the run would change hands.
TEST_P(VerifierLease, ALongReplayKeepsItsRunAndItsVerdictCounts) {
  auto store = open();
  const KeyPair keys = makeKeyPair();
  ASSERT_FALSE(store->submit(submission(keys, "Alice", 300, "run")).duplicate);
  LongReplayer replayer;
  // Starts as true, so the test also fails if the worker never gets as far as calling after.
  bool takenOver = true;
  replayer.before = [&] { now += 20; };
  replayer.after = [&] {
    now += 20;  // past the 30 s the run was taken for
    takenOver = store->take("another verifier", 30).has_value();
  };
  Worker worker(*store, replayer, "first verifier", 30);
  ASSERT_TRUE(worker.step());
  EXPECT_FALSE(takenOver) << "the lease was not renewed while the replay ran";
  auto s = store->status(1);
  EXPECT_EQ(s->status, "verified") << s->reason;
  EXPECT_EQ(s->startCoins, 500);
  const Page board = store->board(Board::All, 0, 10);
  ASSERT_EQ(board.total, 1);
  EXPECT_EQ(board.entries[0].startCoins, 500);
  EXPECT_EQ(board.entries[0].continues, 0);
}

// A database made before the verification's columns (fingerprint, start_coins, continues).
TEST_P(VerifierLease, ADatabaseMadeBeforeTheColumnsGainsThem) {
  {
    // The inner block lets go of this connection before open() reaches the same database through
    // the store.
    auto db = openDatabase(where());
    const std::string serial = db->kind() == Database::Kind::Postgres ? "BIGSERIAL PRIMARY KEY"
                                                                      : "INTEGER PRIMARY KEY AUTOINCREMENT";
    // Players come first, then runs, then entries, because a table named in REFERENCES has to
    // exist already in Postgres.
    db->run("CREATE TABLE players (key TEXT PRIMARY KEY, name TEXT NOT NULL, created_at BIGINT NOT NULL)");
    db->run("CREATE TABLE runs (id " + serial +
            ", hash TEXT NOT NULL UNIQUE, player TEXT NOT NULL REFERENCES players(key), distance BIGINT NOT NULL, "
            "score BIGINT NOT NULL, recording TEXT NOT NULL, status TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '', "
            "levels TEXT NOT NULL DEFAULT '{}', submitted_at BIGINT NOT NULL, worker TEXT NOT NULL DEFAULT '', "
            "lease_until BIGINT NOT NULL DEFAULT 0, attempts INTEGER NOT NULL DEFAULT 0, "
            "finished_at BIGINT NOT NULL DEFAULT 0)");
    db->run("CREATE TABLE entries (board TEXT NOT NULL, period BIGINT NOT NULL, player TEXT NOT NULL "
            "REFERENCES players(key), run BIGINT NOT NULL REFERENCES runs(id), distance BIGINT NOT NULL, "
            "at BIGINT NOT NULL, PRIMARY KEY (board, period, player))");
    db->run("CREATE TABLE buckets (board TEXT NOT NULL, period BIGINT NOT NULL, bucket BIGINT NOT NULL, "
            "n BIGINT NOT NULL, PRIMARY KEY (board, period, bucket))");
    db->run("CREATE TABLE spans (board TEXT NOT NULL, period BIGINT NOT NULL, span BIGINT NOT NULL, "
            "n BIGINT NOT NULL, PRIMARY KEY (board, period, span))");
  }
  auto store = open();
  const KeyPair keys = makeKeyPair();
  Submission s = submission(keys, "Alice", 300, "run");
  s.fingerprint = "f1";
  ASSERT_FALSE(store->submit(s).duplicate);
  // The new hash gets past the UNIQUE column, so only the unchanged fingerprint can reveal the
  // duplicate. That shows the added column is filled and searched, not merely present.
  s.hash = sha256Hex("other bytes");
  EXPECT_TRUE(store->submit(s).duplicate);  // the same run in other bytes
  // The run has to be taken before it is finished, and under the same verifier name that finish()
  // is given.
  ASSERT_TRUE(store->take("verifier", 30));
  Verdict v{true, "", "{}"};
  // Two different values, neither of them zero, so that a column left at zero or swapped with the
  // other would show.
  v.startCoins = 1200;
  v.continues = 2;
  ASSERT_TRUE(store->finish(1, "verifier", v));
  EXPECT_EQ(store->board(Board::All, 0, 10).entries.at(0).startCoins, 1200);
  EXPECT_EQ(store->board(Board::All, 0, 10).entries.at(0).continues, 2);
  // Releases the store first, so that the next open() meets a database which already has the added
  // columns and must keep what they hold.
  store.reset();
  EXPECT_EQ(open()->status(1)->continues, 2);  // opened again: nothing added twice
}

BACKENDS(VerifierLease);
