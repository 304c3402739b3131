#include "fit/start_estimates.h"

#include <gtest/gtest.h>

#include <cmath>

#include "driver_test_support.h"

namespace {

using driver_test::SpectrumSpec;

// A workspace holding the expected counts of channels il..ir of a spec.
fit::FitWorkspace workspace_of(const SpectrumSpec& spec, int il, int ir) {
  const std::vector<double> all = driver_test::expected_counts(spec);
  std::vector<double> y(all.begin() + il, all.begin() + ir + 1), sigma;
  for (double v : y) sigma.push_back(std::sqrt(std::max(v, 1.0)));
  fit::FitWorkspace ws;
  EXPECT_TRUE(fit::load_region(ws, y, sigma));
  return ws;
}

std::vector<fit::StartPeak> peaks_at(std::initializer_list<double> region_positions) {
  std::vector<fit::StartPeak> out;
  for (double p : region_positions) out.push_back({p, 0.0, 0.0});
  return out;
}

const fit::RegionShape shape3{4, 3.0, 3.0 / fit::fwhm_per_width};

TEST(BackgroundLevels, ExtrapolateTheEndMeansToChannelsZeroAndNPlusOne) {
  // y(i) = 100 + 2*i exactly: the levels are the line at 0 and N + 1.
  std::vector<double> y;
  for (int i = 1; i <= 60; ++i) y.push_back(100.0 + 2.0 * i);
  const fit::BackgroundLevels l = fit::background_levels(y, 4, 30.0, 30.0);
  EXPECT_EQ(l.channels, 8);
  EXPECT_DOUBLE_EQ(l.left, 100.0);
  EXPECT_DOUBLE_EQ(l.right, 100.0 + 2.0 * 61);
  // m shrinks to keep 2*hw clear of the first and the last peak, and is at least 1.
  EXPECT_EQ(fit::background_levels(y, 4, 13.0, 30.0).channels, 5);
  EXPECT_EQ(fit::background_levels(y, 4, 30.0, 50.0).channels, 2);
  EXPECT_EQ(fit::background_levels(y, 4, 3.0, 58.0).channels, 1);
  // Levels below one count are raised to one.
  const std::vector<double> zeros(40, 0.0);
  EXPECT_DOUBLE_EQ(fit::background_levels(zeros, 4, 20.0, 20.0).left, 1.0);
}

TEST(MakeFitStart, CorrectsTheAmplitudesOfCloseNeighboursForTheirOverlap) {
  SpectrumSpec spec;
  spec.bkg = 50.0;
  spec.peaks = {{500.0, 40000.0}, {502.0, 20000.0}};  // 2/3 FWHM apart
  const fit::FitWorkspace ws = workspace_of(spec, 470, 540);
  fit::BackgroundShape shape;
  const fit::FitStart start = fit::make_fit_start(ws, {}, shape3, peaks_at({31.0, 33.0}), shape);
  ASSERT_EQ(start.peaks, 2);
  const double h1 = driver_test::amplitude_of(spec, 40000.0), h2 = driver_test::amplitude_of(spec, 20000.0);
  // Over the background line the counts at the two channels are each peak plus
  // a good part of the other (15 % and 60 % more here); the corrected start is
  // close to the true heights.
  EXPECT_NEAR(start.amplitude[0], h1, 0.05 * h1);
  EXPECT_NEAR(start.amplitude[1], h2, 0.1 * h2);
  // An amplitude known from an earlier attempt is taken as it is.
  std::vector<fit::StartPeak> known = peaks_at({31.0, 33.0});
  known[1].amplitude = 1234.0;
  fit::BackgroundShape again;
  EXPECT_DOUBLE_EQ(fit::make_fit_start(ws, {}, shape3, known, again).amplitude[1], 1234.0);
}

TEST(MakeFitStart, DecidesCurvatureOnceFromTheDifferenceOfTheLevels) {
  SpectrumSpec steep;
  steep.bkg = 2000.0;
  steep.slope = -10.0;  // the ends differ by far more than 6*sqrt(bL)
  steep.peaks = {{150.0, 20000.0}};
  const fit::FitWorkspace ws = workspace_of(steep, 120, 180);
  fit::FitSettings settings;
  fit::BackgroundShape shape;
  EXPECT_TRUE(fit::make_fit_start(ws, settings, shape3, peaks_at({31.0}), shape).curvature);
  settings.no_curvature = 1;
  fit::BackgroundShape forbidden;
  EXPECT_FALSE(fit::make_fit_start(ws, settings, shape3, peaks_at({31.0}), forbidden).curvature);
  // Kept on a later attempt even if the levels no longer say so.
  SpectrumSpec flat = steep;
  flat.slope = 0.0;
  EXPECT_TRUE(fit::make_fit_start(workspace_of(flat, 120, 180), {}, shape3, peaks_at({31.0}), shape).curvature);

  // A flat background whose left end is higher by the step under a strong peak
  // alone (the ends differ by 40 sigma): the step takes that difference, and
  // there is no curvature.
  SpectrumSpec stepped;
  stepped.bkg = 100.0;
  stepped.step = 0.004;
  stepped.peaks = {{500.0, 1e6}};
  fit::BackgroundShape with_step;
  const fit::FitStart start =
      fit::make_fit_start(workspace_of(stepped, 478, 520), {}, shape3, peaks_at({23.0}), with_step);
  ASSERT_TRUE(start.step);
  EXPECT_FALSE(start.curvature);
}

struct StepCase {
  const char* name;
  int step_mode;
  float h_min;
  bool want_step;
};

TEST(MakeFitStart, DetectsAStepUnderALargePeakByTheStepMode) {
  SpectrumSpec spec;
  spec.bkg = 200.0;
  spec.step = 0.01;
  spec.peaks = {{500.0, 200000.0}};
  const double h = driver_test::amplitude_of(spec, 200000.0);
  const fit::FitWorkspace ws = workspace_of(spec, 470, 540);
  const std::vector<StepCase> cases = {
      {"automatic", 0, 500.0f, true},
      {"no detection", 1, 500.0f, false},
      {"no step", -3, 500.0f, false},
      {"height from the nought", -2, 500.0f, true},
      {"peak below Hmin", 0, 1e9f, false},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    fit::FitSettings settings;
    settings.step_mode = c.step_mode;
    settings.h_min = c.h_min;
    settings.tail_mode = 1;
    fit::BackgroundShape shape;
    const fit::FitStart start = fit::make_fit_start(ws, settings, shape3, peaks_at({31.0}), shape);
    EXPECT_EQ(start.step, c.want_step);
    if (!start.step) continue;
    EXPECT_GT(start.step_variance, 0.0);
    if (c.step_mode == -2) {
      EXPECT_FLOAT_EQ(static_cast<float>(start.step_height), settings.step_nought);
    } else {
      EXPECT_NEAR(start.step_height, 0.01, 0.003);
      // The polynomial starts lower by the step: the right level, not the left.
      EXPECT_NEAR(start.bkg, 200.0, 0.2 * h * 0.01 + 10.0);
    }
  }
}

TEST(MakeFitStart, FindsALongTailOnlyWithTheStep) {
  // A peak with a long low-energy tail over a step.
  SpectrumSpec spec;
  spec.bkg = 100.0;
  spec.peaks = {{500.0, 300000.0}};
  std::vector<double> y = driver_test::expected_counts(spec);
  fit::RegionModel tail;
  tail.channels = spec.channels;
  tail.peaks = 1;
  tail.amplitude[0] = driver_test::amplitude_of(spec, 300000.0);
  tail.position[0] = 501.0;
  tail.width.fill(3.0 / fit::fwhm_per_width);
  tail.has_step = tail.has_tail = true;
  tail.step = 0.005;
  tail.tail = 0.02;
  tail.tail_v = 6.0;
  for (int c = 0; c < spec.channels; ++c)
    y[static_cast<std::size_t>(c)] = spec.bkg + fit::evaluate_region_model(tail, c + 1).fit;
  std::vector<double> counts(y.begin() + 460, y.begin() + 541), sigma;
  for (double v : counts) sigma.push_back(std::sqrt(v));
  fit::FitWorkspace ws;
  ASSERT_TRUE(fit::load_region(ws, counts, sigma));
  fit::FitSettings settings;
  fit::BackgroundShape shape;
  const fit::FitStart start = fit::make_fit_start(ws, settings, shape3, peaks_at({41.0}), shape);
  EXPECT_TRUE(start.step);
  EXPECT_TRUE(start.tail);
  EXPECT_GT(start.tail_height, 0.0);
  EXPECT_LE(start.tail_height, 0.5 * settings.max_tail);
  EXPECT_GE(start.tail_v, 1.5 * settings.v_min);
  settings.tail_mode = 1;
  fit::BackgroundShape none;
  EXPECT_FALSE(fit::make_fit_start(ws, settings, shape3, peaks_at({41.0}), none).tail);
}

}  // namespace
