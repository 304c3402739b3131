/*
 * Adjusts the peak list between fit attempts, in two independent steps. One walks the list once
 * and joins neighbours that lie closer than their distance uncertainty; the other slides a window
 * over the normalised residuals and reports at most one place for a further peak. The search only
 * reads the workspace, which must hold the counts, fit and sigmas of the same evaluation, with no
 * sigma of zero.
 */
#include "fit/region_refine.h"

#include <algorithm>
#include <cmath>

namespace fit {

// The list must be sorted by position, since only adjacent entries are compared. After a merge k
// stays put, so the joined peak is tested against its new neighbour and a whole cluster can
// collapse into one.
bool merge_unseparated_peaks(std::vector<RefinePeak>& peaks) {
  bool merged = false;
  std::size_t k = 0;
  while (k + 1 < peaks.size()) {
    const RefinePeak& a = peaks[k];
    const RefinePeak& b = peaks[k + 1];
    // With no covariance figure, sigmas of 0.3 and 0.4 give a limit of 0.5; a distance of exactly
    // 0.5 keeps both peaks.
    const double limit = a.next_distance_sigma > 0.0
                             ? a.next_distance_sigma
                             : std::sqrt(a.position_sigma * a.position_sigma + b.position_sigma * b.position_sigma);
    if (std::fabs(b.position - a.position) < limit) {
      // One peak with both amplitudes, where the stronger of the two was: a
      // weak peak whose position the fit could not fix does not move it.
      RefinePeak joined = b.amplitude > a.amplitude ? b : a;
      // Works on a copy, as a and b refer to elements that are overwritten and erased below.
      joined.amplitude = a.amplitude + b.amplitude;
      joined.next_distance_sigma = b.next_distance_sigma;  // to the peak after both (an estimate)
      peaks[k] = joined;
      peaks.erase(peaks.begin() + static_cast<std::ptrdiff_t>(k) + 1);
      merged = true;
    } else {
      ++k;
    }
  }
  return merged;
}

ResidualPeak residual_search(const FitWorkspace& ws, std::span<const RefinePeak> peaks, int hw, double sigma) {
  ResidualPeak out;
  const int n = ws.channels;
  hw = std::max(hw, 1);
  // Too few channels for a single window leaves found at false.
  if (n < hw) return out;
  std::vector<double> r(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = (ws.counts[i] - ws.fit[i]) / ws.sigma[i];
  // Window sums R_j of channels j..j+hw-1, j counted from 1.
  const int windows = n - hw + 1;
  // Entry 0 is unused, so sum[j] is the window starting at channel j.
  std::vector<double> sum(static_cast<std::size_t>(windows) + 1, 0.0);
  double running = 0.0;
  for (int i = 0; i < hw; ++i) running += r[static_cast<std::size_t>(i)];
  for (int j = 1; j <= windows; ++j) {
    sum[static_cast<std::size_t>(j)] = running;
    // Adds the channel entering the window and drops the one leaving it. At the last window there
    // is no next channel, and r[j + hw - 1] would lie past the end.
    if (j < windows) running += r[static_cast<std::size_t>(j + hw - 1)] - r[static_cast<std::size_t>(j - 1)];
  }

  // For hw = 4 and sigma = 1 the sum must exceed 2, and its excess over the neighbours must exceed
  // sqrt(24), about 4.9.
  const double narrow = std::sqrt(static_cast<double>(hw)) * sigma;
  const double wide = std::sqrt(residual_wide_factor * hw) * sigma;
  double best = 0.0;
  for (int j = 1; j <= windows; ++j) {
    const double centre = sum[static_cast<std::size_t>(j)];
    if (!(centre > narrow)) continue;
    // The neighbours start hw channels away and so share no channel with the centre. When neither
    // fits into the region, the second test is skipped.
    const bool has_left = j - hw >= 1, has_right = j + hw <= windows;
    if (has_left || has_right) {
      const double left = has_left ? sum[static_cast<std::size_t>(j - hw)] : sum[static_cast<std::size_t>(j + hw)];
      const double right = has_right ? sum[static_cast<std::size_t>(j + hw)] : left;
      if (!(residual_neighbour_weight * centre - left - right > wide)) continue;
    }
    int c = j + (hw - 1) / 2;
    // r is 0-based, so r[c] belongs to channel c + 1. For j = 5 and hw = 4, c starts at 6 and
    // becomes 7 if that residual is higher.
    if (c < n && r[static_cast<std::size_t>(c)] > r[static_cast<std::size_t>(c - 1)]) ++c;
    bool clear = true;
    for (const RefinePeak& p : peaks)
      if (std::fabs(c - p.position) < std::max(p.position_sigma, residual_min_distance)) clear = false;
    // Of equal sums the first window is kept.
    if (!clear || centre <= best) continue;
    best = centre;
    const auto ci = static_cast<std::size_t>(c - 1);
    out.found = true;
    out.position = c;
    out.amplitude = std::max(ws.counts[ci] - ws.fit[ci], ws.sigma[ci]);
  }
  return out;
}

}  // namespace fit
