// Verification with the game's own replayer: a run really played by the game binary is
// verified; the same run with a changed claim, one edited input, a changed starting value or
// another game version is rejected with the reason, and kept off the boards.
#ifdef KOBI_SCORES_REPLAYS

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "../common/temp_folder.h"
#include "../e2e/e2e_steps.h"
#include "backends.h"
#include "bot_runs.h"
#include "host/recording.h"
#include "host/replay.h"
#include "verifier.h"

using namespace scores;

namespace {

// Filled by playOnce and read by the tests through played(). The distance of -1 stays when the run
// could not be started, which the test's check for a distance above 0 turns into a failure.
struct Played {
  std::string recording;
  std::vector<std::string> segments;  // the play before the run, as the game queued it
  long long distance = -1;
  KeyPair keys;  // the player's, as the game made them
};

// Plays one seeded run with the game binary to its after-game screen: its recording and distance.
Played playOnce() {
  Played out;
  // A board configured (nothing answers there), so that the game records its runs under the
  // player's key, made on the first launch.
  static TempFolder folder("kobi-replay-verify");
  // The file must exist before the first launch, because that launch makes the key. The folder is
  // static so that it outlives this function.
  std::ofstream(folder.path() + "/kobi.conf") << "scores_url = http://127.0.0.1:9/\n";
  KobiProcess first({}, folder.path() + "/settings.txt");
  first.step(0.1);
  first.finish();
  // The player file is read as pairs of words, a name and its value. Names other than `key` and
  // `secret` are skipped, and if the file cannot be read both keys stay empty.
  std::ifstream player(folder.path() + "/settings.scores/player.txt");
  for (std::string k, v; player >> k >> v;) {
    if (k == "key") out.keys.publicHex = v;
    if (k == "secret") out.keys.secretHex = v;
  }
  // The second launch uses the settings path of the first, so it plays with the key just read and
  // adds to the same queue. The fixed seed asks for the same run each time.
  KobiProcess kobi({"--start", "GameScene", "--seed", "7"}, first.settingsPath());
  kobi.step(1.2);
  NodeInfo close = visible_button(kobi, 6);
  // Without a visible button of tag 6 there is nothing to tap, so the result goes back with an
  // empty recording and a distance of -1.
  if (close.tag != 6) return out;
  kobi.tap(close.x, close.y);
  // The loop is bounded, so a run that never reaches the after-game screen ends after 600 steps
  // instead of hanging the test.
  for (int i = 0; i < 600 && kobi.screen() != "AfterGameScreen"; ++i) kobi.step(1);
  out.distance = kobi.setting("distance");
  kobi.step(1);
  kobi.finish();
  // Both launches can leave recordings in this folder, and directory order is unspecified, so the
  // longest text is taken as the run.
  for (auto& e : std::filesystem::directory_iterator(first.settingsPath() + ".runs")) {
    std::ifstream in(e.path());
    std::stringstream s;
    s << in.rdbuf();
    if (s.str().size() > out.recording.size()) out.recording = s.str();  // the run, not the splash
  }
  // The splash screen of the first launch went into the queue with the run.
  for (auto& e : std::filesystem::directory_iterator(folder.path() + "/settings.scores/queue")) {
    std::ifstream in(e.path());
    std::stringstream s;
    s << in.rdbuf();
    // A queued file that does not parse as a submission is passed over. Of those that do, the last
    // one visited gives the segments.
    if (auto parsed = parseSubmission(s.str()).submission) out.segments = parsed->segments;
  }
  return out;
}

// The game is played on the first call only, and later calls share the result. It is handed out as
// const, so tests must edit copies.
const Played& played() {
  static Played p = playOnce();
  return p;
}

// The recording with its first line starting with `prefix` replaced by `line`.
std::string edited(const std::string& recording, const std::string& prefix, const std::string& line) {
  // The newline in the search text ties the match to the start of a line, and the +1 steps past it
  // so that it stays in the part kept. The search runs from the end, so of several matching lines
  // the last is replaced.
  size_t at = recording.rfind("\n" + prefix) + 1;
  // `end` points at the line's own newline, which is kept, so `line` is given without one. The
  // replaced line must end in a newline, since substr throws when find returns npos.
  size_t end = recording.find('\n', at);
  return recording.substr(0, at) + line + recording.substr(end);
}

// A type of its own lets these tests use Backend's where() and open() while having their own list
// of databases at the end of the file.
class ReplayVerify : public Backend {};

}  // namespace

TEST_P(ReplayVerify, OnlyTheRunAsPlayedIsVerified) {
  const Played& run = played();
  ASSERT_GT(run.distance, 0);
  // The case with an edited input needs a `t b ` line to replace, so a run without one stops here
  // with its recording printed.
  ASSERT_NE(run.recording.find("\nt b "), std::string::npos) << run.recording;
  struct Case {
    const char* what;
    std::string recording;
    long long claim;
    // Only a part of the expected reason is given, and it is looked up inside the full text the
    // store reports.
    const char* reason;  // "" for verified
  } cases[] = {
      {"as played", run.recording, run.distance, ""},
      {"a changed claim", run.recording, run.distance + 10, "not the "},
      {"one edited input", edited(run.recording, "t b ", "t b 500 300"), run.distance, "replay"},
      {"a changed starting level", edited(run.recording, "cannon ", "cannon 5"), run.distance,
       "starting cannon of 5"},
      {"a changed starting balance", edited(run.recording, "coins ", "coins 1000"), run.distance,
       "does not start from the progress the server holds: coins is 1000 there, 500"},
      {"a starting balance past what play gives", edited(run.recording, "coins ", "coins 900000"), run.distance,
       "starting coins of 900000 cannot be reached"},
      {"another game version", edited(run.recording, "version ", "version 1.0.0+000000000000"), run.distance,
       "made by game version 1.0.0+000000000000"},
      {"not a recording", "kobi-run 2\nversion", run.distance, "refused: cut off"},
  };
  // The recording was made under this key, and a run sent under another key is refused as another
  // player's, so a fresh pair would not do here.
  const KeyPair& keys = run.keys;
  ASSERT_EQ(keys.publicHex.size(), 64u);
  auto replayer = gameReplayer(KOBI_SCORES_RESOURCES);
  ASSERT_TRUE(replayer);
  std::vector<std::unique_ptr<Store>> stores;  // one each: the same recording is stored once only
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The index is added to the database's name, so case 0 uses where() + ".0", case 1 uses
    // where() + ".1", and so on. Each database starts empty, which is why the run is looked up as
    // id 1 below.
    stores.push_back(std::make_unique<Store>(where() + "." + std::to_string(i), 1));
    // The segments go with each case, changed or not, because the server compares the run's
    // starting progress with what the earlier play gives.
    stores.back()->submit(submission(keys, "Tester", cases[i].claim, cases[i].recording, run.segments));
    Worker worker(*stores.back(), *replayer, "replaying", 30);
    // step() returns true when it found a run to work on, so this also shows that the submission
    // was stored and waiting.
    EXPECT_TRUE(worker.step());
    auto s = stores.back()->status(1);
    ASSERT_TRUE(s);
    if (*cases[i].reason == '\0') {
      EXPECT_EQ(s->status, "verified") << cases[i].what << ": " << s->reason;
    } else {
      EXPECT_EQ(s->status, "rejected") << cases[i].what;
      EXPECT_NE(s->reason.find(cases[i].reason), std::string::npos) << cases[i].what << ": " << s->reason;
    }
  }
  // The count starts at 1 because case 0 is the verified run. The others must have left their
  // boards empty, which a status of rejected alone would not show.
  for (size_t i = 1; i < stores.size(); ++i) EXPECT_EQ(stores[i]->board(Board::All, 0, 10).total, 0) << cases[i].what;
  Page board = stores[0]->board(Board::All, 0, 10);
  ASSERT_EQ(board.total, 1);
  EXPECT_EQ(board.entries[0].distance, run.distance);
  EXPECT_TRUE(board.entries[0].proved);
  EXPECT_EQ(board.entries[0].levels, R"({"cannon":1,"gun":1,"car":1,"rocket":1})");
}

// ---- Honest runs ----------------------------------------------------------------------------

// What the server makes of a run `keys` submit: refused at the door, or the verifier's verdict.
Verdict asTheServerJudges(Replayer& replayer, const KeyPair& keys, const std::string& recording, const Claim& claim) {
  // The run goes through the same parsing and judging as a real submission but through no store,
  // so neither duplicates nor boards play a part. A refusal while parsing becomes a Verdict too,
  // so callers check one kind of result for both stages.
  const Parsed parsed = parseSubmission(submissionBody(keys, "Bot", claim, recording));
  if (!parsed.submission) return Verdict{false, "refused at the door: " + parsed.refusal.reason, ""};
  // The recording is taken from the parsed submission and not from the argument, so the trip
  // through the submission body is tested as well.
  return judge(replayer.replay(parsed.submission->recording), claim);
}

// A few of the corpus scripts/bench-scores.sh verifies by the thousand, under the sanitizers too:
// seeds 78, 104 and 110 end on the after-game screen in a frame that crosses a whole second.
TEST(HonestCorpus, EveryBotRunVerifies) {
  ASSERT_TRUE(initCrypto());
  TempFolder folder("kobi-corpus");
  auto replayer = gameReplayer(KOBI_SCORES_RESOURCES);
  ASSERT_TRUE(replayer);
  int verified = 0, runs = 0, endingOnASecond = 0;
  for (uint32_t seed : {78u, 104u, 110u, 1u, 2u, 3u, 4u, 5u, 6u}) {
    // Each run gets a new key, handed to the bot before it plays, because a recording belongs to
    // the key it was made under.
    const KeyPair keys = makeKeyPair();
    const bench::BotRun run = bench::playBotRun(KOBI_SCORES_RESOURCES, folder.path(), seed, 900, keys.publicHex);
    ++runs;
    ASSERT_TRUE(run.finished) << run.plan;
    host::Recording parsed;
    std::string error;
    ASSERT_TRUE(host::parseRecording(run.recording, parsed, error)) << error;
    // Steps last a sixtieth of a second, so a run of 1800 steps ends on a whole second and counts
    // here, while one of 1801 does not.
    if (parsed.steps.size() % 60 == 0) ++endingOnASecond;
    const Verdict v = asTheServerJudges(*replayer, keys, run.recording, {run.distance, run.score});
    // A run that fails to verify is reported without ending the loop, so the printed total covers
    // the remaining seeds too.
    EXPECT_TRUE(v.verified) << run.plan << ": " << v.reason;
    verified += v.verified ? 1 : 0;
  }
  std::printf("honest corpus: %d of %d bot runs verified\n", verified, runs);
  // Which seeds end on a whole second depends on how the game plays out. Without this check a
  // change in the game could drop that case while the test still passed.
  EXPECT_GT(endingOnASecond, 0) << "no run here ends in a frame that crosses a whole second: choose seeds that do";
}

// ---- Hostile recordings -----------------------------------------------------------------------

struct Base {
  KeyPair victim;
  bench::BotRun run;
  host::Recording parsed;
};

// One bot run is played on first use and shared by the tests below. The temporary folder ends with
// the lambda, so what is needed later is held in memory, as text and in parsed form.
const Base& base() {
  static Base b = [] {
    Base out;
    out.victim = makeKeyPair();
    TempFolder folder("kobi-hostile");
    out.run = bench::playBotRun(KOBI_SCORES_RESOURCES, folder.path(), 5, 900, out.victim.publicHex);
    std::string error;
    host::parseRecording(out.run.recording, out.parsed, error);
    return out;
  }();
  return b;
}

// The change works on a copy, so the shared run stays as it was. Hashes are written out as they
// stand in the copy: a change to the inputs alone leaves them describing the old play.
std::string changed(const std::function<void(host::Recording&)>& change) {
  host::Recording r = base().parsed;
  change(r);
  return host::writeRecording(r);
}

// The victim's run replayed under `player`, with the hashes the replay finds (what a cloner who
// replays it locally can compute).
std::string rehashed(host::Recording r, const std::string& player) {
  // The key is set before the replay because the hashes depend on it: the case below that changes
  // only the key is refused as departing from the recorded run.
  r.player = player;
  r.hashes = host::replay(r, {KOBI_SCORES_RESOURCES}).hashes;
  return host::writeRecording(r);
}

TEST(HostileRecordings, EachIsRefusedWithItsReason) {
  ASSERT_TRUE(initCrypto());
  const Base& b = base();
  ASSERT_TRUE(b.run.finished) << b.run.plan;
  ASSERT_GT(b.parsed.hashes.size(), 10u);
  const KeyPair attacker = makeKeyPair();
  // The 6 is the length of "\nplay\n", so the header ends just after the play line and
  // hand-written input lines can follow it directly.
  const std::string header = b.run.recording.substr(0, b.run.recording.find("\nplay\n") + 6);
  // The closing line states the frames and inputs, so callers must count their own lines. Two `f
  // 1` lines around 262056 taps give 2 frames and 262056 inputs.
  auto body = [&](const std::string& lines, size_t frames, size_t inputs) {
    return header + lines + "end " + std::to_string(frames) + " " + std::to_string(inputs) + " 0\n";
  };
  std::string taps;
  for (int i = 0; i < 262056; ++i) taps += "t b 5 4\n";
  // Refusals name a line of the whole file, so the expected numbers are counted from the header's
  // length. With taps after an `s` and an `f` line, the 33rd tap, the first over the limit of 32,
  // is line headerLines + 2 + 33.
  const size_t headerLines = size_t(std::count(header.begin(), header.end(), '\n'));
  struct Case {
    const char* what;
    std::string recording;
    const KeyPair* by;
    std::string reason;  // "" for verified
  };
  std::string padding = "s 0.0166666675\nf 1\n";
  // Even turns write `bg` and odd ones `fg`, so 200000 lines make 100000 pairs. The refusal is
  // expected at the ninth of them.
  for (int i = 0; i < 200000; ++i) padding += i % 2 ? "fg\n" : "bg\n";
  std::string moves = "s 0.0166666675\nt b 5 4\n";
  // The press before the loop counts as an input too: 1 + 1024 = 1025, one more than the limit, so
  // the last move is the line refused.
  for (int i = 0; i < 1024; ++i) moves += "t d 1 0\n";
  const Case cases[] = {
      {"the victim's own run", b.run.recording, &b.victim, ""},
      {"262,056 taps in one frame", body("s 0.0166666675\nf 1\n" + taps + "f 1\n", 2, 262056), &b.victim,
       "line " + std::to_string(headerLines + 2 + 33) + ": more than 32 touches and presses before one frame"},
      {"a run past an hour", body("s 0.0166666675\nf 216001\n", 216001, 0), &b.victim, "longer than an hour of play"},
      {"a file past the size bound", b.run.recording + std::string(kMaxRecordingBytes, '\n'), &b.victim,
       "too large"},
      {"1,025 moves before one frame", body(moves + "f 1\n", 1, 1025), &b.victim,
       "line " + std::to_string(headerLines + 1 + 1025) + ": more than 1024 inputs before one frame"},
      {"padding: background and back 100,000 times", body(padding + "f 1\n", 2, 200000), &b.victim,
       "line " + std::to_string(headerLines + 2 + 9) + ": the game sent to the background or out of focus"},
      {"a second run after the after-game screen",
       changed([](host::Recording& r) {
         // The old step count is the index of the first added frame, so the tap at end + 10 falls
         // inside the 600 steps appended here.
         const uint32_t end = uint32_t(r.steps.size());
         r.steps.insert(r.steps.end(), 600, 1.0f / 60);
         host::RunEvent tap;
         tap.frame = end + 10;
         tap.x = 512;
         tap.y = 384;
         r.events.push_back(tap);
         tap.phase = host::RunEvent::Phase::Ended;
         r.events.push_back(tap);
         // 600 added steps need 10 more hashes, one for 60 steps. Their values are zero, yet the
         // expected reason is that the run had ended, not that a hash differs.
         r.hashes.insert(r.hashes.end(), 10, 0);
       }),
       &b.victim, "the run ended here, and the recording goes on after it"},
      {"a key the game does not keep", changed([](host::Recording& r) { r.settings["turbo"] = 1; }), &b.victim,
       "\"turbo\", which the game does not keep"},
      {"a rich start", changed([](host::Recording& r) { r.settings["coins"] = 2147483647; }), &b.victim,
       "starting coins of 2147483647 cannot be reached"},
      {"levels past the top", changed([](host::Recording& r) { r.settings["car"] = 5; }), &b.victim,
       "starting car of 5"},
      {"no hashes", changed([](host::Recording& r) { r.hashes.clear(); }), &b.victim, "lacks its state hashes"},
      {"an edited input with its hashes",
       changed([](host::Recording& r) {
         // Only the first press after frame 300 is moved, and the hashes stay as recorded, so the
         // replay no longer agrees with them.
         for (host::RunEvent& e : r.events)
           if (e.kind == host::RunEvent::Kind::Touch && e.phase == host::RunEvent::Phase::Began && e.frame > 300) {
             e.x = 500;
             break;
           }
       }),
       &b.victim, "departs from the run as it was recorded"},
      {"the victim's bytes under another key", b.run.recording, &attacker, "another player's run"},
      {"the victim's run with the key changed", changed([&](host::Recording& r) { r.player = attacker.publicHex; }),
       &attacker, "departs from the run as it was recorded"},
      {"the format before the player's key",
       [&] {
         std::string old = b.run.recording;
         // Replacing up to the first newline changes the format line alone; the rest is still the
         // victim's recording.
         old.replace(0, old.find('\n'), "kobi-run 1");
         return old;
       }(),
       &b.victim, "recording format 1 is not one this build reads (2 to 3)"},
  };
  auto replayer = gameReplayer(KOBI_SCORES_RESOURCES);
  ASSERT_TRUE(replayer);
  // Every case claims the distance and score the run really reached, so a refusal comes from the
  // recording or the key and not from a false claim.
  const Claim claim{b.run.distance, b.run.score};
  for (const Case& c : cases) {
    const Verdict v = asTheServerJudges(*replayer, *c.by, c.recording, claim);
    if (c.reason.empty()) {
      EXPECT_TRUE(v.verified) << c.what << ": " << v.reason;
    } else {
      EXPECT_FALSE(v.verified) << c.what;
      EXPECT_NE(v.reason.find(c.reason), std::string::npos) << c.what << ": " << v.reason;
    }
  }
}

// A copy of a verified run is the same run, whatever was changed that the game does not feel,
// and under whatever key: it never becomes a second entry.
TEST_P(ReplayVerify, ACopiedRunIsNeverASecondEntry) {
  const Base& b = base();
  ASSERT_TRUE(b.run.finished) << b.run.plan;
  auto store = open(1);
  const Submission original = submission(b.victim, "Victim", b.run.distance, b.run.recording);
  ASSERT_FALSE(store->submit(original).duplicate);
  // The bot's run starts from progress given to it: here the victim's play had proved it before.
  std::string state;
  // The starting settings are written as lines of name and value, the form in which the chain's
  // state is stored below.
  for (const auto& [key, value] : b.parsed.settings) state += key + " " + std::to_string(value) + "\n";
  // The row must be in place before the worker steps. Its head is the recording's `previous` and
  // its state the run's starting progress, so the run follows on from what the server holds.
  scores::openDatabase(where())->run(
      "INSERT INTO chains (player, head, state, segments, credits, updated_at) VALUES (?, ?, ?, 1, 0, 0)",
      {b.victim.publicHex, b.parsed.previous, state});
  auto replayer = gameReplayer(KOBI_SCORES_RESOURCES);
  Worker worker(*store, *replayer, "verifier", 30);
  ASSERT_TRUE(worker.step());
  ASSERT_EQ(store->status(1)->status, "verified") << store->status(1)->reason;
  const KeyPair thief = makeKeyPair();
  struct Case {
    const char* what;
    const KeyPair& by;
    std::string recording;
  } cases[] = {
      {"another fade colour", b.victim, changed([](host::Recording& r) { r.fadeColor[1] ^= 1; })},
      {"an extra away line", b.victim,
       changed([](host::Recording& r) {
         // The event is placed at the frame count, after the last step, so the text grows by a
         // line while no step is played after it.
         host::RunEvent away;
         away.kind = host::RunEvent::Kind::Away;
         away.frame = uint32_t(r.steps.size());
         r.events.push_back(away);
       })},
      {"replayed under the thief's key, hashes and all", thief, rehashed(b.parsed, thief.publicHex)},
  };
  for (const Case& c : cases) {
    // The copy must differ as text, or the test would only show that identical recordings are
    // matched.
    ASSERT_NE(c.recording, b.run.recording) << c.what;
    const auto parsed = parseSubmission(submissionBody(c.by, "Thief", {b.run.distance, b.run.distance}, c.recording));
    // Each copy has to pass parsing, so that it is the store that recognises it and not an earlier
    // refusal.
    ASSERT_TRUE(parsed.submission) << c.what << ": " << parsed.refusal.reason;
    const Store::Submitted s = store->submit(*parsed.submission);
    EXPECT_TRUE(s.duplicate) << c.what;
    // The answer carries the id of the original run, also when the copy comes under the thief's
    // key.
    EXPECT_EQ(s.id, 1) << c.what;
  }
  EXPECT_FALSE(worker.step());  // nothing new waits
  const Page board = store->board(Board::All, 0, 10);
  ASSERT_EQ(board.total, 1);
  // The entry must still be the victim's: a single entry would also be found if the thief had
  // taken it over.
  EXPECT_EQ(board.entries[0].key, b.victim.publicHex);
}

// These tests run on SQLite only, and the parameter doubles as the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Db, ReplayVerify, ::testing::Values("sqlite"), [](const auto& info) { return info.param; });

#endif
