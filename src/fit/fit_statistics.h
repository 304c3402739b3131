// The results of one fit attempt in physical terms: reduced chi-square and its
// limit, every parameter's value and uncertainty, and the figures the region's
// log record keeps. Uncertainties are |d(physical)/dq|*sqrt(Hinv(k,k)*chi2r),
// with a non-positive diagonal element taken with its sign reversed; held
// parameters have uncertainty 0.
#pragma once

#include <array>

#include "fit/fit_settings.h"
#include "fit/least_squares.h"
#include "fit/peak_model.h"

namespace fit {

struct FitStatistics {
  int ndf = 0;                // N - n
  double chi2r = 0.0;         // 2*F/ndf
  double chi2_limit = 0.0;    // 1 + k*sqrt(2/ndf)
  RegionModel values;         // physical values at the final q

  std::array<double, max_fit_peaks> amplitude_sigma{}, position_sigma{}, width_sigma{};
  double skew_a_sigma = 0.0, skew_b_sigma = 0.0;
  double edge_sigma = 0.0;    // of the skew edge s; r*sigma(B) when tied, else 0
  double bkg_sigma = 0.0, slope_sigma = 0.0, curvature_sigma = 0.0;
  double step_sigma = 0.0, tail_sigma = 0.0, tail_v_sigma = 0.0;

  double skew_a_derivative = 0.0;  // dA/dq at the result
  double skew_b_derivative = 0.0;  // dB/dq at the result
  double edge_factor = 1.0;        // 1, or r*dB/dq when the edge is tied to B

  double display_min = 0.0;  // smallest of data, fit and background over the region
  double display_max = 0.0;  // largest of data and fit over the region
};

// True when chi2r is within its limit.
inline bool is_within_limit(const FitStatistics& s) { return s.chi2r <= s.chi2_limit; }

// Variance of the free parameter k in q: Hinv(k,k), sign reversed when <= 0.
double transformed_variance(const MinimiserState& state, int k);

// Statistics of the workspace's last minimisation; k of the chi-square limit is
// the convergence sigma of the settings. The driver never asks with ndf < 1; then
// chi2r and the uncertainties are 0.
FitStatistics fit_statistics(const FitWorkspace& ws, const FitSettings& settings);

}  // namespace fit
