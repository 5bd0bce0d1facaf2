// The careful bot's decisions as plain geometry and arithmetic, apart from the game so that
// each can be checked on its own: where to lead a shot, where to touch for it, when a cannon
// ball's blast meets the monster, and when a continue is worth its price.
#pragma once

#include <optional>

namespace bench::policy {

struct Point {
  float x = 0, y = 0;
};

/// Where a shot fired now from `muzzle` at `speed` (pixels a second) meets a target at `at`
/// moving at `velocity` (pixels a second): the earliest meeting, or none when the target
/// outruns the shot.
std::optional<Point> leadPoint(Point muzzle, Point at, Point velocity, float speed);

/// The gun aims at the point x = `farX`, y = origin.y + farX times the touch's slope from the
/// car's `origin` (in whole pixels), and the bullet flies there from `muzzle`. The touch inside a
/// `width` x `height` screen that sends a bullet through `through`; none when that line does not
/// go right or the slope cannot be touched finely enough.
std::optional<Point> touchFor(Point origin, Point muzzle, Point through, float farX, float width, float height);

/// Seconds from pressing the cannon to its blast sweeping the screen: the ball's flight, stepped
/// as the game steps it (every 0.01 s), until it comes down into the burst band, then the
/// blast's delay. None when the ball would miss the band.
std::optional<double> cannonSecondsToBlast(float scaleY, bool narrowScreen);

/// An axis-aligned box by its lower-left corner and size.
struct Box {
  float x = 0, y = 0, w = 0, h = 0;
  bool intersects(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

/// The monster hovers at each point for `stay` seconds after a move of `travel` seconds, and
/// has been on its way to the present one for `since` seconds. Whether a cannon fired now blasts
/// while it is there: its box at the point (`monsterAtPoint`) meets the blast's `area`, and
/// the blast comes `toBlast` seconds from now, after its arrival and before it moves on.
bool cannonHitsMonster(const Box& area, const Box& monsterAtPoint, double since, double travel, double stay,
                       double toBlast);

/// A continue is bought only in a monster fight that is going well: the monster below 60% of
/// its health, its reward at least the price, and the coins there.
bool worthContinuing(bool monsterOn, float monsterHealthFraction, int monsterReward, int price, int coins);

}  // namespace bench::policy
