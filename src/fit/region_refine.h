// Between two fit attempts of a region: peaks that the fit cannot tell apart are
// merged, and a peak is added where the normalised residuals of the last
// attempt show one. Positions are region channels 1..N.
#pragma once

#include <span>
#include <vector>

#include "fit/least_squares.h"

namespace fit {

// A fitted peak as the refinement sees it.
struct RefinePeak {
  double position = 0.0;        // region channel
  double position_sigma = 0.0;  // channels
  double amplitude = 0.0;       // counts per channel
  // Uncertainty of the distance to the next peak, sqrt(var p_k + var p_k+1 -
  // 2 cov(p_k, p_k+1)) from the fit's covariance; 0 when not known.
  double next_distance_sigma = 0.0;
};

// Merges neighbours (in position order) whose distance is less than its
// uncertainty (next_distance_sigma, or sqrt(sigma_k^2 + sigma_k+1^2) when that is
// not known) into one peak with the sum of both amplitudes, at the position and
// with the sigma of the one with the larger amplitude (the first on a tie).
// Components that the fit places on top of each other move against each other
// (their positions are anticorrelated), so the covariance makes the distance's
// uncertainty larger than the two sigmas alone. Returns true when a peak went.
bool merge_unseparated_peaks(std::vector<RefinePeak>& peaks);

constexpr double residual_neighbour_weight = 2.0;  // centre window against its two neighbours
constexpr double residual_wide_factor = 6.0;       // variance of 2*R_j - R_left - R_right, in hw
constexpr double residual_min_distance = 1.5;      // channels: nearest a new peak may come to one fitted

struct ResidualPeak {
  bool found = false;
  double position = 0.0;   // region channel
  double amplitude = 0.0;  // y - f there, at least the channel's weight
};

// Searches the normalised residuals r(i) = (y - f)/sigma of the workspace's last
// evaluation. A window of hw channels with sum R_j is a candidate when
// R_j > sqrt(hw)*s_r and 2*R_j - R_(j-hw) - R_(j+hw) > sqrt(6*hw)*s_r (a missing
// neighbour is replaced by the other one), and when its channel lies at least
// max(sigma_k, 1.5) channels from every fitted peak. The strongest candidate wins;
// its channel is the window's middle, moved by one when the next residual is higher.
ResidualPeak residual_search(const FitWorkspace& ws, std::span<const RefinePeak> peaks, int hw, double sigma);

}  // namespace fit
