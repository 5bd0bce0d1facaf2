// Recorded touches keep their finger, so a run played with two thumbs replays as played; a
// touch of the first finger is written as before, and a bad finger number is refused.
#include <gtest/gtest.h>

#include "recording.h"

namespace {

host::Recording twoThumbs() {
  host::Recording r;
  r.version = "test";
  r.width = 1664;
  r.height = 768;
  r.steps.assign(3, 1.0f / 60);
  auto touch = [&](uint32_t frame, host::RunEvent::Phase phase, float x, int finger) {
    host::RunEvent e;
    e.frame = frame;
    e.kind = host::RunEvent::Kind::Touch;
    e.phase = phase;
    e.x = x;
    e.y = 300;
    e.finger = finger;
    r.events.push_back(e);
  };
  touch(0, host::RunEvent::Phase::Began, 900, 0);  // aiming
  touch(1, host::RunEvent::Phase::Began, 60, 7);   // the cannon, by another finger
  touch(2, host::RunEvent::Phase::Ended, 60, 7);
  touch(2, host::RunEvent::Phase::Ended, 900, 0);
  return r;
}

TEST(RecordingFingers, TouchesKeepTheirFingerThroughTheFile) {
  const host::Recording r = twoThumbs();
  const std::string text = host::writeRecording(r);
  host::Recording back;
  std::string error;
  ASSERT_TRUE(host::parseRecording(text, back, error)) << error;
  ASSERT_EQ(back.events.size(), r.events.size());
  for (size_t i = 0; i < r.events.size(); ++i) EXPECT_TRUE(back.events[i] == r.events[i]) << i;
  EXPECT_EQ(back.events[1].finger, 7);
  // The first finger's lines are the old four fields.
  EXPECT_NE(text.find("t b 900 300\n"), std::string::npos) << text;
  EXPECT_NE(text.find("t b 60 300 7\n"), std::string::npos) << text;
}

TEST(RecordingFingers, ABadFingerIsRefused) {
  const std::string text = host::writeRecording(twoThumbs());
  for (const char* bad : {"t b 60 300 -1\n", "t b 60 300 x\n", "t b 60 300 7 8\n"}) {
    SCOPED_TRACE(bad);
    std::string broken = text;
    const size_t at = broken.find("t b 60 300 7\n");
    ASSERT_NE(at, std::string::npos);
    broken.replace(at, std::string("t b 60 300 7\n").size(), bad);
    host::Recording out;
    std::string error;
    EXPECT_FALSE(host::parseRecording(broken, out, error));
  }
}

}  // namespace
