// Touch areas grown to a finger's size: how much they grow, where neighbours split, and that no
// two ever overlap however the buttons stand.
#include <gtest/gtest.h>

#include "engine/scene/touch_areas.h"

namespace {

using engine::Rect;

bool overlap(const Rect& a, const Rect& b) {
  return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}
bool holds(const Rect& outer, const Rect& inner) {
  return outer.minX() <= inner.minX() && outer.minY() <= inner.minY() && outer.maxX() >= inner.maxX() &&
         outer.maxY() >= inner.maxY();
}

TEST(TouchAreas, GrowAboutTheCentreOnlyWhereTooSmall) {
  struct Case {
    Rect box;
    Rect area;
  };
  const Case cases[] = {
      {Rect(0, 0, 40, 30), Rect(-40, -45, 120, 120)},    // small both ways
      {Rect(0, 0, 200, 30), Rect(0, -45, 200, 120)},     // wide enough already
      {Rect(10, 10, 150, 150), Rect(10, 10, 150, 150)},  // big enough both ways
  };
  for (const auto& c : cases) {
    const Rect a = engine::touchAreas({c.box}, 120)[0];
    EXPECT_FLOAT_EQ(a.minX(), c.area.minX());
    EXPECT_FLOAT_EQ(a.minY(), c.area.minY());
    EXPECT_FLOAT_EQ(a.size.width, c.area.size.width);
    EXPECT_FLOAT_EQ(a.size.height, c.area.size.height);
  }
  // No minimum: the boxes themselves.
  const Rect a = engine::touchAreas({Rect(5, 6, 7, 8)}, 0)[0];
  EXPECT_FLOAT_EQ(a.size.width, 7);
}

TEST(TouchAreas, NeighboursNeverOverlapAndNeverShrinkBelowTheirBoxes) {
  // Rows, columns, diagonal neighbours, a tight cluster, and buttons touching edge to edge.
  const std::vector<std::vector<Rect>> layouts = {
      {Rect(0, 0, 40, 40), Rect(50, 0, 40, 40), Rect(100, 0, 40, 40)},
      {Rect(0, 0, 40, 40), Rect(0, 60, 40, 40), Rect(0, 120, 40, 40)},
      {Rect(0, 0, 40, 40), Rect(45, 70, 40, 40), Rect(100, 20, 30, 10)},
      {Rect(0, 0, 20, 20), Rect(25, 3, 20, 20), Rect(4, 27, 20, 20), Rect(30, 30, 20, 20)},
      {Rect(0, 0, 40, 40), Rect(40, 0, 40, 40)},
  };
  for (size_t l = 0; l < layouts.size(); ++l) {
    SCOPED_TRACE(l);
    const auto& boxes = layouts[l];
    const auto areas = engine::touchAreas(boxes, 100);
    for (size_t i = 0; i < boxes.size(); ++i) {
      EXPECT_TRUE(holds(areas[i], boxes[i])) << i;
      for (size_t j = i + 1; j < boxes.size(); ++j)
        EXPECT_FALSE(overlap(areas[i], areas[j])) << i << " " << j;
    }
  }
}

TEST(TouchAreas, ALoneNeighbourFarAwayCutsNothing) {
  const auto areas = engine::touchAreas({Rect(0, 0, 40, 40), Rect(300, 0, 40, 40)}, 100);
  EXPECT_FLOAT_EQ(areas[0].size.width, 100);
  EXPECT_FLOAT_EQ(areas[1].size.width, 100);
}

TEST(TouchAreas, ButtonsThatAlreadyOverlapKeepTheirBoxes) {
  const auto areas = engine::touchAreas({Rect(0, 0, 40, 40), Rect(20, 20, 40, 40)}, 100);
  EXPECT_TRUE(holds(areas[0], Rect(0, 0, 40, 40)));
  EXPECT_TRUE(holds(areas[1], Rect(20, 20, 40, 40)));
}

}  // namespace
