// The weighted orthogonal-polynomial fit that the efficiency, nonlinearity and
// resolution curves share. Points (x, y, variance) come in data sets; the
// points of a correlated set share a common variance V (an activity or
// half-life part), so their covariance has the point variances on the diagonal
// and V off it, and its inverse is the set's weight matrix. A set may carry a
// free normalisation t: its model is y = f(u) - t.
//
// The abscissa is mapped onto u = c1*x + c0 in [-1, 1]; the curve is
//   f(u) = sum_i k[i] s[i] P_i(u),  P_0 = 1,  P_1 = u - a[1],
//   P_i = (u - a[i]) P_(i-1) - b[i] P_(i-2),
// with a, b from the three-term recurrence under the point weights and s[i]
// scaling each P_i to unit norm, so that the coefficient block of the normal
// matrix of uncorrelated points is the unit matrix (G. E. Forsythe, 1957,
// "Generation and use of orthogonal polynomials for data-fitting with a digital
// computer", J. SIAM 5, 74). Arrays a and b are indexed 1..n and 2..n as in the
// formula; a[0], b[0] and b[1] are unused.
#pragma once

#include <vector>

namespace qa {

struct OrthoPolynomial {
  int degree = 0;                 // n
  double c0 = 0.0, c1 = 1.0;      // u = c1*x + c0
  std::vector<double> a, b;       // n + 1 each (a[1..n], b[2..n] used)
  std::vector<double> s;          // n + 1 basis scale factors
  std::vector<double> k;          // n + 1 coefficients
  std::vector<double> covariance; // (n + 1)^2, row-major: covariance of k

  double u_of(double x) const { return c1 * x + c0; }
  double x_of(double u) const { return (u - c0) / c1; }
  // P_0(u) .. P_n(u), unscaled.
  std::vector<double> basis(double u) const;
  // f(u) = sum k[i] s[i] P_i(u).
  double value(double u) const;
  // Variance of f(u): sum_ij P_i P_j s_i s_j C_ij.
  double variance(double u) const;
};

struct OrthoPoint {
  double x = 0.0;         // abscissa before normalisation
  double y = 0.0;
  double variance = 0.0;  // of y, > 0
};

struct OrthoSet {
  std::vector<OrthoPoint> points;
  bool correlated = false;       // the points share `common_variance`
  double common_variance = 0.0;  // V, off-diagonal covariance of correlated points
  bool free_normalisation = false;
};

enum class OrthoFitStatus {
  ok,
  not_enough_data,  // parameters M not below the points N; nothing computed
  singular,         // a weight or normal matrix could not be inverted; nothing computed
};

struct OrthoFitResult {
  OrthoPolynomial curve;
  int parameter_count = 0;             // M: n + 1 coefficients, then one normalisation per free set
  std::vector<double> parameters;      // M: k[0..n], then t in set order
  std::vector<double> covariance;      // M x M, row-major, scaled by chi2r when that is above 1
  double chi2 = 0.0;
  double chi2r = 0.0;                  // chi2 / (N - M)
  double x_min = 0.0, x_max = 0.0;     // range of x
  std::vector<double> set_chi2;        // per set: its share of chi2 divided by its point count
  std::vector<double> normalisation;   // per set: t, 0 without a free normalisation
  std::vector<double> normalisation_sigma;  // per set: sqrt(C[p][p]), 0 without
  std::vector<int> normalisation_column;    // per set: p, -1 without
  // Per set and point: u and the residual r = f(u) - (y + t).
  std::vector<std::vector<double>> u, residual;
};

// Inverts the n x n row-major matrix `m` in place by Gauss-Jordan elimination
// with partial pivoting. False, with `m` unspecified, when a pivot is zero or
// negligible against the matrix's largest element (singular to working precision).
[[nodiscard]] bool gauss_jordan_invert(std::vector<double>& m, int n);

// Fits a polynomial of `degree` to the sets. Every set needs at least one point;
// the abscissa range must not be empty.
[[nodiscard]] OrthoFitStatus fit_orthogonal(const std::vector<OrthoSet>& sets, int degree, OrthoFitResult& result);

}  // namespace qa
