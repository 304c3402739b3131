// Derived quantities of the peaks of a fitted region, as the log book's PeakResult
// records keep them: FWHM, area, the maximum and the full width at half maximum
// ("Fwidth") of the skewed shape, the position (or the centroid of the skewed
// shape) and the energy, with uncertainties. Computed in double precision, stored
// as single precision except the window figures.
#pragma once

#include <vector>

#include "model/calibration.h"
#include "fit/log_records.h"
#include "fit/fit_statistics.h"
#include "fit/least_squares.h"
#include "fit/peak_model.h"

namespace fit {

// Area of peak k: H*W*(sqrt(pi) + A*B*exp(-(c*s/B)^2)).
double peak_area(const RegionModel& m, int k);

// Shift of the centroid of the skewed shape from the Gaussian position, channels
// (the centroid lies at p minus this): W*A*B^2/(1.772*exp(s^2/(4*B^2)) + A*B).
double centroid_shift(double width, double skew_a, double skew_b, double skew_edge);

// Maximum and full width at half maximum of peak k's skewed shape, found on the
// profile with a parabola through three points spaced FWHM/8.
struct ShapeFigures {
  double maximum = 0.0, maximum_sigma = 0.0;
  double left = 0.0, right = 0.0;  // half-maximum crossings, offsets from p in channels
  double fwidth = 0.0, fwidth_sigma = 0.0;
};
ShapeFigures shape_figures(const RegionModel& m, int k, double chi2r, double amplitude_sigma, double fwhm_sigma);

// The PeakResult of every peak of the workspace's fitted region (first spectrum
// channel il), from its statistics. Positions are absolute channels (with
// weightline the centroid of the skewed shape), relative_position the Gaussian
// position in region channels.
std::vector<PeakResult> derive_peak_quantities(const FitWorkspace& ws, const FitStatistics& stats, int il,
                                                   bool weightline, const model::EnergyCalibration& energy);

}  // namespace fit
