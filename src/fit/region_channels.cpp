#include "fit/region_channels.h"

#include <cmath>
#include <type_traits>

#include "fit/peak_model.h"
#include "fit/simd_clones.h"

namespace fit {

FIT_SIMD_CLONES void polynomial_background(double b0, double b1, bool curved, double b2, int n, double* b,
                                           int* from) {
  const auto pass = [&](auto with_curvature) __attribute__((always_inline)) {
#pragma GCC ivdep  // b and from are distinct
    for (int ii = 0; ii < n; ++ii) {
      const double xi = ii + 1;
      double v = b0 + b1 * xi;
      if constexpr (with_curvature) v += b2 * xi * xi;
      const bool negative = v < 0.0;
      b[ii] = negative ? 0.0 : v;
      from[ii] = negative ? 0 : -1;
    }
  };
  if (curved) pass(std::true_type{});
  else pass(std::false_type{});
}

FIT_SIMD_CLONES bool values_and_weights(int n, const double* y, const double* inverse_sigma, const double* b,
                                        double* p, double* fit, double* square, double* w,
                                        unsigned char* dropped) {
  int drops = 0;
#pragma GCC ivdep  // the arrays are distinct
  for (int ii = 0; ii < n; ++ii) {
    // All peak terms are >= 0: a sum of exactly 0 has nothing in its derivatives.
    const double pi = p[ii];
    const bool small = std::fabs(pi) < peak_sum_floor;
    const int drop = static_cast<int>(small) & static_cast<int>(pi != 0.0);
    dropped[ii] = static_cast<unsigned char>(drop);
    drops += drop;
    const double pv = small ? 0.0 : pi;
    p[ii] = pv;
    const double f = b[ii] + pv;
    fit[ii] = f;
    const double inv_sigma = inverse_sigma[ii];
    const double r = (y[ii] - f) * inv_sigma;
    square[ii] = r * r;
    w[ii] = -r * inv_sigma;
  }
  return drops > 0;
}

}  // namespace fit
