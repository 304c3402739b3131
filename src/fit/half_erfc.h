// Half the complementary error function, F(z) ~ erfc(z)/2, with its derivative,
// by the rational approximation of Abramowitz and Stegun (1964), Handbook of
// Mathematical Functions, formula 7.1.25, with all coefficients halved.
// Absolute error of the value about 1.25e-5; the derivative returned is the exact
// derivative of the approximation, so that fits using it see a consistent slope.
// Inline because the peak model calls it several times per channel and peak.
#pragma once

#include <cmath>

namespace fit {

struct HalfErfc {
  double value;       // F(z), in [0, 1]
  double derivative;  // dF/dz
};

// F(z) and F'(z) given e = exp(-z^2), for z > -4 (a sweep over channels keeps
// that exponential by recurrence).
inline HalfErfc half_erfc_with(double z, double e) {
  constexpr double p = 0.47047;
  constexpr double a1 = 0.1740121, a2 = -0.0479399, a3 = 0.3739278;
  const double a = std::fabs(z);
  const double t = 1.0 / (1.0 + p * a);
  // r = e*t*(a1 + t*(a2 + t*a3)); dr/da = -p*e*t^2*(a1 + t*(2*a2 + 3*a3*t)) - 2*a*r
  const double r = e * t * (a1 + t * (a2 + t * a3));
  const double dr = (-p * e * t * t) * (a1 + t * (2.0 * a2 + 3.0 * a3 * t)) - 2.0 * a * r;
  // For z < 0, F = 1 - r(-z) and dF/dz = r'(-z): the slope is the same expression.
  return {z < 0.0 ? 1.0 - r : r, dr};
}

// F(z) and F'(z). For z <= -4 exactly 1 and 0.
inline HalfErfc half_erfc(double z) {
  if (z <= -4.0) return {1.0, 0.0};
  return half_erfc_with(z, std::exp(-z * z));
}

}  // namespace fit
