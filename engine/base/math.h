// Trigonometry that gives the same bits on every compiler, library and CPU (the C library's
// atan2, sin and cos may differ in the last bit between glibc and the web's musl), so that a
// recorded run replays to the same state everywhere. Only +, -, *, / and comparisons are used,
// in double precision, built without contraction into fused multiply-adds.
#pragma once

namespace engine::math {

/// The angle of (x, y) in radians, -pi..pi, as std::atan2 (signed zeros and infinities alike);
/// within 1e-7 of the exact value.
float atan2(float y, float x);
/// Sine and cosine of an angle in radians; within 1e-7 for |angle| below 1e6.
float sin(float radians);
float cos(float radians);

}  // namespace engine::math
