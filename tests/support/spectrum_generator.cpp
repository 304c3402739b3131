/*
 * Makes spectra from known peaks and a linear background, fits them, and supplies the figures to
 * judge the fit by. The expected counts come from the fit's own region model, and Poisson draws
 * around them give a spectrum. A run of the region command collects the stored regions into one
 * sorted peak list, from which the match to a true peak is picked. The Cramer-Rao bound uses the
 * same expected counts and the fit's normal equations. Spectrum channels count from 0 and model
 * channels from 1, hence the shifts by one.
 */
#include "spectrum_generator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "fit/fit_statistics.h"
#include "fit/parameter_start.h"
#include "fit/least_squares.h"
#include "fit/log_book.h"
#include "fit/memory_log_file.h"
#include "fit/peak_model.h"
#include "model/peak_list.h"
#include "platform/report_message.h"

namespace fit_gen {

namespace {

// A positive FWHM given with the peak goes before the width calibration.
double true_width(const TruePeak& p, const model::WidthCalibration& width) {
  const double fwhm = p.fwhm > 0.0 ? p.fwhm : model::fwhm_at(width, p.channel);
  return fwhm / fit::fwhm_per_width;
}

// Area of a peak of height 1 and width 1: sqrt(pi) for the Gaussian plus the part added by the
// skew. With a = 0 the pure Gaussian is left.
double shape_factor(double a, double b) {
  const double kappa = fit::edge_shift * 1.0 / b;  // skew edge ratio 1, not tied
  return fit::sqrt_pi + a * b * std::exp(-kappa * kappa);
}

}  // namespace

// Solves area = height * width * shape factor for the height. Step and tail are not in the factor,
// so the area of a true peak means Gaussian plus skew only.
double peak_amplitude(const TruePeak& p, const model::WidthCalibration& width) {
  return p.area / (true_width(p, width) * shape_factor(p.skew_a, p.skew_b));
}

TruePeak skewed_line(double channel, double area) {
  TruePeak p;
  p.channel = channel;
  p.area = area;
  p.skew_a = 0.35;
  p.skew_b = 0.6;
  return p;
}

std::vector<double> expected_counts(const SpectrumTruth& truth) {
  std::vector<double> mu(static_cast<std::size_t>(truth.channels));
  for (int c = 0; c < truth.channels; ++c) mu[static_cast<std::size_t>(c)] = truth.background + truth.slope * c;
  for (const TruePeak& p : truth.peaks) {
    // One model for each peak, so that every peak can have its own skew, step and tail.
    fit::RegionModel m;
    m.channels = truth.channels;
    m.peaks = 1;
    m.position[0] = p.channel + 1.0;
    m.amplitude[0] = peak_amplitude(p, truth.width);
    m.width[0] = true_width(p, truth.width);
    m.skew_a = p.skew_a;
    m.skew_b = p.skew_b;
    // A tail switches the step on as well, even when the step height is 0.
    m.has_step = p.step != 0.0 || p.tail != 0.0;
    m.step = p.step;
    m.has_tail = p.tail != 0.0;
    m.tail = p.tail;
    m.tail_v = p.tail_v;
    for (int c = 0; c < truth.channels; ++c) mu[static_cast<std::size_t>(c)] += fit::evaluate_region_model(m, c + 1).fit;
  }
  // A falling background can go below 0 (10 - 0.1 * 150 = -5), which is no valid Poisson mean.
  // Clipping comes after the peaks are added, so a negative background first takes away from them.
  for (double& v : mu) v = std::max(v, 0.0);
  return mu;
}

// Draws in channel order from the caller's generator, which moves on, so repeated calls give
// different spectra.
void poisson_spectrum(const SpectrumTruth& truth, std::mt19937_64& rng, model::Spectrum& out) {
  model::reset_spectrum(out, false, model::type_ascii);
  out.channels = truth.channels;
  out.display_name = "generated.asc";
  const std::vector<double> mu = expected_counts(truth);
  for (int c = 0; c < truth.channels; ++c) {
    std::poisson_distribution<long long> draw(mu[static_cast<std::size_t>(c)]);
    out.counts[static_cast<std::size_t>(c)] =
        static_cast<std::uint32_t>(mu[static_cast<std::size_t>(c)] > 0.0 ? draw(rng) : 0);
  }
}

// Area over its Poisson sigma, with the background under two FWHM counted in. Area 1000, FWHM 5
// and background 100 give 1000 / sqrt(1000 + 1000) = 22.4.
double significance(const TruePeak& p, const SpectrumTruth& truth) {
  const double fwhm = fit::fwhm_per_width * true_width(p, truth.width);
  const double b = truth.background + truth.slope * p.channel;
  return p.area / std::sqrt(p.area + 2.0 * fwhm * b);
}

namespace {

// The fit's long tail at the end 0 of its range, where the covariance holds it.
bool tail_at_range_end(const fit::FitRegion& reg) {
  if (!reg.has_tail()) return false;
  const double q = reg.q[static_cast<std::size_t>(reg.tail_index)];
  // 1 + sin(q) reaches 0 at q = -pi/2; the limit 1e-4 takes in about 0.014 rad on either side.
  return 1.0 + std::sin(q) < 1e-4;
}

}  // namespace

FitRun run_fit(const model::Spectrum& s, const fit::FitSettings& settings, const model::WidthCalibration& width,
               int il, int ir, const fit::RegionOptions& options, const std::vector<double>& presets) {
  platform::MessageRecorder quiet;
  model::EnergyCalibration energy;
  model::PeakList list;
  fit::LogBook log;
  (void)log.open(std::make_unique<fit::MemoryLogFile>(), "study.log", 0, list);
  // The presets must be in the list before the command runs, since the fit sees them through env.
  for (double c : presets) {
    model::PeakEntry e;
    e.position = static_cast<float>(c);
    e.sigma = 0.5f;
    list.insert(e);
  }
  FitRun run;
  fit::FitEnvironment env{s, settings, width, energy, list, log};
  // Called while the command runs, for each stored region. The index counts from 0 and is copied
  // into the region's peaks, so they can still be grouped after the sort.
  env.region_stored = [&](const fit::StoredRegion& r) {
    const int index = run.regions++;
    const fit::FitRegion& reg = r.block.region;
    if (reg.chi2r > reg.chi2_limit) ++run.regions_above_limit;
#ifndef KORVALIN_STUDY_BASE
    run.exits.push_back(r.summary.exit);
#endif
    for (const fit::PeakResult& p : r.block.peaks)
      run.peaks.push_back({p.position, p.sigma_position, p.area, p.sigma_area, p.fwhm, p.sigma_fwhm, index, reg.il,
                           reg.ir, reg.chi2r, reg.chi2_limit, reg.has_curvature(), reg.has_step(), reg.has_tail(),
                           tail_at_range_end(reg)});
  };
  // The command's result is dropped: if no region is stored, the run simply comes back without
  // peaks.
  fit::DriverState driver;
  (void)fit::fit_region_command(env, driver, il, ir, fit::region_fwhm(width, std::max(il, 2)), options);
  std::sort(run.peaks.begin(), run.peaks.end(),
            [](const FoundPeak& a, const FoundPeak& b) { return a.position < b.position; });
  return run;
}

// The tolerance is inclusive, and of two equally near peaks the first in the list wins: 99 before
// 101 for channel 100. The pointer goes into run.peaks and lasts no longer than that vector's
// contents.
const FoundPeak* nearest(const FitRun& run, double channel, double tolerance) {
  const FoundPeak* best = nullptr;
  for (const FoundPeak& p : run.peaks)
    if (std::fabs(p.position - channel) <= tolerance &&
        (best == nullptr || std::fabs(p.position - channel) < std::fabs(best->position - channel)))
      best = &p;
  return best;
}

// Smallest sigma an unbiased fit can reach for the area of peaks[k], from channels il..ir, which
// must lie inside the spectrum. With `like`, the curvature, step and tail are chosen as in that
// found peak, so both sigmas rest on the same parameters. A return of 0.0 also means that no bound
// could be computed.
double cramer_rao_area(const SpectrumTruth& truth, int il, int ir, const std::vector<TruePeak>& peaks, int k,
                       const FoundPeak* like) {
  const std::vector<double> mu = expected_counts(truth);
  std::vector<double> y, sigma;
  for (int c = il; c <= ir; ++c) {
    y.push_back(mu[static_cast<std::size_t>(c)]);
    // The floor keeps the weight 1/sigma^2 finite where the expected count is 0.
    sigma.push_back(std::sqrt(std::max(mu[static_cast<std::size_t>(c)], 1e-6)));
  }
  fit::FitWorkspace ws;
  if (!fit::load_region(ws, y, sigma)) return 0.0;
  const TruePeak& main = peaks[static_cast<std::size_t>(k)];
  fit::FitSettings settings;
  settings.a0 = static_cast<float>(main.skew_a);
  settings.b0 = static_cast<float>(main.skew_b);
  fit::FitStart start;
  start.peaks = static_cast<int>(peaks.size());
  const double w = true_width(main, truth.width);
  start.reference_width = w;
  for (std::size_t j = 0; j < peaks.size(); ++j) {
    start.position[j] = peaks[j].channel - il + 1.0;
    start.amplitude[j] = peak_amplitude(peaks[j], truth.width);
  }
  // Background at region channel 0, as il is region channel 1. With background 100, slope 0.5 and
  // il = 201 this is 200, and channel 1 gets 200.5 = 100 + 0.5 * 201.
  start.bkg = truth.background + truth.slope * (il - 1);
  start.slope = truth.slope;
  start.background_left = start.background_right = std::max(start.bkg, 1.0);
  start.background_channels = 4;
  start.step = like != nullptr ? like->step : main.step != 0.0 || main.tail != 0.0;
  start.step_height = main.step != 0.0 ? main.step : 1e-4;
  start.step_variance = 1e-4;
  // A tail pinned at the end of its range is held by the fit's covariance, so it is not a free
  // parameter here either.
  start.tail = like != nullptr ? like->tail && !like->tail_pinned : main.tail != 0.0;
  start.tail_height = main.tail != 0.0 ? main.tail : 1e-3;
  start.tail_v = main.tail_v;
  start.curvature = like != nullptr && like->curvature;
  // No fitting step follows: the equations below are taken at these start values, which are the
  // true ones.
  if (fit::begin_attempt(ws, settings, start) != fit::StartStatus::ready) return 0.0;
  // Fisher information of Poisson counts at the expected values: J^T diag(1/mu) J
  // with J = d(mu)/d(physical) (the fit's own normal equations, sigma^2 = mu),
  // inverted by Gauss-Jordan elimination.
  const int n = ws.layout.free_count;
  const auto nn = static_cast<std::size_t>(n);
  std::array<double, fit::max_packed_parameters> packed{};
  fit::physical_normal_equations(ws, ws.state.q, packed);
  // Each row holds the matrix on the left and the unit matrix on the right; once the left half is
  // reduced to the unit matrix, the right half is the inverse.
  std::vector<std::vector<double>> info(nn, std::vector<double>(2 * nn, 0.0));
  for (int r = 0; r < n; ++r)
    for (int q = 0; q < n; ++q)
      info[static_cast<std::size_t>(r)][static_cast<std::size_t>(q)] = packed[fit::packed_index(r, q)];
  for (std::size_t r = 0; r < nn; ++r) info[r][nn + r] = 1.0;
  for (std::size_t col = 0; col < nn; ++col) {
    std::size_t pivot = col;
    for (std::size_t r = col + 1; r < nn; ++r)
      if (std::fabs(info[r][col]) > std::fabs(info[pivot][col])) pivot = r;
    // Whole rows are swapped, both halves together, so the inverse needs no reordering afterwards.
    std::swap(info[col], info[pivot]);
    const double p = info[col][col];
    if (p == 0.0) return 0.0;
    for (double& v : info[col]) v /= p;
    for (std::size_t r = 0; r < nn; ++r) {
      if (r == col) continue;
      const double f = info[r][col];
      if (f == 0.0) continue;
      for (std::size_t q = 0; q < 2 * nn; ++q) info[r][q] -= f * info[col][q];
    }
  }
  const auto c = [&](int a, int b) { return info[static_cast<std::size_t>(a)][nn + static_cast<std::size_t>(b)]; };

  const fit::RegionModel& m = ws.model;
  const auto kk = static_cast<std::size_t>(k);
  const double h = m.amplitude[kk], width = m.width[kk];
  const double kappa = fit::edge_shift / m.skew_b;
  const double e = std::exp(-kappa * kappa);
  const double shape = fit::sqrt_pi + m.skew_a * m.skew_b * e;
  struct Term {
    int index;
    double d;
  };
  // Derivatives of area = h * width * (sqrt(pi) + a * b * e). As e depends on b through kappa, the
  // derivative of b * e is e * (1 + 2 * kappa^2).
  const Term terms[4] = {{ws.layout.width_index[kk], h * shape},
                         {ws.layout.amplitude_index[kk], width * shape},
                         {ws.layout.skew_a_index, h * width * m.skew_b * e},
                         {ws.layout.skew_b_index, h * width * m.skew_a * e * (1.0 + 2.0 * kappa * kappa)}};
  double variance = 0.0;
  // Error propagation with all covariances; a negative index marks a parameter that is not free
  // and adds nothing.
  for (const Term& a : terms)
    for (const Term& b : terms)
      if (a.index >= 0 && b.index >= 0) variance += a.d * b.d * c(a.index, b.index);
  return std::sqrt(std::max(variance, 0.0));
}

}  // namespace fit_gen
