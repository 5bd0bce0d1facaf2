// Padding refused before it is stored: recordings in a form the game never writes, inputs that
// change nothing, and the store keeping such a run as rejected without its bytes; compression
// that gives back exactly what it took and never trusts a blob's claimed size.
#include <gtest/gtest.h>

#include "backends.h"
#include "compress.h"
#include "padding.h"
#include "recording.h"

using namespace scores;
using host::RunEvent;

namespace {

RunEvent input(uint32_t frame, RunEvent::Kind kind) {
  RunEvent e;
  e.frame = frame;
  e.kind = kind;
  return e;
}

// A short run as the game writes it: a touch held and moved, the window minimised and back.
host::Recording honest() {
  host::Recording r;
  r.version = "1.0.0+0123456789ab";
  r.width = 1024;
  r.height = 768;
  r.settings = {{"coins", 0}};
  r.steps.assign(180, 1.0f / 60);
  RunEvent touch = input(10, RunEvent::Kind::Touch);
  touch.x = 500;
  touch.y = 300;
  r.events.push_back(touch);
  touch.phase = RunEvent::Phase::Moved;
  touch.x = 510;
  touch.frame = 11;
  r.events.push_back(touch);
  using K = RunEvent::Kind;
  for (K k : {K::Away, K::Away, K::Background, K::Away}) r.events.push_back(input(40, k));
  r.events.push_back(input(41, K::Foreground));
  r.events.push_back(input(90, K::Away));
  r.hashes = {1, 2, 3};
  return r;
}

std::string withInputs(std::vector<RunEvent> more, const std::string& player = "") {
  host::Recording r = honest();
  r.player = player;
  r.events.insert(r.events.end(), more.begin(), more.end());
  return host::writeRecording(r);
}

// `text` with `line` written again right after its first line starting with `prefix`.
std::string repeated(const std::string& text, const std::string& prefix) {
  const size_t at = text.find("\n" + prefix) + 1, end = text.find('\n', at) + 1;
  return text.substr(0, end) + text.substr(at, end - at) + text.substr(end);
}

}  // namespace

TEST(Padding, WhatTheGameWritesPassesAndWhatChangesNothingIsRefused) {
  using K = RunEvent::Kind;
  const std::string game = host::writeRecording(honest());
  const std::string bgPadding = withInputs(std::vector<RunEvent>((2u << 20) / 3 - 100, input(100, K::Background)));
  struct Case {
    const char* what;
    std::string recording;
    const char* refusal;  // a part of the reason; nullptr: accepted
  } cases[] = {
      {"as the game writes it", game, nullptr},
      {"not a recording at all (the verifier says why)", "run one", nullptr},
      {"a step length written twice", repeated(game, "s "), "not in the form the game writes"},
      {"the frames split over two lines", [&] {
         std::string t = game;
         const size_t at = t.find("\nf 10\n");
         return t.replace(at, 6, "\nf 4\nf 6\n");
       }(), "not in the form the game writes"},
      {"a line end written as CR LF", [&] {
         std::string t = game;
         t.insert(t.find("\nplay\n") + 5, "\r");
         return t;
       }(), nullptr},  // not a recording: the parser refuses it, and the verifier says so
      {"a background while in the background", withInputs({input(100, K::Background), input(100, K::Background)}),
       "goes to the background while already there, at frame 100"},
      // Past the inputs' limits: the parser refuses it at the line that crosses them (below).
      {"two megabytes of background lines", bgPadding, nullptr},
      {"a foreground while in the foreground", withInputs({input(100, K::Foreground)}),
       "goes to the foreground while already there"},
      {"focus lost once too often in a row",
       withInputs(std::vector<RunEvent>(kMaxAwayInARow + 1, input(100, K::Away))), "loses the focus 5 times in a row"},
      {"focus lost as often as a window tells it", withInputs(std::vector<RunEvent>(kMaxAwayInARow, input(100, K::Away))),
       nullptr},
  };
  host::Recording parsed;
  std::string error;
  EXPECT_FALSE(host::parseRecording(bgPadding, parsed, error));
  EXPECT_NE(error.find("line"), std::string::npos) << error;
  for (const auto& c : cases) {
    const std::string reason = paddingIn(c.recording);
    if (!c.refusal)
      EXPECT_EQ(reason, "") << c.what;
    else
      EXPECT_NE(reason.find(c.refusal), std::string::npos) << c.what << ": " << reason;
  }
}

class PaddingStoreTest : public Backend {
 protected:
  // A padded run is rejected at once and its bytes are not kept; an honest one waits for its
  // replay. The store parses each recording itself, or takes the run its caller (the API) parsed.
  void expectPaddingRejected(bool parsedBefore) {
    auto store = open();
    auto submit = [&](const Submission& s) {
      if (!parsedBefore) return store->submit(s);
      host::Recording run;
      std::string error;
      EXPECT_TRUE(host::parseRecording(s.recording, run, error)) << error;
      return store->submit(s, run);
    };
    KeyPair keys = makeKeyPair();
    const std::string padded = withInputs(
        {input(100, RunEvent::Kind::Background), input(101, RunEvent::Kind::Background)}, keys.publicHex);
    auto done = submit(submission(keys, "Pad", 100, padded));
    ASSERT_FALSE(done.duplicate);
    auto status = store->status(done.id);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->status, "rejected");
    EXPECT_NE(status->reason.find("background while already there"), std::string::npos) << status->reason;
    EXPECT_FALSE(store->take("w", 30)) << "no verifier spends a replay on it";
    EXPECT_TRUE(submit(submission(keys, "Pad", 100, padded)).duplicate);
    EXPECT_EQ(scores::openDatabase(where())->run("SELECT COUNT(*) FROM recordings").at(0, 0), "0");

    auto honestRun = submit(submission(keys, "Pad", 100, withInputs({}, keys.publicHex)));
    EXPECT_EQ(store->status(honestRun.id)->status, "pending");
  }
};

TEST_P(PaddingStoreTest, APaddedRunIsRejectedAtOnceAndItsBytesAreNotKept) { expectPaddingRejected(false); }

TEST_P(PaddingStoreTest, APaddedRunTheApiParsedAlreadyIsRejectedAtOnceToo) { expectPaddingRejected(true); }

BACKENDS(PaddingStoreTest);

TEST(Compression, GivesBackTheBytesAndRefusesWhatClaimsToBeLarger) {
  const std::string text = host::writeRecording(honest()) + std::string(100000, 'h');
  const std::string packed = compress(text);
  EXPECT_LT(packed.size(), text.size() / 20);
  EXPECT_EQ(decompress(packed, text.size()), text);
  EXPECT_FALSE(decompress(packed, text.size() - 1)) << "larger than a recording may be";
  EXPECT_FALSE(decompress(packed.substr(0, packed.size() - 1), text.size())) << "cut off";
  EXPECT_FALSE(decompress("not zstd at all", 1 << 20));
  EXPECT_EQ(decompress(compress(""), 10), "");
}
