// The careful bot's decisions: a led shot meets its target, the touch aims the bullet through
// the lead point as the game turns a touch into a target, and the cannon goes off only when the
// blast finds the monster at its hover point.
#include "bot_policy.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace bench::policy;

namespace {

// Where the target and a bullet fired now from `muzzle` at `speed` towards `aim` are after `t` s.
Point moved(Point p, Point v, double t) { return Point{float(p.x + v.x * t), float(p.y + v.y * t)}; }

// The game's aim: a touch's slope from the car's origin, in whole pixels, carried to x = farX.
Point gameTarget(Point origin, Point touch, float farX) {
  const int offX = int(touch.x - origin.x), offY = int(touch.y - origin.y);
  return Point{farX, float(int(farX * float(offY) / float(offX) + origin.y))};
}

}  // namespace

TEST(LeadPoint, TheShotAndTheTargetMeetThere) {
  struct Case {
    Point muzzle, at, velocity;
    float speed;
  } cases[] = {
      {{190, 180}, {900, 200}, {-300, 0}, 900},     // a bird coming straight in
      {{190, 180}, {700, 600}, {-200, -250}, 900},  // a witch diving
      {{190, 180}, {600, 180}, {150, 0}, 900},      // going away, slower than the shot
      {{190, 180}, {800, 700}, {0, 0}, 900},        // standing still: the point itself
  };
  for (const Case& c : cases) {
    const std::optional<Point> lead = leadPoint(c.muzzle, c.at, c.velocity, c.speed);
    ASSERT_TRUE(lead.has_value());
    // The time the target takes to get there is the bullet's flight time to it.
    const double dx = lead->x - c.at.x, dy = lead->y - c.at.y;
    const double vv = std::hypot(c.velocity.x, c.velocity.y);
    const double targetTime = vv > 0 ? std::hypot(dx, dy) / vv : 0;
    const double flight = std::hypot(lead->x - c.muzzle.x, lead->y - c.muzzle.y) / c.speed;
    if (vv > 0) {
      EXPECT_NEAR(targetTime, flight, 1e-3);
    }
    const Point there = moved(c.at, c.velocity, flight);
    EXPECT_NEAR(there.x, lead->x, 0.5f);
    EXPECT_NEAR(there.y, lead->y, 0.5f);
    if (vv == 0) {
      EXPECT_NEAR(lead->x, c.at.x, 1e-3f);
      EXPECT_NEAR(lead->y, c.at.y, 1e-3f);
    }
  }
}

TEST(LeadPoint, NoneWhenTheTargetOutrunsTheShot) {
  EXPECT_FALSE(leadPoint({190, 180}, {600, 180}, {1200, 0}, 900).has_value());
}

TEST(TouchFor, TheBulletsLinePassesThroughTheLeadPoint) {
  const Point origin{200, 170}, muzzle{190, 182};
  const float farX = 1050, width = 1024, height = 768;
  for (Point through : {Point{900, 200}, Point{500, 700}, Point{700, 40}, Point{300, 500}}) {
    const std::optional<Point> touch = touchFor(origin, muzzle, through, farX, width, height);
    ASSERT_TRUE(touch.has_value());
    EXPECT_GE(touch->x, 0);
    EXPECT_LT(touch->x, width);
    EXPECT_GE(touch->y, 0);
    EXPECT_LT(touch->y, height);
    // The bullet flies from the muzzle to the game's target: it must cross x = through.x at
    // through.y, give or take the game's whole-pixel slope.
    const Point target = gameTarget(origin, *touch, farX);
    const float k = (through.x - muzzle.x) / (target.x - muzzle.x);
    EXPECT_NEAR(muzzle.y + k * (target.y - muzzle.y), through.y, 6.0f)
        << "through " << through.x << "," << through.y;
  }
}

TEST(TouchFor, NoneForATargetBehindTheGun) {
  EXPECT_FALSE(touchFor({200, 170}, {190, 182}, {100, 400}, 1050, 1024, 768).has_value());
}

TEST(CannonTiming, TheBallComesDownIntoTheBand) {
  // On a 1024 x 768 screen (scale 0.5) the ball goes up at 750 px/s, loses 12 px/s every
  // 0.01 s, and comes down into 82.5..102.5 px: 1.32 s of flight (y 190 + sum of its steps),
  // then the blast's 0.6 s.
  const std::optional<double> narrow = cannonSecondsToBlast(0.5f, true);
  ASSERT_TRUE(narrow.has_value());
  double y = 190, dy = 750;
  int steps = 0;
  while (!(y > 82.5 && y < 102.5) || steps == 0) {
    y += dy * 0.01;
    dy -= 12;
    ++steps;
  }
  EXPECT_NEAR(*narrow, steps * 0.01 + 0.6, 1e-6);
  EXPECT_GT(*cannonSecondsToBlast(1.0f, false), 1.5);
}

TEST(CannonTiming, FiresOnlyForABlastWhileTheMonsterHoversInIt) {
  const Box area{250, 100, 600, 400};
  const Box inside{500, 300, 200, 200}, outside{900, 600, 200, 200};
  struct Case {
    Box monster;
    double since;
    bool fire;
  } cases[] = {
      {inside, 0.0, true},     // blast at 1.9 s: arrived at 0.8, leaves at 2.8
      {inside, 0.7, true},     // blast at 2.6: still there
      {inside, 0.85, false},   // blast at 2.75: too near its move on to count on
      {inside, 1.0, false},    // blast at 2.9: gone
      {outside, 0.0, false},   // the point is out of the blast
  };
  for (const Case& c : cases)
    EXPECT_EQ(cannonHitsMonster(area, c.monster, c.since, 0.8, 2.0, 1.9), c.fire) << c.since;
  // A blast before the monster has arrived finds it on its way, not at the point.
  EXPECT_FALSE(cannonHitsMonster(area, inside, 0.0, 0.8, 2.0, 0.5));
}

TEST(Continue, OnlyForAMonsterFightGoingWell) {
  struct Case {
    bool monsterOn;
    float health;
    int reward, price, coins;
    bool buy;
  } cases[] = {
      {true, 0.5f, 500, 500, 1000, true},
      {true, 0.6f, 500, 500, 1000, false},   // not below 60%
      {true, 0.3f, 250, 500, 1000, false},   // the reward does not cover the price
      {true, 0.3f, 1000, 500, 499, false},   // not enough coins
      {false, 0.0f, 1000, 500, 9999, false}, // no monster
  };
  for (const Case& c : cases)
    EXPECT_EQ(worthContinuing(c.monsterOn, c.health, c.reward, c.price, c.coins), c.buy);
}
