/*
 * Checks a polynomial fit in an orthogonal basis against a second, separately coded least-squares
 * solution, and a decay-count formula against worked numbers. The synthetic sets from
 * calibration_sets go both to fit_orthogonal and to generalised_least_squares, whose matrix
 * inverses come from spd_inverse, and expect_relative compares the outcomes. The fit has to run
 * first, because its curve supplies the mapping from x to u that both comparison designs use. The
 * remaining tests cover the input the fit must refuse, a small matrix inversion and log_decays.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <vector>

#include "qa/efficiency.h"
#include "qa/orthogonal_fit.h"

namespace {

using qa::OrthoFitResult;
using qa::OrthoPoint;
using qa::OrthoSet;

// Agreement asked of two computations of the same least-squares problem.
constexpr double same_result = 1e-9;

// The tolerance is same_result times the largest of |a|, |b| and scale, so scale acts as a floor
// for values close to zero. With scale 1e-6 a difference of 1e-15 passes however small a and b
// are; with scale 0 the test is purely relative.
void expect_relative(double a, double b, double scale, const char* what) {
  EXPECT_LE(std::fabs(a - b), same_result * std::max({std::fabs(a), std::fabs(b), scale})) << what << ": " << a
                                                                                           << " vs " << b;
}

// Symmetric positive-definite inverse by Cholesky decomposition: independent
// of the fit's Gauss-Jordan routine.
std::vector<double> spd_inverse(std::vector<double> a, int n) {
  // Lower-triangular factor with a = l l'. Only the diagonal and lower triangle of a are read, so
  // the caller must pass a symmetric matrix.
  std::vector<double> l(static_cast<std::size_t>(n * n), 0.0);
  auto A = [&](int i, int j) -> double& { return a[static_cast<std::size_t>(i * n + j)]; };
  auto Lm = [&](int i, int j) -> double& { return l[static_cast<std::size_t>(i * n + j)]; };
  for (int j = 0; j < n; ++j) {
    // Columns are built from left to right because each one subtracts the products of those before
    // it. Positive definiteness keeps d above zero for the square root and the divisions by the
    // diagonal.
    double d = A(j, j);
    for (int k = 0; k < j; ++k) d -= Lm(j, k) * Lm(j, k);
    Lm(j, j) = std::sqrt(d);
    for (int i = j + 1; i < n; ++i) {
      double s = A(i, j);
      for (int k = 0; k < j; ++k) s -= Lm(i, k) * Lm(j, k);
      Lm(i, j) = s / Lm(j, j);
    }
  }
  std::vector<double> inv(static_cast<std::size_t>(n * n), 0.0);
  // Column c of the inverse solves a x = e_c in two triangular steps: l y = e_c forwards, then l'
  // x = y backwards.
  for (int c = 0; c < n; ++c) {
    std::vector<double> y(static_cast<std::size_t>(n), 0.0), x(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
      double s = i == c ? 1.0 : 0.0;
      for (int k = 0; k < i; ++k) s -= Lm(i, k) * y[static_cast<std::size_t>(k)];
      y[static_cast<std::size_t>(i)] = s / Lm(i, i);
    }
    for (int i = n - 1; i >= 0; --i) {
      double s = y[static_cast<std::size_t>(i)];
      // The indices are swapped, Lm(k, i), because this step uses the transpose of the factor;
      // x[k] for k > i is already known as i runs downwards.
      for (int k = i + 1; k < n; ++k) s -= Lm(k, i) * x[static_cast<std::size_t>(k)];
      x[static_cast<std::size_t>(i)] = s / Lm(i, i);
    }
    for (int i = 0; i < n; ++i) inv[static_cast<std::size_t>(i * n + c)] = x[static_cast<std::size_t>(i)];
  }
  return inv;
}

// Plain generalised least squares: beta = (X' W X)^-1 X' W y with the full
// block-diagonal weight matrix, for design rows given by `row(set, point)`.
struct Gls {
  // cov is the bare inverse of X' W X, not multiplied by the reduced chi-square; the caller
  // applies that factor.
  std::vector<double> beta, cov;
  double chi2 = 0.0;
};
// The first pass over the sets sums X' W X and X' W y; the second needs the finished beta to form
// residuals. row(d, i) must return at least params values for point i of set d.
template <class Row>
Gls generalised_least_squares(const std::vector<OrthoSet>& sets, int params, Row row) {
  std::vector<double> A(static_cast<std::size_t>(params * params), 0.0), rhs(static_cast<std::size_t>(params), 0.0);
  std::vector<std::vector<double>> W;
  for (std::size_t d = 0; d < sets.size(); ++d) {
    const int g = static_cast<int>(sets[d].points.size());
    // The points' variance already includes the shared part, so common_variance goes only off the
    // diagonal. For the first two points of the correlated calibration set this gives 5e-4 and
    // 5.2e-4 on the diagonal and 4e-4 beside it.
    std::vector<double> cov(static_cast<std::size_t>(g * g));
    for (int i = 0; i < g; ++i)
      for (int j = 0; j < g; ++j)
        cov[static_cast<std::size_t>(i * g + j)] =
            i == j ? sets[d].points[static_cast<std::size_t>(i)].variance
                   : (sets[d].correlated ? sets[d].common_variance : 0.0);
    W.push_back(spd_inverse(cov, g));
    for (int i = 0; i < g; ++i)
      for (int j = 0; j < g; ++j) {
        // All pairs i, j are needed, since the inverse of a correlated block has off-diagonal
        // weights. In an uncorrelated set only i == j contributes, with weight 1 / variance.
        const double w = W.back()[static_cast<std::size_t>(i * g + j)];
        const std::vector<double> ri = row(d, i), rj = row(d, j);
        for (int a = 0; a < params; ++a) {
          rhs[static_cast<std::size_t>(a)] += ri[static_cast<std::size_t>(a)] * w * sets[d].points[static_cast<std::size_t>(j)].y;
          for (int b = 0; b < params; ++b)
            A[static_cast<std::size_t>(a * params + b)] += ri[static_cast<std::size_t>(a)] * w * rj[static_cast<std::size_t>(b)];
        }
      }
  }
  Gls out;
  // The columns of the design must be linearly independent, otherwise this matrix is not positive
  // definite and cannot be inverted here.
  out.cov = spd_inverse(A, params);
  out.beta.assign(static_cast<std::size_t>(params), 0.0);
  for (int a = 0; a < params; ++a)
    for (int b = 0; b < params; ++b)
      out.beta[static_cast<std::size_t>(a)] += out.cov[static_cast<std::size_t>(a * params + b)] * rhs[static_cast<std::size_t>(b)];
  for (std::size_t d = 0; d < sets.size(); ++d) {
    const int g = static_cast<int>(sets[d].points.size());
    std::vector<double> r(static_cast<std::size_t>(g));
    for (int i = 0; i < g; ++i) {
      const std::vector<double> ri = row(d, i);
      double f = 0.0;
      for (int a = 0; a < params; ++a) f += ri[static_cast<std::size_t>(a)] * out.beta[static_cast<std::size_t>(a)];
      r[static_cast<std::size_t>(i)] = f - sets[d].points[static_cast<std::size_t>(i)].y;
    }
    // Quadratic form r' W r with the weights kept from the first pass. The sign chosen for r does
    // not matter, as it enters twice.
    for (int i = 0; i < g; ++i)
      for (int j = 0; j < g; ++j) out.chi2 += r[static_cast<std::size_t>(i)] * W[d][static_cast<std::size_t>(i * g + j)] * r[static_cast<std::size_t>(j)];
  }
  return out;
}

// An HPGe-like efficiency curve in ln E with scatter: one correlated
// (absolute) set and two relative sets with their own scale.
std::vector<OrthoSet> calibration_sets(double scatter) {
  auto truth = [](double x) { return -6.0 + 2.2 * (x - 4.6) - 0.9 * (x - 4.6) * (x - 4.6) + 0.08 * std::pow(x - 4.6, 3); };
  // A sine in place of random numbers gives the same scatter on every run. The index offsets 20
  // and 40 used below give the sets different stretches of it.
  auto wiggle = [&](int i) { return scatter * std::sin(1.7 * i + 0.3); };
  std::vector<OrthoSet> sets(3);
  const double abs_e[] = {59.5, 88.0, 122.1, 165.9, 279.2, 391.7, 661.7, 898.0, 1173.2, 1332.5, 1836.1};
  for (int i = 0; i < 11; ++i) {
    const double x = std::log(abs_e[i]);
    sets[0].points.push_back(OrthoPoint{x, truth(x) + wiggle(i) * 0.01, 4e-4 + 1e-4 * (1 + 0.2 * i)});
  }
  sets[0].correlated = true;
  sets[0].common_variance = 4e-4;
  const double r1[] = {121.8, 244.7, 344.3, 411.1, 444.0, 778.9, 867.4, 964.1, 1085.8, 1112.1, 1408.0};
  for (int i = 0; i < 11; ++i) {
    const double x = std::log(r1[i]);
    // The added 12.0 is a shift in ln(efficiency), an unknown scale factor that the set's free
    // normalisation must absorb. The designs below model y as f - t, so t comes out near -12 here
    // and near -9.5 for the third set.
    sets[1].points.push_back(OrthoPoint{x, truth(x) + 12.0 + wiggle(i + 20) * 0.015, 2e-4 * (1 + 0.1 * i)});
  }
  sets[1].free_normalisation = true;
  const double r2[] = {53.2, 81.0, 276.4, 302.9, 356.0, 383.8};
  for (int i = 0; i < 6; ++i) {
    const double x = std::log(r2[i]);
    sets[2].points.push_back(OrthoPoint{x, truth(x) + 9.5 + wiggle(i + 40) * 0.02, 3e-4});
  }
  sets[2].free_normalisation = true;
  return sets;
}

TEST(OrthogonalFit, AgreesWithPlainGeneralisedLeastSquares) {
  for (double scatter : {0.2, 3.0}) {  // reduced chi-square below and above 1
    SCOPED_TRACE(scatter);
    const std::vector<OrthoSet> sets = calibration_sets(scatter);
    // Five polynomial coefficients and one normalisation for each of the two relative sets: M = 7.
    // The 11 + 11 + 6 points give N = 28, which leaves 21 degrees of freedom.
    const int n = 4, M = n + 1 + 2;
    OrthoFitResult r;
    ASSERT_EQ(qa::fit_orthogonal(sets, n, r), qa::OrthoFitStatus::ok);
    ASSERT_EQ(r.parameter_count, M);
    const qa::OrthoPolynomial& c = r.curve;
    const int N = 28;
    // The fit is expected to enlarge its covariance by the reduced chi-square only when that
    // exceeds 1: chi2 = 42 gives a factor 2, chi2 = 10 leaves it unscaled. The two scatter values
    // exercise both cases.
    const double scale = r.chi2 / (N - M) > 1.0 ? r.chi2 / (N - M) : 1.0;

    // (a) The fit's own basis s_i P_i(u) as design: same coefficients, covariance, chi-square.
    auto ortho_row = [&](std::size_t d, int i) {
      std::vector<double> row(static_cast<std::size_t>(M), 0.0);
      const std::vector<double> p = c.basis(c.u_of(sets[d].points[static_cast<std::size_t>(i)].x));
      for (int j = 0; j <= n; ++j) row[static_cast<std::size_t>(j)] = c.s[static_cast<std::size_t>(j)] * p[static_cast<std::size_t>(j)];
      // Columns 0 to 4 hold the polynomial, so set 1 uses column 5 and set 2 column 6. Set 0 has
      // no such column and fixes the absolute level.
      if (d > 0) row[static_cast<std::size_t>(n + static_cast<int>(d))] = -1.0;
      return row;
    };
    const Gls g = generalised_least_squares(sets, M, ortho_row);
    double largest_cov = 0.0;
    // Some covariance elements may be nearly zero by cancellation, so their tolerance is tied to
    // the largest element rather than to their own size.
    for (double v : g.cov) largest_cov = std::max(largest_cov, std::fabs(v));
    for (int i = 0; i < M; ++i) {
      expect_relative(r.parameters[static_cast<std::size_t>(i)], g.beta[static_cast<std::size_t>(i)], 1e-6, "parameter");
      for (int j = 0; j < M; ++j)
        expect_relative(r.covariance[static_cast<std::size_t>(i * M + j)], scale * g.cov[static_cast<std::size_t>(i * M + j)],
                        scale * largest_cov * 1e-6, "covariance");
    }
    expect_relative(r.chi2, g.chi2, 0.0, "chi-square");

    // (b) Monomials in u as design: the same curve, curve variance and normalisations.
    auto mono_row = [&](std::size_t d, int i) {
      std::vector<double> row(static_cast<std::size_t>(M), 0.0);
      const double u = c.u_of(sets[d].points[static_cast<std::size_t>(i)].x);
      // At u = 0 this relies on std::pow(0, 0) being 1, which keeps the constant term.
      for (int j = 0; j <= n; ++j) row[static_cast<std::size_t>(j)] = std::pow(u, j);
      if (d > 0) row[static_cast<std::size_t>(n + static_cast<int>(d))] = -1.0;
      return row;
    };
    const Gls m = generalised_least_squares(sets, M, mono_row);
    // The step 0.25 is exact in binary, so the loop visits nine values and reaches u = 1 itself.
    // Monomial coefficients differ from those of the orthogonal basis, hence the comparison of
    // curve values.
    for (double u = -1.0; u <= 1.0; u += 0.25) {
      double f = 0.0, var = 0.0;
      for (int i = 0; i <= n; ++i) {
        f += m.beta[static_cast<std::size_t>(i)] * std::pow(u, i);
        // Variance of the curve as p' C p with p_i = u^i. The stride is M, not n + 1, because the
        // polynomial block sits inside the full parameter covariance.
        for (int j = 0; j <= n; ++j) var += std::pow(u, i + j) * m.cov[static_cast<std::size_t>(i * M + j)];
      }
      expect_relative(c.value(u), f, 1.0, "curve");
      expect_relative(c.variance(u), scale * var, 0.0, "curve variance");
    }
    for (int d = 1; d <= 2; ++d) {
      // normalisation is indexed by set, while the same quantity in beta stands at n + d, after
      // the polynomial coefficients.
      expect_relative(r.normalisation[static_cast<std::size_t>(d)], m.beta[static_cast<std::size_t>(n + d)], 1.0, "t");
      expect_relative(r.normalisation_sigma[static_cast<std::size_t>(d)] * r.normalisation_sigma[static_cast<std::size_t>(d)],
                      scale * m.cov[static_cast<std::size_t>((n + d) * M + n + d)], 0.0, "var t");
    }
    // Per-set chi-squares add up to the total.
    double sum = 0.0;
    // set_chi2 is held per point of its set, so it is multiplied by the number of points before
    // summing.
    for (std::size_t d = 0; d < sets.size(); ++d) sum += r.set_chi2[d] * static_cast<double>(sets[d].points.size());
    expect_relative(sum, r.chi2, 0.0, "set chi-squares");
  }
}

TEST(OrthogonalFit, RejectsTooFewPointsAndSingularProblems) {
  OrthoFitResult r;
  std::vector<OrthoSet> sets(1);
  for (int i = 0; i < 9; ++i) sets[0].points.push_back(OrthoPoint{std::log(100.0 + 100 * i), 0.0, 1e-4});
  EXPECT_EQ(qa::fit_orthogonal(sets, 8, r), qa::OrthoFitStatus::not_enough_data);  // M = 9, N = 9
  // One degree less gives M = 8 below N = 9, the smallest excess of points over parameters.
  EXPECT_EQ(qa::fit_orthogonal(sets, 7, r), qa::OrthoFitStatus::ok);
  // All points at one energy: no abscissa range.
  std::vector<OrthoSet> same(1);
  // Five points are enough for the three parameters of degree 2, so the refusal must come from the
  // equal abscissae and not from the count.
  for (int i = 0; i < 5; ++i) same[0].points.push_back(OrthoPoint{5.0, 0.1 * i, 1e-4});
  EXPECT_EQ(qa::fit_orthogonal(same, 2, r), qa::OrthoFitStatus::singular);
  // Three distinct energies for a cubic: the basis degenerates.
  std::vector<OrthoSet> few(1);
  // i % 3 yields x = 4, 5 and 6, each twice: six points pass the count check for four parameters,
  // but only three abscissae are distinct.
  for (int i = 0; i < 6; ++i) few[0].points.push_back(OrthoPoint{4.0 + (i % 3), 0.1 * i, 1e-4});
  EXPECT_EQ(qa::fit_orthogonal(few, 3, r), qa::OrthoFitStatus::singular);
  // The second row is twice the first, so the determinant 1*4 - 2*2 is zero.
  std::vector<double> m = {1, 2, 2, 4};
  EXPECT_FALSE(qa::gauss_jordan_invert(m, 2));
  // Determinant 4*6 - 7*2 = 10, so the inverse, written over m row by row, is {6, -7, -2, 4} / 10.
  m = {4, 7, 2, 6};
  ASSERT_TRUE(qa::gauss_jordan_invert(m, 2));
  EXPECT_NEAR(m[0], 0.6, 1e-15);
  EXPECT_NEAR(m[1], -0.7, 1e-15);
  EXPECT_NEAR(m[2], -0.2, 1e-15);
  EXPECT_NEAR(m[3], 0.4, 1e-15);
}

std::time_t local(int y, int mo, int d, int h, int mi, int s) {
  std::tm t{};
  t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = h, t.tm_min = mi, t.tm_sec = s;
  // A negative value lets mktime decide whether daylight saving time applies on that date.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

TEST(EfficiencyDecay, LogDecaysMatchHandWorkedNumbers) {
  // Cs-137, 35.5 kBq +- 1 % on 1 May 2001 12:00, counted from 19 Sep 2002
  // 14:34:26 for 1171 s live, 1200 s true; T1/2 = 10963.84 +- 8.035 d.
  // By hand: elapsed 43727666 s, N = 41570481.748 decays, L = 17.5109041899,
  // V = 1.00000550e-4.
  const std::time_t ref = local(2001, 5, 1, 12, 0, 0), start = local(2002, 9, 19, 14, 34, 26);
  // 506 days and 9266 s. Both dates must have the same UTC offset in the local zone for this to
  // hold, and the numbers below depend on it.
  ASSERT_EQ(std::difftime(start, ref), 43727666.0);
  double L = 0, V = 0;
  // The N worked out above is for the undecayed activity, ln N = 17.5429. L also takes off the
  // decay between ref and start, ln 2 * 506.107 / 10963.84 = 0.0320, which gives 17.5109.
  qa::log_decays(35.5, 0.355, ref, start, 1171.0, 1200.0, 10963.84, 8.035, L, V);
  // The hand computation's 1 - exp(-q) for q ~ 1e-6 carries ~1e-11 of rounding.
  EXPECT_NEAR(L, 17.510904189885398, 1e-10);
  // The 1 % activity uncertainty gives 1e-4. The half-life adds (0.0320 * 8.035 / 10963.84)^2,
  // about 5.5e-10.
  EXPECT_NEAR(V, 0.00010000054988130215, 1e-12);
  // Decays during the count of a short-lived nuclide: Tl-208 (3.058 min) for one
  // half-life of true time, at its reference date: N = A*1000*tau*(1 - 1/2)*live/true.
  const double half_life = 3.058 / 1440.0, tau = 3.058 * 60.0 / std::log(2.0);
  qa::log_decays(2.0, 0.02, ref, ref, 150.0, 183.48, half_life, half_life * 0.002, L, V);
  EXPECT_NEAR(L, std::log(2000.0 * tau * 0.5 * 150.0 / 183.48), 1e-12);
  // The bracket is the derivative of ln(tau * (1 - exp(-T / tau))) with respect to ln tau, where T
  // is the true time. Here q = ln 2, so it is 1 - 0.693 = 0.307, and term is about 6.1e-4.
  const double q = 183.48 / tau, term = (1.0 - q / (std::exp(q) - 1.0)) * 0.002;
  EXPECT_NEAR(V, 1e-4 + term * term, 1e-15);
  // Without a half-life uncertainty the set is not decay-normalised.
  qa::log_decays(35.5, 0.355, ref, start, 1171.0, 1200.0, 10963.84, 0.0, L, V);
  // L and V still held the previous results before this call, so exact zeros show that both were
  // overwritten.
  EXPECT_EQ(L, 0.0);
  EXPECT_EQ(V, 0.0);
}

}  // namespace
