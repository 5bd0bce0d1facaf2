// --stats: percentiles of the frame times and the frames that missed 60 frames a second.
#include <gtest/gtest.h>

#include "frame_stats.h"

namespace {

TEST(FrameStats, PercentilesInterpolateBetweenNeighbours) {
  const std::vector<double> ten = {10, 1, 9, 2, 8, 3, 7, 4, 6, 5};  // 1..10, unsorted
  struct Case {
    std::vector<double> values;
    double p, expected;
  } cases[] = {
      {ten, 0, 1},  {ten, 50, 5.5}, {ten, 90, 9.1},    {ten, 100, 10},
      {{4}, 99, 4}, {{}, 50, 0},    {{2, 4}, 25, 2.5},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(desktop::FrameStats::percentile(c.values, c.p), c.expected) << c.p;
}

TEST(FrameStats, CountsFramesOverBudgetAndFramesShownLate) {
  desktop::FrameStats s;
  const double f = desktop::FrameStats::kBudget;
  s.add(0.001, 0.004, 0.001, 0);        // quick, first frame
  s.add(0.001, 0.004, 0.001, f);        // quick, on time
  s.add(0.0025, 0.0145, 0.004, f);      // 17 ms of update and draw: over budget
  s.add(0.001, 0.004, 0.012, f);        // waiting long to present is not work
  s.add(0.001, 0.004, 0.001, 2 * f);    // a frame of the 60 was skipped before this one
  s.add(0.001, 0.004, 0.001, 1.2 * f);  // a little late, still the next frame
  EXPECT_EQ(s.frames(), 6);
  EXPECT_EQ(s.overBudget(), 1);
  EXPECT_EQ(s.late(), 1);
  const std::string r = s.report();
  for (const char* part : {"update", "draw", "present", "missed 60 fps: 1 frames late", "1 frames over"})
    EXPECT_NE(r.find(part), std::string::npos) << part << "\n" << r;
  EXPECT_NE(r.find("21.00"), std::string::npos) << r;  // the slowest frame's total, as the maximum
}

}  // namespace
