// Letterboxing: the picture's place in outputs of other shapes, and pointers mapped back.
#include <gtest/gtest.h>

#include "letterbox.h"

namespace {

TEST(Letterbox, FitsTheLargestCentredPictureOfTheGamesShape) {
  struct Case {
    float gw, gh, ow, oh;
    int x, y, w, h;
  };
  const Case cases[] = {
      {1024, 768, 1024, 768, 0, 0, 1024, 768},      // the same size: no bars
      {1024, 768, 2048, 1536, 0, 0, 2048, 1536},    // twice the size
      {1024, 768, 1920, 1080, 240, 0, 1440, 1080},  // wider: bars left and right
      {1024, 768, 1024, 1000, 0, 116, 1024, 768},   // taller: bars above and below
      {800, 600, 1200, 500, 266, 0, 667, 500},      // odd pixels are rounded, the rest split
      {1024, 768, 0, 0, 0, 0, 0, 0},                // a minimised window: nothing to draw into
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ow << "x" << c.oh);
    const host::Letterbox b = host::Letterbox::fit({c.gw, c.gh}, {c.ow, c.oh});
    EXPECT_EQ(b.x, c.x);
    EXPECT_EQ(b.y, c.y);
    EXPECT_EQ(b.width, c.w);
    EXPECT_EQ(b.height, c.h);
  }
}

TEST(Letterbox, TheGameLaysOutForShapesFromFourByThreeToTwentyOneByNine) {
  struct Case {
    float ow, oh, w, h;
  };
  const Case cases[] = {
      {1024, 768, 1024, 768},   // 4:3 itself
      {1229, 768, 1229, 768},   // 16:10
      {1366, 768, 1366, 768},   // 16:9
      {2048, 947, 2048, 947},   // 19.5:9, a phone
      {1792, 768, 1792, 768},   // 21:9
      {2400, 768, 1792, 768},   // wider: cut to 21:9, bars left and right
      {500, 900, 500, 375},     // an upright window: 4:3 across it, bars above and below
      {1000, 1000, 1000, 750},  // square
      {0, 0, 1, 1},             // nothing at all still lays out somewhere
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ow << "x" << c.oh);
    const engine::Size s = host::Letterbox::layoutSize({c.ow, c.oh});
    EXPECT_FLOAT_EQ(s.width, c.w);
    EXPECT_FLOAT_EQ(s.height, c.h);
  }
}

TEST(Letterbox, PointsOnThePictureMapToTheGameAndBarsToNothing) {
  // A 1024x768 game in a 1920x1080 window: 1440x1080 at x 240, scale 1.40625.
  const host::Letterbox b = host::Letterbox::fit({1024, 768}, {1920, 1080});
  engine::Vec2 p;
  ASSERT_TRUE(b.toGame({240, 0}, p));  // the picture's top left corner
  EXPECT_FLOAT_EQ(p.x, 0);
  EXPECT_FLOAT_EQ(p.y, 768);  // the game counts from the bottom
  ASSERT_TRUE(b.toGame({960, 540}, p));
  EXPECT_FLOAT_EQ(p.x, 512);
  EXPECT_FLOAT_EQ(p.y, 384);
  ASSERT_TRUE(b.toGame({240 + 1440 * 0.75f, 1080 * 0.25f}, p));
  EXPECT_FLOAT_EQ(p.x, 768);
  EXPECT_FLOAT_EQ(p.y, 576);
  for (engine::Vec2 bar :
       {engine::Vec2(0, 540), engine::Vec2(239.5f, 10), engine::Vec2(1680, 540), engine::Vec2(1919, 1079)})
    EXPECT_FALSE(b.toGame(bar, p)) << bar.x << "," << bar.y;
  // A drag that strays onto a bar stays on the picture's edge.
  p = b.toGameClamped({10, 540});
  EXPECT_FLOAT_EQ(p.x, 0);
  EXPECT_FLOAT_EQ(p.y, 384);
  p = b.toGameClamped({1900, -50});
  EXPECT_FLOAT_EQ(p.x, 1024);
  EXPECT_FLOAT_EQ(p.y, 768);
}

}  // namespace
