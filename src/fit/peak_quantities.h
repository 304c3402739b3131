// Derived quantities of the peaks of a fitted region, as its log record keeps
// them: FWHM, area, the maximum and the full width at half maximum ("Fwidth") of
// the skewed shape, the position (or the centroid of the skewed shape) and the
// energy, with uncertainties. Computed in double precision, stored as single
// precision except the window figures. Positions are absolute channels unless a
// field says otherwise.
#pragma once

#include <vector>

#include "fit/calibration.h"
#include "fit/fit_statistics.h"
#include "fit/least_squares.h"
#include "fit/peak_model.h"

namespace fit {

struct PeakQuantities {
  float energy = 0.0f, energy_sigma = 0.0f;      // keV; 0 without an energy calibration
  float position = 0.0f, position_sigma = 0.0f;  // Gaussian position, or centroid with weightline
  float fwhm = 0.0f, fwhm_sigma = 0.0f;          // 1.66511*W, channels
  float amplitude = 0.0f, amplitude_sigma = 0.0f;  // Gaussian height, counts per channel
  float maximum = 0.0f, maximum_sigma = 0.0f;      // of the skewed shape, counts per channel
  float fwidth = 0.0f, fwidth_sigma = 0.0f;        // FWHM of the skewed shape, channels
  float fwidth_kev = 0.0f, fwidth_kev_sigma = 0.0f;  // Fwidth*gain; 0 without an energy calibration
  float area = 0.0f, area_sigma = 0.0f;            // counts
  float region_position = 0.0f;                    // Gaussian position, region channel
  double reference_width = 0.0;                    // W0 of this peak, channels
  double window_start = 0.0;                       // start of the position window, region channel
  double window_half = 0.0;                        // half the window's length, channels
};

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

// The quantities of every peak of the workspace's fitted region (first spectrum
// channel il), from its statistics. With weightline the position is the centroid.
std::vector<PeakQuantities> derive_peak_quantities(const FitWorkspace& ws, const FitStatistics& stats, int il,
                                                   bool weightline, const EnergyCalibration& energy);

}  // namespace fit
