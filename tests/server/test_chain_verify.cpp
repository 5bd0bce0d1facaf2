// Progress the server can prove: a player's play, every screen of it, reaches the server as a
// chain of segments in the game's own queue, and a run is verified only from the progress the
// server replayed for that player, never from the settings a recording claims.
#ifdef KOBI_SCORES_REPLAYS

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../common/temp_folder.h"
#include "../e2e/e2e_steps.h"
#include "backends.h"
#include "bot_runs.h"
#include "host/recording.h"
#include "verifier.h"

using namespace scores;

namespace {

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One player's play with the game binary, over three launches, each ending the process: a first
// run from a fresh install; then a coin pack from the sandbox store and a cannon upgrade bought
// with it; then a second run, at cannon level 2. What the game queued for the board, oldest first.
struct History {
  std::vector<std::string> queued;  // the queue's bodies, as the game would send them
  KeyPair keys;                     // the player's, as the game made them
  long long firstDistance = -1, secondDistance = -1, cannonAfter = 0, coinsBought = 0;
};

long long playRun(const std::string& settings, const char* seed) {
  KobiProcess kobi({"--start", "GameScene", "--seed", seed}, settings);
  const long long distance = play_run(kobi);
  kobi.step(1);
  kobi.finish();
  return distance;
}

History play() {
  History h;
  static TempFolder folder("kobi-chain");
  // A board configured where nothing answers: everything waits in the queue.
  std::ofstream(folder.path() + "/kobi.conf") << "scores_url = http://127.0.0.1:9/\n";
  const std::string settings = folder.path() + "/settings.txt";
  h.firstDistance = playRun(settings, "7");
  {
    KobiProcess kobi({"--store", "sandbox", "--start", "StoreCoins"}, settings);
    kobi.step(2);
    const long long before = kobi.setting("coins");
    NodeInfo pack = visible_button(kobi, 1);
    if (pack.tag != 1) return h;
    kobi.tap(pack.x, pack.y);
    kobi.step(0.2);
    if (!tap_overlay_button(kobi, "Buy")) return h;
    for (int i = 0; i < 20 && kobi.setting("coins") == before; ++i) kobi.step(0.1);
    h.coinsBought = kobi.setting("coins") - before;
    kobi.step(0.5);
    NodeInfo back = visible_button(kobi, 7);
    if (back.tag != 7) return h;
    kobi.tap(back.x, back.y);
    for (int i = 0; i < 30 && kobi.screen() != "Store"; ++i) kobi.step(0.1);
    kobi.step(1);
    NodeInfo upgrade = visible_button(kobi, 1);
    if (upgrade.tag != 1) return h;
    kobi.tap(upgrade.x, upgrade.y);
    kobi.step(0.5);
    h.cannonAfter = kobi.setting("cannon");
    kobi.finish();
  }
  {
    // Left on the main page for longer than a run may last (a desktop left open): its segment is
    // cheap to replay and must not break the chain.
    KobiProcess kobi({"--start", "Main_page"}, settings);
    for (int minutes = 0; minutes < 70; minutes += 10) kobi.step(10 * 60);
    kobi.finish();
  }
  h.secondDistance = playRun(settings, "8");
  std::vector<std::string> names;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(folder.path() + "/settings.scores/queue", ec)) names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  for (const auto& name : names) h.queued.push_back(fileText(name));
  std::ifstream player(folder.path() + "/settings.scores/player.txt");
  for (std::string k, v; player >> k >> v;) {
    if (k == "key") h.keys.publicHex = v;
    if (k == "secret") h.keys.secretHex = v;
  }
  return h;
}

const History& history() {
  static History h = play();
  return h;
}

Submission parsed(const std::string& body) {
  Parsed p = parseSubmission(body);
  EXPECT_TRUE(p.submission) << p.refusal.reason;
  return p.submission.value_or(Submission{});
}

class ChainVerify : public Backend {};

}  // namespace

TEST_P(ChainVerify, RunsAreProvedFromThePlayBetweenThemUpgradesIncluded) {
  const History& h = history();
  ASSERT_GT(h.firstDistance, 0) << h.secondDistance << " " << h.coinsBought << " " << h.cannonAfter;
  ASSERT_GT(h.secondDistance, 0);
  ASSERT_EQ(h.coinsBought, 5000);
  ASSERT_EQ(h.cannonAfter, 2);
  ASSERT_EQ(h.queued.size(), 2u);
  const Submission first = parsed(h.queued[0]), second = parsed(h.queued[1]);
  EXPECT_TRUE(first.segments.empty());       // a new player's first screen is the run
  EXPECT_GE(second.segments.size(), 4u);     // after-game screen, coin store, upgrade store, main page
  auto store = open(1);
  // The 70 minutes on the main page replay in a tenth of a second on a Release server; this
  // test's build may be a sanitized Debug one, many times slower.
  auto replayer = gameReplayer(KOBI_SCORES_RESOURCES, ReplayBudget::of(60));
  Worker worker(*store, *replayer, "verifier", 30);
  // Both wait; the second is not taken before the first is done.
  store->submit(first);
  store->submit(second);
  ASSERT_TRUE(worker.step());
  auto one = store->status(1);
  ASSERT_EQ(one->status, "verified") << one->reason;
  EXPECT_TRUE(one->proved);
  EXPECT_EQ(one->levels, R"({"cannon":1,"gun":1,"car":1,"rocket":1})");
  EXPECT_EQ(one->startCoins, 500);
  ASSERT_TRUE(worker.step());
  auto two = store->status(2);
  ASSERT_EQ(two->status, "verified") << two->reason;
  EXPECT_TRUE(two->proved);
  EXPECT_EQ(two->levels, R"({"cannon":2,"gun":1,"car":1,"rocket":1})");
  auto chain = store->chain(first.key);
  ASSERT_TRUE(chain);
  EXPECT_EQ(chain->segments, (long long)second.segments.size() + 2);
  EXPECT_EQ(chain->credits, 5000);  // the sandbox pack: the store's word, counted apart
  EXPECT_EQ(chain->state.at("cannon"), 2);
  auto entry = store->best(Board::All, first.key);
  ASSERT_TRUE(entry);
  EXPECT_TRUE(entry->proved);
  EXPECT_EQ(entry->credits, 5000);
}

TEST_P(ChainVerify, AScreenThatIsNoRunIsNotTakenForOneButItsPlayCounts) {
  const History& h = history();
  ASSERT_EQ(h.queued.size(), 2u);
  const Submission first = parsed(h.queued[0]), second = parsed(h.queued[1]);
  ASSERT_GE(second.segments.size(), 2u);
  auto store = open(1);
  auto replayer = gameReplayer(KOBI_SCORES_RESOURCES);
  Worker worker(*store, *replayer, "verifier", 30);
  store->submit(first);
  ASSERT_TRUE(worker.step());
  // The coin store sent as if it were a run, after the after-game screen, claiming the first
  // run's distance (the after-game screen alone would be the first run again, by its seeds).
  const std::vector<std::string> before{second.segments[0]};
  ASSERT_FALSE(store->submit(parsed(submissionBody(h.keys, "Driver", {first.claim.distance, first.claim.score},
                                                   second.segments[1], before)))
                   .duplicate);
  ASSERT_TRUE(worker.step());
  auto s = store->status(2);
  EXPECT_EQ(s->status, "rejected");
  EXPECT_NE(s->reason.find("is not a run: it plays the screen StoreCoins"), std::string::npos) << s->reason;
  EXPECT_EQ(store->board(Board::All, 0, 10).total, 1);
  // The after-game screen before it was play all the same: the progress went on through it.
  EXPECT_EQ(store->chain(first.key)->segments, 2);
}

TEST_P(ChainVerify, ARunWhoseHistoryTheServerLacksIsRefusedWithTheReason) {
  const History& h = history();
  ASSERT_EQ(h.queued.size(), 2u);
  auto store = open(1);
  auto replayer = gameReplayer(KOBI_SCORES_RESOURCES);
  Worker worker(*store, *replayer, "verifier", 30);
  // The second run without the first: its segments follow one the server never had.
  store->submit(parsed(h.queued[1]));
  ASSERT_TRUE(worker.step());
  auto s = store->status(1);
  EXPECT_EQ(s->status, "rejected");
  EXPECT_NE(s->reason.find("does not follow the last segment the server has"), std::string::npos) << s->reason;
  EXPECT_NE(s->reason.find("a gap in the chain"), std::string::npos) << s->reason;
  EXPECT_FALSE(store->chain(parsed(h.queued[1]).key));
  EXPECT_EQ(store->board(Board::All, 0, 10).total, 0);
}

// After an update: what the older version queued (the screens before a run, and the run) reaches
// a server of the new version, which replays only its own. It is refused with the reason, and the
// progress the server holds stays as it was: nothing of the old version's play is counted.
TEST_P(ChainVerify, AnOlderVersionsQueuedSegmentsAreRefusedWithTheReasonAfterAnUpdate) {
  const History& h = history();
  ASSERT_EQ(h.queued.size(), 2u);
  const Submission first = parsed(h.queued[0]), second = parsed(h.queued[1]);
  ASSERT_FALSE(second.segments.empty());
  // The same play as an older game wrote it: its version line, in every segment and the run.
  auto older = [](std::string recording) {
    const size_t at = recording.find("\nversion ");
    const size_t end = recording.find('\n', at + 1);
    return recording.replace(at + 9, end - at - 9, "1.0.0+000000000000");
  };
  std::vector<std::string> segments;
  for (const auto& segment : second.segments) segments.push_back(older(segment));
  auto store = open(1);
  auto replayer = gameReplayer(KOBI_SCORES_RESOURCES);
  Worker worker(*store, *replayer, "verifier", 30);
  store->submit(first);
  ASSERT_TRUE(worker.step());
  const auto before = store->chain(first.key);
  ASSERT_TRUE(before);
  store->submit(parsed(submissionBody(h.keys, "Driver", second.claim, older(second.recording), segments)));
  ASSERT_TRUE(worker.step());
  auto s = store->status(2);
  EXPECT_EQ(s->status, "rejected");
  EXPECT_NE(s->reason.find("segment 1 of the " + std::to_string(segments.size()) +
                           " before the run was made by game version 1.0.0+000000000000, this server replays"),
            std::string::npos)
      << s->reason;
  const auto after = store->chain(first.key);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->head, before->head);
  EXPECT_EQ(after->segments, before->segments);
  EXPECT_EQ(after->state, before->state);
  EXPECT_EQ(store->board(Board::All, 0, 10).total, 1);
}

// Two devices of one player (the key copied to a second profile) each play from a fresh start:
// the chain forks. The first to reach the board holds; the other is told why its run is refused.
TEST_P(ChainVerify, TwoDevicesForkTheChainAndTheFirstToArriveHolds) {
  // Played once for both databases: what each device queued.
  static const std::pair<std::vector<std::string>, std::vector<std::string>> played = [] {
    static TempFolder phone("kobi-chain-phone"), laptop("kobi-chain-laptop");
    for (const TempFolder* f : {&phone, &laptop})
      std::ofstream(f->path() + "/kobi.conf") << "scores_url = http://127.0.0.1:9/\n";
    playRun(phone.path() + "/settings.txt", "7");
    std::filesystem::create_directories(laptop.path() + "/settings.scores");
    std::filesystem::copy_file(phone.path() + "/settings.scores/player.txt",
                               laptop.path() + "/settings.scores/player.txt");
    playRun(laptop.path() + "/settings.txt", "9");
    auto queued = [](const TempFolder& f) {
      std::vector<std::string> bodies;
      std::error_code ec;
      for (auto& e : std::filesystem::directory_iterator(f.path() + "/settings.scores/queue", ec))
        bodies.push_back(fileText(e.path()));
      return bodies;
    };
    return std::make_pair(queued(phone), queued(laptop));
  }();
  const std::vector<std::string>& fromPhone = played.first;
  const std::vector<std::string>& fromLaptop = played.second;
  ASSERT_EQ(fromPhone.size(), 1u);
  ASSERT_EQ(fromLaptop.size(), 1u);
  const Submission first = parsed(fromPhone[0]), second = parsed(fromLaptop[0]);
  ASSERT_EQ(first.key, second.key);
  auto store = open(1);
  auto replayer = gameReplayer(KOBI_SCORES_RESOURCES);
  Worker worker(*store, *replayer, "verifier", 30);
  store->submit(first);
  store->submit(second);
  ASSERT_TRUE(worker.step());
  ASSERT_TRUE(worker.step());
  EXPECT_EQ(store->status(1)->status, "verified") << store->status(1)->reason;
  auto refused = store->status(2);
  EXPECT_EQ(refused->status, "rejected");
  EXPECT_NE(refused->reason.find("another device of this player's reached the board first"), std::string::npos)
      << refused->reason;
  // Nothing counted twice: the board and the progress are the phone's.
  EXPECT_EQ(store->board(Board::All, 0, 10).total, 1);
  EXPECT_EQ(store->chain(first.key)->segments, 1);
}

TEST_P(ChainVerify, ARunClaimingLevelFourWithoutTheHistoryIsRefused) {
  // An honest run, played from level 4 everywhere: it replays, but no play of this player's got there.
  const KeyPair keys = makeKeyPair();
  TempFolder folder("kobi-chain-bot");
  const bench::BotRun run = bench::playBotRun(KOBI_SCORES_RESOURCES, folder.path(), 5, 900, keys.publicHex);
  ASSERT_TRUE(run.finished) << run.plan;
  host::Recording r;
  std::string error;
  ASSERT_TRUE(host::parseRecording(run.recording, r, error)) << error;
  ASSERT_EQ(r.settings.at("cannon"), 4) << run.plan;
  // Alone it replays as played (the old check would have let it in).
  auto replayer = gameReplayer(KOBI_SCORES_RESOURCES);
  ASSERT_TRUE(judge(replayer->replay(run.recording), {run.distance, run.score}).verified);
  r.previous.clear();  // as a new player's first segment
  auto store = open(1);
  store->submit(parsed(submissionBody(keys, "Bot", {run.distance, run.score}, host::writeRecording(r))));
  Worker worker(*store, *replayer, "verifier", 30);
  ASSERT_TRUE(worker.step());
  auto s = store->status(1);
  EXPECT_EQ(s->status, "rejected");
  EXPECT_NE(s->reason.find("does not start from the progress the server holds"), std::string::npos) << s->reason;
  EXPECT_EQ(store->board(Board::All, 0, 10).total, 0);
}

INSTANTIATE_TEST_SUITE_P(Db, ChainVerify, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

#endif
