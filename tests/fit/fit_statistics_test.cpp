#include "fit/fit_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fit/fit_parameters.h"
#include "fit/parameter_start.h"
#include "fit_test_support.h"

namespace {

// A prepared two-peak attempt on model counts, with the objective and the
// inverse Hessian then set by hand.
struct Prepared {
  fit::FitWorkspace ws;
  fit::FitSettings settings;
};

void prepare(Prepared& p) {
  fit::RegionModel truth = fit_test::make_model(50, {20.0, 31.0}, {800.0, 300.0}, 2.0, 20.0, 0.1);
  const std::vector<double> y = fit_test::model_counts(truth);
  ASSERT_TRUE(fit::load_region(p.ws, y, fit_test::weights_of(y)));
  fit::FitStart start = fit_test::typical_start(y, {20.0, 31.0}, 2.0);
  start.step = true;
  start.step_height = 0.01;
  start.step_variance = 1e-5;
  ASSERT_EQ(fit::begin_attempt(p.ws, p.settings, start), fit::StartStatus::ready);
  fit::MinimiserState& st = p.ws.state;
  for (int k = 0; k < st.n; ++k) st.hinv[fit::packed_index(k, k)] = 0.01 * (k + 1) * (k % 4 == 3 ? -1.0 : 1.0);
  st.hinv[fit::packed_index(3, 1)] = 0.004;
  st.objective = 30.0;
  std::vector<double> g(static_cast<std::size_t>(st.n));
  (void)fit::fit_objective(p.ws, st.q, g);
}

// d(physical)/dq by a central difference of the transformation.
double numeric_slope(const fit::Transform& t, double q) {
  const double h = 1e-6;
  return (fit::physical_value(t, q + h) - fit::physical_value(t, q - h)) / (2.0 * h);
}

// J(i, k) = df(i)/d(physical k) by central differences in q, divided by the
// transformation's slope.
std::vector<std::vector<double>> numeric_jacobian(fit::FitWorkspace ws) {
  const int n = ws.layout.free_count;
  std::vector<std::vector<double>> j(static_cast<std::size_t>(ws.channels), std::vector<double>(static_cast<std::size_t>(n)));
  std::vector<double> g(static_cast<std::size_t>(n));
  const std::vector<double> q0 = ws.state.q;
  for (int k = 0; k < n; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    const double h = 1e-6;
    std::vector<double> q = q0;
    q[kk] = q0[kk] + h;
    (void)fit::fit_objective(ws, q, g);
    const std::vector<double> up = ws.fit;
    q[kk] = q0[kk] - h;
    (void)fit::fit_objective(ws, q, g);
    const double slope = numeric_slope(ws.layout.slot[kk].transform, q0[kk]);
    for (int i = 0; i < ws.channels; ++i) {
      const auto ii = static_cast<std::size_t>(i);
      j[ii][kk] = (up[ii] - ws.fit[ii]) / (2.0 * h) / slope;
    }
  }
  return j;
}

// Inverse of a small symmetric positive definite matrix by Gauss-Jordan elimination.
std::vector<std::vector<double>> inverse(std::vector<std::vector<double>> a) {
  const std::size_t n = a.size();
  std::vector<std::vector<double>> b(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) b[i][i] = 1.0;
  for (std::size_t c = 0; c < n; ++c) {
    const double p = a[c][c];
    for (std::size_t k = 0; k < n; ++k) {
      a[c][k] /= p;
      b[c][k] /= p;
    }
    for (std::size_t r = 0; r < n; ++r) {
      if (r == c) continue;
      const double f = a[r][c];
      for (std::size_t k = 0; k < n; ++k) {
        a[r][k] -= f * a[c][k];
        b[r][k] -= f * b[c][k];
      }
    }
  }
  return b;
}

TEST(FitStatistics, ChiSquareAndUncertaintiesFromTheExactJacobian) {
  for (bool tied : {false, true}) {
    SCOPED_TRACE(tied ? "edge tied to B" : "fixed edge");
    Prepared p;
    p.settings.hold_a = 1;
    p.settings.tie_skew_edge = tied;
    p.settings.skew_edge_ratio = 1.5f;
    prepare(p);
    const fit::FitWorkspace& ws = p.ws;
    const fit::FitStatistics s = fit::fit_statistics(ws, p.settings);
    const int n = ws.layout.free_count;
    ASSERT_EQ(s.ndf, 50 - n);
    EXPECT_DOUBLE_EQ(s.chi2r, 60.0 / s.ndf);
    EXPECT_DOUBLE_EQ(s.chi2_limit, 1.0 + 4.0 * std::sqrt(2.0 / s.ndf));
    ASSERT_TRUE(s.covariance_exact);

    // C = (J^T W J)^-1 from a numeric Jacobian; the inverse Hessian plays no part.
    const auto j = numeric_jacobian(ws);
    std::vector<std::vector<double>> a(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), 0.0));
    for (int i = 0; i < ws.channels; ++i) {
      const auto ii = static_cast<std::size_t>(i);
      const double w = 1.0 / (ws.sigma[ii] * ws.sigma[ii]);
      for (std::size_t r = 0; r < a.size(); ++r)
        for (std::size_t c = 0; c < a.size(); ++c) a[r][c] += w * j[ii][r] * j[ii][c];
    }
    // The shape parameters' ranges enter as priors of standard deviation 2*half.
    for (int k = 0; k < n; ++k) {
      const fit::ParameterSlot& slot = ws.layout.slot[static_cast<std::size_t>(k)];
      if (slot.kind == fit::ParameterKind::width || slot.kind == fit::ParameterKind::skew_b)
        a[static_cast<std::size_t>(k)][static_cast<std::size_t>(k)] +=
            1.0 / (4.0 * slot.transform.half * slot.transform.half);
    }
    const auto c = inverse(a);
    for (int r = 0; r < n; ++r)
      for (int k = 0; k <= r; ++k) {
        const double expected = c[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)];
        EXPECT_NEAR(s.covariance[fit::packed_index(r, k)], expected,
                    2e-3 * std::sqrt(c[static_cast<std::size_t>(r)][static_cast<std::size_t>(r)] *
                                     c[static_cast<std::size_t>(k)][static_cast<std::size_t>(k)]));
      }
    auto expected = [&](int k) { return std::sqrt(c[static_cast<std::size_t>(k)][static_cast<std::size_t>(k)] * s.chi2r); };
    const double tol = 1e-3;
    EXPECT_NEAR(s.width_sigma[0], expected(ws.layout.width_index[0]), tol * s.width_sigma[0]);
    EXPECT_EQ(s.width_sigma[1], s.width_sigma[0]);
    for (int k = 0; k < 2; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      EXPECT_NEAR(s.amplitude_sigma[kk], expected(ws.layout.amplitude_index[kk]), tol * s.amplitude_sigma[kk]);
      EXPECT_NEAR(s.position_sigma[kk], expected(ws.layout.position_index[kk]), tol * s.position_sigma[kk]);
    }
    EXPECT_NEAR(s.skew_b_sigma, expected(ws.layout.skew_b_index), tol * s.skew_b_sigma);
    EXPECT_NEAR(s.step_sigma, expected(ws.layout.step_index), tol * s.step_sigma);
    EXPECT_NEAR(s.bkg_sigma, expected(ws.layout.bkg_index), tol * s.bkg_sigma);
    EXPECT_NEAR(s.slope_sigma, expected(ws.layout.slope_index), tol * s.slope_sigma);
    EXPECT_EQ(s.curvature_sigma, 0.0);
    EXPECT_EQ(s.tail_sigma, 0.0);

    // A is held: no uncertainty, but its derivative at the result is reported.
    EXPECT_EQ(s.skew_a_sigma, 0.0);
    const auto ia = static_cast<std::size_t>(ws.layout.skew_a_index);
    EXPECT_NEAR(s.skew_a_derivative, numeric_slope(ws.layout.slot[ia].transform, ws.state.q[ia]), 1e-8);
    if (tied) {
      EXPECT_NEAR(s.edge_factor, 1.5 * s.skew_b_derivative, 1e-12);
      EXPECT_NEAR(s.edge_sigma, 1.5 * s.skew_b_sigma, 1e-12);
    } else {
      EXPECT_EQ(s.edge_factor, 1.0);
      EXPECT_EQ(s.edge_sigma, 0.0);
    }
    EXPECT_DOUBLE_EQ(s.values.position[1], ws.model.position[1]);
  }
}

TEST(FitStatistics, ParameterOnABoundKeepsTheUncertaintyItsColumnGives) {
  // The width pushed onto its upper bound (q = pi/2, where d(physical)/dq = 0):
  // its uncertainty comes from the physical column of J, never 0. The full
  // inverse's diagonal is at least the conditional variance 1/(J^T W J)(k,k).
  Prepared p;
  p.settings.hold_a = 1;
  prepare(p);
  fit::FitWorkspace& ws = p.ws;
  const int iw = ws.layout.width_index[0];
  ws.state.q[static_cast<std::size_t>(iw)] = std::acos(-1.0) / 2.0;
  std::vector<double> g(static_cast<std::size_t>(ws.state.n));
  (void)fit::fit_objective(ws, ws.state.q, g);
  const fit::FitStatistics s = fit::fit_statistics(ws, p.settings);
  ASSERT_TRUE(s.covariance_exact);
  EXPECT_GT(s.width_sigma[0], 0.0);

  // J of the width alone at the bound, by moving W off the bound by a small step.
  fit::FitWorkspace shifted = ws;
  const fit::Transform& t = ws.layout.slot[static_cast<std::size_t>(iw)].transform;
  const double h = 1e-4;
  shifted.state.q[static_cast<std::size_t>(iw)] = fit::transformed_value(t, fit::physical_value(t, std::acos(-1.0) / 2.0) - h);
  (void)fit::fit_objective(shifted, shifted.state.q, g);
  double info = 0.0;
  for (int i = 0; i < ws.channels; ++i) {
    const auto ii = static_cast<std::size_t>(i);
    const double d = (ws.fit[ii] - shifted.fit[ii]) / h;
    info += d * d / (ws.sigma[ii] * ws.sigma[ii]);
  }
  info += 1.0 / (4.0 * t.half * t.half);  // the width's range as a prior
  EXPECT_GE(s.width_sigma[0], 0.999 * std::sqrt(s.chi2r / info));
  // The width is correlated with the amplitudes as it is off the bound.
  EXPECT_NE(s.covariance[fit::packed_index(ws.layout.amplitude_index[0], iw)], 0.0);
}

TEST(FitStatistics, AStepThatRanToZeroIsHeldForTheOthersCovariance) {
  // S = sign*q^2 at q = 0 is the end of the step's range (its sign is fixed):
  // the fit holds it there, so the covariance of every other parameter is the
  // one of the same attempt without a step; the step keeps its variance of the
  // joint inverse (how large a step the counts allow). A step of clear size
  // stays in the joint inverse.
  const fit::RegionModel truth = fit_test::make_model(50, {20.0, 31.0}, {800.0, 300.0}, 2.0, 20.0, 0.1);
  const std::vector<double> y = fit_test::model_counts(truth);
  const fit::FitSettings settings;
  const auto attempt = [&](bool step, double q_step, fit::FitWorkspace& ws) {
    ASSERT_TRUE(fit::load_region(ws, y, fit_test::weights_of(y)));
    fit::FitStart start = fit_test::typical_start(y, {20.0, 31.0}, 2.0);
    start.step = step;
    start.step_height = 0.01;
    start.step_variance = 1e-5;
    ASSERT_EQ(fit::begin_attempt(ws, settings, start), fit::StartStatus::ready);
    if (step) ws.state.q[static_cast<std::size_t>(ws.layout.step_index)] = q_step;
    std::vector<double> g(static_cast<std::size_t>(ws.state.n));
    ws.state.objective = fit::fit_objective(ws, ws.state.q, g);
  };
  fit::FitWorkspace none, at_zero, clear;
  attempt(false, 0.0, none);
  attempt(true, 1e-9, at_zero);
  attempt(true, 0.1, clear);
  const fit::FitStatistics s0 = fit::fit_statistics(none, settings);
  const fit::FitStatistics sz = fit::fit_statistics(at_zero, settings);
  const fit::FitStatistics sc = fit::fit_statistics(clear, settings);
  ASSERT_TRUE(s0.covariance_exact && sz.covariance_exact && sc.covariance_exact);
  const fit::ParameterLayout& l0 = none.layout;
  const fit::ParameterLayout& lz = at_zero.layout;
  const std::pair<int, int> pairs[][2] = {
      {{l0.amplitude_index[0], l0.amplitude_index[0]}, {lz.amplitude_index[0], lz.amplitude_index[0]}},
      {{l0.amplitude_index[0], l0.width_index[0]}, {lz.amplitude_index[0], lz.width_index[0]}},
      {{l0.bkg_index, l0.bkg_index}, {lz.bkg_index, lz.bkg_index}},
      {{l0.slope_index, l0.amplitude_index[1]}, {lz.slope_index, lz.amplitude_index[1]}},
  };
  for (const auto& pr : pairs) {
    const double want = s0.covariance[fit::packed_index(pr[0].first, pr[0].second)];
    EXPECT_NEAR(sz.covariance[fit::packed_index(pr[1].first, pr[1].second)], want, 1e-9 * std::fabs(want));
  }
  const int is = lz.step_index;
  EXPECT_GT(sz.step_sigma, 0.0);
  // ... the one of a step just off 0 (a tenth of its uncertainty), which stays
  // in the joint inverse.
  fit::FitWorkspace near_zero;
  attempt(true, std::sqrt(0.1 * sz.step_sigma / std::sqrt(sz.chi2r)), near_zero);
  const fit::FitStatistics sn = fit::fit_statistics(near_zero, settings);
  EXPECT_NE(sn.covariance[fit::packed_index(near_zero.layout.step_index, near_zero.layout.amplitude_index[0])], 0.0);
  EXPECT_NEAR(sz.step_sigma / std::sqrt(sz.chi2r), sn.step_sigma / std::sqrt(sn.chi2r), 0.02 * sn.step_sigma);
  EXPECT_EQ(sz.covariance[fit::packed_index(is, lz.amplitude_index[0])], 0.0);
  // Left in, the step's freedom lends the amplitude a larger variance.
  const int ia = clear.layout.amplitude_index[0];
  EXPECT_GT(sc.covariance[fit::packed_index(ia, ia)], 1.01 * s0.covariance[fit::packed_index(l0.amplitude_index[0], l0.amplitude_index[0])]);
  EXPECT_NE(sc.covariance[fit::packed_index(clear.layout.step_index, ia)], 0.0);
}

TEST(FitStatistics, DisplayRangeCoversDataFitAndBackground) {
  Prepared p;
  prepare(p);
  p.ws.counts[10] = 5000.0;
  p.ws.background[4] = -1.0;  // below every count
  const fit::FitStatistics s = fit::fit_statistics(p.ws, p.settings);
  EXPECT_EQ(s.display_max, 5000.0);
  EXPECT_EQ(s.display_min, -1.0);
}

}  // namespace
