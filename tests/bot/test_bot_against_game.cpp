// The careful bot's model of the game, checked against the run's screen itself: the touch it
// works out sends the game's bullet through the lead point, and its cannon timing is the
// time the game takes from the press to the blast's sweep.
#include <cmath>

#include "bot_policy.h"
#include "first_half_util.h"

namespace gametest {
namespace {

using bench::policy::Point;
using BotModelTest = FirstHalfTest;

TEST_F(BotModelTest, TheTouchAimsTheGamesBulletThroughTheLeadPoint) {
  startRun();
  const Vec2 car = game->car_body->getPosition();
  const Point origin{car.x, car.y};
  const Point muzzle{380 * game->scale_x, 365 * game->scale_y};
  Ptr<Texture> close = Director::get()->textures().get("CloseNormal.png");
  const float farX = game->screen_size.width + (close ? float(close->width()) : 0.0f) / 2;
  for (Point through : {Point{900, 200}, Point{600, 650}, Point{750, 60}, Point{320, 420}}) {
    SCOPED_TRACE(::testing::Message() << "through " << through.x << "," << through.y);
    const std::optional<Point> touch = bench::policy::touchFor(origin, muzzle, through, farX, game->screen_size.width,
                                                               game->screen_size.height);
    ASSERT_TRUE(touch.has_value());
    game->aim_at(Vec2(touch->x, touch->y));
    // The bullet flies in a straight line from the muzzle to the game's target.
    const Vec2 target = game->gun.target();
    ASSERT_GT(target.x, through.x);
    const float k = (through.x - muzzle.x) / (target.x - muzzle.x);
    EXPECT_NEAR(muzzle.y + k * (target.y - muzzle.y), through.y, 6.0f);
  }
}

TEST_F(BotModelTest, TheCannonsBlastComesWhenTheBotExpectsIt) {
  startRun();
  const std::optional<double> expected =
      bench::policy::cannonSecondsToBlast(game->scale_y, game->screen_size.width < 1200);
  ASSERT_TRUE(expected.has_value());
  game->cannon_pressed(game->hud.cannon_button());
  ASSERT_TRUE(game->cannon.in_flight());
  // The weapons are free again once the blast has swept the screen.
  int n = 0;
  while (game->cannon.in_flight() && n < 600) {
    frames(1);
    ++n;
  }
  EXPECT_NEAR(n / 60.0, *expected, 2.5 / 60);
}

}  // namespace
}  // namespace gametest
