// The results of one fit attempt in physical terms: reduced chi-square and its
// limit, every parameter's value and uncertainty, and the figures the region's
// log record keeps.
//
// Uncertainties come from the covariance of the physical parameters at the final
// point, C = (J^T W J)^-1 with J(i, k) = df(i)/d(physical k) computed exactly from
// the model and W = diag(1/sigma(i)^2), scaled by chi2r: sigma_k = sqrt(C(k,k)*chi2r).
// The minimiser's inverse Hessian is a secant approximation built along the path
// it took; it steers the iteration but depends on the start and is no covariance.
// J is taken with respect to the physical values, not the transformed ones, so a
// parameter sitting at a bound of its window keeps the uncertainty the data give
// it (d(physical)/dq is 0 there). The shape parameters' ranges enter as a weak
// prior (standard deviation the whole range). A parameter on which the model does not depend
// at all (the position of a peak of amplitude 0) falls back to
// |d(physical)/dq|*sqrt(Hinv(k,k)*chi2r). Held parameters have uncertainty 0.
#pragma once

#include <array>
#include <span>

#include "fit/fit_settings.h"
#include "fit/least_squares.h"
#include "fit/peak_model.h"

namespace fit {

constexpr std::size_t max_packed_parameters =
    static_cast<std::size_t>(max_fit_parameters) * (max_fit_parameters + 1) / 2;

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

  // C of the free physical parameters, packed (packed_index), not scaled by chi2r.
  std::array<double, max_packed_parameters> covariance{};
  bool covariance_exact = false;  // false when J^T W J could not be inverted (then the Hinv estimates)

  double display_min = 0.0;  // smallest of data, fit and background over the region
  double display_max = 0.0;  // largest of data and fit over the region
};

// True when chi2r is within its limit.
inline bool is_within_limit(const FitStatistics& s) { return s.chi2r <= s.chi2_limit; }

// Variance of the free parameter k in q: Hinv(k,k), sign reversed when <= 0.
double transformed_variance(const MinimiserState& state, int k);

// J^T W J of the free physical parameters at q (J(i, k) = df(i)/d(physical k)
// from the exact model rows, W = diag(1/sigma(i)^2)), packed into `a`; with a
// `gradient` of n values also dF/d(physical), from the workspace's f(i), which
// must belong to q.
void physical_normal_equations(const FitWorkspace& ws, std::span<const double> q, std::span<double> a,
                               std::span<double> gradient = {});

// Covariance (J^T W J)^-1 of the free physical parameters at the model's current
// values (workspace model and layout), packed into `out` (n(n+1)/2 values).
// Columns of J that are zero (a parameter the model does not depend on) get a
// zero row and column and `undetermined[k]` set. Returns false when the matrix
// is singular beyond those columns even after a relative ridge of 1e-10.
bool physical_covariance(const FitWorkspace& ws, std::span<double> out, std::span<bool> undetermined);

// Statistics of the workspace's last minimisation; k of the chi-square limit is
// the convergence sigma of the settings. The driver never asks with ndf < 1; then
// chi2r and the uncertainties are 0.
FitStatistics fit_statistics(const FitWorkspace& ws, const FitSettings& settings);

}  // namespace fit
