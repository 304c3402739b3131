/*
 * Checks the figures derived from a peak's shape (area, centroid, maximum, width at half maximum)
 * and the peak results built from them. The shape tests compare the library's formulas with
 * integration, a grid search and bisection on the profile itself. The result tests let make_region
 * prepare a workspace with its statistics and a covariance set by hand, then recompute
 * independently what derive_peak_quantities returns.
 */
#include "fit/peak_quantities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fit/fit_parameters.h"
#include "fit/parameter_start.h"
#include "fit_test_support.h"

namespace {

using fit::RegionModel;

// One peak of height 1000 and width 2 without background, so that only the skew differs between
// the tests. The width is W in exp(-(x/W)^2): the FWHM is 1.66511 * 2 = 3.33022 channels.
RegionModel skewed_peak(double a, double b, bool tied, double r = 1.0) {
  RegionModel m = fit_test::make_model(100, {50.0}, {1000.0}, 2.0, 0.0, 0.0);
  m.skew_a = a;
  m.skew_b = b;
  m.skew_edge_tied = tied;
  m.skew_edge_ratio = r;
  return m;
}

// Integral of x^power * profile by the trapezoid rule over +-60 channels.
double profile_moment(const RegionModel& m, int power) {
  // Equal weights for all samples amount to the trapezoid rule only while the integrand is
  // negligible at both ends, hence the wide range. Power 0 gives the area, power 1 the first
  // moment about the Gaussian position.
  const double h = 0.005;
  double sum = 0.0;
  for (double x = -60.0; x <= 60.0; x += h) sum += std::pow(x, power) * fit::peak_profile(m, 0, x) * h;
  return sum;
}

TEST(PeakShape, WithoutSkewAreaAndWidthsAreTheGaussianOnes) {
  const RegionModel m = skewed_peak(0.0, 0.5, false);
  EXPECT_DOUBLE_EQ(fit::peak_area(m, 0), 1000.0 * 2.0 * 1.772454);
  // 1.3 is chi2r, 12.0 the amplitude's uncertainty and 0.05 that of the FWHM. The expectations
  // below scale only the crossing terms by chi2r; the other two uncertainties enter as they are
  // given.
  const fit::ShapeFigures f = fit::shape_figures(m, 0, 1.3, 12.0, 0.05);
  EXPECT_DOUBLE_EQ(f.fwidth, 1.66511 * 2.0);
  EXPECT_DOUBLE_EQ(f.maximum, 1000.0);
  EXPECT_NEAR(f.left, -0.5 * 1.66511 * 2.0, 1e-4);
  EXPECT_NEAR(f.right, 0.5 * 1.66511 * 2.0, 1e-4);
  // Only the amplitude's uncertainty reaches the maximum: sigma(H)*max/H.
  EXPECT_NEAR(f.maximum_sigma, 12.0, 1e-9);
  // Fwidth: the relative FWHM uncertainty, and at each crossing half the
  // maximum's uncertainty over the slope there: the parabola's f1, a central
  // difference over FWHM/8 either side.
  const double a = 0.5 * 1.66511 * 2.0, h = 1.66511 * 2.0 / 8.0;
  const double slope = (fit::peak_profile(m, 0, a - h) - fit::peak_profile(m, 0, a + h)) / (2.0 * h);
  const double expected = std::sqrt(0.05 * 0.05 + 1.3 * 2.0 * std::pow(0.5 * 12.0 / slope, 2));
  EXPECT_NEAR(f.fwidth_sigma, expected, 1e-3 * expected);
}

TEST(PeakShape, AreaAndCentroidAreTheMomentsOfTheProfile) {
  struct Case {
    const char* name;
    RegionModel m;
  };
  const Case cases[] = {
      {"small skew", skewed_peak(0.2, 0.4, false)},
      {"long skew", skewed_peak(0.6, 1.0, false)},
      {"edge tied to B", skewed_peak(0.4, 0.7, true, 1.2)},
      {"wide edge", skewed_peak(0.5, 0.5, false, 2.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double area = profile_moment(c.m, 0);
    // The half-erfc approximation differs from erfc/2 by about 1e-5.
    EXPECT_NEAR(fit::peak_area(c.m, 0), area, 2e-4 * area);
    const double centroid = profile_moment(c.m, 1) / area;
    // The shift counts as positive towards lower channels, while the moment is negative there,
    // hence the minus sign in the comparison. The edge comes from skew_edge, so the tied and the
    // free cases take the same path.
    const double shift = fit::centroid_shift(c.m.width[0], c.m.skew_a, c.m.skew_b, fit::skew_edge(c.m));
    EXPECT_NEAR(-shift, centroid, 2e-3 * c.m.width[0]);
  }
}

TEST(PeakShape, MaximumAndFwidthOfASkewedPeak) {
  for (double a : {0.2, 0.5, 1.0}) {
    SCOPED_TRACE(a);
    const RegionModel m = skewed_peak(a, 0.8, false);
    // Brute force: the maximum on a fine grid, the crossings by bisection.
    double top = 0.0, at = 0.0;
    for (double x = -5.0; x <= 5.0; x += 1e-4) {
      const double v = fit::peak_profile(m, 0, x);
      if (v > top) top = v, at = x;
    }
    // Bisection for the half-maximum point: `inside` must start above half of `top` and `outside`
    // below it. A hundred halvings of at most some 40 channels exhaust the precision of a double.
    auto cross = [&](double inside, double outside) {
      for (int i = 0; i < 100; ++i) {
        const double mid = 0.5 * (inside + outside);
        (fit::peak_profile(m, 0, mid) > 0.5 * top ? inside : outside) = mid;
      }
      return 0.5 * (inside + outside);
    };
    const double width = cross(at, 20.0) - cross(at, -40.0);
    const fit::ShapeFigures f = fit::shape_figures(m, 0, 1.0, 0.0, 0.0);
    EXPECT_NEAR(f.maximum, top, 2e-3 * top);
    // The skew can move the maximum away from x = 0, so the value at the Gaussian position is only
    // a lower bound.
    EXPECT_GE(f.maximum, fit::peak_profile(m, 0, 0.0));
    EXPECT_NEAR(f.fwidth, width, 0.01 * width);
    EXPECT_GT(f.fwidth, 1.66511 * 2.0);
  }
}

// A fitted-looking workspace: one attempt prepared on model counts with the
// inverse Hessian given, then evaluated once.
struct Region {
  fit::FitWorkspace ws;
  fit::FitSettings settings;
  fit::FitStatistics stats;
};

// The region with a covariance of the physical parameters set by hand:
// `scale` times a matrix with a unit diagonal and positive correlations.
void make_region(Region& r, double scale) {
  RegionModel truth = fit_test::make_model(60, {22.0, 37.0}, {2000.0, 500.0}, 2.0, 50.0, 0.0);
  const std::vector<double> y = fit_test::model_counts(truth);
  ASSERT_TRUE(fit::load_region(r.ws, y, fit_test::weights_of(y)));
  // load_region has to come first, because the attempt is prepared on the counts in the workspace.
  // ASSERT_ macros need a function returning void, which is why the region is an output argument.
  ASSERT_EQ(fit::begin_attempt(r.ws, r.settings, fit_test::typical_start(y, {22.0, 37.0}, 2.0)),
            fit::StartStatus::ready);
  fit::MinimiserState& st = r.ws.state;
  std::vector<double> g(static_cast<std::size_t>(st.n));
  // Evaluates the model once at the start parameters without minimising. The 40 is added before
  // fit_statistics runs, so that the statistics do not rest only on how closely the start matches
  // the counts.
  st.objective = fit::fit_objective(r.ws, st.q, g) + 40.0;
  r.stats = fit::fit_statistics(r.ws, r.settings);
  // Only the covariance is replaced, after fit_statistics has filled it; position_sigma and
  // width_sigma keep their computed values. With scale 0.05 the diagonal is 0.05 and element (1,
  // 0) is 0.05 * 0.3 / 2 = 0.0075.
  for (int i = 0; i < st.n; ++i)
    for (int j = 0; j <= i; ++j)
      r.stats.covariance[fit::packed_index(i, j)] = scale * (i == j ? 1.0 : 0.3 / (1 + i + j));
}

TEST(DerivePeakQuantities, AreaVarianceIsPropagatedWithTheFullCovarianceAboveItsFloor) {
  struct Case {
    const char* name;
    double covariance_scale;
    bool floor;  // the counting floor 2*FWHM*b + area decides
  };
  // For a Gaussian of height 2000 and width 2 the area is about 7090 and its derivative by the
  // width about 3545. A width variance of 0.05 then gives some 6.3e5, far above the floor; 1e-9
  // gives about 0.013, far below it.
  const Case cases[] = {{"propagation dominates", 0.05, false}, {"floor dominates", 1e-9, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Region r;
    make_region(r, c.covariance_scale);
    const fit::FitWorkspace& ws = r.ws;
    const auto peaks = fit::derive_peak_quantities(ws, r.stats, 1, false, model::EnergyCalibration{});
    ASSERT_EQ(peaks.size(), 2u);
    for (int k = 0; k < 2; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      // dArea/d(physical) by central differences in q over every free parameter.
      const int n = ws.layout.free_count;
      std::vector<double> j(static_cast<std::size_t>(n));
      for (int p = 0; p < n; ++p) {
        auto area_at = [&](double dq) {
          std::vector<double> q = ws.state.q;
          q[static_cast<std::size_t>(p)] += dq;
          // Each evaluation works on copies, since apply_parameters writes into the model it is
          // given and the workspace must stay at the fitted point.
          RegionModel m = ws.model;
          fit::DerivativeMap map;
          fit::apply_parameters(ws.layout, q, m, map);
          return fit::peak_area(m, k);
        };
        const auto pp = static_cast<std::size_t>(p);
        // The difference quotient is dArea/dq, but the covariance belongs to the physical
        // parameters; dividing by d(physical)/dq converts it.
        j[pp] = (area_at(1e-6) - area_at(-1e-6)) / 2e-6 /
                fit::physical_derivative(ws.layout.slot[pp].transform, ws.state.q[pp]);
      }
      // The sum takes both orders of each pair, so packed_index must lead (a, b) and (b, a) to the
      // same element: make_region fills only j <= i.
      double variance = 0.0;
      for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
          variance += j[static_cast<std::size_t>(a)] * j[static_cast<std::size_t>(b)] *
                      r.stats.covariance[fit::packed_index(a, b)];
      const double area = fit::peak_area(r.stats.values, k);
      // Positions count from 1 within the region and the array from 0: a peak at 22.3 reads
      // element 21.
      const double b_peak = ws.background[static_cast<std::size_t>(std::lround(r.stats.values.position[kk]) - 1)];
      const double floor = 2.0 * 1.66511 * r.stats.values.width[kk] * b_peak + area;
      // Makes sure the case really takes the branch it is named for; the maximum below would hide
      // a wrong choice of scale.
      EXPECT_EQ(floor > variance, c.floor);
      const double expected = std::sqrt(std::max(variance, floor) * r.stats.chi2r);
      EXPECT_NEAR(peaks[kk].sigma_area, expected, 1e-5 * expected);
      EXPECT_FLOAT_EQ(peaks[kk].area, static_cast<float>(area));
    }
  }
}

TEST(DerivePeakQuantities, PositionsEnergiesAndWindows) {
  Region r;
  make_region(r, 0.01);
  model::EnergyCalibration ecal;
  ecal.c1 = 100.0;
  ecal.e1 = 50.0;
  ecal.c2 = 1100.0;
  ecal.e2 = 550.0;  // 0.5 keV per channel
  ecal.mode = model::energy_fixed;
  // Must follow the assignments above, as the calibration used by energy_of is derived from the
  // two points.
  model::set_energy_points(ecal);
  const int il = 301;
  const RegionModel& m = r.stats.values;
  for (bool weightline : {false, true}) {
    SCOPED_TRACE(weightline ? "centroid" : "Gaussian position");
    const auto peaks = fit::derive_peak_quantities(r.ws, r.stats, il, weightline, ecal);
    for (int k = 0; k < 2; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      const fit::PeakResult& q = peaks[kk];
      const double shift = weightline ? fit::centroid_shift(m.width[kk], m.skew_a, m.skew_b, fit::skew_edge(m)) : 0.0;
      // Relative channel 1 is spectrum channel il: position 22 becomes 22 + 301 - 1 = 322, which
      // is 50 + 222 * 0.5 = 161 keV. The relative position below stays the Gaussian one even when
      // the centroid is asked for.
      const double position = m.position[kk] - shift + il - 1;
      EXPECT_FLOAT_EQ(q.position, static_cast<float>(position));
      EXPECT_FLOAT_EQ(q.relative_position, static_cast<float>(m.position[kk]));
      EXPECT_FLOAT_EQ(q.sigma_position, static_cast<float>(r.stats.position_sigma[kk]));
      const model::EnergyValue e = model::energy_of(ecal, position, r.stats.position_sigma[kk]);
      EXPECT_FLOAT_EQ(q.energy, static_cast<float>(e.energy));
      EXPECT_FLOAT_EQ(q.sigma_energy, static_cast<float>(e.sigma));
      EXPECT_FLOAT_EQ(q.fwidth_kev, q.fwidth * 0.5f);
      EXPECT_FLOAT_EQ(q.fwhm, static_cast<float>(1.66511 * m.width[kk]));
      EXPECT_FLOAT_EQ(q.sigma_fwhm, static_cast<float>(1.66511 * r.stats.width_sigma[kk]));
      EXPECT_EQ(q.reference_width, 2.0);
      EXPECT_LE(q.window_start, m.position[kk]);
      EXPECT_GE(q.window_start + 2.0 * q.window_half_length, m.position[kk]);
    }
    // Neighbouring windows share their border exactly, without gap or overlap.
    EXPECT_EQ(peaks[0].window_start + 2.0 * peaks[0].window_half_length, peaks[1].window_start);
  }
  // Without an energy calibration nothing is in keV.
  const auto plain = fit::derive_peak_quantities(r.ws, r.stats, il, false, model::EnergyCalibration{});
  EXPECT_EQ(plain[0].energy, 0.0f);
  EXPECT_EQ(plain[0].fwidth_kev, 0.0f);
}

}  // namespace
