/*
 * Factorises a packed symmetric matrix column by column and solves with the factor by two
 * triangular sweeps. The solver divides by the diagonal, so call it only after cholesky returned
 * true. Packed {4, 2, 5} becomes {2, 1, 2}.
 */
#include "fit/packed_cholesky.h"

#include <cmath>

#include "fit/minimiser.h"

namespace fit {

bool cholesky(std::span<double> a, int n) {
  for (int j = 0; j < n; ++j) {
    double d = a[packed_index(j, j)];
    for (int k = 0; k < j; ++k) d -= a[packed_index(j, k)] * a[packed_index(j, k)];
    // Negated so that a NaN pivot fails too; columns before j are already overwritten by then.
    if (!(d > 0.0)) return false;
    const double l = std::sqrt(d);
    a[packed_index(j, j)] = l;
    for (int i = j + 1; i < n; ++i) {
      double v = a[packed_index(i, j)];
      for (int k = 0; k < j; ++k) v -= a[packed_index(i, k)] * a[packed_index(j, k)];
      a[packed_index(i, j)] = v / l;
    }
  }
  return true;
}

void cholesky_solve(std::span<const double> l, int n, std::span<double> b) {
  // L y = b, then L^T x = y.
  for (int i = 0; i < n; ++i) {
    double v = b[static_cast<std::size_t>(i)];
    for (int k = 0; k < i; ++k) v -= l[packed_index(i, k)] * b[static_cast<std::size_t>(k)];
    b[static_cast<std::size_t>(i)] = v / l[packed_index(i, i)];
  }
  for (int i = n - 1; i >= 0; --i) {
    double v = b[static_cast<std::size_t>(i)];
    // Row i of L^T is column i of L, hence (k, i).
    for (int k = i + 1; k < n; ++k) v -= l[packed_index(k, i)] * b[static_cast<std::size_t>(k)];
    b[static_cast<std::size_t>(i)] = v / l[packed_index(i, i)];
  }
}

}  // namespace fit
