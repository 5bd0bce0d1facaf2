// The careful bot's geometry: leading a shot, the touch that aims it, the cannon's timing.
#include "bot_policy.h"

#include <cmath>

namespace bench::policy {

std::optional<Point> leadPoint(Point muzzle, Point at, Point velocity, float speed) {
  // |at + velocity t - muzzle| = speed t, the smallest t >= 0.
  const double dx = at.x - muzzle.x, dy = at.y - muzzle.y;
  const double a = double(velocity.x) * velocity.x + double(velocity.y) * velocity.y - double(speed) * speed;
  const double b = 2 * (dx * velocity.x + dy * velocity.y);
  const double c = dx * dx + dy * dy;
  double t = -1;
  if (std::fabs(a) < 1e-9) {
    if (b < 0) t = -c / b;
  } else {
    const double disc = b * b - 4 * a * c;
    if (disc < 0) return std::nullopt;
    const double root = std::sqrt(disc);
    const double t1 = (-b - root) / (2 * a), t2 = (-b + root) / (2 * a);
    const double lo = std::fmin(t1, t2), hi = std::fmax(t1, t2);
    t = lo >= 0 ? lo : hi;
  }
  if (t < 0) return std::nullopt;
  return Point{float(at.x + velocity.x * t), float(at.y + velocity.y * t)};
}

std::optional<Point> touchFor(Point origin, Point muzzle, Point through, float farX, float width, float height) {
  if (through.x <= muzzle.x + 1) return std::nullopt;
  // The far point on the line from the muzzle through the target, and the slope the game must
  // see to aim there: it carries the touch's slope from the car over the whole of farX.
  const double slope = double(through.y - muzzle.y) / double(through.x - muzzle.x);
  const double farY = muzzle.y + slope * (farX - muzzle.x);
  const double ratio = (farY - origin.y) / farX;
  // The farthest touch along that slope still on the screen, for the finest whole-pixel slope.
  double offX = std::floor(width - 1 - origin.x);
  if (ratio > 0) offX = std::fmin(offX, std::floor((height - 1 - origin.y) / ratio));
  if (ratio < 0) offX = std::fmin(offX, std::floor((1 - origin.y) / ratio));
  // The game measures the slope in whole pixels: a touch too close to the car aims coarsely.
  if (offX < 20) return std::nullopt;
  return Point{float(origin.x + offX), float(origin.y + std::round(ratio * offX))};
}

std::optional<double> cannonSecondsToBlast(float scaleY, bool narrowScreen) {
  constexpr double kBlastDelay = 0.6;  // from the burst to the sweep
  float y = 380 * scaleY;
  int dy = narrowScreen ? 750 : 800;
  for (int step = 1; step < 1000; ++step) {
    y += float(dy) * 0.01f;
    dy -= 12;
    if (y > 165 * scaleY && y < 205 * scaleY) return step * 0.01 + kBlastDelay;
    if (y < 0) return std::nullopt;
  }
  return std::nullopt;
}

bool cannonHitsMonster(const Box& area, const Box& monsterAtPoint, double since, double travel, double stay,
                       double toBlast) {
  if (!area.intersects(monsterAtPoint)) return false;
  const double at = since + toBlast;  // seconds after the move began that the blast comes
  constexpr double kMargin = 0.1;     // frames and timers round; keep clear of both ends
  return at >= travel + kMargin && at <= travel + stay - kMargin;
}

bool worthContinuing(bool monsterOn, float monsterHealthFraction, int monsterReward, int price, int coins) {
  return monsterOn && monsterHealthFraction < 0.6f && monsterReward >= price && coins >= price;
}

}  // namespace bench::policy
