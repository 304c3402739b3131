// Spectra of known truth for the fit's statistical tests and studies: peaks of
// the fit's own shape (Gaussian with a skew tail, with a step and a long tail
// under each) on a linear background, Poisson noise from a fixed seed. Channels
// are counted from 0; a peak at channel c is the model's peak at region
// position c + 1 of a region starting at channel 0.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "model/calibration.h"
#include "fit/fit_settings.h"
#include "fit/region_driver.h"
#include "model/spectrum.h"

namespace fit_gen {

struct TruePeak {
  double channel = 0.0;  // Gaussian position, channels counted from 0
  double area = 0.0;     // counts in Gaussian plus skew tail
  double fwhm = 0.0;     // 0: the width calibration's FWHM at the channel
  double skew_a = 0.3, skew_b = 0.5;
  double step = 0.0;     // step height relative to the amplitude (0: none)
  double tail = 0.0;     // long-tail height relative to the amplitude (0: none)
  double tail_v = 4.0;   // long-tail decay length in units of W
};

struct SpectrumTruth {
  int channels = 4096;
  double background = 100.0;  // counts per channel at channel 0
  double slope = 0.0;         // per channel
  model::WidthCalibration width;  // FWHM of the peaks and of the fit
  std::vector<TruePeak> peaks;
};

// A line of the statistical tests and studies at `channel` with `area`
// counts: skew A 0.35, B 0.6, no step and no long tail.
TruePeak skewed_line(double channel, double area);

// Expected counts mu(c) of every channel (no noise).
std::vector<double> expected_counts(const SpectrumTruth& truth);

// Poisson counts of the expected ones into a spectrum (type ASCII, no header).
void poisson_spectrum(const SpectrumTruth& truth, std::mt19937_64& rng, model::Spectrum& out);

// Gaussian amplitude H of a true peak from its area.
double peak_amplitude(const TruePeak& p, const model::WidthCalibration& width);

// Significance of a peak: area / sqrt(area + background counts in 2 FWHM).
double significance(const TruePeak& p, const SpectrumTruth& truth);

// A fitted peak as the studies read it.
struct FoundPeak {
  double position, position_sigma;  // channels counted from 0
  double area, area_sigma, fwhm, fwhm_sigma;
  int region = 0;                   // index of the stored region
  int region_il = 0, region_ir = 0;
  double chi2r = 0.0, chi2_limit = 0.0;
  bool curvature = false, step = false, tail = false;  // background shape of its region's fit
  bool tail_pinned = false;  // the long tail sits at the end 0 of its range (held there, not fitted)
};

struct FitRun {
  std::vector<FoundPeak> peaks;   // every stored peak, in channel order
  int regions = 0;
  int regions_above_limit = 0;
  std::vector<fit::MinimiseExit> exits;  // per stored region
};

// Runs the region fit on a spectrum with an in-memory log book: `auto_mode`
// from channel `il`, else the region il..ir. `presets` are entered into the
// PeakList first as preset peaks (channels counted from 0).
FitRun run_fit(const model::Spectrum& s, const fit::FitSettings& settings, const model::WidthCalibration& width,
               int il, int ir, const fit::RegionOptions& options, const std::vector<double>& presets = {});

// The stored peak nearest to `channel` within `tolerance` channels, or nullptr.
const FoundPeak* nearest(const FitRun& run, double channel, double tolerance);

// Cramer-Rao bound of the area of peak `k` of `peaks` (all in the region il..ir
// on the truth's background): the area's standard deviation from the Fisher
// information of Poisson counts at the expected values, for the parameters the
// fit frees (width, amplitudes, positions, A, B, bkg, slope, and curvature,
// step, tail and v as `like` had them; without `like`, step, tail and v when the
// truth has them).
double cramer_rao_area(const SpectrumTruth& truth, int il, int ir, const std::vector<TruePeak>& peaks, int k,
                       const FoundPeak* like = nullptr);

}  // namespace fit_gen
