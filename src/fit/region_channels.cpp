/*
 * Builds a region's model curve channel by channel and compares it with the counts.
 * polynomial_background overwrites b and from, so it runs before add_peak_background and
 * clamp_background, which update them in place. add_peak_values accumulates in p, and
 * values_and_weights needs both finished sums to form the fit and its residuals.
 */
#include "fit/region_channels.h"

#include <cmath>
#include <type_traits>

#include "fit/peak_model.h"
#include "fit/simd_clones.h"

namespace fit {

FIT_SIMD_CLONES void polynomial_background(double b0, double b1, bool curved, double b2, int n, double* b,
                                           int* from) {
  // The curvature choice is a compile-time type, so neither loop tests it per channel.
  const auto pass = [&](auto with_curvature) __attribute__((always_inline)) {
    FIT_IVDEP  // b and from are distinct
    for (int ii = 0; ii < n; ++ii) {
      const double xi = ii + 1;
      double v = b0 + b1 * xi;
      if constexpr (with_curvature) v += b2 * xi * xi;
      // With b0 = 3, b1 = -1 and no curvature, channel 3 gives exactly 0 and keeps from = -1;
      // channel 4 gives -1, so b and from both become 0.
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
  FIT_IVDEP  // the arrays are distinct
  for (int ii = 0; ii < n; ++ii) {
    // All peak terms are >= 0: a sum of exactly 0 has nothing in its derivatives.
    const double pi = p[ii];
    const bool small = std::fabs(pi) < peak_sum_floor;
    // Bitwise & evaluates both tests without a branch.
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
    // Half the derivative of square with respect to fit: y = 110, fit = 100 and sigma = 10 give r
    // = 1 and w = -0.1.
    w[ii] = -r * inv_sigma;
  }
  return drops > 0;
}

FIT_SIMD_CLONES void add_peak_values(double h, double h_a, const double* gauss, const double* skew, int first,
                                     int last, double* p) {
  FIT_IVDEP  // p is neither factor
  for (int ii = first - 1; ii < last; ++ii) p[ii] += h * gauss[ii] + h_a * skew[ii];
}

FIT_SIMD_CLONES void add_peak_background(double h_s, double h_t, bool has_tail, const double* step,
                                         const double* tail, const BackgroundRuns& runs, double* b) {
  const BackgroundRuns r = runs;
  // The runs must not overlap, or a channel receives the step twice; a run whose last lies below
  // its first is empty.
  for (int ii = 0; ii < r.quiet_last; ++ii) b[ii] += h_s;
  FIT_IVDEP  // b is not the long tail's factor
  for (int ii = r.zone_first - 1; ii < r.zone_last; ++ii) b[ii] += h_s + h_t * tail[ii];
  if (has_tail) {
    FIT_IVDEP  // b is neither factor
    for (int ii = r.core_first - 1; ii < r.core_last; ++ii) b[ii] += h_s * step[ii] + h_t * tail[ii];
  } else {
    FIT_IVDEP
    for (int ii = r.core_first - 1; ii < r.core_last; ++ii) b[ii] += h_s * step[ii] + 0.0;
  }
}

FIT_SIMD_CLONES bool clamp_background(int last, int mark, double* b, int* from) {
  int negative = 0;
  // Scans without an early exit and writes nothing when no channel is negative.
  for (int ii = 0; ii < last; ++ii) negative |= static_cast<int>(b[ii] < 0.0);
  if (negative == 0) return false;
  for (int ii = 0; ii < last; ++ii) {
    if (b[ii] < 0.0) {
      b[ii] = 0.0;
      // Replaces any earlier mark, so from holds the latest clamp.
      from[ii] = mark;
    }
  }
  return true;
}

}  // namespace fit
