// The HTTP API end to end on both databases: a real server on a loopback port, a real client,
// verification through the queue.
#include <httplib.h>
#include <jansson.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include <set>

#include "api.h"
#include "compress.h"
#include "run_ids.h"
#include "backends.h"
#include "fake_replayer.h"

using namespace scores;

namespace {

// Takes one HTTP answer apart. Status 0 with a null body means that no response came. The jansson
// getters accept null, so a missing member or body reads as a null text or the number 0; a check
// against 0 therefore cannot tell a missing number from a real zero.
struct Answer {
  int status = 0;
  // The destructor drops this reference. Answers travel in a unique_ptr so that it happens once,
  // and what text() returns points into this tree: copy it into a std::string if it must outlive
  // the Answer.
  json_t* body = nullptr;  // owned
  ~Answer() { json_decref(body); }
  const char* text(const char* key) const { return json_string_value(json_object_get(body, key)); }
  long long number(const char* key) const { return json_integer_value(json_object_get(body, key)); }
};

// Runs the server on a thread of its own and talks to it over HTTP, while the test thread also
// reaches into the same store directly. Verification happens in the test thread, when a test calls
// verifyAll(), so a run stays pending for as long as the test wants it to.
class ApiTest : public Backend {
 protected:
  void SetUp() override {
    // The server answers an oversized body before it is sent and closes: the client's write
    // then fails, which is no reason to end the test program.
    signal(SIGPIPE, SIG_IGN);
    Backend::SetUp();
    // A skip in the base class returns from the base's SetUp alone, so it has to be asked about
    // here. TearDown still runs after a skip; stop() then finds no api and returns.
    if (IsSkipped()) return;
    store = open(4);
    start(ApiOptions{});
  }
  void TearDown() override {
    stop();
    Backend::TearDown();
  }
  // Port 0 lets the system choose a free port, and bind() hands back the one chosen. Binding comes
  // before the thread starts, so the port is known when the client is made. A failed ASSERT leaves
  // this function but not its caller. Call stop() before starting again: assigning to a thread
  // that is still joinable ends the program.
  void start(ApiOptions options) {
    api = std::make_unique<Api>(*store, options);
    port = api->bind("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    serving = std::thread([this] { api->serve(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
  }
  // The order matters: stop() lets serve() return, join() waits for that, and then the Api the
  // thread was using may be destroyed. Resetting the pointer makes a second call harmless, which a
  // test that stops the server itself relies on when TearDown comes.
  void stop() {
    if (!api) return;
    api->stop();
    serving.join();
    api.reset();
  }
  std::unique_ptr<Answer> post(const std::string& body) {
    return answer(client->Post("/v1/runs", body, "application/json"));
  }
  std::unique_ptr<Answer> get(const std::string& path) { return answer(client->Get(path.c_str())); }
  // With no response the Answer keeps status 0, so the caller's status check fails instead of a
  // null result being read. Each response that passes through here must be JSON, refusals
  // included; a site file or a recording has to be fetched with the client directly.
  std::unique_ptr<Answer> answer(httplib::Result res) {
    auto a = std::make_unique<Answer>();
    if (!res) return a;
    a->status = res->status;
    a->body = json_loads(res->body.c_str(), 0, nullptr);
    EXPECT_TRUE(a->body) << "not JSON: " << res->body;
    return a;
  }
  // Submits a signed run and returns the id the server gave it, which is 0 if the answer holds
  // none. The claim fills both claimed numbers, while the recording text says what the replay will
  // find, so a test can make the two disagree. Two runs need different recording texts, or the
  // second is refused as a repeat.
  long long submitted(const KeyPair& keys, const std::string& name, long long claim, const std::string& recording) {
    auto a = post(submissionBody(keys, name, {claim, claim}, fakeRecording(keys.publicHex, recording)));
    EXPECT_EQ(a->status, 202) << (a->body ? json_dumps(a->body, 0) : "");
    return a->number("id");
  }
  // Plays the verifier on the test's own thread until step() reports nothing more to do. What was
  // submitted before the call has its verdict afterwards, with no waiting or polling.
  void verifyAll() {
    Worker worker(*store, replayer, "test verifier", 30);
    while (worker.step()) {
    }
  }

  // Members are destroyed in reverse order, so the Api goes before the store it was built on. The
  // key pairs are made anew for each test, since every test gets its own fixture object.
  std::unique_ptr<Store> store;
  std::unique_ptr<Api> api;
  std::unique_ptr<httplib::Client> client;
  std::thread serving;
  int port = 0;
  FakeReplayer replayer;
  KeyPair alice = makeKeyPair(), bob = makeKeyPair();
};

}  // namespace

// Two players' runs go through submission, replay and ranking. Alice's 300 stands below Bob's 500,
// so she is second on each board, and her name carries quotes, a backslash and markup to show that
// it survives the JSON both ways.
TEST_P(ApiTest, AVerifiedRunAppearsOnTheBoardsWithItsRank) {
  long long mine = submitted(alice, "Al \"the\" <b>\\ce</b>", 300, "distance=300 score=300 gun=2 car=3");
  long long theirs = submitted(bob, "Bob", 500, "distance=500 score=500");
  EXPECT_STREQ(get("/v1/runs/" + std::to_string(mine))->text("status"), "pending");

  verifyAll();
  auto status = get("/v1/runs/" + std::to_string(mine));
  EXPECT_EQ(status->status, 200);
  EXPECT_STREQ(status->text("status"), "verified");
  EXPECT_EQ(status->number("rank"), 2);
  EXPECT_STREQ(get("/v1/runs/" + std::to_string(theirs))->text("status"), "verified");

  for (const char* board : {"today", "week", "all"}) {
    auto page = get(std::string("/v1/boards/") + board);
    ASSERT_EQ(page->status, 200) << board;
    EXPECT_EQ(page->number("total"), 2) << board;
    json_t* entries = json_object_get(page->body, "entries");
    ASSERT_EQ(json_array_size(entries), 2u) << board;
    json_t* second = json_array_get(entries, 1);
    EXPECT_EQ(json_integer_value(json_object_get(second, "rank")), 2);
    EXPECT_STREQ(json_string_value(json_object_get(second, "name")), "Al \"the\" <b>\\ce</b>");  // escaped and back
    EXPECT_EQ(json_integer_value(json_object_get(second, "distance")), 300);
    EXPECT_TRUE(json_is_true(json_object_get(second, "verified")));
    json_t* levels = json_object_get(second, "levels");
    EXPECT_EQ(json_integer_value(json_object_get(levels, "gun")), 2);
    EXPECT_EQ(json_integer_value(json_object_get(levels, "car")), 3);
    // The recording names a gun and a car level but no cannon, and the board still lists the
    // cannon, at level 1.
    EXPECT_EQ(json_integer_value(json_object_get(levels, "cannon")), 1);
    EXPECT_STREQ(json_string_value(json_object_get(second, "at")), isoTime(now).c_str());
    EXPECT_STREQ(json_string_value(json_object_get(json_array_get(entries, 0), "name")), "Bob");
  }
  // A page of one entry would start with Bob at rank 1. Asking for the page around Alice's key
  // moves it to her entry, so rank 2 comes first.
  auto around = get("/v1/boards/all?limit=1&around=" + alice.publicHex);
  EXPECT_EQ(json_integer_value(json_object_get(json_array_get(json_object_get(around->body, "entries"), 0), "rank")), 2);
  auto best = get("/v1/players/" + alice.publicHex);
  EXPECT_EQ(json_integer_value(json_object_get(json_object_get(json_object_get(best->body, "best"), "all"), "rank")), 2);
}

// Each case spoils one thing in a submission that would otherwise pass, and expects both the
// status and a telling piece of the reason.
TEST_P(ApiTest, RefusedSubmissionsSayWhyAndStoreNothing) {
  long long first = submitted(alice, "Alice", 300, "distance=300 score=300");
  // The extra word makes this recording differ from the first one. Without it the cases built from
  // this body could be refused as repeats instead of for their own fault.
  std::string good = submissionBody(alice, "Alice", {300, 300},
                                    fakeRecording(alice.publicHex, "distance=300 score=300 other"));
  std::string forged = good;
  // The text replaced is 14 characters long, the same as its replacement, so the body stays
  // well-formed JSON. The claim changed after signing, hence 401.
  forged.replace(forged.find("\"distance\":300"), 14, "\"distance\":900");
  std::string asBob = good;
  // A public key is 64 hex digits. The signature no longer fits the key either, yet 400 is
  // expected and not 401: the mismatch between the recording and the key is what gets reported.
  asBob.replace(asBob.find(alice.publicHex), 64, bob.publicHex);
  struct Case {
    const char* what;
    std::string body;
    int status;
    const char* reason;
  } cases[] = {
      {"a changed claim", forged, 401, "signature"},
      {"another player's key", asBob, 400, "another player's run"},  // the recording names Alice
      {"a truncated body", good.substr(0, good.size() - 40), 400, "JSON"},
      {"an oversized body", std::string(kMaxBodyBytes + 10, 'x'), 413, "too large"},
      {"a replayed submission",
       submissionBody(alice, "Alice", {300, 300}, fakeRecording(alice.publicHex, "distance=300 score=300")),
       409, "submitted before"},
  };
  for (const auto& c : cases) {
    auto a = post(c.body);
    EXPECT_EQ(a->status, c.status) << c.what;
    // This must stop the test when there is no error text, because the next line builds a
    // std::string from the pointer and that may not be null.
    ASSERT_TRUE(a->text("error")) << c.what;
    EXPECT_NE(std::string(a->text("error")).find(c.reason), std::string::npos) << c.what << ": " << a->text("error");
  }
  EXPECT_EQ(store->waiting(), 1);  // the first one only
  EXPECT_FALSE(store->status(first + 1));
}

// What the game cannot have written is refused as it comes in: nothing stored, nothing replayed.
TEST_P(ApiTest, ARecordingThatIsNoRunIsRefusedAtTheDoorWithItsReason) {
  host::Recording drummed;
  drummed.version = "test";
  drummed.player = alice.publicHex;
  drummed.width = 960;
  drummed.height = 640;
  drummed.steps.assign(60, 1.0f / 60);
  // Forty touches begin with no step of their own set, so they fall before the same frame. The
  // finger numbers run from 0 to 9 four times over, and no touch is ever lifted.
  for (int i = 0; i < 40; ++i) {
    host::RunEvent touch;
    touch.x = touch.y = 100;
    touch.finger = i % 10;
    touch.phase = host::RunEvent::Phase::Began;
    drummed.events.push_back(touch);
  }
  const std::string whole = fakeRecording(alice.publicHex, "distance=300 score=300");
  // The spoilt copies derive from a recording that is sound as a whole. Turning "steps" into
  // "stops" keeps the length, so the changed word alone makes it unreadable; the search starts
  // from the line break to hit the word at the start of its line.
  struct Case {
    const char* what;
    std::string recording;
    const char* reason;
  } cases[] = {
      {"bytes that are no recording", "distance=300 score=300", "the recording is not a run"},
      {"a recording cut short", whole.substr(0, whole.size() - 12), "the recording is not a run"},
      {"a recording with a line spoilt", std::string(whole).replace(whole.find("\nsteps") + 1, 5, "stops"),
       "the recording is not a run"},
      {"more touches in a frame than fingers make", host::writeRecording(drummed),
       "touches and presses before one frame"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The body is signed properly by Alice herself, so neither the key nor the signature can be
    // the cause of the 400.
    auto a = post(submissionBody(alice, "Alice", {300, 300}, c.recording));
    EXPECT_EQ(a->status, 400);
    ASSERT_TRUE(a->text("error"));
    EXPECT_NE(std::string(a->text("error")).find(c.reason), std::string::npos) << a->text("error");
  }
  EXPECT_EQ(store->waiting(), 0);
  // The worker is given its chance, and a replay count of 0 then proves that nothing had been
  // queued. The first stored run would have had the database id 1.
  verifyAll();
  EXPECT_EQ(replayer.replays, 0);
  EXPECT_FALSE(store->status(1));
}

// These submissions are accepted with 202, because their faults show only when the recording is
// replayed. The first claims 400 where the replay ends at 300; the others claim the right distance
// but start from a cannon level or a coin balance that is not allowed.
TEST_P(ApiTest, RunsTheReplayDoesNotBearOutAreRejectedWithTheReason) {
  struct Case {
    const char* what;
    long long claim;
    const char* recording;
    const char* reason;
  } cases[] = {
      {"a claim past the replay", 400, "distance=300 score=300", "ends at 300 m, not the 400 m claimed"},
      {"a level past the top", 300, "distance=300 score=300 cannon=5", "starting cannon of 5"},
      {"a negative balance", 300, "distance=300 score=300 coins=-20", "starting coins of -20"},
  };
  std::vector<long long> ids;
  // Ids are collected in the order of the cases, so one index serves both lists after a single
  // round of verification.
  for (const auto& c : cases) ids.push_back(submitted(alice, "Alice", c.claim, c.recording));
  verifyAll();
  for (size_t i = 0; i < ids.size(); ++i) {
    auto a = get("/v1/runs/" + std::to_string(ids[i]));
    EXPECT_STREQ(a->text("status"), "rejected") << cases[i].what;
    EXPECT_NE(std::string(a->text("reason")).find(cases[i].reason), std::string::npos)
        << cases[i].what << ": " << a->text("reason");
  }
  EXPECT_EQ(get("/v1/boards/all")->number("total"), 0);
}

TEST_P(ApiTest, ANewNameShowsOnTheBoardsAtOnceOnlyWhenThePlayerSignedIt) {
  submitted(alice, "Alice", 300, "distance=300 score=300");
  verifyAll();
  auto rename = [&](const std::string& key, const std::string& body) {
    return answer(client->Post(("/v1/players/" + key + "/name").c_str(), body, "application/json"));
  };
  // Each row breaks one condition. Bob's valid signature does not open Alice's name (401); twice
  // the allowed skew is surely outside it (400); a name of one zero-width space is empty once
  // cleaned (400); Bob signs correctly but has submitted no run, so there is no player to rename
  // (404).
  struct Case {
    const char* what;
    std::string key, body;
    int status;
  } refused[] = {
      {"signed by another player", alice.publicHex, renameBody(bob, "Mallory", now), 401},
      {"chosen long ago (sent again)", alice.publicHex, renameBody(alice, "Old name", now - 2 * kRenameSkew), 400},
      {"a member missing", alice.publicHex, R"({"name":"X","signature":"00"})", 400},
      {"nothing left of the name", alice.publicHex, renameBody(alice, "\u200b", now), 400},
      {"a player never seen", bob.publicHex, renameBody(bob, "Bob", now), 404},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rename(c.key, c.body)->status, c.status);
  }
  // Returns a copy of the first entry's name, since the page that owns the text is gone when the
  // lambda ends.
  auto board = [&] {
    auto page = get("/v1/boards/all");
    return std::string(json_string_value(json_object_get(json_array_get(json_object_get(page->body, "entries"), 0), "name")));
  };
  EXPECT_EQ(board(), "Alice");
  // Spaces at the ends are dropped and those inside shrink to one, giving "Alice the Quick". The
  // board is read again with no verification in between: the new name does not wait for another
  // run.
  auto done = rename(alice.publicHex, renameBody(alice, "  Alice   the Quick ", now));
  EXPECT_EQ(done->status, 200);
  EXPECT_STREQ(done->text("name"), "Alice the Quick");
  EXPECT_EQ(board(), "Alice the Quick");
}

// A change must carry a time strictly later than the last one accepted. The times run now-60
// (taken), now-60 (409), now (taken), now-60 (409), now (409, since equal is not later) and now+1
// (taken). The cases build on each other, so their order cannot be changed.
TEST_P(ApiTest, ANameChangeSentAgainOrOlderThanTheLastIsRefused) {
  stop();
  ApiOptions options;
  options.submissionBurst = 20;  // more changes than a player's usual allowance
  start(options);
  submitted(alice, "Alice", 300, "distance=300 score=300");
  verifyAll();
  auto name = [&] { return std::string(get("/v1/players/" + alice.publicHex)->text("name")); };
  const std::string captured = renameBody(alice, "Alice Two", now - 60);
  struct Case {
    const char* what;
    std::string body;
    int status;
    const char* name;  // the player's name afterwards
  } cases[] = {
      {"a change", captured, 200, "Alice Two"},
      {"the same change sent again", captured, 409, "Alice Two"},
      {"a later one", renameBody(alice, "Alice Three", now), 200, "Alice Three"},
      {"the first played back", captured, 409, "Alice Three"},
      {"one signed in the same second", renameBody(alice, "Alice Four", now), 409, "Alice Three"},
      {"one signed after", renameBody(alice, "Alice Five", now + 1), 200, "Alice Five"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto a = answer(
        client->Post(("/v1/players/" + alice.publicHex + "/name").c_str(), c.body, "application/json"));
    EXPECT_EQ(a->status, c.status);
    EXPECT_EQ(name(), c.name);
  }
}

TEST_P(ApiTest, AProvedProgressIsReadOnlyWithItsPlayersSignature) {
  auto read = [&](const std::string& key, const std::string& body) {
    return answer(client->Post(("/v1/players/" + key + "/progress").c_str(), body, "application/json"));
  };
  EXPECT_EQ(read(alice.publicHex, progressRequestBody(alice, now))->status, 404);  // nothing proved yet
  // The proved chain is put in through the store directly, not by the fake replayer. The steps
  // have to follow the queue's own order: submit, take as worker "w", then finish under that same
  // name.
  const long long id = store->submit(submission(alice, "Alice", 300, "distance=300 score=300")).id;
  ASSERT_TRUE(store->take("w", 30));
  Verdict v{true, "", "{}"};
  v.chain = Chain{std::string(64, 'a'), {{"cannon", 2}, {"coins", 700}}, 3, 5000, {}};
  ASSERT_TRUE(store->finish(id, "w", v));
  struct Case {
    const char* what;
    std::string body;
    int status;
  } refused[] = {
      {"signed by another player", progressRequestBody(bob, now), 401},
      {"asked long ago (sent again)", progressRequestBody(alice, now - 2 * kRenameSkew), 400},
      {"no signature", R"({"at":1})", 400},
  };
  // A refusal must not leak what it guards, so besides the status each answer is checked to hold
  // no progress member.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    auto a = read(alice.publicHex, c.body);
    EXPECT_EQ(a->status, c.status);
    EXPECT_FALSE(json_object_get(a->body, "progress"));
  }
  // The same request that gave 404 above now succeeds, with the 3 segments, 5000 coins and cannon
  // level 2 of the verdict stored by hand.
  auto mine = read(alice.publicHex, progressRequestBody(alice, now));
  ASSERT_EQ(mine->status, 200);
  EXPECT_EQ(mine->number("segments"), 3);
  EXPECT_EQ(mine->number("credited_coins"), 5000);
  EXPECT_EQ(json_integer_value(json_object_get(json_object_get(mine->body, "progress"), "cannon")), 2);
  // The board shows the run, not the progress.
  auto page = get("/v1/boards/all");
  // The entry is borrowed from the page, so the page must stay alive while it is read.
  json_t* entry = json_array_get(json_object_get(page->body, "entries"), 0);
  EXPECT_FALSE(json_object_get(entry, "progress"));
  EXPECT_EQ(json_integer_value(json_object_get(entry, "credited_coins")), 5000);
}

// Alice's burst of 2 is used up by two runs, so her third gets 429 while Bob's first is queued: 3
// runs wait. Of five board reads the burst of 3 lets three through and refuses 2. The submissions
// before them did not eat into the reads. The reads must follow each other closely, before any
// allowance grows back.
TEST_P(ApiTest, SubmissionsAreLimitedPerPlayerAndReadsPerAddress) {
  stop();
  ApiOptions options;
  options.submissionsPerMinute = 1;
  options.submissionBurst = 2;
  options.readsPerMinute = 60;
  options.readBurst = 3;
  start(options);
  submitted(alice, "Alice", 1, "distance=1 score=1");
  submitted(alice, "Alice", 2, "distance=2 score=2");
  auto third =
      post(submissionBody(alice, "Alice", {3, 3}, fakeRecording(alice.publicHex, "distance=3 score=3")));
  EXPECT_EQ(third->status, 429);
  submitted(bob, "Bob", 3, "distance=3 score=3");  // another player is not held back by Alice
  EXPECT_EQ(store->waiting(), 3);
  int refused = 0;
  for (int i = 0; i < 5; ++i) refused += get("/v1/boards/all")->status == 429;
  EXPECT_EQ(refused, 2);
}

// A name or id that is well formed but leads nowhere gives 404; a value that cannot be right gives
// 400. A limit of 0 or 101 is refused rather than clamped, and 1e3 is not read as a number.
TEST_P(ApiTest, QueriesOutsideTheirBoundsAreRefused) {
  struct Case {
    std::string path;
    int status;
  } cases[] = {
      {"/v1/boards/year", 404},        {"/v1/boards/all?limit=101", 400}, {"/v1/boards/all?limit=0", 400},
      {"/v1/boards/all?offset=-1", 400}, {"/v1/boards/all?offset=1e3", 400}, {"/v1/boards/all?around=me", 400},
      {"/v1/runs/99", 404},            {"/v1/players/xyz", 400},          {"/v1/nothing", 404},
  };
  for (const auto& c : cases) {
    auto a = get(c.path);
    EXPECT_EQ(a->status, c.status) << c.path;
    EXPECT_TRUE(a->text("error")) << c.path;
  }
}

TEST_P(ApiTest, RunIdsCannotBeCountedThroughAndShowStrangersNoMoreThanTheBoard) {
  long long first = submitted(alice, "Alice", 300, "distance=300 score=300");
  long long second = submitted(alice, "Alice", 400, "distance=300 score=300 again");  // a claim the replay refutes
  // Two runs stored one after the other get public ids far apart. The absolute value is taken
  // because the later one may well be the smaller.
  EXPECT_GT(std::llabs(second - first), 1000) << first << " " << second;
  // The database's own ids name nothing outside.
  for (int internal = 1; internal <= 2; ++internal)
    EXPECT_EQ(get("/v1/runs/" + std::to_string(internal))->status, 404) << internal;
  verifyAll();
  auto verified = get("/v1/runs/" + std::to_string(first));
  auto rejected = get("/v1/runs/" + std::to_string(second));
  EXPECT_STREQ(verified->text("status"), "verified");
  EXPECT_EQ(verified->number("distance"), 300);
  EXPECT_EQ(verified->number("rank"), 1);
  EXPECT_STREQ(rejected->text("status"), "rejected");
  EXPECT_TRUE(rejected->text("reason"));
  // The verified run tells its distance and rank but not whose it is. The rejected one, below,
  // does not even repeat its claim, just the reason.
  for (const char* hidden : {"key", "name", "score"}) EXPECT_FALSE(json_object_get(verified->body, hidden)) << hidden;
  for (const char* hidden : {"key", "name", "distance", "score", "levels"})
    EXPECT_FALSE(json_object_get(rejected->body, hidden)) << hidden;
  // A copy of Alice's recording sent again: Alice's client learns its run; Bob learns nothing of hers.
  auto again = post(
      submissionBody(alice, "Alice", {300, 300}, fakeRecording(alice.publicHex, "distance=300 score=300")));
  auto copied =
      post(submissionBody(bob, "Bob", {300, 300}, fakeRecording(alice.publicHex, "distance=300 score=300")));
  EXPECT_EQ(again->status, 409);
  EXPECT_EQ(again->number("id"), first);
  EXPECT_EQ(copied->status, 400);  // her run by its header: refused at the door
  EXPECT_FALSE(json_object_get(copied->body, "id"));
}

// All requests really come from 127.0.0.1. Three reads use up the burst of 2 for the first
// forwarded address. If the header is ignored, the second player shares that spent allowance and
// both reads are refused; if it is believed, both pass.
TEST_P(ApiTest, PlayersBehindATrustedProxyHaveTheirOwnLimits) {
  struct Case {
    const char* what;
    std::vector<std::string> trusted;
    int refusedForOthers;  // of 2 reads (a burst) by a second player after the first used up theirs
  } cases[] = {
      {"no proxy trusted: one address for all", {}, 2},
      {"the proxy trusted", {"127.0.0.1"}, 0},
      {"the proxy's network trusted", {"127.0.0.0/8"}, 0},
      {"another address trusted", {"10.0.0.1"}, 2},
  };
  for (const auto& c : cases) {
    // A new server for each case starts with fresh allowances. Otherwise the second player's two
    // reads in one trusted case would leave nothing for the next.
    stop();
    ApiOptions options;
    options.readsPerMinute = 1;
    options.readBurst = 2;
    options.http.trustedProxies = c.trusted;
    start(options);
    for (int i = 0; i < 3; ++i) client->Get("/v1/boards/all", {{"X-Forwarded-For", "203.0.113.7"}});
    int refused = 0;
    for (int i = 0; i < 2; ++i)
      refused += client->Get("/v1/boards/all", {{"X-Forwarded-For", "198.51.100.9"}})->status == 429;
    EXPECT_EQ(refused, c.refusedForOthers) << c.what;
  }
}

BACKENDS(ApiTest);

// Fetches one recording in each form the server offers. The plain and the packed form share a URL,
// so Vary and separate tags are needed to stop a cache from handing one out in place of the other.
TEST_P(ApiTest, ABoardRunsRecordingIsServedWholeCompressedWhereTakenAndCachedForGood) {
  const std::string recording = fakeRecording(alice.publicHex, "distance=300 score=300 gun=2");
  auto sent = post(submissionBody(alice, "Alice", {300, 300}, recording));
  ASSERT_EQ(sent->status, 202);
  const long long id = sent->number("id");
  verifyAll();
  // The board's entry names the run whose recording it is.
  auto page = get("/v1/boards/all");
  EXPECT_EQ(json_integer_value(json_object_get(json_array_get(json_object_get(page->body, "entries"), 0), "id")), id);

  const std::string path = "/v1/runs/" + std::to_string(id) + "/recording";
  auto plain = client->Get(path.c_str());
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->status, 200);
  EXPECT_EQ(plain->body, recording);
  EXPECT_FALSE(plain->has_header("Content-Encoding"));
  EXPECT_NE(plain->get_header_value("Cache-Control").find("immutable"), std::string::npos);
  EXPECT_EQ(plain->get_header_value("Vary"), "Accept-Encoding");
  const std::string plainTag = plain->get_header_value("ETag");
  EXPECT_FALSE(plainTag.empty());

  auto packed = client->Get(path.c_str(), {{"Accept-Encoding", "gzip, deflate, br, zstd"}});
  ASSERT_TRUE(packed);
  EXPECT_EQ(packed->status, 200);
  EXPECT_EQ(packed->get_header_value("Content-Encoding"), "zstd");
  EXPECT_LT(packed->body.size(), recording.size());
  // The client is handed the packed bytes, so the test unpacks them itself, with the largest
  // recording allowed as the bound. A failed unpacking becomes an empty string and so a mismatch.
  EXPECT_EQ(decompress(packed->body, host::Recording::kMaxBytes).value_or(""), recording);
  const std::string packedTag = packed->get_header_value("ETag");
  EXPECT_NE(packedTag, plainTag);  // another representation, another tag

  // Asked again with its tag: nothing to send. A client refusing zstd outright gets the bytes.
  auto again = client->Get(path.c_str(), {{"If-None-Match", plainTag}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 304);
  EXPECT_TRUE(again->body.empty());
  // A quality of 0 means the encoding is not acceptable. Though gzip is offered as well, the
  // answer is the plain recording.
  auto refusing = client->Get(path.c_str(), {{"Accept-Encoding", "zstd;q=0, gzip"}});
  ASSERT_TRUE(refusing);
  EXPECT_EQ(refusing->body, recording);
}

TEST_P(ApiTest, OnlyARecordingHoldingABoardPlaceIsServed) {
  const long long beaten = submitted(alice, "Alice", 300, "distance=300 score=300");
  // Verifying here gives the first run its place on the boards before the better one takes it
  // away. Submitted together, it might never have held one.
  verifyAll();
  const long long better = submitted(alice, "Alice", 500, "distance=500 score=500");
  const long long bobs = submitted(bob, "Bob", 200, "distance=200 score=200");
  const long long refuted = submitted(alice, "Alice", 900, "distance=300 score=300 once more");
  verifyAll();
  // Submitted after the last verification, so it stays pending for the rest of the test.
  const long long waiting = submitted(bob, "Bob", 250, "distance=250 score=250");
  ASSERT_STREQ(get("/v1/runs/" + std::to_string(refuted))->text("status"), "rejected");
  EXPECT_EQ(client->Get(("/v1/runs/" + std::to_string(better) + "/recording").c_str())->status, 200);
  EXPECT_EQ(client->Get(("/v1/runs/" + std::to_string(bobs) + "/recording").c_str())->status, 200);
  struct Case {
    const char* what;
    std::string path;
  } cases[] = {
      // still kept among Alice's last runs, but its place on every board went to her better run
      {"beaten on every board", "/v1/runs/" + std::to_string(beaten) + "/recording"},
      {"not verified yet", "/v1/runs/" + std::to_string(waiting) + "/recording"},
      {"rejected", "/v1/runs/" + std::to_string(refuted) + "/recording"},
      {"the database's own id", "/v1/runs/1/recording"},
      {"no such run", "/v1/runs/123456789/recording"},
      {"not a number", "/v1/runs/abc/recording"},
      {"no id", "/v1/runs//recording"},
  };
  // A 404 answers every one of these, so the reply does not tell a beaten, waiting or rejected run
  // from one that never existed.
  for (const Case& c : cases) {
    auto res = client->Get(c.path.c_str());
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, 404) << c.what;
    EXPECT_EQ(res->get_header_value("Cache-Control"), "no-store") << c.what;  // it may come onto a board later
    // Parsed by hand, as this response did not go through answer(), and so released by hand too.
    json_t* body = json_loads(res->body.c_str(), 0, nullptr);
    EXPECT_TRUE(json_string_value(json_object_get(body, "error"))) << c.what << ": " << res->body;
    json_decref(body);
  }
}

TEST_P(ApiTest, RecordingsCountAgainstTheReadsOfAnAddress) {
  submitted(alice, "Alice", 300, "distance=300 score=300");
  verifyAll();
  // The id is read from the old server, before the limits change: on the new one this read would
  // itself use one of the three allowed. Five requests against a burst of 3 then leave 2 refused.
  const long long id = json_integer_value(
      json_object_get(json_array_get(json_object_get(get("/v1/boards/all")->body, "entries"), 0), "id"));
  stop();
  ApiOptions options;
  options.readsPerMinute = 60;
  options.readBurst = 3;
  start(options);
  int refused = 0;
  for (int i = 0; i < 5; ++i)
    refused += client->Get(("/v1/runs/" + std::to_string(id) + "/recording").c_str())->status == 429;
  EXPECT_EQ(refused, 2);
}

TEST(ClientAddress, TheForwardedAddressIsBelievedOnlyFromATrustedProxy) {
  const std::vector<std::string> proxies = {"10.0.0.2", "fd00::/8"};
  struct Case {
    const char *peer, *forwarded, *client;
  } cases[] = {
      {"203.0.113.7", "198.51.100.9", "203.0.113.7"},                 // a player cannot say who it is
      {"10.0.0.2", "198.51.100.9", "198.51.100.9"},                   // the proxy can
      {"10.0.0.2", "1.2.3.4, 198.51.100.9", "198.51.100.9"},          // what the player added is not believed
      {"10.0.0.2", "198.51.100.9, fd00::5", "198.51.100.9"},          // proxies in a row are passed over
      {"10.0.0.2", "", "10.0.0.2"},                                   // nothing forwarded
      {"10.0.0.2", "not-an-address", "10.0.0.2"},                     // nonsense: the peer
      {"10.0.0.3", "198.51.100.9", "10.0.0.3"},                       // another machine of the network
  };
  for (const auto& c : cases)
    EXPECT_EQ(HttpServer::clientAddress(c.peer, c.forwarded, proxies), c.client) << c.peer << " / " << c.forwarded;
}

TEST(RunIds, APublicIdLeadsBackToItsRunAndTheKeyIsKept) {
  ASSERT_TRUE(initCrypto());
  TempFolder folder("kobi-ids");
  std::string why;
  // There is no such file yet, so this first call makes the key and writes it. The second call
  // must find it again, or every public id handed out earlier would change at a restart.
  auto key = RunIds::loadKey(folder.path() + "/run-ids.key", why);
  ASSERT_TRUE(key) << why;
  EXPECT_EQ(RunIds::loadKey(folder.path() + "/run-ids.key", why), key);  // the same key on the next start
  RunIds ids(*key), other(std::string(RunIds::kKeyBytes, 'x'));
  std::set<long long> seen;
  // The samples include both ends of the range, 1 and kLimit - 1. Each public id must stay between
  // 0 and kLimit, both excluded, and lead back to its own run.
  for (long long id : {1LL, 2LL, 3LL, 1000LL, 123456789LL, RunIds::kLimit - 1}) {
    long long p = ids.publicId(id);
    EXPECT_GT(p, 0);
    EXPECT_LT(p, RunIds::kLimit);
    EXPECT_EQ(ids.internalId(p), id);
    EXPECT_NE(other.publicId(id), p);  // another key, other ids
    seen.insert(p);
  }
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_FALSE(ids.internalId(0));
  EXPECT_FALSE(ids.internalId(-5));
  // The temporary stream closes at the end of this statement, so the text is on disk before it is
  // read. A malformed key file is reported and not quietly replaced by a new key.
  std::ofstream(folder.path() + "/bad.key") << "not hex\n";
  EXPECT_FALSE(RunIds::loadKey(folder.path() + "/bad.key", why));
  EXPECT_NE(why.find("32 hex digits"), std::string::npos) << why;
}

// One server gives out a site folder and the API together. The responses are gathered first and
// judged after the server has stopped.
TEST(ApiSite, TheWebBuildIsServedBesideTheApi) {
  ASSERT_TRUE(initCrypto());
  TempFolder folder("kobi-site");
  std::ofstream(folder.path() + "/index.html") << "<title>Kobi</title>";
  std::ofstream(folder.path() + "/kobi.wasm") << "\0asm";
  Store store(folder.path() + "/scores.sqlite", 1);
  ApiOptions options;
  options.site = folder.path();
  Api api(store, options);
  int port = api.bind("127.0.0.1", 0);
  std::thread serving([&] { api.serve(); });
  httplib::Client client("127.0.0.1", port);
  auto page = client.Get("/");
  auto wasm = client.Get("/kobi.wasm");
  auto board = client.Get("/v1/boards/all");
  // A game page served from another origin: the browser asks before a JSON POST, then reads answers.
  auto preflight = client.Options("/v1/runs", {{"Origin", "http://127.0.0.1:1"},
                                               {"Access-Control-Request-Method", "POST"},
                                               {"Access-Control-Request-Headers", "content-type"}});
  // The body is valid JSON but holds none of the members of a submission, which gives a plain 400
  // to check the cross-origin header on.
  auto refused = client.Post("/v1/runs", {{"Origin", "http://127.0.0.1:1"}}, "{}", "application/json");
  // The page's kobi.conf names this board, by the address the page was served from.
  auto conf = client.Get("/kobi.conf");
  auto badHost = client.Get("/kobi.conf", {{"Host", "evil.example/x?"}});
  // This Host is well formed and even has the right port, but another name. With no public address
  // configured it must not find its way into the generated file.
  auto otherHost = client.Get("/kobi.conf", {{"Host", "evil.example:" + std::to_string(port)}});
  // Written while the server is running: a kobi.conf in the site folder takes the place of the
  // generated one from the next request on.
  std::ofstream(folder.path() + "/kobi.conf") << "scores_url = https://scores.example/\n";
  auto ownConf = client.Get("/kobi.conf");
  // Stop and join come before the ASSERTs. A failed ASSERT returns from the test, and destroying a
  // thread that is still joinable would end the whole program.
  api.stop();
  serving.join();
  ASSERT_TRUE(page && wasm && board && preflight && refused);
  EXPECT_EQ(page->body, "<title>Kobi</title>");
  EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm");
  EXPECT_EQ(board->status, 200);
  EXPECT_EQ(board->get_header_value("Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(preflight->status, 204);
  EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("POST"), std::string::npos);
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Headers"), "Content-Type");
  // A refusal too, so that the page can show its reason.
  EXPECT_EQ(refused->status, 400);
  EXPECT_EQ(refused->get_header_value("Access-Control-Allow-Origin"), "*");
  ASSERT_TRUE(conf && badHost && otherHost && ownConf);
  EXPECT_EQ(otherHost->status, 404) << otherHost->body;  // a Host any client can send is not a board
  EXPECT_EQ(conf->body, "scores_url = http://127.0.0.1:" + std::to_string(port) + "/\n");
  EXPECT_EQ(badHost->status, 404);
  EXPECT_EQ(ownConf->body, "scores_url = https://scores.example/\n");
}

// With a public address configured, the Host header no longer matters: a foreign one gets
// 200-style content naming the configured address, to which the closing slash is added.
TEST(ApiSite, KobiConfNamesTheConfiguredPublicAddress) {
  ASSERT_TRUE(initCrypto());
  TempFolder folder("kobi-site");
  Store store(folder.path() + "/scores.sqlite", 1);
  ApiOptions options;
  options.site = folder.path();
  options.publicUrl = "https://scores.example";
  Api api(store, options);
  int port = api.bind("127.0.0.1", 0);
  std::thread serving([&] { api.serve(); });
  httplib::Client client("127.0.0.1", port);
  auto conf = client.Get("/kobi.conf", {{"Host", "anything.example"}});
  api.stop();
  serving.join();
  ASSERT_TRUE(conf);
  EXPECT_EQ(conf->body, "scores_url = https://scores.example/\n");
}

TEST(ApiSite, NothingOutsideTheSiteFolderNorHiddenInItIsServed) {
  ASSERT_TRUE(initCrypto());
  TempFolder folder("kobi-site");
  // The site is a folder inside the temporary one, so the database lies just above it, a real file
  // for the paths with ".." to aim at.
  const std::string site = folder.path() + "/site";
  std::filesystem::create_directories(site + "/data");
  std::ofstream(site + "/data/logo.png") << "png";
  std::ofstream(site + "/.secret") << "secret";
  Store store(folder.path() + "/scores.sqlite", 1);
  ApiOptions options;
  options.site = site;
  Api api(store, options);
  int port = api.bind("127.0.0.1", 0);
  std::thread serving([&] { api.serve(); });
  httplib::Client client("127.0.0.1", port);
  // The paths try to climb out plainly, percent-encoded (%2e%2e is "..") and through a subfolder
  // that exists. "/data/%2e%2e/.secret" stays inside the site but ends at a hidden file. A doubled
  // slash is harmless and still finds the logo.
  struct Case {
    const char* path;
    int status;
  } cases[] = {
      {"/data/logo.png", 200},          {"/data//logo.png", 200},       {"/../scores.sqlite", 404},
      {"/%2e%2e/scores.sqlite", 404},     {"/data/../../scores.sqlite", 404}, {"/.secret", 404},
      {"/data/%2e%2e/.secret", 404},    {"/nothing.html", 404},
  };
  // Statuses are kept, with 0 for no response, and compared once the server thread has been
  // joined.
  std::vector<int> got;
  for (const auto& c : cases) {
    auto res = client.Get(c.path);
    got.push_back(res ? res->status : 0);
  }
  api.stop();
  serving.join();
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], cases[i].status) << cases[i].path;
}
