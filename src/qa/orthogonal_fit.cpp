/*
 * Fits one polynomial to several weighted data sets by linear least squares and evaluates the
 * fitted curve and its variance. The fit's steps depend on their order: the abscissa range gives
 * the normalised u, the point variances give the weight matrices, these give the recurrence
 * coefficients, then the scales, the normal equations and at last the residuals and covariance.
 * The fit and the later evaluation share one routine for the basis, so both work with the same
 * polynomials. The result is built in a local object and moved to the caller on success, so a
 * failed fit leaves the caller's result as it was.
 */
#include "qa/orthogonal_fit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace qa {

namespace {

using Index = std::size_t;

Index at(int row, int col, int n) { return static_cast<Index>(row) * static_cast<Index>(n) + static_cast<Index>(col); }

// P_0(u) .. P_n(u) with the recurrence coefficients known so far.
void evaluate_basis(double u, int n, const std::vector<double>& a, const std::vector<double>& b,
                    std::vector<double>& p) {
  // The buffer is resized on entry and can be reused between calls. Entries of a and b above index
  // n are not read, which lets the fit call this while the higher coefficients are still unknown.
  p.assign(static_cast<Index>(n) + 1, 0.0);
  p[0] = 1.0;
  if (n >= 1) p[1] = u - a[1];
  for (int i = 2; i <= n; ++i) {
    const Index j = static_cast<Index>(i);
    p[j] = (u - a[j]) * p[j - 1] - b[j] * p[j - 2];
  }
}

bool all_finite(const std::vector<double>& v) {
  return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

}  // namespace

std::vector<double> OrthoPolynomial::basis(double u) const {
  std::vector<double> p;
  evaluate_basis(u, degree, a, b, p);
  return p;
}

double OrthoPolynomial::value(double u) const {
  const std::vector<double> p = basis(u);
  double f = 0.0;
  for (Index i = 0; i < p.size(); ++i) f += k[i] * s[i] * p[i];
  return f;
}

double OrthoPolynomial::variance(double u) const {
  const std::vector<double> p = basis(u);
  const int m = degree + 1;
  double v = 0.0;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j) {
      const Index ii = static_cast<Index>(i), jj = static_cast<Index>(j);
      // The row length is degree + 1, as in the coefficient block that the fit copies out, not the
      // length M of the full parameter covariance.
      v += p[ii] * p[jj] * s[ii] * s[jj] * covariance[at(i, j, m)];
    }
  return v;
}

bool gauss_jordan_invert(std::vector<double>& m, int n) {
  double largest = 0.0;
  for (double v : m) largest = std::max(largest, std::fabs(v));
  // Rejects an all-zero matrix and one with an infinity. A NaN does not raise the maximum, because
  // comparisons with it are false; it spreads through the elimination and is caught by the
  // finiteness check at the end.
  if (!(largest > 0.0) || !std::isfinite(largest)) return false;
  // The pivot threshold scales with the matrix: a largest element of 1000 and n = 4 give 4e-12.
  const double negligible = largest * 1e-15 * n;
  std::vector<int> column_of_row(static_cast<Index>(n));
  // In-place Gauss-Jordan: each pivot row is scaled, eliminated from every other
  // row, and its column replaced by the inverse's column; row swaps are undone
  // as column swaps at the end.
  for (int c = 0; c < n; ++c) {
    int pivot = c;
    for (int r = c + 1; r < n; ++r)
      if (std::fabs(m[at(r, c, n)]) > std::fabs(m[at(pivot, c, n)])) pivot = r;
    if (std::fabs(m[at(pivot, c, n)]) <= negligible) return false;
    column_of_row[static_cast<Index>(c)] = pivot;
    if (pivot != c)
      for (int j = 0; j < n; ++j) std::swap(m[at(c, j, n)], m[at(pivot, j, n)]);
    const double inv = 1.0 / m[at(c, c, n)];
    // Setting the pivot to 1 before scaling leaves its reciprocal there: the 1 x 1 matrix 4
    // becomes 1 * 0.25 = 0.25. The zero stored in the other rows below serves the same purpose,
    // which is why f is saved first.
    m[at(c, c, n)] = 1.0;
    for (int j = 0; j < n; ++j) m[at(c, j, n)] *= inv;
    for (int r = 0; r < n; ++r) {
      if (r == c) continue;
      const double f = m[at(r, c, n)];
      if (f == 0.0) continue;
      m[at(r, c, n)] = 0.0;
      for (int j = 0; j < n; ++j) m[at(r, j, n)] -= f * m[at(c, j, n)];
    }
  }
  // The swaps must be undone in reverse order, last one first, because the inverse of a
  // row-permuted matrix has its columns permuted the opposite way.
  for (int c = n - 1; c >= 0; --c) {
    const int r = column_of_row[static_cast<Index>(c)];
    if (r != c)
      for (int i = 0; i < n; ++i) std::swap(m[at(i, c, n)], m[at(i, r, n)]);
  }
  return all_finite(m);
}

OrthoFitStatus fit_orthogonal(const std::vector<OrthoSet>& sets, int degree, OrthoFitResult& result) {
  const int n = degree;
  const Index D = sets.size();
  int N = 0, free_sets = 0;
  for (const OrthoSet& set : sets) {
    N += static_cast<int>(set.points.size());
    if (set.free_normalisation) ++free_sets;
  }
  const int M = n + 1 + free_sets;
  // Chi-square is later divided by N - M, so at least one point more than parameters is needed:
  // degree 2 with one free set gives M = 4 and needs 5 points. With no sets at all the function
  // leaves here, before sets.front() is used.
  if (M >= N) return OrthoFitStatus::not_enough_data;

  OrthoFitResult r;
  r.parameter_count = M;
  OrthoPolynomial& c = r.curve;
  c.degree = n;

  // Abscissa normalisation: u = c1*x + c0 runs from -1 to 1.
  r.x_min = r.x_max = sets.front().points.empty() ? 0.0 : sets.front().points.front().x;
  bool first = true;
  for (const OrthoSet& set : sets)
    for (const OrthoPoint& p : set.points) {
      if (first) r.x_min = r.x_max = p.x, first = false;
      r.x_min = std::min(r.x_min, p.x);
      r.x_max = std::max(r.x_max, p.x);
    }
  if (!(r.x_max > r.x_min)) return OrthoFitStatus::singular;
  // For x from 100 to 300 this gives c1 = 0.01 and c0 = 400 / -200 = -2, so 100 maps to -1 and 300
  // to 1.
  c.c1 = 2.0 / (r.x_max - r.x_min);
  c.c0 = (r.x_max + r.x_min) / (r.x_min - r.x_max);

  // Weight matrices: the inverse covariance of each set.
  std::vector<std::vector<double>> W(D);
  r.u.resize(D);
  for (Index d = 0; d < D; ++d) {
    const OrthoSet& set = sets[d];
    const int g = static_cast<int>(set.points.size());
    // Filled with the covariance first, then overwritten by its inverse.
    std::vector<double>& w = W[d];
    w.assign(static_cast<Index>(g) * static_cast<Index>(g), 0.0);
    for (int i = 0; i < g; ++i) {
      r.u[d].push_back(c.u_of(set.points[static_cast<Index>(i)].x));
      for (int j = 0; j < g; ++j)
        w[at(i, j, g)] = i == j ? set.points[static_cast<Index>(i)].variance
                                : (set.correlated ? set.common_variance : 0.0);
    }
    if (set.correlated) {
      if (!gauss_jordan_invert(w, g)) return OrthoFitStatus::singular;
    } else {
      for (int i = 0; i < g; ++i) {
        if (!(w[at(i, i, g)] > 0.0)) return OrthoFitStatus::singular;
        w[at(i, i, g)] = 1.0 / w[at(i, i, g)];
      }
    }
  }

  // Three-term recurrence under the diagonal weights.
  c.a.assign(static_cast<Index>(n) + 1, 0.0);
  c.b.assign(static_cast<Index>(n) + 1, 0.0);
  c.s.assign(static_cast<Index>(n) + 1, 0.0);
  std::vector<double> p;
  auto weighted_sums = [&](int i, double& sum_u_pp, double& sum_pp, double& sum_u_pq, double& sum_qq) {
    // Sums over all points of w*u*P_i^2, w*P_i^2, w*u*P_i*P_(i-1), w*P_(i-1)^2.
    sum_u_pp = sum_pp = sum_u_pq = sum_qq = 0.0;
    for (Index d = 0; d < D; ++d) {
      const int g = static_cast<int>(sets[d].points.size());
      for (int j = 0; j < g; ++j) {
        // Only the diagonal of the weight matrix enters here. For correlated sets the basis is
        // therefore not exactly orthogonal, but the normal equations below use the full matrix and
        // do not rely on orthogonality.
        const double u = r.u[d][static_cast<Index>(j)], w = W[d][at(j, j, g)];
        evaluate_basis(u, i, c.a, c.b, p);
        const double pi = p[static_cast<Index>(i)], q = i > 0 ? p[static_cast<Index>(i) - 1] : 0.0;
        sum_u_pp += w * u * pi * pi;
        sum_pp += w * pi * pi;
        sum_u_pq += w * u * pi * q;
        sum_qq += w * q * q;
      }
    }
  };
  // The coefficients must be found in rising order: a[i] and b[i] come from sums over P_(i-1) and
  // P_(i-2), which need the coefficients up to i - 1.
  for (int i = 1; i <= n; ++i) {
    double u_pp = 0, pp = 0, u_pq = 0, qq = 0;
    weighted_sums(i - 1, u_pp, pp, u_pq, qq);  // P_(i-1) and P_(i-2)
    // The sum vanishes when P_(i-1) is zero at every point, as happens with too few distinct
    // abscissas: with two distinct x values P_2 is zero at both.
    if (!(pp > 0.0)) return OrthoFitStatus::singular;
    c.a[static_cast<Index>(i)] = u_pp / pp;
    if (i >= 2) {
      if (!(qq > 0.0)) return OrthoFitStatus::singular;
      c.b[static_cast<Index>(i)] = u_pq / qq;
    }
  }
  // The scales need a second pass, since P_n can be evaluated only once a[n] and b[n] are known.
  for (int i = 0; i <= n; ++i) {
    double u_pp = 0, pp = 0, u_pq = 0, qq = 0;
    weighted_sums(i, u_pp, pp, u_pq, qq);
    if (!(pp > 0.0)) return OrthoFitStatus::singular;
    c.s[static_cast<Index>(i)] = 1.0 / std::sqrt(pp);
  }

  // Normal equations over the full weight matrices: for the design rows
  // phi_g = (s_i P_i(u_g), -1 in the set's normalisation column),
  // A = sum phi_g W_gf phi_f^T and rhs = sum phi_g W_gf y_f.
  r.normalisation_column.assign(D, -1);
  // Normalisation columns follow the coefficients in set order: at degree 2 with the second and
  // third of three sets free, they get columns 3 and 4.
  int column = n + 1;
  for (Index d = 0; d < D; ++d)
    if (sets[d].free_normalisation) r.normalisation_column[d] = column++;
  std::vector<double> A(static_cast<Index>(M) * static_cast<Index>(M), 0.0), rhs(static_cast<Index>(M), 0.0);
  std::vector<std::vector<std::vector<double>>> phi(D);
  for (Index d = 0; d < D; ++d) {
    const int g = static_cast<int>(sets[d].points.size());
    phi[d].resize(static_cast<Index>(g));
    for (int j = 0; j < g; ++j) {
      evaluate_basis(r.u[d][static_cast<Index>(j)], n, c.a, c.b, p);
      std::vector<double>& row = phi[d][static_cast<Index>(j)];
      row.assign(static_cast<Index>(M), 0.0);
      for (int i = 0; i <= n; ++i) row[static_cast<Index>(i)] = c.s[static_cast<Index>(i)] * p[static_cast<Index>(i)];
      if (r.normalisation_column[d] >= 0) row[static_cast<Index>(r.normalisation_column[d])] = -1.0;
    }
    for (int gi = 0; gi < g; ++gi)
      for (int fi = 0; fi < g; ++fi) {
        const double w = W[d][at(gi, fi, g)];
        // Skips the off-diagonal zeros of uncorrelated sets, so their cost grows with the point
        // count and not with its square in the inner loops.
        if (w == 0.0) continue;
        const std::vector<double>& pg = phi[d][static_cast<Index>(gi)];
        const std::vector<double>& pf = phi[d][static_cast<Index>(fi)];
        const double yf = sets[d].points[static_cast<Index>(fi)].y;
        for (int i = 0; i < M; ++i) {
          const double wi = pg[static_cast<Index>(i)] * w;
          if (wi == 0.0) continue;
          rhs[static_cast<Index>(i)] += wi * yf;
          for (int j = 0; j < M; ++j) A[at(i, j, M)] += wi * pf[static_cast<Index>(j)];
        }
      }
  }
  // From here on A holds the inverse of the normal matrix, which is both the solver for the
  // parameters and their unscaled covariance.
  if (!gauss_jordan_invert(A, M)) return OrthoFitStatus::singular;
  r.parameters.assign(static_cast<Index>(M), 0.0);
  for (int i = 0; i < M; ++i)
    for (int j = 0; j < M; ++j) r.parameters[static_cast<Index>(i)] += A[at(i, j, M)] * rhs[static_cast<Index>(j)];
  if (!all_finite(r.parameters)) return OrthoFitStatus::singular;
  // The coefficients must be in the curve before the residuals are formed, because c.value reads
  // them.
  c.k.assign(r.parameters.begin(), r.parameters.begin() + n + 1);

  // Residuals r = f(u) - (y + t) and the chi-square, correlated sets through
  // their weight matrices.
  r.set_chi2.assign(D, 0.0);
  r.normalisation.assign(D, 0.0);
  r.residual.resize(D);
  for (Index d = 0; d < D; ++d) {
    const int g = static_cast<int>(sets[d].points.size());
    const double t =
        r.normalisation_column[d] >= 0 ? r.parameters[static_cast<Index>(r.normalisation_column[d])] : 0.0;
    r.normalisation[d] = t;
    for (int j = 0; j < g; ++j)
      r.residual[d].push_back(c.value(r.u[d][static_cast<Index>(j)]) - (sets[d].points[static_cast<Index>(j)].y + t));
    double sum = 0.0;
    for (int gi = 0; gi < g; ++gi)
      for (int fi = 0; fi < g; ++fi)
        sum += r.residual[d][static_cast<Index>(gi)] * W[d][at(gi, fi, g)] * r.residual[d][static_cast<Index>(fi)];
    r.chi2 += sum;
    r.set_chi2[d] = g > 0 ? sum / g : 0.0;
  }
  r.chi2r = r.chi2 / (N - M);
  // The errors are widened when the scatter exceeds the stated variances, never narrowed: chi2r =
  // 2.25 multiplies each sigma by 1.5, while 0.5 changes nothing.
  if (r.chi2r > 1.0)
    for (double& v : A) v *= r.chi2r;
  // Data beyond the range of the arithmetic (a damaged file) give no fit.
  if (!std::isfinite(r.chi2r) || !all_finite(A)) return OrthoFitStatus::singular;
  r.covariance = A;
  c.covariance.assign(static_cast<Index>(n + 1) * static_cast<Index>(n + 1), 0.0);
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) c.covariance[at(i, j, n + 1)] = A[at(i, j, M)];
  r.normalisation_sigma.assign(D, 0.0);
  for (Index d = 0; d < D; ++d)
    if (r.normalisation_column[d] >= 0) {
      const int q = r.normalisation_column[d];
      // The clamp keeps a diagonal element that rounding made slightly negative from giving a NaN.
      r.normalisation_sigma[d] = std::sqrt(std::max(0.0, A[at(q, q, M)]));
    }
  result = std::move(r);
  return OrthoFitStatus::ok;
}

}  // namespace qa
