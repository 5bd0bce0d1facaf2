// The store on both databases: submissions, the verifiers' queue and its leases, the boards.
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "backends.h"

using namespace scores;

namespace {

// Drives a Store through the life of a run: submit puts it in the queue, take leases it to a named
// verifier, finish records the verdict, and status, board, best and chain show what came of it.
// The fixture opens a fresh store for each test on the database that Backend provides. Leases,
// days and weeks follow the variable `now`, which tests move forward by hand instead of sleeping.
// Some tests open a second connection to the same database, either to read the tables directly or
// to act as another verifier. Runs are taken oldest first, with one run per player out at a time.
class StoreTest : public Backend {
 protected:
  void SetUp() override {
    // A skip in the base SetUp only returns from that function, so it has to be asked about here
    // before a store is opened on a database that is not there.
    Backend::SetUp();
    if (!IsSkipped()) store = open();
  }
  // Verifies `id` for `worker` the way a verifier would.
  void verify(long long id, const std::string& levels = R"({"cannon":1,"gun":1,"car":1,"rocket":1})") {
    // Takes whatever is next in the queue and insists that it is `id`, so no older run may be
    // waiting when this is called. A failed ASSERT leaves only this helper; the test that called
    // it goes on.
    auto job = store->take("w", 30);
    ASSERT_TRUE(job);
    ASSERT_EQ(job->id, id);
    ASSERT_TRUE(store->finish(id, "w", Verdict{true, "", levels}));
  }
  long long submitAndVerify(const KeyPair& keys, const std::string& name, long long distance) {
    // The recording is made of the name, the distance and the time. A player who repeats a
    // distance needs `now` moved in between, or the text would be the same, the run a duplicate,
    // and verify would find nothing to take.
    auto done = store->submit(submission(keys, name, distance, name + std::to_string(distance) + std::to_string(now)));
    verify(done.id);
    return done.id;
  }
  // The runs whose recordings the store holds.
  std::set<long long> kept() {
    std::set<long long> out;
    for (auto& row : openDatabase(where())->run("SELECT run FROM recordings").rows) out.insert(std::stoll(row[0]));
    return out;
  }
  std::unique_ptr<Store> store;
  KeyPair alice = makeKeyPair(), bob = makeKeyPair(), carol = makeKeyPair();
};

}  // namespace

TEST_P(StoreTest, ASubmissionWaitsAndTheSameRecordingIsNeverStoredTwice) {
  auto first = store->submit(submission(alice, "Alice", 300, "run one"));
  EXPECT_FALSE(first.duplicate);
  auto status = store->status(first.id);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->status, "pending");
  EXPECT_EQ(status->name, "Alice");
  EXPECT_EQ(status->distance, 300);

  // Sent again (a client that never heard the answer), or by someone else: the same run.
  auto again = store->submit(submission(alice, "Alice", 300, "run one"));
  auto stolen = store->submit(submission(bob, "Bob", 300, "run one"));
  EXPECT_TRUE(again.duplicate);
  EXPECT_TRUE(stolen.duplicate);
  EXPECT_EQ(again.id, first.id);
  EXPECT_EQ(stolen.id, first.id);
  EXPECT_EQ(store->waiting(), 1);
  // Bob's copy gets the id of the run already there, but the run stays Alice's.
  EXPECT_EQ(store->status(first.id)->key, alice.publicHex);
  EXPECT_FALSE(store->status(first.id + 1));
}

TEST_P(StoreTest, ALeaseKeepsARunToOneVerifierUntilItRunsOut) {
  auto id = store->submit(submission(alice, "Alice", 300, "run")).id;
  auto job = store->take("killed", 30);
  ASSERT_TRUE(job);
  EXPECT_EQ(job->recording, "run");
  EXPECT_EQ(job->claim.distance, 300);
  EXPECT_EQ(job->attempts, 1);
  EXPECT_FALSE(store->take("other", 30));  // held
  EXPECT_EQ(store->status(id)->status, "pending");

  now += 31;  // the first verifier died mid-run: its lease runs out and the run is taken up again
  auto retry = store->take("other", 30);
  ASSERT_TRUE(retry);
  EXPECT_EQ(retry->id, id);
  EXPECT_EQ(retry->attempts, 2);
  // The first one's late verdict is not taken; the second one's is.
  EXPECT_FALSE(store->finish(id, "killed", Verdict{true, "", "{}"}));
  EXPECT_EQ(store->status(id)->status, "pending");
  EXPECT_TRUE(store->finish(id, "other", Verdict{false, "the replay ends at 10 m", ""}));
  EXPECT_FALSE(store->finish(id, "other", Verdict{true, "", "{}"}));  // finished once only
  auto s = store->status(id);
  EXPECT_EQ(s->status, "rejected");
  EXPECT_EQ(s->reason, "the replay ends at 10 m");
  EXPECT_FALSE(store->take("other", 30));
  EXPECT_EQ(store->waiting(), 0);
  EXPECT_EQ(store->board(Board::All, 0, 10).total, 0);
}

TEST_P(StoreTest, NothingIsLostWhenTheServerRestarts) {
  auto waiting = store->submit(submission(alice, "Alice", 100, "waiting")).id;
  auto held = store->submit(submission(bob, "Bob", 200, "held")).id;
  ASSERT_EQ(store->take("w", 30)->id, waiting);
  ASSERT_TRUE(store->finish(waiting, "w", Verdict{true, "", "{}"}));
  ASSERT_EQ(store->take("dies with the server", 30)->id, held);
  store.reset();

  store = open();
  EXPECT_EQ(store->status(waiting)->status, "verified");
  EXPECT_EQ(store->board(Board::All, 0, 10).total, 1);
  // The lease was stored with the run and outlives the restart, so the clock has to pass its 30
  // seconds before another verifier can take it.
  now += 60;
  auto job = store->take("after restart", 30);
  ASSERT_TRUE(job);
  EXPECT_EQ(job->id, held);
  EXPECT_EQ(job->recording, "held");
}

TEST_P(StoreTest, BoardsRankEachPlayersBestAndPageAroundAPlayer) {
  submitAndVerify(alice, "Alice", 300);
  now += 10;
  submitAndVerify(bob, "Bob", 500);
  now += 10;
  submitAndVerify(carol, "Carol", 300);  // ties Alice, later: ranked after her
  now += 10;
  submitAndVerify(alice, "Alice", 200);  // worse than her best: the board keeps 300
  now += 10;
  long long best = submitAndVerify(carol, "Carol R.", 400);  // better: replaces hers, and the name changes

  Page page = store->board(Board::All, 0, 10);
  ASSERT_EQ(page.total, 3);
  ASSERT_EQ(page.entries.size(), 3u);
  EXPECT_EQ(page.entries[0].name, "Bob");
  EXPECT_EQ(page.entries[1].name, "Carol R.");
  EXPECT_EQ(page.entries[1].run, best);
  EXPECT_EQ(page.entries[1].distance, 400);
  EXPECT_EQ(page.entries[2].name, "Alice");
  EXPECT_EQ(page.entries[2].distance, 300);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(page.entries[i].rank, i + 1);
  EXPECT_EQ(page.entries[0].levels, R"({"cannon":1,"gun":1,"car":1,"rocket":1})");

  // Offset 1 and one row: the rank is the place on the whole board, 2, not the place on the page.
  Page second = store->board(Board::All, 1, 1);
  ASSERT_EQ(second.entries.size(), 1u);
  EXPECT_EQ(second.entries[0].rank, 2);
  EXPECT_EQ(second.entries[0].name, "Carol R.");

  auto mine = store->best(Board::All, alice.publicHex);
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->rank, 3);
  EXPECT_FALSE(store->best(Board::All, makeKeyPair().publicHex));
}

TEST_P(StoreTest, APlayerWhoEqualsTheirOwnBestKeepsTheRankOfTheirFirstRun) {
  const long long first = submitAndVerify(alice, "Alice", 300);
  now += 10;
  submitAndVerify(bob, "Bob", 300);  // ties Alice, later: ranked after her
  now += 10;
  submitAndVerify(alice, "Alice", 300);  // equals her best: her entry stays the first run's
  // Were Alice's entry moved to her later run, Bob's 300 would be the older of the two and he
  // would rank first. This must hold on each board, as each keeps a best of its own.
  for (Board b : {Board::Today, Board::Week, Board::All}) {
    Page page = store->board(b, 0, 10);
    ASSERT_EQ(page.entries.size(), 2u);
    EXPECT_EQ(page.entries[0].name, "Alice");
    EXPECT_EQ(page.entries[0].run, first);
    EXPECT_EQ(page.entries[1].name, "Bob");
    EXPECT_EQ(store->best(b, alice.publicHex)->rank, 1);
    EXPECT_EQ(store->best(b, bob.publicHex)->rank, 2);
  }
}

TEST_P(StoreTest, AroundAPlayerIsThePageWithThemInTheMiddle) {
  std::vector<KeyPair> players(9);
  for (int i = 0; i < 9; ++i) {
    players[i] = makeKeyPair();
    submitAndVerify(players[i], "P" + std::to_string(i), 1000 - i * 10);  // P0 first ... P8 last
  }
  // Pages hold three rows and P4 has rank 5, so ranks 4 to 6 are shown. At the ends the page is
  // shifted, not cut: P0 gets ranks 1 to 3, and P8, with rank 9, gets 7 to 9 instead of a page
  // with an empty last row.
  struct Case {
    int player;
    long long firstRank;
  } cases[] = {{4, 4}, {0, 1}, {8, 7}};
  for (auto c : cases) {
    Page page = store->board(Board::All, 0, 3, players[c.player].publicHex);
    ASSERT_FALSE(page.entries.empty());
    EXPECT_EQ(page.entries[0].rank, c.firstRank) << "around P" << c.player;
    bool there = false;
    for (auto& e : page.entries) there = there || e.key == players[c.player].publicHex;
    EXPECT_TRUE(there) << "around P" << c.player;
  }
  Page nobody = store->board(Board::All, 0, 3, makeKeyPair().publicHex);  // not on the board: the top
  ASSERT_EQ(nobody.entries.size(), 3u);
  EXPECT_EQ(nobody.entries[0].rank, 1);
}

TEST_P(StoreTest, EveryPageAndRankAgreesWithTheBoardSortedInFull) {
  // Distances crowded into a few metres (ties) and spread over thousands, and players who improve later.
  std::mt19937 random(5);
  struct Run {
    std::string key;
    long long distance, order;
  };
  std::vector<KeyPair> players(40);
  // A plain model of the board, kept beside the store: each player's best run and the order in
  // which it was sent. The seed is fixed, so each test run draws the same distances.
  std::map<std::string, Run> best;
  long long order = 0;
  for (int round = 0; round < 2; ++round)
    for (auto& p : players) {
      if (round == 1 && random() % 2) continue;
      if (round == 0) p = makeKeyPair();
      long long d = (long long)(random() % 2 ? random() % 40 : random() % 3000);
      submitAndVerify(p, "P", d);
      ++order;
      now += 1;
      auto it = best.find(p.publicHex);
      // Only a greater distance replaces the entry. An equal one keeps the earlier order number,
      // which is what settles ties in the sort below.
      if (it == best.end() || d > it->second.distance) best[p.publicHex] = Run{p.publicHex, d, order};
    }
  std::vector<Run> sorted;
  for (auto& [k, r] : best) sorted.push_back(r);
  std::sort(sorted.begin(), sorted.end(), [](const Run& a, const Run& b) {
    return a.distance != b.distance ? a.distance > b.distance : a.order < b.order;
  });
  // Steps of 3 with pages of 5 make the pages overlap, so a row lost or repeated at a page's edge
  // shows up. With 40 players, offset 36 gives 4 rows, 39 gives 1, and 42 lies past the end: no
  // rows, yet the total is still 40.
  for (long long offset = 0; offset <= 42; offset += 3) {
    Page page = store->board(Board::All, offset, 5);
    ASSERT_EQ(page.total, (long long)sorted.size());
    for (size_t i = 0; i < page.entries.size(); ++i) {
      ASSERT_LT(offset + i, sorted.size());
      EXPECT_EQ(page.entries[i].key, sorted[offset + i].key) << "offset " << offset << " row " << i;
      EXPECT_EQ(page.entries[i].rank, offset + (long long)i + 1);
    }
    // The sizes are unsigned, so the comparison comes before the subtraction: 40 - 42 would wrap
    // to a huge number instead of giving no rows.
    EXPECT_EQ(page.entries.size(), std::min<size_t>(5, sorted.size() > size_t(offset) ? sorted.size() - offset : 0));
  }
  for (size_t i = 0; i < sorted.size(); ++i) {
    auto mine = store->best(Board::All, sorted[i].key);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->rank, (long long)i + 1);
    EXPECT_EQ(mine->distance, sorted[i].distance);
  }
}

TEST_P(StoreTest, TodayAndThisWeekStartAfreshWhileAllTimeKeepsEverything) {
  submitAndVerify(alice, "Alice", 900);  // Friday
  now += 86400;                          // Saturday: a new day, the same week
  submitAndVerify(bob, "Bob", 100);
  EXPECT_EQ(store->board(Board::Today, 0, 10).total, 1);
  EXPECT_EQ(store->board(Board::Today, 0, 10).entries[0].name, "Bob");
  EXPECT_EQ(store->board(Board::Week, 0, 10).total, 2);
  // Three days after the first run both short boards are empty, although nobody has sent anything
  // since: the clock alone starts the new period.
  now += 2 * 86400;  // Monday: a new week
  EXPECT_EQ(store->board(Board::Today, 0, 10).total, 0);
  EXPECT_EQ(store->board(Board::Week, 0, 10).total, 0);
  EXPECT_EQ(store->board(Board::All, 0, 10).total, 2);
}

TEST_P(StoreTest, TwoVerifiersNeverTakeTheSameRun) {
  constexpr int kRuns = 40;
  for (int i = 0; i < kRuns; ++i) store->submit(submission(alice, "Alice", i, "run " + std::to_string(i)));
  std::mutex mutex;
  // A multiset keeps repeats. A run taken twice would make 41 entries here but still 40 in the set
  // below, so the two sizes together show that each run was taken exactly once.
  std::multiset<long long> taken;
  auto verifier = [&](std::string name) {
    auto mine = open(1);  // each its own connection, as separate processes have
    // The runs are all Alice's and go out one at a time, so a verifier may find nothing while
    // another holds one, and leave. The holder takes again after it finishes, so the queue is
    // still emptied.
    while (auto job = mine->take(name, 30)) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        taken.insert(job->id);
      }
      EXPECT_TRUE(mine->finish(job->id, name, Verdict{true, "", "{}"}));
    }
  };
  std::thread a(verifier, "a"), b(verifier, "b"), c(verifier, "c");
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(taken.size(), size_t(kRuns));
  EXPECT_EQ(std::set<long long>(taken.begin(), taken.end()).size(), size_t(kRuns));
  EXPECT_EQ(store->waiting(), 0);
}

TEST_P(StoreTest, APlayersRunsAreTakenInOrderOneAtATime) {
  const long long a1 = store->submit(submission(alice, "Alice", 10, "alice one")).id;
  const long long a2 = store->submit(submission(alice, "Alice", 20, "alice two")).id;
  const long long b1 = store->submit(submission(bob, "Bob", 30, "bob one")).id;
  auto first = store->take("w1", 30);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->id, a1);
  EXPECT_EQ(first->player, alice.publicHex);
  // Alice's second waits for her first: her chain is replayed in order. Bob's does not.
  auto second = store->take("w2", 30);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->id, b1);
  // Nothing is free: Alice's first and Bob's are held, and Alice's second waits behind her first,
  // although it was sent before Bob's.
  EXPECT_FALSE(store->take("w3", 30));
  // A rejection frees the next run as a pass would: what the second waits for is the end of the
  // first, not its success.
  ASSERT_TRUE(store->finish(a1, "w1", Verdict{false, "the replay ends at 3 m", ""}));
  auto third = store->take("w3", 30);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->id, a2);
}

TEST_P(StoreTest, APlayersProvedProgressMovesOnOnlyFromWhereItWas) {
  // Leaves the run leased to "w", for the caller to finish with the verdict under test. Each call
  // needs a recording text of its own, or the run would be a duplicate. The lambda returns a
  // value, so it cannot use ASSERT and checks the job with `if` before reading it.
  auto run = [&](const std::string& recording, const std::vector<std::string>& segments) {
    const long long id = store->submit(submission(alice, "Alice", 10, recording, segments)).id;
    auto job = store->take("w", 30);
    EXPECT_TRUE(job && job->id == id);
    if (job) {
      EXPECT_EQ(job->segments, segments);
    }
    return id;
  };
  EXPECT_FALSE(store->chain(alice.publicHex));
  Verdict v{true, "", "{}"};
  v.proved = true;
  // In order: the head reached, the state there, the number of segments, the credits, and the
  // segments this verdict makes known. Alice has no chain yet, so chainFrom is left unset.
  v.chain = Chain{"h2", {{"coins", 700}, {"cannon", 2}}, 2, 5000, {"h1", "h2"}};
  ASSERT_TRUE(store->finish(run("first", {"before first"}), "w", v));
  // The segments replayed are known from now on, whichever is the last.
  EXPECT_TRUE(store->knowsSegment(alice.publicHex, "h1"));
  EXPECT_TRUE(store->knowsSegment(alice.publicHex, "h2"));
  EXPECT_FALSE(store->knowsSegment(alice.publicHex, "h9"));
  EXPECT_FALSE(store->knowsSegment(bob.publicHex, "h1"));
  auto held = store->chain(alice.publicHex);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->head, "h2");
  EXPECT_EQ(held->state, (std::map<std::string, long long>{{"coins", 700}, {"cannon", 2}}));
  EXPECT_EQ(held->segments, 2);
  EXPECT_EQ(held->credits, 5000);
  EXPECT_TRUE(store->status(1)->proved);
  EXPECT_TRUE(store->best(Board::All, alice.publicHex)->proved);
  EXPECT_EQ(store->best(Board::All, alice.publicHex)->credits, 5000);
  // The segments of a finished run are not kept: the progress they made is.
  EXPECT_TRUE(openDatabase(where())->run("SELECT run FROM segments").empty());
  // A verdict that went on from another head than the one held changes nothing.
  v.chain = Chain{"h9", {{"coins", 1}}, 9, 0, {"h9"}};
  // The chain held ends at h2, so progress that starts from h1 does not follow on from it. finish
  // still returns true, because the run's verdict stands by itself; only the chain and the
  // segments offered with it are left out.
  v.chainFrom = "h1";
  ASSERT_TRUE(store->finish(run("second", {}), "w", v));
  EXPECT_EQ(store->chain(alice.publicHex)->head, "h2");
  EXPECT_FALSE(store->knowsSegment(alice.publicHex, "h9"));
  v.chain = Chain{"h3", {{"coins", 900}}, 3, 5000, {}};
  v.chainFrom = "h2";
  ASSERT_TRUE(store->finish(run("third", {}), "w", v));
  EXPECT_EQ(store->chain(alice.publicHex)->head, "h3");
  EXPECT_EQ(store->chain(alice.publicHex)->state.at("coins"), 900);
}

TEST_P(StoreTest, ARecordingIsKeptCompressedAndComesBackWhole) {
  // A run's worth of aiming: a touch moved a little every frame, a hash every second.
  std::string recording = "kobi-run 1\n";
  // The touches repeat every 35 frames (7 times 5), so they pack well. The 300 hashes, one for
  // each 60 frames, hardly pack at all and keep the sample from being too easy.
  for (int frame = 0; frame < 18000; ++frame) {
    recording += "t d " + std::to_string(frame % 7 - 3) + " " + std::to_string(frame % 5 - 2) + "\nf 1\n";
    if (frame % 60 == 59) recording += "h " + sha256Hex(std::to_string(frame)).substr(0, 16) + "\n";
  }
  auto id = store->submit(submission(alice, "Alice", 300, recording)).id;
  auto stored = openDatabase(where())->run("SELECT size, data FROM recordings WHERE run = ?", {Value(id)});
  ASSERT_FALSE(stored.empty());
  // The size column holds the length before compression, while the data column holds the packed
  // bytes.
  EXPECT_EQ(stored.at(0, 0), std::to_string(recording.size()));
  EXPECT_LT(stored.at(0, 1).size(), recording.size() / 5);
  auto job = store->take("w", 30);
  ASSERT_TRUE(job);
  EXPECT_EQ(job->recording, recording);
}

TEST_P(StoreTest, RecordingsAreKeptWhileOnABoardOrAmongThePlayersLastFew) {
  // Alice's runs, each verified before the next: her best holds the boards, her last three are kept.
  std::vector<long long> runs;
  for (long long d : {100, 200, 300, 400, 50}) runs.push_back(submitAndVerify(alice, "Alice", d));
  // No prune is called: finishing a run already drops what the player no longer needs. The 400 m
  // run is both her best and one of her last three here. After three more runs only the boards
  // keep it, and the 50 m run, on no board and no longer recent, goes.
  EXPECT_EQ(kept(), (std::set<long long>{runs[2], runs[3], runs[4]}));
  for (long long d : {10, 20, 30}) runs.push_back(submitAndVerify(alice, "Alice", d));
  EXPECT_EQ(kept(), (std::set<long long>{runs[3], runs[5], runs[6], runs[7]}));  // 400 m holds the boards

  // A rejected run's recording goes at once; a waiting run's stays however long it waits.
  auto waiting = store->submit(submission(carol, "Carol", 10, "waiting")).id;
  auto bad = store->submit(submission(bob, "Bob", 10, "rejected")).id;
  ASSERT_EQ(store->take("w", 30)->id, waiting);
  ASSERT_EQ(store->take("w2", 30)->id, bad);
  ASSERT_TRUE(store->finish(bad, "w2", Verdict{false, "the replay ends at 3 m", ""}));
  EXPECT_EQ(kept().count(bad), 0u);
  // Carol's run is taken but not finished. It holds no board, yet a sweep must leave it, or there
  // would be nothing to replay.
  EXPECT_EQ(store->prune(1000), 0);
  EXPECT_EQ(kept().count(waiting), 1u);
}

TEST_P(StoreTest, ARunThatHeldOnlyThisWeeksBoardIsPrunedWhenTheWeekEnds) {
  const long long best = submitAndVerify(carol, "Carol", 900);  // all time
  now += 7 * 86400;                                               // the next Friday: a new day and week
  // 100 m is far below her 900, but that run belongs to the week before, so this one leads today's
  // and this week's boards. The three shorter runs after it push it out of her last three, so that
  // the boards alone keep its recording.
  const long long weekly = submitAndVerify(carol, "Carol", 100);
  for (long long d : {10, 20, 30}) submitAndVerify(carol, "Carol", d);
  EXPECT_EQ(kept().count(weekly), 1u) << "today's and this week's best";
  now += 86400;  // Saturday: still this week's best
  EXPECT_EQ(store->prune(1000), 0);
  EXPECT_EQ(kept().count(weekly), 1u);
  now += 2 * 86400;  // Monday: on no board now shown, and not among her last three
  // The period ended without a new run from her, so no finish has cleaned up and the sweep has to
  // find the recording.
  EXPECT_EQ(store->prune(1000), 1);
  EXPECT_EQ(kept().count(weekly), 0u);
  EXPECT_EQ(kept().count(best), 1u);
  EXPECT_EQ(store->best(Board::All, carol.publicHex)->run, best);
}

TEST_P(StoreTest, TheSweepLooksAtABoundedNumberAndComesRoundAgain) {
  std::vector<long long> weekly;
  const std::pair<KeyPair*, std::string> players[] = {{&alice, "Alice"}, {&bob, "Bob"}, {&carol, "Carol"}};
  for (auto& [keys, name] : players) submitAndVerify(*keys, name, 900);
  now += 7 * 86400;
  for (auto& [keys, name] : players) {
    weekly.push_back(submitAndVerify(*keys, name, 100));
    for (long long d : {10, 20, 30}) submitAndVerify(*keys, name, d);
  }
  now += 7 * 86400;  // the weekly runs hold nothing now
  // Five recordings for each player, 15 in all: the 900 m best, the weekly run and the last three.
  // The weekly ones are due to go, which leaves 12.
  const size_t before = kept().size();
  long long pruned = 0;
  // A step may meet only recordings that must stay and return 0 while others are still due, so the
  // loop does not stop at a zero. The limit of 20 steps keeps a sweep that never comes round from
  // hanging the test.
  for (int step = 0; step < 20 && pruned < 3; ++step) {
    const long long n = store->prune(2);
    EXPECT_LE(n, 2);
    pruned += n;
  }
  EXPECT_EQ(pruned, 3);
  EXPECT_EQ(kept().size(), before - 3);
  for (long long id : weekly) EXPECT_EQ(kept().count(id), 0u);
}

TEST(Periods, DaysAndMondayWeeksInUtc) {
  // Midnight at the start of a Friday. `sunday` is the last second of that week and `monday` the
  // second after it, so the checks sit right on the edge: one second moves the week on by one.
  // 86399 is likewise the last second of a day.
  const long long friday = 1'798'761'600, sunday = friday + 2 * 86400 + 86399, monday = friday + 3 * 86400;
  EXPECT_EQ(Store::periodOf(Board::Today, friday) + 1, Store::periodOf(Board::Today, friday + 86400));
  EXPECT_EQ(Store::periodOf(Board::Today, friday + 86399), Store::periodOf(Board::Today, friday));
  EXPECT_EQ(Store::periodOf(Board::Week, friday), Store::periodOf(Board::Week, sunday));
  EXPECT_EQ(Store::periodOf(Board::Week, sunday) + 1, Store::periodOf(Board::Week, monday));
  EXPECT_EQ(Store::periodOf(Board::All, friday), Store::periodOf(Board::All, monday));
}

// A TEST_P suite runs only for the parameters it is instantiated with, so the StoreTest tests
// depend on this line. Periods needs no database and is a plain TEST.
BACKENDS(StoreTest);
