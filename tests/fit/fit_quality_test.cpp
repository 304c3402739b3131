// The fit judged on generated spectra of known truth (support/spectrum_generator):
// honest uncertainties (pulls), resolved doublets, no dead peaks or zero
// uncertainties, and a minimiser that ends at the minimum. The trials are few so
// that the suite stays quick under the sanitizers; bench/fit_study runs the same
// questions with thousands of trials.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "fit/parameter_start.h"
#include "fit/fit_statistics.h"
#include "fit/gauss_newton_finish.h"
#include "fit/least_squares.h"
#include "fit/region_driver.h"
#include "fit/start_estimates.h"
#include "fit_test_support.h"
#include "support/spectrum_generator.h"

namespace {

struct Moments {
  std::vector<double> v;
  void add(double x) { v.push_back(x); }
  double mean() const {
    double s = 0.0;
    for (double x : v) s += x;
    return s / static_cast<double>(v.size());
  }
  double sd() const {
    const double m = mean();
    double s = 0.0;
    for (double x : v) s += (x - m) * (x - m);
    return std::sqrt(s / static_cast<double>(v.size() - 1));
  }
  double median() const {
    std::vector<double> w = v;
    std::sort(w.begin(), w.end());
    return w[w.size() / 2];
  }
};

// A singlet at channel 1000.3 with a step of 0.004 and a long tail of 2 % of
// its amplitude (v 4) on a flat background, in 1400 channels.
fit_gen::SpectrumTruth tailed_singlet(double area, double background) {
  fit_gen::SpectrumTruth truth;
  truth.channels = 1400;
  truth.background = background;
  fit_gen::TruePeak p = fit_gen::skewed_line(1000.3, area);
  p.step = 0.004;
  p.tail = 0.02;
  p.tail_v = 4.0;
  truth.peaks = {p};
  return truth;
}

// One fit of the region 960..1040 with a line preset at channel 1000, Try 1:
// the known line of the pull and minimum tests.
fit_gen::FitRun fit_preset_line(const model::Spectrum& s, const fit::FitSettings& settings,
                                const model::WidthCalibration& width) {
  fit::RegionOptions o;
  o.tries = 1;
  return fit_gen::run_fit(s, settings, width, 960, 1040, o, {1000.0});
}

TEST(GeneratedSpectra, AreaAndPositionPullsOfSingletsAreStandardNormal) {
  // A known line (preset) at three count levels, each on its own background;
  // 60 spectra each. With 60 trials the standard error of a mean is 0.13 and of
  // a spread about 0.09.
  struct Cell {
    double area, background;
  };
  const Cell cells[] = {{3e3, 20.0}, {1e5, 100.0}, {1e6, 1000.0}};
  std::mt19937_64 rng(4711);
  for (const Cell& cell : cells) {
    SCOPED_TRACE(cell.area);
    fit_gen::SpectrumTruth truth;
    truth.channels = 1400;
    truth.background = cell.background;
    truth.peaks = {fit_gen::skewed_line(1000.3, cell.area)};
    Moments area, position, cr;
    for (int t = 0; t < 60; ++t) {
      model::Spectrum s;
      fit_gen::poisson_spectrum(truth, rng, s);
      const fit_gen::FitRun run = fit_preset_line(s, fit::FitSettings{}, truth.width);
      const fit_gen::FoundPeak* f = fit_gen::nearest(run, 1000.3, 3.0);
      ASSERT_NE(f, nullptr);
      ASSERT_GT(f->area_sigma, 0.0);
      ASSERT_GT(f->position_sigma, 0.0);
      area.add((f->area - cell.area) / f->area_sigma);
      position.add((f->position - 1000.3) / f->position_sigma);
      cr.add(f->area_sigma / fit_gen::cramer_rao_area(truth, f->region_il, f->region_ir, truth.peaks, 0, f));
    }
    EXPECT_NEAR(area.mean(), 0.0, 0.4);
    EXPECT_NEAR(area.sd(), 1.0, 0.3);
    EXPECT_NEAR(position.mean(), 0.0, 0.4);
    EXPECT_NEAR(position.sd(), 1.0, 0.3);
    // The reported area uncertainty is the information bound of the counts for
    // the parameters the fit frees (not 9 % below it, nor several times above).
    EXPECT_GT(cr.median(), 0.85);
    EXPECT_LT(cr.median(), 1.5);
  }
}

TEST(GeneratedSpectra, ALongTailTooWeakToSeeBesideThePeakLeavesTheAreaUnbiased) {
  // 1e4 counts on 100 per channel with a step and a long tail of 2 % of the
  // amplitude: the channel means beside the peak show the tail in one fit in
  // twelve, and a fit without it puts the tail's counts into the skew tail (area
  // pull mean +1.9 in the automatic step mode). In the every-peak mode each fit
  // has the tail. 60 spectra; the standard error of the mean is 0.13.
  const fit_gen::SpectrumTruth truth = tailed_singlet(1e4, 100.0);
  const fit_gen::TruePeak& p = truth.peaks[0];
  std::mt19937_64 rng(8128);
  fit::FitSettings every_peak;
  every_peak.step_mode = fit::step_mode_every_peak;
  Moments area;
  int with_tail = 0;
  for (int t = 0; t < 60; ++t) {
    model::Spectrum s;
    fit_gen::poisson_spectrum(truth, rng, s);
    const fit_gen::FitRun run = fit_preset_line(s, every_peak, truth.width);
    const fit_gen::FoundPeak* f = fit_gen::nearest(run, p.channel, 3.0);
    ASSERT_NE(f, nullptr);
    ASSERT_GT(f->area_sigma, 0.0);
    area.add((f->area - p.area) / f->area_sigma);
    with_tail += f->tail ? 1 : 0;
  }
  EXPECT_EQ(with_tail, 60);
  EXPECT_NEAR(area.mean(), 0.0, 0.35);
  EXPECT_GT(area.sd(), 0.6);
  EXPECT_LT(area.sd(), 1.3);
}

TEST(GeneratedSpectra, DoubletsOneFwhmApartAreResolved) {
  // 3e4 counts in all, 1 FWHM apart, ratios 1:1 and 1:5; Try 3 on the region.
  const model::WidthCalibration width;
  const double fwhm = model::fwhm_at(width, 1000.0);
  std::mt19937_64 rng(99);
  for (double ratio : {1.0, 5.0}) {
    SCOPED_TRACE(ratio);
    fit_gen::SpectrumTruth truth;
    truth.channels = 1400;
    truth.background = 100.0;
    fit_gen::TruePeak a, b;
    a.channel = 1000.2;
    b.channel = a.channel + fwhm;
    a.area = 3e4 * ratio / (1.0 + ratio);
    b.area = 3e4 / (1.0 + ratio);
    truth.peaks = {a, b};
    int resolved = 0;
    const int trials = 12;
    for (int t = 0; t < trials; ++t) {
      model::Spectrum s;
      fit_gen::poisson_spectrum(truth, rng, s);
      fit::RegionOptions o;
      o.tries = 3;
      const fit_gen::FitRun run = fit_gen::run_fit(s, fit::FitSettings{}, width, 940, 1080, o);
      const fit_gen::FoundPeak* fa = fit_gen::nearest(run, a.channel, 0.5 * fwhm);
      const fit_gen::FoundPeak* fb = fit_gen::nearest(run, b.channel, 0.5 * fwhm);
      if (fa != nullptr && fb != nullptr && fa != fb) ++resolved;
    }
    EXPECT_GE(resolved, trials - 1);
  }
}

TEST(GeneratedSpectra, AutoStoresNoDeadPeakAndNoZeroUncertainty) {
  // Peaks from 3 to 30 sigma, doublets among them, a step and a long tail under
  // the strong ones: whatever the fit keeps has a positive area and positive
  // uncertainties everywhere.
  std::mt19937_64 rng(2026);
  fit_gen::SpectrumTruth truth;
  truth.channels = 4096;
  truth.background = 150.0;
  truth.slope = -0.02;
  const double areas[] = {300, 5e5, 800, 2e4, 150, 1e6, 3000, 600, 4e4, 1e5};
  for (int k = 0; k < 10; ++k) {
    fit_gen::TruePeak p = fit_gen::skewed_line(200.0 + 380.0 * k, areas[k]);
    if (p.area >= 1e5) {
      p.step = 0.003;
      p.tail = 0.01;
    }
    truth.peaks.push_back(p);
    if (k % 3 == 1) {  // a weaker neighbour 1.2 FWHM to the right
      fit_gen::TruePeak q =
          fit_gen::skewed_line(p.channel + 1.2 * model::fwhm_at(truth.width, p.channel), 0.3 * p.area);
      truth.peaks.push_back(q);
    }
  }
  for (int spectrum_number = 0; spectrum_number < 3; ++spectrum_number) {
    model::Spectrum s;
    fit_gen::poisson_spectrum(truth, rng, s);
    fit::RegionOptions o;
    o.tries = 3;
    o.mode = fit::RegionMode::automatic;
    const fit_gen::FitRun run = fit_gen::run_fit(s, fit::FitSettings{}, truth.width, 0, 0, o);
    ASSERT_GT(run.regions, 5);
    for (const fit_gen::FoundPeak& p : run.peaks) {
      SCOPED_TRACE(p.position);
      EXPECT_GT(p.area, 0.0);
      EXPECT_GT(p.area_sigma, 0.0);
      EXPECT_GT(p.position_sigma, 0.0);
      EXPECT_GT(p.fwhm_sigma, 0.0);
    }
    // The strong lines are all there.
    for (const fit_gen::TruePeak& p : truth.peaks) {
      if (fit_gen::significance(p, truth) > 10.0) {
        EXPECT_NE(fit_gen::nearest(run, p.channel, 1.5), nullptr) << p.channel;
      }
    }
  }
}

// Levenberg-Marquardt on the transformed parameters from the given point: the
// independent check that a minimisation ended at a minimum.
double levenberg_marquardt(fit::FitWorkspace ws) {
  const int n = ws.layout.free_count;
  const auto nn = static_cast<std::size_t>(n);
  std::vector<double> g(nn), q = ws.state.q;
  double f = fit::fit_objective(ws, q, g);
  double lambda = 1e-3;
  for (int iteration = 0; iteration < 200; ++iteration) {
    // J^T W J in q from the rows of the model at q.
    fit::PreparedModel pm;
    fit::prepare_model(ws.model, pm);
    std::vector<std::vector<double>> a(nn, std::vector<double>(nn, 0.0));
    std::vector<double> row(nn), scratch(nn);
    for (int i = 1; i <= ws.channels; ++i) {
      (void)fit::evaluate_region_model(pm, i, &ws.map, row, scratch);
      const double w = 1.0 / (ws.sigma[static_cast<std::size_t>(i - 1)] * ws.sigma[static_cast<std::size_t>(i - 1)]);
      for (std::size_t r = 0; r < nn; ++r)
        for (std::size_t c = 0; c < nn; ++c) a[r][c] += w * row[r] * row[c];
    }
    bool improved = false;
    for (int inner = 0; inner < 20 && !improved; ++inner) {
      // (A + lambda*diag(A)) delta = -g by Gauss-Jordan.
      std::vector<std::vector<double>> m(nn, std::vector<double>(nn + 1, 0.0));
      for (std::size_t r = 0; r < nn; ++r) {
        for (std::size_t c = 0; c < nn; ++c) {
          m[r][c] = a[r][c] + (r == c ? lambda * std::max(a[r][r], 1e-12) : 0.0);
        }
        m[r][nn] = -g[r];
      }
      for (std::size_t c = 0; c < nn; ++c) {
        std::size_t p = c;
        for (std::size_t r = c + 1; r < nn; ++r)
          if (std::fabs(m[r][c]) > std::fabs(m[p][c])) p = r;
        std::swap(m[c], m[p]);
        if (m[c][c] == 0.0) break;
        for (std::size_t r = 0; r < nn; ++r) {
          if (r == c) continue;
          const double factor = m[r][c] / m[c][c];
          for (std::size_t k = c; k <= nn; ++k) m[r][k] -= factor * m[c][k];
        }
      }
      std::vector<double> trial = q, g_trial(nn);
      for (std::size_t r = 0; r < nn; ++r) trial[r] += m[r][r] != 0.0 ? m[r][nn] / m[r][r] : 0.0;
      const double f_trial = fit::fit_objective(ws, trial, g_trial);
      if (f_trial < f) {
        q = trial;
        g = g_trial;
        f = f_trial;
        lambda = std::max(lambda * 0.3, 1e-9);
        improved = true;
      } else {
        lambda *= 10.0;
        (void)fit::fit_objective(ws, q, g);
      }
    }
    if (!improved) break;
  }
  return f;
}

// Two peaks (amplitudes h1, h2 at p1, p2, skew A) on a step of 0.004 under a
// falling background of 80 counts, 70 channels of Poisson counts, loaded into
// ws with the attempt begun from the start a driver takes (peaks at 30 and 35).
bool begin_doublet_on_step(fit::FitWorkspace& ws, const fit::FitSettings& settings, std::mt19937_64& rng, double p1,
                           double p2, double h1, double h2, double skew_a = 0.4) {
  fit::RegionModel truth = fit_test::make_model(70, {p1, p2}, {h1, h2}, 1.9, 80.0, -0.1);
  truth.skew_a = skew_a;
  truth.skew_b = 0.7;
  truth.has_step = true;
  truth.step = 0.004;
  const std::vector<double> y = fit_test::poisson_counts(truth, rng);
  fit::FitStart start = fit_test::typical_start(y, {30.0, 35.0}, 1.9);
  start.step = true;
  start.step_height = 0.003;
  start.step_variance = 1e-6;
  return fit::load_region(ws, y, fit_test::weights_of(y)) &&
         fit::begin_attempt(ws, settings, start) == fit::StartStatus::ready;
}

TEST(GeneratedSpectra, MinimiserEndsAtTheMinimum) {
  // Regions where the minimiser's late step_back exit used to stop short: close
  // doublets on a step, from the start a driver takes. After at most two fresh
  // starts the minimiser's F is within 0.01 of what Levenberg-Marquardt finds
  // from there.
  std::mt19937_64 rng(31);
  const fit::FitSettings settings;
  int restarted = 0;
  for (int t = 0; t < 16; ++t) {
    SCOPED_TRACE(t);
    fit::FitWorkspace ws;
    ASSERT_TRUE(begin_doublet_on_step(ws, settings, rng, 30.0 + 0.1 * t, 34.5, 4000.0 + 200.0 * t, 1500.0));
    (void)fit::minimise(ws, fit::minimise_limits(settings));
    restarted += ws.restarts > 0 ? 1 : 0;
    std::vector<double> g(static_cast<std::size_t>(ws.layout.free_count));
    const double f = fit::fit_objective(ws, ws.state.q, g);
    const double best = levenberg_marquardt(ws);
    EXPECT_LT(f - best, 0.01);
  }
  RecordProperty("restarted", restarted);
}

TEST(GeneratedSpectra, GaussNewtonFinishReachesTheMinimumAndStopsThere) {
  // Doublets on a step (as above), each from the start a driver takes, with no
  // minimiser run before: the finish alone goes to within 0.01 of what
  // Levenberg-Marquardt finds from there, never raises F, leaves the model
  // values at the point it keeps, and from that point finds nothing more. The
  // last three have a skew A of 1.2, beyond the end 0.6 of its range, where
  // the fit must hold it (a step in q would wrap around the sine there).
  std::mt19937_64 rng(57);
  const fit::FitSettings settings;
  for (int t = 0; t < 6; ++t) {
    SCOPED_TRACE(t);
    fit::FitWorkspace ws;
    ASSERT_TRUE(begin_doublet_on_step(ws, settings, rng, 30.0 + 0.2 * t, 35.0, 6000.0, 2000.0 + 300.0 * t,
                                      t < 3 ? 0.4 : 1.2));
    std::vector<double> g(static_cast<std::size_t>(ws.layout.free_count));
    const double f_start = fit::fit_objective(ws, ws.state.q, g);
    const double best = levenberg_marquardt(ws);

    const fit::FinishSummary finish = fit::gauss_newton_finish(ws, fit::finish_tolerance, fit::finish_steps);
    EXPECT_GT(finish.steps, 0);
    EXPECT_LE(ws.state.objective, f_start);
    EXPECT_NEAR(finish.decrease, f_start - ws.state.objective, 1e-9 * f_start);
    EXPECT_LT(ws.state.objective - best, 0.01);
    // The workspace's model values belong to the kept point.
    const std::vector<double> fit_kept = ws.fit;
    EXPECT_DOUBLE_EQ(fit::fit_objective(ws, ws.state.q, g), ws.state.objective);
    EXPECT_EQ(ws.fit, fit_kept);

    if (t >= 3) {
      EXPECT_NEAR(ws.model.skew_a, settings.max_a * settings.a0, 1e-6);
    }

    const fit::FinishSummary again = fit::gauss_newton_finish(ws, fit::finish_tolerance, fit::finish_steps);
    EXPECT_LT(again.decrease, fit::finish_tolerance);
  }
}

TEST(GeneratedSpectra, AMinimisationItsRestartsDoNotFinishEndsAtTheMinimum) {
  // Four iterations per run leave every run at the iteration limit, the
  // restarts too; the Gauss-Newton finish then brings F to within 0.01 of
  // Levenberg-Marquardt from the truth. The exit reported stays the
  // minimiser's own.
  std::mt19937_64 rng(23);
  fit::FitSettings settings;
  settings.max_iterations = 4;
  for (int t = 0; t < 4; ++t) {
    SCOPED_TRACE(t);
    const fit::RegionModel truth = fit_test::make_model(60, {25.0, 33.0}, {5000.0 + 500.0 * t, 2000.0}, 2.0, 60.0, -0.2);
    const std::vector<double> y = fit_test::poisson_counts(truth, rng);
    fit::FitWorkspace ws;
    ASSERT_TRUE(fit::load_region(ws, y, fit_test::weights_of(y)));
    ASSERT_EQ(fit::begin_attempt(ws, settings, fit_test::typical_start(y, {24.0, 34.0}, 2.2)), fit::StartStatus::ready);
    const fit::MinimiseSummary summary = fit::minimise(ws, fit::minimise_limits(settings));
    EXPECT_EQ(summary.stop, fit::MinimiseStop::iteration_limit);
    EXPECT_EQ(ws.restarts, fit::max_restarts);
    EXPECT_DOUBLE_EQ(summary.objective, ws.state.objective);
    EXPECT_LT(ws.state.objective - levenberg_marquardt(ws), 0.01);
  }
}

TEST(GeneratedSpectra, AnIntenseLineOnALowBackgroundIsNotFittedWithARampCutOffAtZero) {
  // 10^7 counts with a step and a long tail on 1 count per channel, without
  // noise (the expected counts, rounded). The left end of the region holds
  // thousands of counts of step and long tail; the start's polynomial falls
  // steeply from there, goes below zero and is cut off, and the fit used to
  // come to rest within its chi-square limit with that ramp standing in for
  // part of the long tail: the area 7000 counts (0.8 Cramer-Rao bound) off
  // on counts without noise. From a flat polynomial the fit finds the truth,
  // as far as a fit on such counts goes: it stops once F falls below Fmin
  // (0.1), where chi-square is within 0.2 of its minimum, so the area may lie
  // up to sqrt(0.2) = 0.45 standard deviations from the truth.
  const fit_gen::SpectrumTruth truth = tailed_singlet(1e7, 1.0);
  const std::vector<double> mu = fit_gen::expected_counts(truth);
  std::mt19937_64 rng(1);
  model::Spectrum s;
  fit_gen::poisson_spectrum(truth, rng, s);
  for (std::size_t c = 0; c < mu.size(); ++c) s.counts[c] = std::round(mu[c]);
  for (const char* name : {"default", "every peak with step and long tail"}) {
    SCOPED_TRACE(name);
    fit::FitSettings settings;
    if (std::string(name) != "default") settings.step_mode = fit::step_mode_every_peak;
    const fit_gen::FitRun run = fit_preset_line(s, settings, truth.width);
    const fit_gen::FoundPeak* f = fit_gen::nearest(run, 1000.3, 3.0);
    ASSERT_NE(f, nullptr);
    const double bound = fit_gen::cramer_rao_area(truth, f->region_il, f->region_ir, truth.peaks, 0, f);
    EXPECT_LT(std::fabs(f->area - 1e7), std::sqrt(2.0 * settings.f_min) * bound) << f->area;
    EXPECT_LT(f->chi2r, 0.5);
  }
}

TEST(GeneratedSpectra, AnIntenseLineOnAStepWithoutALongTailIsNotFittedWithARamp) {
  // 1e7 counts on 10 counts/channel with a step and no long tail, fitted with a
  // step and a long tail under every peak (step mode -4, Hmin 0, as the shipped
  // configuration has it). A first fit can come to rest with the polynomial a
  // ramp cut off at zero standing in for most of the step, the long tail at its
  // shortest decay and the skew at the ends of its ranges; the refit from a
  // flat polynomial with those shapes kept started from a level between the two
  // sides of the step and ended far above the minimum (chi2r up to 90). Every
  // fit now ends within its chi-square limit.
  std::mt19937_64 rng(4141);
  fit_gen::SpectrumTruth truth = tailed_singlet(1e7, 10.0);
  truth.peaks[0].tail = 0.0;
  fit::FitSettings settings;
  settings.step_mode = fit::step_mode_every_peak;
  settings.h_min = 0.0f;
  for (int t = 0; t < 40; ++t) {
    SCOPED_TRACE(t);
    model::Spectrum s;
    fit_gen::poisson_spectrum(truth, rng, s);
    const fit_gen::FitRun run = fit_preset_line(s, settings, truth.width);
    const fit_gen::FoundPeak* f = fit_gen::nearest(run, truth.peaks[0].channel, 3.0);
    ASSERT_NE(f, nullptr);
    EXPECT_LE(f->chi2r, f->chi2_limit);
  }
}

TEST(GeneratedSpectra, StrongLineOnAStepAndLongTailEndsAtTheTrueMinimum) {
  // 1e6 counts on 10 counts/channel with a step and a long tail under the line:
  // the left background level holds the step and the tail, the start's
  // polynomial falls steeply, and the fit used to come to rest with the
  // polynomial cut off at zero half-way through the region standing in for the
  // step (chi2r 4-5 in half of the spectra). Every fit now ends within its
  // chi-square limit, and from the start the driver makes the minimiser's F is
  // within 0.01 of Levenberg-Marquardt started from the truth.
  std::mt19937_64 rng(1313);
  const fit_gen::SpectrumTruth truth = tailed_singlet(1e6, 10.0);
  const fit_gen::TruePeak& p = truth.peaks[0];
  const fit::FitSettings settings;
  for (int t = 0; t < 8; ++t) {
    SCOPED_TRACE(t);
    model::Spectrum s;
    fit_gen::poisson_spectrum(truth, rng, s);
    const fit_gen::FitRun run = fit_preset_line(s, settings, truth.width);
    const fit_gen::FoundPeak* f = fit_gen::nearest(run, p.channel, 3.0);
    ASSERT_NE(f, nullptr);
    EXPECT_LE(f->chi2r, f->chi2_limit);

    // The same region from the start the driver derives.
    fit::FitWorkspace ws;
    ASSERT_TRUE(fit::load_region(ws, s, f->region_il, f->region_ir));
    const double fwhm = fit::region_fwhm(truth.width, 0.5 * (f->region_il + f->region_ir));
    const fit::RegionShape shape{fit::window_width(fwhm), fwhm, fwhm / fit::fwhm_per_width};
    std::vector<fit::StartPeak> peaks(1);
    peaks[0].position = 1000.0 - f->region_il + 1.0;
    fit::BackgroundShape decided;
    const fit::FitStart start = fit::make_fit_start(ws, settings, shape, peaks, decided);
    ASSERT_TRUE(start.step && start.tail);
    ASSERT_EQ(fit::begin_attempt(ws, settings, start), fit::StartStatus::ready);
    (void)fit::minimise(ws, fit::minimise_limits(settings));
    std::vector<double> g(static_cast<std::size_t>(ws.layout.free_count));
    const double f_fit = fit::fit_objective(ws, ws.state.q, g);

    // The same model (same ranges) started from the truth.
    fit::FitStart true_start = start;
    true_start.position[0] = p.channel - f->region_il + 1.0;
    true_start.amplitude[0] = fit_gen::peak_amplitude(p, truth.width);
    true_start.bkg = truth.background;
    true_start.slope = 0.0;
    true_start.step_height = p.step;
    true_start.tail_height = p.tail;
    true_start.tail_v = p.tail_v;
    fit::FitWorkspace truth_ws;
    ASSERT_TRUE(fit::load_region(truth_ws, s, f->region_il, f->region_ir));
    ASSERT_EQ(fit::begin_attempt(truth_ws, settings, true_start), fit::StartStatus::ready);
    const fit::ParameterLayout& layout = truth_ws.layout;
    const auto set = [&](int index, double value) {
      truth_ws.state.q[static_cast<std::size_t>(index)] =
          fit::transformed_value(layout.slot[static_cast<std::size_t>(index)].transform, value);
    };
    set(layout.width_index[0], model::fwhm_at(truth.width, p.channel) / fit::fwhm_per_width);
    set(layout.skew_a_index, p.skew_a);
    set(layout.skew_b_index, p.skew_b);
    EXPECT_LT(f_fit - levenberg_marquardt(truth_ws), 0.01);
  }
}

}  // namespace
