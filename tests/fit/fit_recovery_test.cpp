// Known-answer fits: regions built from the model with chosen parameters (exact
// or with Poisson noise), fitted back from the start a driver would take.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "model/calibration.h"
#include "fit/parameter_start.h"
#include "fit/fit_statistics.h"
#include "fit/least_squares.h"
#include "fit/peak_quantities.h"
#include "fit_test_support.h"

namespace {

struct Outcome {
  fit::MinimiseExit exit;
  fit::FitStatistics stats;
  std::vector<fit::PeakResult> peaks;
};

// Runs one whole fit in the order the workspace needs: load the counts, begin the attempt,
// minimise, then take the statistics, from which the peak quantities are derived. The checks are
// EXPECT because an ASSERT returns without a value and can't be used in a function that returns
// one.
Outcome fit_counts(fit::FitWorkspace& ws, const std::vector<double>& y, const fit::FitStart& start,
                   const fit::FitSettings& settings) {
  EXPECT_TRUE(fit::load_region(ws, y, fit_test::weights_of(y)));
  EXPECT_EQ(fit::begin_attempt(ws, settings, start), fit::StartStatus::ready);
  const fit::MinimiseExit exit = fit::minimise(ws, fit::minimise_limits(settings)).exit;
  const fit::FitStatistics stats = fit::fit_statistics(ws, settings);
  return {exit, stats, fit::derive_peak_quantities(ws, stats, 1, false, model::EnergyCalibration{})};
}

TEST(FitRecovery, ExactCountsGiveBackTheTruth) {
  struct Case {
    const char* name;
    fit::RegionModel truth;
    std::vector<double> found;  // peak channels as a search reports them
    int width_mode;
  };
  auto with_shape = [](fit::RegionModel m, double a, double b) {
    m.skew_a = a;
    m.skew_b = b;
    return m;
  };
  fit::RegionModel variable = with_shape(fit_test::make_model(80, {30.2, 52.7}, {2000.0, 700.0}, 2.0, 40.0, 0.1), 0.35, 0.6);
  // The second peak gets a width of its own, which one common width couldn't reproduce; hence
  // width_mode 1 for this case.
  variable.width[1] = 2.4;
  const Case cases[] = {
      {"one peak", with_shape(fit_test::make_model(50, {24.3}, {5000.0}, 2.1, 30.0, -0.2), 0.25, 0.55), {24.0}, 0},
      {"three overlapping peaks",
       with_shape(fit_test::make_model(90, {30.4, 38.1, 55.6}, {4000.0, 1500.0, 2500.0}, 2.2, 60.0, 0.2), 0.4, 0.45),
       {30.0, 38.0, 56.0}, 0},
      {"two peaks of their own widths", variable, {30.0, 53.0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fit::FitSettings settings;
    // With the default limit of 0.1 the fit could stop while chi-square is still 0.2 above zero.
    // Over the roughly 43 degrees of freedom of the 50-channel case that is a chi2r near 0.005,
    // far above the 1e-6 asked for below.
    settings.f_min = 0.0;  // exact counts: let the fit go all the way down
    settings.epsilon = 1e-12;
    settings.width_mode = c.width_mode;
    const std::vector<double> y = fit_test::model_counts(c.truth);
    fit::FitStart start;
    switch (c.found.size()) {
      case 1: start = fit_test::typical_start(y, {c.found[0]}, 2.0); break;
      case 2: start = fit_test::typical_start(y, {c.found[0], c.found[1]}, 2.0); break;
      // The default branch reads three channels, so a case with more peaks needs a branch of its
      // own.
      default: start = fit_test::typical_start(y, {c.found[0], c.found[1], c.found[2]}, 2.0); break;
    }
    fit::FitWorkspace ws;
    const Outcome out = fit_counts(ws, y, start, settings);
    const fit::RegionModel& got = out.stats.values;
    EXPECT_LT(out.stats.chi2r, 1e-6);
    // Peaks are compared by index, so each case must list its found channels in the order of the
    // truth's peaks.
    for (int k = 0; k < c.truth.peaks; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      EXPECT_NEAR(got.position[kk], c.truth.position[kk], 1e-3);
      EXPECT_NEAR(got.amplitude[kk], c.truth.amplitude[kk], 1e-3 * c.truth.amplitude[kk]);
      EXPECT_NEAR(got.width[kk], c.truth.width[kk], 1e-3 * c.truth.width[kk]);
      EXPECT_NEAR(out.peaks[kk].area, fit::peak_area(c.truth, k), 1e-3 * fit::peak_area(c.truth, k));
    }
    EXPECT_NEAR(got.skew_a, c.truth.skew_a, 1e-2);
    EXPECT_NEAR(got.skew_b, c.truth.skew_b, 1e-2);
    EXPECT_NEAR(got.bkg, c.truth.bkg, 1e-2);
  }
}

// The callback, the iteration count and the unchanged q together show that the minimiser returned
// before taking any step.
TEST(FitRecovery, RegionThatTheStartAlreadyMatchesStopsBeforeTheFirstIteration) {
  // Shapes at their noughts (A 0.3, B 0.5) and the width at W0: the start is the truth.
  const fit::FitSettings settings;
  fit::RegionModel truth = fit_test::make_model(40, {18.6}, {900.0}, 2.0, 25.0, 0.15);
  truth.skew_a = settings.a0;
  truth.skew_b = settings.b0;
  const std::vector<double> y = fit_test::model_counts(truth);
  fit::FitStart start;
  start.peaks = 1;
  start.position[0] = 18.6;
  start.amplitude[0] = 900.0;
  start.reference_width = 2.0;
  start.bkg = 25.0;
  start.slope = 0.15;
  fit::FitWorkspace ws;
  ASSERT_TRUE(fit::load_region(ws, y, fit_test::weights_of(y)));
  ASSERT_EQ(fit::begin_attempt(ws, settings, start), fit::StartStatus::ready);
  // Copied before the run, since minimise works on ws.state in place.
  const std::vector<double> q0 = ws.state.q;
  int drawn = 0;
  const fit::MinimiseSummary r = fit::minimise(ws, fit::minimise_limits(settings), [&](char) { ++drawn; });
  EXPECT_EQ(r.exit, fit::MinimiseExit::converged);
  EXPECT_EQ(r.stop, fit::MinimiseStop::start_below_minimum);
  EXPECT_EQ(r.iterations, 0);
  EXPECT_EQ(drawn, 0);
  EXPECT_EQ(ws.state.q, q0);
  // Not compared with exactly zero: the start passes through the transforms to q and back, which
  // may leave rounding errors.
  EXPECT_LT(ws.state.objective, 1e-12);
  // The fitted counts must be filled in even when no iteration ran, because callers read them from
  // the workspace.
  for (int i = 0; i < ws.channels; ++i) EXPECT_NEAR(ws.fit[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)], 1e-9);
}

// Realisations of the pull test; KORVALIN_PULL_REALISATIONS raises it for a long run.
int realisations() {
  const char* text = std::getenv("KORVALIN_PULL_REALISATIONS");
  const int n = text != nullptr ? std::atoi(text) : 0;
  // An unset variable, text that doesn't start with a number, zero and negative values all end at
  // 150. A positive number below 150 is taken as it is.
  return n > 0 ? n : 150;
}

// Keeps running sums instead of the values. The spread divides by n, not n - 1, which at 150
// values makes it about 0.3 % smaller. Values 1 and 3 give sum 4 and sum2 10, so mean 2 and spread
// sqrt(5 - 4) = 1. At least one value must be added before either is read.
struct Moments {
  double sum = 0.0, sum2 = 0.0;
  int n = 0;
  void add(double v) {
    sum += v;
    sum2 += v * v;
    ++n;
  }
  double mean() const { return sum / n; }
  // Rounding can bring the difference slightly below zero when the values are nearly equal; the
  // max keeps the square root from returning NaN.
  double sd() const { return std::sqrt(std::max(sum2 / n - mean() * mean(), 0.0)); }
};

// A pull is the fitted value minus the truth, divided by the uncertainty the fit reports. A mean
// away from 0 means a biased fit; a spread above 1 means uncertainties reported too small, below 1
// too large.
TEST(FitRecovery, AreaPullsOfNoisyRegionsAreStandardNormal) {
  // Two partly overlapping peaks on a sloped background; 2% width error in the start.
  fit::RegionModel truth = fit_test::make_model(64, {26.3, 35.8}, {1500.0, 400.0}, 2.0, 60.0, -0.25);
  truth.skew_a = 0.3;
  truth.skew_b = 0.55;
  const double true_area[2] = {fit::peak_area(truth, 0), fit::peak_area(truth, 1)};
  const fit::FitSettings settings;
  // The fixed seed repeats the same engine sequence on each run, and one engine serves all
  // realisations so that their noise differs.
  std::mt19937_64 rng(20240611);
  // One workspace serves all realisations; fit_counts loads new counts and begins a new attempt
  // each time.
  fit::FitWorkspace ws;
  Moments area_pull[2], position_pull[2], chi2r, width_pull;
  const int runs = realisations();
  for (int r = 0; r < runs; ++r) {
    const std::vector<double> y = fit_test::poisson_counts(truth, rng);
    const fit::FitStart start = fit_test::typical_start(y, {26.0, 36.0}, 2.04);
    const Outcome out = fit_counts(ws, y, start, settings);
    chi2r.add(out.stats.chi2r);
    for (int k = 0; k < 2; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      area_pull[k].add((out.peaks[kk].area - true_area[k]) / out.peaks[kk].sigma_area);
      position_pull[k].add((out.stats.values.position[kk] - truth.position[kk]) / out.stats.position_sigma[kk]);
    }
    // Both peaks share one width here, so index 0 stands for both and gives one pull per
    // realisation.
    width_pull.add((out.stats.values.width[0] - truth.width[0]) / out.stats.width_sigma[0]);
  }
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    // The peak number is part of the key because recording the same key again would replace the
    // first peak's value.
    RecordProperty("area_pull_mean_" + std::to_string(k), std::to_string(area_pull[k].mean()));
    RecordProperty("area_pull_sd_" + std::to_string(k), std::to_string(area_pull[k].sd()));
    RecordProperty("position_pull_mean_" + std::to_string(k), std::to_string(position_pull[k].mean()));
    RecordProperty("position_pull_sd_" + std::to_string(k), std::to_string(position_pull[k].sd()));
    // Tolerances: about four standard errors of the mean and of the spread.
    const double se = 1.0 / std::sqrt(static_cast<double>(runs));
    EXPECT_NEAR(area_pull[k].mean(), 0.0, 4.0 * se);
    // The limit on the mean shrinks with the number of runs, the one on the spread stays. At 150
    // runs they are 4 * 0.082 = 0.33 and 0.25, the latter about four times 1 / sqrt(300) = 0.058.
    // At 10000 runs the mean must lie within 0.04, so a long run exposes smaller biases.
    EXPECT_NEAR(area_pull[k].sd(), 1.0, 0.25);
    EXPECT_NEAR(position_pull[k].mean(), 0.0, 4.0 * se);
    EXPECT_NEAR(position_pull[k].sd(), 1.0, 0.25);
  }
  // The width pull is recorded for the report only and has no limit of its own.
  RecordProperty("width_pull_mean", std::to_string(width_pull.mean()));
  RecordProperty("width_pull_sd", std::to_string(width_pull.sd()));
  RecordProperty("chi2r_mean", std::to_string(chi2r.mean()));
  // With 64 channels and 9 free parameters a single chi2r scatters by about sqrt(2 / 55) = 0.19,
  // so the mean of 150 scatters by about 0.016, well inside the 0.1 allowed.
  EXPECT_NEAR(chi2r.mean(), 1.0, 0.1);
}

}  // namespace
