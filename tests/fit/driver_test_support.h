// Helpers of the region-driver tests: spectra made from the peak model with a
// known truth (peaks at chosen channels with chosen areas on a straight
// background, optionally with a step) and Poisson noise from a fixed seed, and a
// rig holding the program state a fit works on, with the log book in memory.
#pragma once

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "model/calibration.h"
#include "fit/fit_settings.h"
#include "fit/log_book.h"
#include "fit/peak_model.h"
#include "fit/peak_quantities.h"
#include "fit/region_driver.h"
#include "support/log_test_support.h"
#include "model/peak_list.h"
#include "model/spectrum.h"

namespace driver_test {

struct TruePeak {
  double channel = 0.0;  // Gaussian position, channel counted from 0
  double area = 0.0;     // counts
};

struct SpectrumSpec {
  int channels = 1024;
  double bkg = 50.0;     // counts per channel at channel 0
  double slope = 0.0;    // per channel
  double fwhm = 3.0;     // channels, the same everywhere
  double skew_a = 0.3;   // the model's nought shape
  double skew_b = 0.5;
  double step = 0.0;     // step height relative to each peak's amplitude
  std::vector<TruePeak> peaks;
};

// Gaussian height of a peak of the given area with the fitted shape.
inline double amplitude_of(const SpectrumSpec& spec, double area) {
  fit::RegionModel unit;
  unit.peaks = 1;
  unit.amplitude[0] = 1.0;
  unit.width.fill(spec.fwhm / fit::fwhm_per_width);
  unit.skew_a = spec.skew_a;
  unit.skew_b = spec.skew_b;
  return area / fit::peak_area(unit, 0);
}

// The expected counts of every channel (no noise).
inline std::vector<double> expected_counts(const SpectrumSpec& spec) {
  std::vector<double> y(static_cast<std::size_t>(spec.channels));
  for (int c = 0; c < spec.channels; ++c) y[static_cast<std::size_t>(c)] = std::max(spec.bkg + spec.slope * c, 0.0);
  for (const TruePeak& p : spec.peaks) {
    fit::RegionModel m;
    m.channels = spec.channels;
    m.peaks = 1;
    m.amplitude[0] = amplitude_of(spec, p.area);
    m.position[0] = p.channel + 1.0;  // region channel 1 is channel 0
    m.width.fill(spec.fwhm / fit::fwhm_per_width);
    m.skew_a = spec.skew_a;
    m.skew_b = spec.skew_b;
    m.has_step = spec.step != 0.0;
    m.step = spec.step;
    for (int c = 0; c < spec.channels; ++c) y[static_cast<std::size_t>(c)] += fit::evaluate_region_model(m, c + 1).fit;
  }
  return y;
}

// The spectrum: Poisson counts around the expectation.
inline model::Spectrum make_spectrum(const SpectrumSpec& spec, unsigned seed) {
  model::Spectrum s;
  model::reset_spectrum(s, false, model::type_ascii);
  s.channels = spec.channels;
  std::mt19937_64 rng(seed);
  const std::vector<double> y = expected_counts(spec);
  for (int c = 0; c < spec.channels; ++c) {
    std::poisson_distribution<long> draw(std::max(y[static_cast<std::size_t>(c)], 1e-9));
    s.counts[static_cast<std::size_t>(c)] = static_cast<std::uint32_t>(draw(rng));
  }
  return s;
}

// The program state of a fit: settings at their defaults, a width calibration
// giving the spectrum's FWHM everywhere, no energies, an empty PeakList and a
// log book in memory.
struct FitRig {
  model::Spectrum spectrum;
  fit::FitSettings settings;
  model::WidthCalibration width;
  model::EnergyCalibration energy;
  model::PeakList peaks;
  std::shared_ptr<log_test::Bytes> bytes = std::make_shared<log_test::Bytes>();
  fit::LogBook log;
  fit::DriverState state;
  fit::FitEnvironment env{spectrum, settings, width, energy, peaks, log};

  FitRig(model::Spectrum s, double fwhm) : spectrum(std::move(s)) {
    width.a = fwhm * fwhm;  // FWHM^2 = a + b*c with b = 0: the same FWHM everywhere
    width.b = 0.0;
    (void)log.open(std::make_unique<log_test::MemoryLogFile>(bytes), "memory.log",
                   spectrum.dual ? spectrum.channels : 0, peaks);
  }

  // Fits il..ir (counted from 0) as the Fit command does; the outcome is kept.
  void fit(int il, int ir, const fit::RegionOptions& options) {
    outcome = fit::fit_region_command(env, state, il, ir, fit::region_fwhm(width, il), options);
  }
  fit::FitOutcome outcome = fit::FitOutcome::nothing_to_advance;

  // The active regions of the log book, in channel order.
  std::vector<fit::RegionBlock> regions() {
    std::vector<fit::RegionBlock> out;
    for (const fit::RegionIndexEntry& e : log.regions()) {
      fit::RegionBlock b;
      if (log.read_region(e.offset, b) == fit::LogStatus::ok) out.push_back(b);
    }
    return out;
  }

  // Every fitted peak of the active regions, in position order.
  std::vector<fit::PeakResult> fitted_peaks() {
    std::vector<fit::PeakResult> out;
    for (const fit::RegionBlock& b : regions())
      for (const fit::PeakResult& p : b.peaks) out.push_back(p);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.position < b.position; });
    return out;
  }
};

inline fit::RegionOptions options(int tries, bool auto_mode = false, bool fix = false) {
  fit::RegionOptions o;
  o.tries = tries;
  o.mode = auto_mode ? fit::RegionMode::automatic : fit::RegionMode::single;
  o.fix = fix;
  return o;
}

}  // namespace driver_test
