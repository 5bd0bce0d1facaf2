// Affine inverse; the rest of the geometry is inline in the header.
#include "engine/base/geometry.h"

namespace engine {

Affine Affine::inverse() const {
  const float det = a * d - b * c;
  // A node scaled to zero has no inverse; everything then maps to the origin.
  if (det == 0) return Affine{0, 0, 0, 0, 0, 0};
  const float inv = 1.0f / det;
  Affine r;
  r.a = d * inv;
  r.b = -b * inv;
  r.c = -c * inv;
  r.d = a * inv;
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

}  // namespace engine
