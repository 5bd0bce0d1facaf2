// The daily challenge on the server, on both databases: a run sent as a day's challenge is
// checked against that day (its seeds, its fixed start, sent within the day or just after
// midnight) before any replay, and a verified one goes on that day's daily board only, which
// keeps each player's best and answers with the other boards' paging and "around me"; runs as
// far as each other are ranked by their score, then the earlier run first.
#include <httplib.h>
#include <jansson.h>

#include <csignal>
#include <thread>

#include "api.h"
#include "backends.h"
#include "daily.h"
#include "recording.h"
#include "verifier.h"

using namespace scores;
namespace daily = host::daily;

namespace {

const long long kDay = *daily::dayNamed("2027-01-04");

// A daily run's recording as the game writes one: the day named, its seeds and start as given.
// The replay below ends it at `metres`, written as a frame count so each run's bytes differ; runs
// as far as each other differ by `take`, the length of their last frame.
std::string dailyRecording(const std::string& key, long long day, engine::RunSeeds seeds,
                           std::map<std::string, int> settings, int metres, int take = 0) {
  host::Recording r;
  r.version = "test";
  r.player = key;
  r.runSeed = seeds.run;
  r.systemSeed = seeds.system;
  r.width = 960;
  r.height = 640;
  r.hasRandom = true;
  r.daily = daily::dateOf(day);
  r.settings = std::move(settings);
  r.steps.assign(size_t(metres), 1.0f / 60);
  if (take > 0) r.steps.back() = 1.0f / float(60 + take);
  return host::writeRecording(r);
}

std::string honest(const std::string& key, long long day, int metres, int take = 0) {
  return dailyRecording(key, day, daily::seedsFor(day), daily::settingsFor(day, true), metres, take);
}

// Replays a recording as ending at as many metres as it has frames, from its own settings.
class FramesReplayer : public Replayer {
 public:
  Outcome replay(const std::string& recording) override {
    ++replays;
    Outcome o;
    host::Recording r;
    o.ok = host::parseRecording(recording, r, o.error);
    o.version = o.replayedBy = "test";
    o.frames = o.distance = o.score = (long long)r.steps.size();
    if (auto it = scores.find(recording); it != scores.end()) o.score = it->second;
    for (const auto& [key, value] : r.settings) o.start[key] = value;
    return o;
  }
  int replays = 0;
  std::map<std::string, long long> scores;  ///< a score other than the distance, by recording
};

class DailyTest : public Backend {
 protected:
  // Sends and verifies one run; its status. The game reports `score` for it (its distance when
  // negative).
  RunStatus verify(Store& store, const KeyPair& keys, const std::string& name, const std::string& recording,
                   long long score = -1) {
    const long long metres = [&] {
      host::Recording r;
      std::string error;
      return host::parseRecording(recording, r, error) ? (long long)r.steps.size() : 0LL;
    }();
    if (score >= 0) replayer.scores[recording] = score;
    auto parsed =
        parseSubmission(submissionBody(keys, name, {metres, score >= 0 ? score : metres}, recording));
    EXPECT_TRUE(parsed.submission) << parsed.refusal.reason;
    if (!parsed.submission) return {};
    const long long id = store.submit(*parsed.submission).id;
    Worker worker(store, replayer, "verifier", 30);
    while (worker.step()) {
    }
    return store.status(id).value_or(RunStatus{});
  }
  FramesReplayer replayer;
};

}  // namespace

TEST_P(DailyTest, ADailyRunIsCheckedAgainstItsDayBeforeItIsReplayed) {
  const std::map<std::string, int> start = daily::settingsFor(kDay, true);
  auto with = [&](const char* key, int value) {
    auto s = start;
    s[key] = value;
    return s;
  };
  const long long midnight = (kDay + 1) * 86400;
  const struct {
    const char* what;
    long long sentAt;
    engine::RunSeeds seeds;
    std::map<std::string, int> settings;
    const char* reason;  // "" for verified
  } cases[] = {
      {"the day's run that day", kDay * 86400 + 3600, daily::seedsFor(kDay), start, ""},
      {"muted", kDay * 86400 + 3600, daily::seedsFor(kDay), with("sound_on", 0), ""},
      {"begun before midnight, sent just after", midnight + 300, daily::seedsFor(kDay), start, ""},
      {"sent long after its day", midnight + 1200, daily::seedsFor(kDay), start, "outside its day"},
      {"sent the day before", kDay * 86400 - 60, daily::seedsFor(kDay), start, "outside its day"},
      {"yesterday's seeds", kDay * 86400 + 3600, daily::seedsFor(kDay - 1), start,
       "the daily run's seeds are not those of 2027-01-04"},
      {"a rich start", kDay * 86400 + 3600, daily::seedsFor(kDay), with("coins", 250000), "starts with coins 250000"},
      {"a stronger gun", kDay * 86400 + 3600, daily::seedsFor(kDay), with("gun", 4), "starts with gun 4"},
      {"a key the day's start lacks", kDay * 86400 + 3600, daily::seedsFor(kDay), with("from_comic", 1),
       "which the day's start does not hold"},
  };
  auto store = open();
  int metres = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    now = c.sentAt;
    const KeyPair keys = makeKeyPair();
    const int replaysBefore = replayer.replays;
    const RunStatus s = verify(*store, keys, "Driver", dailyRecording(keys.publicHex, kDay, c.seeds, c.settings, ++metres));
    if (!*c.reason) {
      EXPECT_EQ(s.status, "verified") << s.reason;
      EXPECT_EQ(s.daily, kDay);
      EXPECT_TRUE(store->best(Board::Daily, keys.publicHex, kDay));
      EXPECT_FALSE(store->best(Board::All, keys.publicHex)) << "a daily run is on no other board";
    } else {
      EXPECT_EQ(s.status, "rejected");
      EXPECT_NE(s.reason.find(c.reason), std::string::npos) << s.reason;
      EXPECT_EQ(replayer.replays, replaysBefore) << "refused before any replay";
      EXPECT_FALSE(store->best(Board::Daily, keys.publicHex, kDay));
    }
  }
}

TEST_P(DailyTest, TheDailyBoardKeepsEachPlayersBestRankedByDistance) {
  auto store = open();
  now = kDay * 86400 + 3600;
  const KeyPair ann = makeKeyPair(), ben = makeKeyPair(), cat = makeKeyPair();
  // Ann's second run beats her first; her third does not; Ben drives the same road as Cat.
  for (const auto& [keys, name, metres] : std::vector<std::tuple<KeyPair, std::string, int>>{
           {ann, "Ann", 500}, {ben, "Ben", 600}, {ann, "Ann", 700}, {cat, "Cat", 900}, {ann, "Ann", 650}})
    EXPECT_EQ(verify(*store, keys, name, honest(keys.publicHex, kDay, metres)).status, "verified");
  // A run of yesterday's challenge, sent in the grace, is on yesterday's board only.
  now = kDay * 86400 + 60;
  EXPECT_EQ(verify(*store, ben, "Ben", honest(ben.publicHex, kDay - 1, 990)).status, "verified");
  now = kDay * 86400 + 7200;

  const Page page = store->board(Board::Daily, 0, 20);
  ASSERT_EQ(page.entries.size(), 3u);
  EXPECT_EQ(page.total, 3);
  const std::pair<const char*, long long> want[] = {{"Cat", 900}, {"Ann", 700}, {"Ben", 600}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(page.entries[i].name, want[i].first);
    EXPECT_EQ(page.entries[i].distance, want[i].second);
    EXPECT_EQ(page.entries[i].rank, (long long)(i + 1));
  }
  EXPECT_EQ(store->best(Board::Daily, ann.publicHex)->rank, 2);
  const Page around = store->board(Board::Daily, 0, 1, ben.publicHex);
  ASSERT_EQ(around.entries.size(), 1u);
  EXPECT_EQ(around.entries[0].name, "Ben");
  const Page yesterday = store->board(Board::Daily, 0, 20, "", kDay - 1);
  ASSERT_EQ(yesterday.entries.size(), 1u);
  EXPECT_EQ(yesterday.entries[0].distance, 990);
  EXPECT_EQ(store->board(Board::Today, 0, 20).total, 0) << "daily runs stay off the other boards";
}

TEST_P(DailyTest, RunsAsFarAsEachOtherRankByScoreThenTheEarlierRun) {
  auto store = open();
  const KeyPair ann = makeKeyPair(), ben = makeKeyPair(), cat = makeKeyPair(), dan = makeKeyPair(),
                eve = makeKeyPair(), fay = makeKeyPair();
  // Each sent a minute after the one before, so each is later than all above it.
  const struct {
    const KeyPair* keys;
    const char* name;
    int metres;
    long long score;
  } sent[] = {
      {&ben, "Ben", 800, 950},  {&cat, "Cat", 800, 950}, {&ann, "Ann", 800, 800}, {&dan, "Dan", 900, 100},
      {&eve, "Eve", 700, 5000}, {&ann, "Ann", 800, 960},  // as far again, a better score: her entry now
      {&ben, "Ben", 800, 950},                            // as far and as good, later: his first stays
      {&cat, "Cat", 800, 940},                            // as far, a worse score: no change
      {&fay, "Fay", 800, 990},                            // the last sent, the best score of the 800s
  };
  for (size_t i = 0; i < std::size(sent); ++i) {
    now = kDay * 86400 + 3600 + 60 * (long long)i;
    const auto& s = sent[i];
    EXPECT_EQ(
        verify(*store, *s.keys, s.name, honest(s.keys->publicHex, kDay, s.metres, int(i)), s.score).status,
        "verified")
        << i;
  }
  now = kDay * 86400 + 7200;
  const struct {
    const char* name;
    const KeyPair* keys;
    long long distance, score;
  } ranked[] = {
      {"Dan", &dan, 900, 100},                            // the farthest, whatever its score
      {"Fay", &fay, 800, 990},                            // the best score of the 800s, though sent last
      {"Ann", &ann, 800, 960},                            // her second run, sent after Ben's and Cat's first
      {"Ben", &ben, 800, 950},                            // the same score as Cat's, sent before hers
      {"Cat", &cat, 800, 950}, {"Eve", &eve, 700, 5000},  // the best score, but the shortest run
  };
  const Page page = store->board(Board::Daily, 0, 20);
  ASSERT_EQ(page.entries.size(), std::size(ranked));
  for (size_t i = 0; i < std::size(ranked); ++i) {
    SCOPED_TRACE(ranked[i].name);
    const long long rank = (long long)i + 1;
    EXPECT_EQ(page.entries[i].name, ranked[i].name);
    EXPECT_EQ(page.entries[i].distance, ranked[i].distance);
    EXPECT_EQ(page.entries[i].score, ranked[i].score);
    EXPECT_EQ(page.entries[i].rank, rank);
    // The same order by rank, by a page of one and by the page around the player.
    EXPECT_EQ(store->best(Board::Daily, ranked[i].keys->publicHex)->rank, rank);
    const Page one = store->board(Board::Daily, (long long)i, 1);
    ASSERT_EQ(one.entries.size(), 1u);
    EXPECT_EQ(one.entries[0].name, ranked[i].name);
    const Page around = store->board(Board::Daily, 0, 3, ranked[i].keys->publicHex);
    bool found = false;
    for (const Entry& e : around.entries) {
      EXPECT_EQ(e.name, ranked[size_t(e.rank - 1)].name);
      found = found || e.name == ranked[i].name;
    }
    EXPECT_TRUE(found);
  }
}

TEST_P(DailyTest, ARecordingOnADailyBoardIsKeptWhileThatBoardIsShown) {
  auto store = open();
  now = kDay * 86400 + 3600;
  const KeyPair ann = makeKeyPair();
  const long long best = verify(*store, ann, "Ann", honest(ann.publicHex, kDay, 900)).id;
  // More of her runs than a player's last few: the best one is kept for its place on the board.
  for (int metres : {500, 501, 502, 503, 504}) verify(*store, ann, "Ann", honest(ann.publicHex, kDay, metres));
  auto kept = [&] {
    auto db = scores::openDatabase(where());
    return db->run("SELECT COUNT(*) FROM recordings WHERE run = ?", {scores::Value(best)}).at(0, 0) == "1";
  };
  EXPECT_TRUE(kept());
  now = (kDay + 1) * 86400 + 3600;  // the next day, its board of yesterday still taken for a while
  store->prune(1000);
  EXPECT_TRUE(kept());
  now = (kDay + 2) * 86400 + 3600;  // no longer shown
  store->prune(1000);
  EXPECT_FALSE(kept());
}

TEST_P(DailyTest, TheApiServesTodaysDailyBoardOrAnotherDaysByItsDate) {
  signal(SIGPIPE, SIG_IGN);
  auto store = open(4);
  now = kDay * 86400 + 3600;
  const KeyPair ann = makeKeyPair(), ben = makeKeyPair();
  const RunStatus annRun = verify(*store, ann, "Ann", honest(ann.publicHex, kDay, 400), 410);
  verify(*store, ben, "Ben", honest(ben.publicHex, kDay, 800));
  Api api(*store, ApiOptions{});
  const int port = api.bind("127.0.0.1", 0);
  ASSERT_GT(port, 0);
  std::thread serving([&] { api.serve(); });
  httplib::Client client("127.0.0.1", port);
  auto getJson = [&](const std::string& path, int& status) -> json_t* {
    auto res = client.Get(path.c_str());
    status = res ? res->status : 0;
    return res ? json_loads(res->body.c_str(), 0, nullptr) : nullptr;
  };
  const struct {
    std::string path;
    int status;
    std::vector<const char*> names;
  } cases[] = {
      {"/v1/boards/daily", 200, {"Ben", "Ann"}},
      {"/v1/boards/daily?date=2027-01-04&offset=1", 200, {"Ann"}},
      {"/v1/boards/daily?limit=1&around=" + ann.publicHex, 200, {"Ann"}},
      {"/v1/boards/daily?date=2027-01-03", 200, {}},
      {"/v1/boards/daily?date=2027-02-30", 400, {}},
      {"/v1/boards/today?date=2027-01-04", 400, {}},
      {"/v1/boards/today", 200, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    int status = 0;
    json_t* body = getJson(c.path, status);
    EXPECT_EQ(status, c.status);
    json_t* entries = json_object_get(body, "entries");
    EXPECT_EQ(json_array_size(entries), c.names.size());
    for (size_t i = 0; i < c.names.size() && i < json_array_size(entries); ++i) {
      json_t* entry = json_array_get(entries, i);
      EXPECT_STREQ(json_string_value(json_object_get(entry, "name")), c.names[i]);
      // The daily board's entries say the score their ties are broken by.
      if (c.path.find("daily") != std::string::npos) {
        EXPECT_EQ(json_integer_value(json_object_get(entry, "score")),
                  std::string(c.names[i]) == "Ann" ? 410 : 800);
      }
    }
    json_decref(body);
  }
  (void)annRun;
  api.stop();
  serving.join();
}

BACKENDS(DailyTest);
