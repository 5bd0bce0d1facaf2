// Tests of the recording audio backend: volume clamping, the recorded calls and
// the music state a real backend would have.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/audio.h"

using engine::AudioCall;
using engine::RecordingAudio;

namespace {

// The tests call a RecordingAudio directly and check the two things it keeps: the list of calls,
// which takeCalls() hands over and empties, and the state of music and effects that the queries
// report. A call that changes no state is still recorded, so the list tells what was asked for and
// the state what came of it. Recorders are not shared between tests, so no calls or volumes carry
// over.
TEST(Audio, VolumesClampToZeroToOne) {
  const float inf = std::numeric_limits<float>::infinity();
  // NaN compares false with every number, so a clamp built on comparisons alone can let it
  // through; it has to come out as silence.
  const std::vector<std::pair<float, float>> cases = {
      {-1.f, 0.f}, {-0.f, 0.f}, {0.f, 0.f}, {0.4f, 0.4f}, {1.f, 1.f}, {1.0001f, 1.f},
      {2.5f, 1.f}, {inf, 1.f},  {-inf, 0.f}, {std::nanf(""), 0.f}};
  for (const auto& c : cases) {
    RecordingAudio a;
    a.setMusicVolume(c.first);
    a.setEffectsVolume(c.first);
    EXPECT_EQ(a.musicVolume(), c.second) << c.first;
    EXPECT_EQ(a.effectsVolume(), c.second) << c.first;
    // The record holds the clamped volume, not the argument: 2.5 is recorded as 1.
    auto calls = a.takeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].volume, c.second);
    EXPECT_EQ(calls[1].volume, c.second);
  }
}

TEST(Audio, RecordsEveryCallInOrderWithTheVolumeInForce) {
  RecordingAudio a;
  a.playMusic("ingame.mp3", true);
  a.setMusicVolume(0.4f);
  a.setEffectsVolume(2.5f);
  unsigned first = a.playEffect("buttons.mp3");
  a.setEffectsVolume(0.25f);
  unsigned second = a.playEffect("coins_deduction.mp3");
  a.pauseMusic();
  a.pauseAllEffects();
  a.resumeMusic();
  a.resumeAllEffects();
  a.stopAllEffects();
  a.stopMusic();

  // playEffect carries the effects volume in force at that moment: 1 after the clamped 2.5, then
  // 0.25. The first playMusic shows that the music volume starts at 1. Calls that have no volume
  // to tell record 0.
  const std::vector<AudioCall> expected = {
      {"playMusic", "ingame.mp3", true, 1.f},      {"setMusicVolume", "", false, 0.4f},
      {"setEffectsVolume", "", false, 1.f},        {"playEffect", "buttons.mp3", false, 1.f},
      {"setEffectsVolume", "", false, 0.25f},      {"playEffect", "coins_deduction.mp3", false, 0.25f},
      {"pauseMusic", "", false, 0.f},              {"pauseAllEffects", "", false, 0.f},
      {"resumeMusic", "", false, 0.f},             {"resumeAllEffects", "", false, 0.f},
      {"stopAllEffects", "", false, 0.f},          {"stopMusic", "", false, 0.f}};
  auto calls = a.takeCalls();
  ASSERT_EQ(calls.size(), expected.size());
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].op, expected[i].op) << i;
    EXPECT_EQ(calls[i].file, expected[i].file) << i;
    EXPECT_EQ(calls[i].loop, expected[i].loop) << i;
    EXPECT_FLOAT_EQ(calls[i].volume, expected[i].volume) << i;
  }
  // Taking the calls has emptied the list.
  EXPECT_TRUE(a.takeCalls().empty());
  // An effect's number is not 0, and two effects played one after the other get different numbers.
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, 0u);
  EXPECT_NE(first, second);
}

TEST(Audio, MusicStateFollowsPlayPauseResumeStop) {
  RecordingAudio a;
  a.resumeMusic();  // nothing started: no effect
  // A pause without music must not be remembered, or the resume after it would seem to start
  // something.
  a.pauseMusic();
  a.resumeMusic();
  EXPECT_EQ(a.music(), "");
  EXPECT_FALSE(a.musicPlaying());
  EXPECT_FALSE(a.musicPaused());

  a.playMusic("main.mp3", true);
  EXPECT_TRUE(a.musicPlaying());
  EXPECT_TRUE(a.musicLooping());
  a.pauseMusic();
  EXPECT_TRUE(a.musicPaused());
  EXPECT_FALSE(a.musicPlaying());
  a.playMusic("ingame.mp3", false);  // a new track starts playing, not paused
  EXPECT_EQ(a.music(), "ingame.mp3");
  EXPECT_TRUE(a.musicPlaying());
  EXPECT_FALSE(a.musicLooping());

  a.stopMusic();
  a.resumeMusic();  // stopped music does not come back with resume
  EXPECT_FALSE(a.musicPlaying());
  EXPECT_EQ(a.music(), "");
  // Three calls before any music, then play, pause, play, stop and resume: 8, including those
  // without effect.
  EXPECT_EQ(a.takeCalls().size(), 8u);  // still recorded, every one
}

TEST(Audio, EffectsPauseAndResumeAll) {
  RecordingAudio a;
  a.pauseAllEffects();
  EXPECT_TRUE(a.effectsPaused());
  a.resumeAllEffects();
  EXPECT_FALSE(a.effectsPaused());
  a.pauseAllEffects();
  // Stopping also clears the paused state, so effects are not reported as paused once there are
  // none.
  a.stopAllEffects();  // nothing left to resume
  EXPECT_FALSE(a.effectsPaused());
}

// Nobody takes the calls in a window game without a sound device: the record stays bounded
// and keeps the newest calls.
TEST(Audio, UntakenCallsStayBoundedKeepingTheNewest) {
  RecordingAudio a;
  const size_t extra = 10;
  // The file names number the calls. Ten more than the limit are made, so 0.mp3 to 9.mp3 drop out:
  // the oldest one left is 10.mp3 and the newest is the limit plus 9.
  for (size_t i = 0; i < RecordingAudio::kCallLimit + extra; ++i) a.playEffect(std::to_string(i) + ".mp3");
  auto calls = a.takeCalls();
  ASSERT_EQ(calls.size(), RecordingAudio::kCallLimit);
  EXPECT_EQ(calls.front().file, std::to_string(extra) + ".mp3");
  EXPECT_EQ(calls.back().file, std::to_string(RecordingAudio::kCallLimit + extra - 1) + ".mp3");
  EXPECT_TRUE(a.takeCalls().empty());
}

}  // namespace
