// Judging a replay against what its submitter claimed.
#include <gtest/gtest.h>

#include "verifier.h"

using namespace scores;

namespace {

// A replay that judge() accepts when the claim repeats its distance and score, so a case can spoil
// one point and know that this alone caused the refusal. Both versions are the same string, and
// the 5400 frames lie between the refused lengths of 0 and kMaxFrames + 1.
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

TEST(Judge, AReplayThatEndsAsClaimedIsVerifiedWithItsStartingLevels) {
  Verdict v = judge(replayed(300, 300), {300, 300});
  EXPECT_TRUE(v.verified) << v.reason;
  // start also holds coins, which stay out of the levels. The text is compared whole, so the order
  // of the four members and the lack of spaces count too.
  EXPECT_EQ(v.levels, R"({"cannon":2,"gun":1,"car":4,"rocket":3})");
}

TEST(Judge, RefusesWhatTheReplayDoesNotBearOut) {
  struct Case {
    const char* what;
    std::function<void(Outcome&)> change;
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
  };
  for (auto& c : cases) {
    // A fresh outcome for each case, so that one change does not carry over into the next.
    Outcome o = replayed(300, 300);
    c.change(o);
    Verdict v = judge(o, {300, 300});
    EXPECT_FALSE(v.verified) << c.what;
    EXPECT_NE(v.reason.find(c.reason), std::string::npos) << c.what << ": " << v.reason;
  }
}
