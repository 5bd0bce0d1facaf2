// The engine's own trigonometry: close to the C library's everywhere the game uses it, the same
// special cases (signed zeros, infinities, NaN), and exact at the quadrant points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/math.h"

namespace {

// Compares the engine's sin, cos and atan2 with the C library's over dense sweeps, keeping the
// largest difference and checking it once at the end against a bound. The special cases go one by
// one, because a small difference is not enough there: the sign of zero and exact results count as
// well.
TEST(EngineMath, SinAndCosFollowTheLibraryAcrossManyTurns) {
  float worst = 0;
  for (int i = -200000; i <= 200000; ++i) {
    const float a = float(i) * 0.00173f;  // about -346 to 346 radians, every quadrant many times
    worst = std::max(worst, std::fabs(engine::math::sin(a) - std::sin(a)));
    worst = std::max(worst, std::fabs(engine::math::cos(a) - std::cos(a)));
  }
  EXPECT_LT(worst, 2e-7f);
}

TEST(EngineMath, Atan2FollowsTheLibraryInEveryQuadrant) {
  float worst = 0;
  // Both loops pass through 0, so the axes and the origin are covered along with the four
  // quadrants.
  for (int i = -300; i <= 300; ++i)
    for (int j = -300; j <= 300; ++j) {
      const float y = float(i) * 3.7f, x = float(j) * 2.9f;
      worst = std::max(worst, std::fabs(engine::math::atan2(y, x) - std::atan2(y, x)));
    }
  EXPECT_LT(worst, 4e-7f);
}

TEST(EngineMath, SpecialCasesAsTheLibraryHasThem) {
  const float inf = std::numeric_limits<float>::infinity();
  const float cases[][2] = {{0.0f, 0.0f},  {0.0f, -0.0f}, {-0.0f, 0.0f}, {-0.0f, -0.0f}, {0.0f, -5.0f},
                            {-0.0f, -5.0f}, {3.0f, 0.0f},  {-3.0f, 0.0f}, {inf, inf},    {-inf, -inf},
                            {inf, 1.0f},   {1.0f, -inf},  {-1.0f, inf},  {1e-30f, 1e30f}, {1e30f, 1e-30f}};
  for (const auto& c : cases) {
    const float got = engine::math::atan2(c[0], c[1]), want = std::atan2(c[0], c[1]);
    EXPECT_NEAR(got, want, 2e-7f) << "atan2(" << c[0] << ", " << c[1] << ")";
    // 0.0 and -0.0 compare as equal, so EXPECT_NEAR alone would miss a wrong sign of zero.
    EXPECT_EQ(std::signbit(got), std::signbit(want)) << "atan2(" << c[0] << ", " << c[1] << ")";
  }
  EXPECT_TRUE(std::isnan(engine::math::atan2(NAN, 1)));
  EXPECT_TRUE(std::isnan(engine::math::sin(inf)));
  EXPECT_TRUE(std::isnan(engine::math::cos(NAN)));
  EXPECT_EQ(engine::math::sin(0), 0.0f);
  EXPECT_EQ(engine::math::cos(0), 1.0f);
  // float(M_PI) is only close to pi, yet the result has to be exactly -1.
  EXPECT_EQ(engine::math::cos(float(M_PI)), -1.0f);
  EXPECT_EQ(engine::math::sin(float(M_PI / 2)), 1.0f);
}

}  // namespace
