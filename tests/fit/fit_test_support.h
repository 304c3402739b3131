// Helpers of the fit tests: regions synthesised from the peak model with a known
// truth, Poisson noise with a fixed seed, and the start a region driver would
// derive from the counts (positions at the nearest channel, background levels
// from the edges, amplitudes over the background line, shapes at their noughts).
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "fit/fit_settings.h"
#include "fit/parameter_start.h"
#include "fit/least_squares.h"
#include "fit/peak_model.h"

namespace fit_test {

// A region model with a common width, no step, no tail.
inline fit::RegionModel make_model(int channels, std::initializer_list<double> positions,
                                   std::initializer_list<double> amplitudes, double width, double bkg,
                                   double slope) {
  fit::RegionModel m;
  m.channels = channels;
  m.peaks = static_cast<int>(positions.size());
  std::copy(positions.begin(), positions.end(), m.position.begin());
  std::copy(amplitudes.begin(), amplitudes.end(), m.amplitude.begin());
  m.width.fill(width);
  m.bkg = bkg;
  m.slope = slope;
  return m;
}

// The model's value at every region channel.
inline std::vector<double> model_counts(const fit::RegionModel& m) {
  std::vector<double> y(static_cast<std::size_t>(m.channels));
  for (int i = 1; i <= m.channels; ++i) y[static_cast<std::size_t>(i - 1)] = fit::evaluate_region_model(m, i).fit;
  return y;
}

// Poisson counts around the model.
inline std::vector<double> poisson_counts(const fit::RegionModel& m, std::mt19937_64& rng) {
  std::vector<double> y = model_counts(m);
  for (double& v : y) {
    std::poisson_distribution<long> draw(std::max(v, 0.0));
    v = static_cast<double>(draw(rng));
  }
  return y;
}

// Weights of the fit for counts not taken from a spectrum: sqrt(y) from 25 counts,
// else the mean of the channel and its neighbours, at least 1.
inline std::vector<double> weights_of(const std::vector<double>& y) {
  std::vector<double> s(y.size());
  const auto n = static_cast<long>(y.size());
  for (long i = 0; i < n; ++i) {
    double v = y[static_cast<std::size_t>(i)];
    if (v < fit::weight_count_limit) {
      const long c = std::clamp(i, 1L, std::max(n - 2, 1L));
      double sum = 0.0;
      for (long j = c - 1; j <= c + 1; ++j) sum += y[static_cast<std::size_t>(std::clamp(j, 0L, n - 1))];
      v = std::max(sum / 3.0, 1.0);
    }
    s[static_cast<std::size_t>(i)] = std::sqrt(v);
  }
  return s;
}

// The start a region driver would take from the counts: `positions` are the
// channels its peak search reported, `w0` the calibrated reference width.
inline fit::FitStart typical_start(const std::vector<double>& y, std::initializer_list<double> positions, double w0) {
  fit::FitStart s;
  const int n = static_cast<int>(y.size());
  s.peaks = static_cast<int>(positions.size());
  std::copy(positions.begin(), positions.end(), s.position.begin());
  s.reference_width = w0;
  const int hw = static_cast<int>(std::lround(w0 * fit::fwhm_per_width + 0.5));
  int m = std::min(2 * hw, static_cast<int>(s.position[0]) - 2 * hw);
  m = std::min(m, n - m - static_cast<int>(s.position[static_cast<std::size_t>(s.peaks - 1)]));
  m = std::max(m, 1);
  double left = 0.0, right = 0.0;
  for (int i = 0; i < m; ++i) {
    left += y[static_cast<std::size_t>(i)];
    right += y[static_cast<std::size_t>(n - m + i)];
  }
  left /= m;
  right /= m;
  const double slope = (right - left) / (n - m);
  left = std::max(left - 0.5 * slope * (m + 1), 1.0);
  right = std::max(right + 0.5 * slope * (m + 1), 1.0);
  s.background_left = left;
  s.background_right = right;
  s.background_channels = m;
  s.bkg = left;
  s.slope = (right - left) / n;
  for (int k = 0; k < s.peaks; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    const int c = std::clamp(static_cast<int>(std::lround(s.position[kk])), 1, n);
    const double line = s.bkg + s.slope * c;
    s.amplitude[kk] = std::max(y[static_cast<std::size_t>(c - 1)] - line, std::sqrt(std::max(line, 1.0)));
  }
  return s;
}

}  // namespace fit_test
