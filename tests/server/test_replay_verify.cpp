// Verification with the game's own replayer: a run really played by the game binary is
// verified; the same run with a changed claim, one edited input, a changed starting value or
// another game version is rejected with the reason, and kept off the boards.
#ifdef KOBI_SCORES_REPLAYS

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../e2e/e2e_steps.h"
#include "backends.h"
#include "verifier.h"

using namespace scores;

namespace {

struct Played {
  std::string recording;
  long long distance = -1;
};

// Plays one seeded run with the game binary to its after-game screen: its recording and distance.
Played playOnce() {
  Played out;
  KobiProcess first;
  first.step(0.1);
  first.finish();
  KobiProcess kobi({"--start", "GameScene", "--seed", "7"}, first.settingsPath());
  kobi.step(1.2);
  NodeInfo close = visible_button(kobi, 6);
  if (close.tag != 6) return out;
  kobi.tap(close.x, close.y);
  for (int i = 0; i < 600 && kobi.screen() != "AfterGameScreen"; ++i) kobi.step(1);
  out.distance = kobi.setting("distance");
  kobi.step(1);
  kobi.finish();
  for (auto& e : std::filesystem::directory_iterator(first.settingsPath() + ".runs")) {
    std::ifstream in(e.path());
    std::stringstream s;
    s << in.rdbuf();
    if (s.str().size() > out.recording.size()) out.recording = s.str();  // the run, not the splash
  }
  return out;
}

const Played& played() {
  static Played p = playOnce();
  return p;
}

// The recording with its first line starting with `prefix` replaced by `line`.
std::string edited(const std::string& recording, const std::string& prefix, const std::string& line) {
  size_t at = recording.rfind("\n" + prefix) + 1;
  size_t end = recording.find('\n', at);
  return recording.substr(0, at) + line + recording.substr(end);
}

class ReplayVerify : public Backend {};

}  // namespace

TEST_P(ReplayVerify, OnlyTheRunAsPlayedIsVerified) {
  const Played& run = played();
  ASSERT_GT(run.distance, 0);
  ASSERT_NE(run.recording.find("\nt b "), std::string::npos) << run.recording;
  struct Case {
    const char* what;
    std::string recording;
    long long claim;
    const char* reason;  // "" for verified
  } cases[] = {
      {"as played", run.recording, run.distance, ""},
      {"a changed claim", run.recording, run.distance + 10, "not the "},
      {"one edited input", edited(run.recording, "t b ", "t b 500 300"), run.distance, "replay"},
      {"a changed starting level", edited(run.recording, "cannon ", "cannon 5"), run.distance,
       "starting cannon of 5"},
      {"a changed starting balance", edited(run.recording, "coins ", "coins 900000"), run.distance, "departs"},
      {"another game version", edited(run.recording, "version ", "version 1.0.0+000000000000"), run.distance,
       "made by game version 1.0.0+000000000000"},
      {"not a recording", "kobi-run 1\nversion", run.distance, "does not replay"},
  };
  KeyPair keys = makeKeyPair();
  auto replayer = gameReplayer(KOBI_SCORES_RESOURCES);
  ASSERT_TRUE(replayer);
  std::vector<std::unique_ptr<Store>> stores;  // one each: the same recording is stored once only
  for (size_t i = 0; i < std::size(cases); ++i) {
    stores.push_back(std::make_unique<Store>(where() + "." + std::to_string(i), 1));
    stores.back()->submit(submission(keys, "Tester", cases[i].claim, cases[i].recording));
    Worker worker(*stores.back(), *replayer, "replaying", 30);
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
  for (size_t i = 1; i < stores.size(); ++i) EXPECT_EQ(stores[i]->board(Board::All, 0, 10).total, 0) << cases[i].what;
  Page board = stores[0]->board(Board::All, 0, 10);
  ASSERT_EQ(board.total, 1);
  EXPECT_EQ(board.entries[0].distance, run.distance);
  EXPECT_EQ(board.entries[0].levels, R"({"cannon":1,"gun":1,"car":1,"rocket":1})");
}

INSTANTIATE_TEST_SUITE_P(Db, ReplayVerify, ::testing::Values("sqlite"), [](const auto& info) { return info.param; });

#endif
