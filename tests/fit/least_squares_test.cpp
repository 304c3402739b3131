/*
 * Checks the path from raw counts to a minimised fit: the weight of one channel, the loading of a
 * region into a workspace, the objective with its gradient, and the restarts of the minimiser.
 * Later tests build on the earlier steps, since a region must be loaded and an attempt begun
 * before the objective or the minimiser can run on the workspace. Expected values come from hand
 * arithmetic, from direct evaluation of the model, or from central differences.
 */
#include "fit/least_squares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fit/parameter_start.h"
#include "fit_test_support.h"
#include "model/spectrum.h"

namespace {

// Builds a spectrum from (channel, count) pairs, so that a case names just the channels it cares
// about; the others keep the spectrum's initial counts.
model::Spectrum spectrum_with(const std::vector<std::pair<int, std::uint32_t>>& counts, int channels = 100) {
  model::Spectrum s;
  s.channels = channels;
  for (const auto& [c, v] : counts) s.counts[static_cast<std::size_t>(c)] = v;
  return s;
}

TEST(ChannelWeight, FollowsTheCountsOrTheirNeighbours) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::uint32_t>> counts;
    int channel;
    double sigma;
  };
  // From 25 counts on, the neighbours are ignored: 25 gives 5 although both sides are 0. Below
  // that the mean of three channels counts, such as (2 + 10 + 9) / 3 = 7. At either end the window
  // moves inwards: channel 99 uses 3, 6 and 12, mean 7, and leaves out the 24 in channel 96.
  const Case cases[] = {
      {"25 counts and more: Poisson", {{40, 25}, {39, 0}, {41, 0}}, 40, 5.0},
      {"few counts: mean of three channels", {{39, 2}, {40, 10}, {41, 9}}, 40, std::sqrt(7.0)},
      {"mean of one or less: weight 1", {{39, 1}, {40, 1}, {41, 1}}, 40, 1.0},
      {"empty channels: weight 1", {}, 40, 1.0},
      {"channel 0 takes channels 1 to 3", {{0, 20}, {1, 3}, {2, 6}, {3, 9}}, 0, std::sqrt(6.0)},
      {"last channel takes the three below the end", {{96, 24}, {97, 3}, {98, 6}, {99, 12}}, 99, std::sqrt(7.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(fit::channel_weight(spectrum_with(c.counts), c.channel), c.sigma);
  }
}

TEST(LoadRegion, TakesCountsAndWeightsOfTheRegion) {
  const model::Spectrum s = spectrum_with({{10, 100}, {11, 4}, {12, 2}, {13, 3}, {14, 400}});
  fit::FitWorkspace ws;
  ASSERT_TRUE(fit::load_region(ws, s, 11, 13));
  EXPECT_EQ(ws.channels, 3);
  EXPECT_EQ(ws.counts, (std::vector<double>{4.0, 2.0, 3.0}));
  // Weights look beyond the region: channel 11 holds 4 counts and averages 100, 4 and 2 from
  // channels 10 to 12. Channel 13 likewise takes in the 400 of channel 14, (2 + 3 + 400) / 3 =
  // 135.
  EXPECT_DOUBLE_EQ(ws.sigma[0], std::sqrt(106.0 / 3.0));
  EXPECT_DOUBLE_EQ(ws.sigma[1], 3.0 / std::sqrt(3.0));
  EXPECT_DOUBLE_EQ(ws.sigma[2], std::sqrt(135.0));

  // A region whose first channel lies above its last is refused, and the workspace keeps the three
  // channels loaded before.
  EXPECT_FALSE(fit::load_region(ws, s, 14, 13));
  EXPECT_EQ(ws.channels, 3);
  // A weight of 0 is refused, because each residual is divided by its weight.
  const std::vector<double> y{1.0, 2.0}, bad{1.0, 0.0};
  EXPECT_FALSE(fit::load_region(ws, y, bad));
}

TEST(FitObjective, IsHalfTheChiSquareWithItsExactGradient) {
  // Two peaks with step and long tail on noisy counts, parameters off the truth.
  fit::RegionModel truth = fit_test::make_model(70, {28.0, 36.5}, {3000.0, 900.0}, 2.0, 80.0, -0.3);
  truth.has_step = true;
  truth.step = 0.01;
  truth.has_tail = true;
  truth.tail = 0.01;
  truth.tail_v = 5.0;
  std::mt19937_64 rng(7);
  const std::vector<double> y = fit_test::poisson_counts(truth, rng);
  const std::vector<double> sigma = fit_test::weights_of(y);
  fit::FitWorkspace ws;
  ASSERT_TRUE(fit::load_region(ws, y, sigma));
  fit::FitStart start = fit_test::typical_start(y, {28.0, 37.0}, 2.1);
  start.step = true;
  start.step_height = 0.02;
  start.step_variance = 1e-5;
  start.tail = true;
  start.tail_height = 0.02;
  start.tail_v = 4.0;
  fit::FitSettings settings;
  ASSERT_EQ(fit::begin_attempt(ws, settings, start), fit::StartStatus::ready);

  const int n = ws.layout.free_count;
  std::vector<double> q = ws.state.q, g(static_cast<std::size_t>(n)), unused(static_cast<std::size_t>(n));
  // Shifts the parameters by -0.03, 0 and +0.03 in turn, so the gradient is tested away from the
  // starting point.
  for (int k = 0; k < n; ++k) q[static_cast<std::size_t>(k)] += 0.03 * ((k % 3) - 1);
  const double f = fit::fit_objective(ws, q, g);

  // This comparison must come before the difference loop below, since each further call of the
  // objective overwrites the fit held in the workspace.
  double chi2 = 0.0;
  for (int i = 0; i < ws.channels; ++i) {
    const auto ii = static_cast<std::size_t>(i);
    // The objective carries its exponentials from channel to channel: equal to rounding.
    const double direct = fit::evaluate_region_model(ws.model, i + 1).fit;
    EXPECT_NEAR(ws.fit[ii], direct, 1e-12 * std::fabs(direct));
    chi2 += std::pow((y[ii] - ws.fit[ii]) / sigma[ii], 2);
  }
  EXPECT_NEAR(f, 0.5 * chi2, 1e-9 * chi2);

  for (int k = 0; k < n; ++k) {
    SCOPED_TRACE(k);
    const double h = 1e-5;
    std::vector<double> qp = q, qm = q;
    qp[static_cast<std::size_t>(k)] += h;
    qm[static_cast<std::size_t>(k)] -= h;
    const double numeric = (fit::fit_objective(ws, qp, unused) - fit::fit_objective(ws, qm, unused)) / (2.0 * h);
    EXPECT_NEAR(g[static_cast<std::size_t>(k)], numeric, 1e-5 * std::max(1.0, std::fabs(numeric)));
  }
}

TEST(Minimise, AnIterationLimitExitIsRestartedLikeAStepBack) {
  // The same attempt with 4 iterations per run: a run that ends at the limit
  // has not reached the minimum, and the minimiser is started again (fresh
  // inverse Hessian) at most twice, each run with its own limit.
  fit::RegionModel truth = fit_test::make_model(60, {25.0, 33.0}, {5000.0, 2000.0}, 2.0, 60.0, -0.2);
  std::mt19937_64 rng(19);
  const std::vector<double> y = fit_test::poisson_counts(truth, rng);
  fit::FitSettings settings;
  settings.max_iterations = 4;
  fit::FitWorkspace once, restarted;
  for (fit::FitWorkspace* ws : {&once, &restarted}) {
    ASSERT_TRUE(fit::load_region(*ws, y, fit_test::weights_of(y)));
    ASSERT_EQ(fit::begin_attempt(*ws, settings, fit_test::typical_start(y, {24.0, 34.0}, 2.2)),
              fit::StartStatus::ready);
  }
  // Passes the objective through without the workspace's own restart logic, so that the first call
  // below is one single run.
  struct Plain final : fit::Objective {
    fit::FitWorkspace& ws;
    explicit Plain(fit::FitWorkspace& w) : ws(w) {}
    double evaluate(std::span<const double> q, std::span<double> g) override { return fit::fit_objective(ws, q, g); }
  } objective(once);
  const fit::MinimiseSummary first = fit::minimise(objective, once.state, fit::minimise_limits(settings));
  // The comparison means something only if the single run really stopped at its limit of 4
  // iterations.
  ASSERT_EQ(first.stop, fit::MinimiseStop::iteration_limit);
  const fit::MinimiseSummary all = fit::minimise(restarted, fit::minimise_limits(settings));
  EXPECT_EQ(restarted.restarts, fit::max_restarts);
  EXPECT_GT(all.iterations, first.iterations);
  // The first run and each restart may use 4 iterations, which bounds the sum over all runs.
  EXPECT_LE(all.iterations, (fit::max_restarts + 1) * settings.max_iterations);
  EXPECT_LT(restarted.state.objective, once.state.objective);
}

}  // namespace
