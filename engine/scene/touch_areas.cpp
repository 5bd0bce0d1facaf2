// Touch areas grown to a finger's size without overlapping.
#include "engine/scene/touch_areas.h"

#include <algorithm>

namespace engine {

namespace {

Rect grown(const Rect& b, float minimum) {
  const float w = std::max(b.size.width, minimum), h = std::max(b.size.height, minimum);
  return Rect(b.minX() - (w - b.size.width) / 2, b.minY() - (h - b.size.height) / 2, w, h);
}

// Strict overlap: areas that only share an edge do not fight over a touch worth mentioning.
bool overlap(const Rect& a, const Rect& b) {
  return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

}  // namespace

std::vector<Rect> touchAreas(const std::vector<Rect>& boxes, float minimum) {
  std::vector<Rect> full;
  full.reserve(boxes.size());
  for (const Rect& b : boxes) full.push_back(grown(b, minimum));
  if (minimum <= 0) return full;
  std::vector<Rect> out = full;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const Rect& own = boxes[i];
    float left = full[i].minX(), right = full[i].maxX(), bottom = full[i].minY(), top = full[i].maxY();
    for (size_t j = 0; j < boxes.size(); ++j) {
      if (j == i || !overlap(full[i], full[j])) continue;
      const Rect& other = boxes[j];
      // The gaps between the two boxes themselves; both negative when they overlap already.
      const float gapX = std::max(other.minX() - own.maxX(), own.minX() - other.maxX());
      const float gapY = std::max(other.minY() - own.maxY(), own.minY() - other.maxY());
      if (gapX < 0 && gapY < 0) continue;
      if (gapX >= gapY) {
        if (other.minX() >= own.maxX())
          right = std::min(right, own.maxX() + gapX / 2);
        else
          left = std::max(left, own.minX() - gapX / 2);
      } else {
        if (other.minY() >= own.maxY())
          top = std::min(top, own.maxY() + gapY / 2);
        else
          bottom = std::max(bottom, own.minY() - gapY / 2);
      }
    }
    out[i] = Rect(left, bottom, right - left, top - bottom);
  }
  return out;
}

}  // namespace engine
