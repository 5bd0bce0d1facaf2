// Range reduction and polynomials for the deterministic trigonometry. Every step is one IEEE
// double operation, so the result is the same wherever it runs.
#include "engine/base/math.h"

#include <cmath>

namespace engine::math {

namespace {

constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kHalfPi = 1.57079632679489655800e+00;
constexpr double kQuarterPi = 7.85398163397448278999e-01;
// pi/2 split into a part with few enough bits that k * part is exact, and the rest.
constexpr double kHalfPiHigh = 1.57079632673412561417e+00;
constexpr double kHalfPiLow = 6.07710050650619224932e-11;
constexpr double kTanEighthPi = 4.14213562373095145475e-01;

// sin(r) and cos(r) for |r| <= pi/4: Taylor series, far past float precision there.
double sinSmall(double r) {
  const double z = r * r;
  const double p =
      -1.0 / 6 +
      z * (1.0 / 120 + z * (-1.0 / 5040 + z * (1.0 / 362880 + z * (-1.0 / 39916800 + z * (1.0 / 6227020800.0)))));
  return r + r * z * p;
}

double cosSmall(double r) {
  const double z = r * r;
  const double p =
      1.0 / 24 +
      z * (-1.0 / 720 + z * (1.0 / 40320 + z * (-1.0 / 3628800 + z * (1.0 / 479001600.0 + z * (-1.0 / 87178291200.0)))));
  return 1.0 - z * 0.5 + z * z * p;
}

// The quadrant k (0..3) and remainder r of x = k * pi/2 + r, |r| <= pi/4 (a little more far out).
int reduce(double x, double& r) {
  const double k = std::floor(x * (1.0 / kHalfPi) + 0.5);
  r = (x - k * kHalfPiHigh) - k * kHalfPiLow;
  const double q = k - 4.0 * std::floor(k * 0.25);
  return int(q);
}

// atan(t) for |t| <= tan(pi/8): the series, to well past float precision.
double atanSmall(double t) {
  const double z = t * t;
  double p = 1.0 / 29;
  for (int n = 13; n >= 0; --n) p = 1.0 / (2 * n + 1) - z * p;
  return t * p;
}

// atan(t) for 0 <= t <= 1.
double atanUnit(double t) {
  if (t <= kTanEighthPi) return atanSmall(t);
  return kQuarterPi + atanSmall((t - 1.0) / (t + 1.0));
}

}  // namespace

float sin(float radians) {
  if (!std::isfinite(radians)) return NAN;
  double r;
  switch (reduce(radians, r)) {
    case 0: return float(sinSmall(r));
    case 1: return float(cosSmall(r));
    case 2: return float(-sinSmall(r));
    default: return float(-cosSmall(r));
  }
}

float cos(float radians) {
  if (!std::isfinite(radians)) return NAN;
  double r;
  switch (reduce(radians, r)) {
    case 0: return float(cosSmall(r));
    case 1: return float(-sinSmall(r));
    case 2: return float(-cosSmall(r));
    default: return float(sinSmall(r));
  }
}

float atan2(float y, float x) {
  if (std::isnan(x) || std::isnan(y)) return NAN;
  const double ax = std::fabs(double(x)), ay = std::fabs(double(y));
  double a;
  if (ay == 0) {
    a = std::signbit(x) ? kPi : 0.0;
  } else if (std::isinf(ax) && std::isinf(ay)) {
    a = std::signbit(x) ? 3 * kQuarterPi : kQuarterPi;
  } else {
    a = ay <= ax ? atanUnit(ay / ax) : kHalfPi - atanUnit(ax / ay);
    if (std::signbit(x)) a = kPi - a;
  }
  return float(std::signbit(y) ? -a : a);
}

}  // namespace engine::math
