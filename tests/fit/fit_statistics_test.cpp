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

TEST(FitStatistics, ChiSquareAndUncertaintiesFromTheInverseHessian) {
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

    // Expected uncertainty of free parameter k; a negative diagonal counts with its sign reversed.
    auto expected = [&](int k) {
      const auto kk = static_cast<std::size_t>(k);
      return std::fabs(numeric_slope(ws.layout.slot[kk].transform, ws.state.q[kk])) *
             std::sqrt(std::fabs(ws.state.hinv[fit::packed_index(k, k)]) * s.chi2r);
    };
    const double tol = 1e-7;
    EXPECT_NEAR(s.width_sigma[0], expected(ws.layout.width_index[0]), tol);
    EXPECT_EQ(s.width_sigma[1], s.width_sigma[0]);
    for (int k = 0; k < 2; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      EXPECT_NEAR(s.amplitude_sigma[kk], expected(ws.layout.amplitude_index[kk]), tol * s.amplitude_sigma[kk]);
      EXPECT_NEAR(s.position_sigma[kk], expected(ws.layout.position_index[kk]), tol);
    }
    EXPECT_NEAR(s.skew_b_sigma, expected(ws.layout.skew_b_index), tol);
    EXPECT_NEAR(s.step_sigma, expected(ws.layout.step_index), tol);
    EXPECT_NEAR(s.bkg_sigma, expected(ws.layout.bkg_index), tol);
    EXPECT_NEAR(s.slope_sigma, expected(ws.layout.slope_index), tol);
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
