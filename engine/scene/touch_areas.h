// Where buttons take touches: each button's own box, grown to a minimum size for fingers, and
// cut back where it would reach into a neighbour's, so that no two areas overlap.
#pragma once

#include <vector>

#include "engine/base/geometry.h"

namespace engine {

/// The touch area of each box in `boxes` (screen pixels): grown about its centre to at least
/// `minimum` pixels each way, then, for every other box it would overlap, cut back to the line
/// halfway across the gap between the two boxes (on the axis where that gap is wider). A box
/// is never cut smaller than itself; boxes that already overlap keep their overlap (the first
/// in the list is found first).
std::vector<Rect> touchAreas(const std::vector<Rect>& boxes, float minimum);

}  // namespace engine
