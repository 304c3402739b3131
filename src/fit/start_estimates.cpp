#include "fit/start_estimates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "fit/half_erfc.h"
#include "fit/peak_model.h"

namespace fit {

namespace {

constexpr double tail_reach_edges = 4.85;  // long tail measured this many edge widths left of a peak
constexpr double tail_v_floor = 1.5;       // start of v at least 1.5*Vmin
constexpr int overlap_passes = 8;          // passes of the amplitude overlap correction
constexpr double unmeasured_tail_fraction = 0.05;  // long-tail start where none is measured, part of MaxTail

double count_at(std::span<const double> y, int i) {  // region channel i, 1-based; 0 outside
  return i >= 1 && i <= static_cast<int>(y.size()) ? y[static_cast<std::size_t>(i - 1)] : 0.0;
}

int nearest_channel(double p, int n) { return std::clamp(static_cast<int>(std::lround(p)), 1, std::max(n, 1)); }

// Integer mean of the channel and its two neighbours.
double three_channel_mean(std::span<const double> y, int i) {
  return std::floor((count_at(y, i - 1) + count_at(y, i) + count_at(y, i + 1)) / 3.0);
}

// Region channel with the lowest count in a..b (the first one on a tie).
int lowest_channel(std::span<const double> y, int a, int b) {
  int best = a;
  for (int i = a + 1; i <= b; ++i)
    if (count_at(y, i) < count_at(y, best)) best = i;
  return best;
}

StepLevels step_levels(std::span<const double> y, std::span<const StartPeak> peaks, int largest, double fwhm,
                       double b0) {
  StepLevels out;
  const int n = static_cast<int>(y.size());
  const int reach = static_cast<int>(std::lround((1.0 + b0) * fwhm));
  const int c = nearest_channel(peaks[static_cast<std::size_t>(largest)].position, n);
  const int left_end = c - reach;
  int right_start = c + reach;
  for (std::size_t k = static_cast<std::size_t>(largest) + 1; k < peaks.size(); ++k)
    right_start = std::max(right_start, nearest_channel(peaks[k].position, n) + reach);
  if (left_end < 2 || right_start > n - 1) return out;
  // The left level is looked for beyond the reach of the preceding peaks too,
  // where there is room, so that it belongs to the largest peak.
  int left_start = 2;
  if (largest > 0) {
    const int preceding = nearest_channel(peaks[static_cast<std::size_t>(largest) - 1].position, n) + reach;
    if (preceding <= left_end) left_start = std::max(left_start, preceding);
  }
  out.left_channel = lowest_channel(y, left_start, left_end);
  out.left = three_channel_mean(y, out.left_channel);
  out.right = three_channel_mean(y, lowest_channel(y, right_start, n - 1));
  out.valid = true;
  return out;
}

// Amplitudes over the background line, corrected for the profiles of neighbours
// closer than the FWHM: H_k = y(c_k) - b(c_k) - sum_j H_j*g(c_k - p_j), solved by
// a few Gauss-Seidel passes, each H_k at least the weight of its channel.
void start_amplitudes(const FitWorkspace& ws, const FitSettings& settings, const RegionShape& region,
                      std::span<const StartPeak> peaks, FitStart& start) {
  const int n = ws.channels;
  RegionModel unit;
  unit.channels = n;
  unit.peaks = 1;
  unit.amplitude[0] = 1.0;
  unit.position[0] = 0.0;
  unit.width.fill(region.w0);
  unit.skew_a = settings.a0;
  unit.skew_b = settings.b0;
  unit.skew_edge_ratio = settings.skew_edge_ratio;
  unit.skew_edge_tied = settings.tie_skew_edge == 1;

  const int count = start.peaks;
  std::array<double, max_fit_peaks> over{}, floor_of{};
  std::array<bool, max_fit_peaks> given{};
  for (int k = 0; k < count; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    const int c = nearest_channel(start.position[kk], n);
    over[kk] = count_at(ws.counts, c) - (start.bkg + start.slope * c);
    floor_of[kk] = ws.sigma[static_cast<std::size_t>(c - 1)];
    given[kk] = peaks[kk].amplitude > 0.0;
    start.amplitude[kk] = given[kk] ? peaks[kk].amplitude : std::max(over[kk], floor_of[kk]);
  }
  for (int pass = 0; pass < overlap_passes; ++pass) {
    bool overlap = false;
    for (int k = 0; k < count; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      if (given[kk]) continue;
      double others = 0.0;
      for (int j = 0; j < count; ++j) {
        const auto jj = static_cast<std::size_t>(j);
        const double d = std::round(start.position[kk]) - start.position[jj];
        if (j == k || std::fabs(start.position[kk] - start.position[jj]) >= region.fwhm) continue;
        others += start.amplitude[jj] * peak_profile(unit, 0, d);
        overlap = true;
      }
      start.amplitude[kk] = std::max(over[kk] - others, floor_of[kk]);
    }
    if (!overlap) break;
  }
}

}  // namespace

BackgroundLevels background_levels(std::span<const double> counts, int hw, double first_position,
                                   double last_position) {
  BackgroundLevels out;
  const int n = static_cast<int>(counts.size());
  int m = std::min({2 * hw, static_cast<int>(first_position) - 2 * hw, n - 2 * hw - static_cast<int>(last_position)});
  m = std::clamp(m, 1, std::max(n / 2, 1));
  double left = 0.0, right = 0.0;
  for (int i = 1; i <= m; ++i) {
    left += count_at(counts, i);
    right += count_at(counts, n - m + i);
  }
  left /= m;
  right /= m;
  const double slope = n > m ? (right - left) / (n - m) : 0.0;
  out.left = std::max(left - 0.5 * slope * (m + 1), 1.0);
  out.right = std::max(right + 0.5 * slope * (m + 1), 1.0);
  out.channels = m;
  return out;
}

FitStart make_fit_start(const FitWorkspace& ws, const FitSettings& settings, const RegionShape& region,
                        std::span<const StartPeak> peaks, BackgroundShape& shape) {
  FitStart start;
  const int n = ws.channels;
  start.peaks = std::min(static_cast<int>(peaks.size()), max_fit_peaks);
  if (start.peaks < 1 || n < 1) return start;
  const auto count = static_cast<std::size_t>(start.peaks);
  for (std::size_t k = 0; k < count; ++k) {
    start.position[k] = std::clamp(peaks[k].position, 0.5, std::max(0.5, n - 0.5));
    start.peak_reference_width[k] = peaks[k].reference_width;
  }
  start.reference_width = region.w0;

  // Background line through the levels at channels 0 and N + 1.
  const BackgroundLevels levels =
      background_levels(ws.counts, region.hw, start.position[0], start.position[count - 1]);
  start.background_left = levels.left;
  start.background_right = levels.right;
  start.background_channels = levels.channels;
  start.bkg = levels.left;
  start.slope = (levels.right - levels.left) / (n + 1);
  start_amplitudes(ws, settings, region, peaks, start);

  const bool first = !shape.decided;
  shape.decided = true;

  // Step, with the long tail that only comes with it.
  const int mode = settings.step_mode;
  const bool redecide = mode == -1 || mode == -2;
  if (first || redecide) {
    shape.step = false;
    shape.tail = false;
    int largest = 0;
    for (std::size_t k = 1; k < count; ++k)
      if (start.amplitude[k] > start.amplitude[static_cast<std::size_t>(largest)]) largest = static_cast<int>(k);
    const double h_max = start.amplitude[static_cast<std::size_t>(largest)];
    const bool always = mode == step_mode_every_peak;
    const bool allowed = mode == 0 || redecide || always;
    const StepLevels lv = allowed && h_max >= settings.h_min
                              ? step_levels(ws.counts, peaks.first(count), largest, region.fwhm, settings.b0)
                              : StepLevels{};
    if (lv.valid) {
      const double sigma = std::sqrt(std::max(1.0, region.hw * lv.left)) / region.hw;
      const double difference = lv.left - lv.right;
      const bool significant = std::fabs(difference) >= settings.sigma_step * sigma;
      // In the every-peak mode a peak of at least Hmin always has its step and
      // long tail: both are there under every germanium peak, and a test on a
      // few channel means beside the peak misses a tail of a few per cent,
      // whose counts next to the peak then go into the skew tail and make the
      // area too large by up to two standard deviations. The tests give the
      // start values and the step's sign; the fit determines the rest, and an
      // undetermined tail shows in the uncertainties instead of a biased area.
      if (significant || redecide || always) {
        shape.step = true;
        shape.step_height = difference / h_max;
        if (!significant && !redecide) {
          // Below one sigma the levels do not tell the sign; the step under a
          // germanium peak is higher on the low-energy side.
          const double size = std::max(std::fabs(difference), std::max(sigma, 1.0));
          shape.step_height = (difference <= -sigma ? -size : size) / h_max;
        }
        if (mode == -2) shape.step_height = (difference < 0.0 ? -1.0 : 1.0) * settings.step_nought;
        shape.step_variance = (lv.left + lv.right) / (h_max * h_max);
      }
      if (shape.step && settings.tail_mode == 0) {
        // The long tail, measured where neither the Gaussian nor the skew tail of
        // the largest or a preceding peak reaches.
        const int reach = static_cast<int>(std::ceil(tail_reach_edges * settings.tail_edge_ratio * region.w0));
        const double c = std::round(start.position[static_cast<std::size_t>(largest)]);
        int x2 = static_cast<int>(c) - reach;
        for (int k = largest - 1; k >= 0; --k) {
          const int pk = nearest_channel(start.position[static_cast<std::size_t>(k)], n);
          if (pk + reach > x2) x2 = pk - reach;
        }
        const double v_floor = tail_v_floor * settings.v_min;
        if (x2 >= 2) {
          const double at_x2 = (count_at(ws.counts, x2 - 1) + count_at(ws.counts, x2) + count_at(ws.counts, x2 + 1)) / 3.0;
          const double excess = at_x2 - lv.left;
          if (excess >= settings.sigma_tail * sigma) {
            double v = v_floor;
            if (lv.left > 0.0 && at_x2 > lv.left && x2 > lv.left_channel)
              v = std::max((x2 - lv.left_channel) / (std::log(at_x2 / lv.left) * region.w0), v_floor);
            const double d = x2 - c;
            const double at_peak_units =
                std::exp(d / (region.w0 * v)) * half_erfc(d / (region.w0 * settings.tail_edge_ratio)).value;
            double t2 = at_peak_units > 0.0 ? excess / (h_max * at_peak_units) : 0.0;
            t2 = std::min(t2, 0.5 * settings.max_tail);
            if (t2 > 0.0) {
              shape.tail = true;
              shape.tail_height = t2;
              shape.tail_v = v;
            }
          }
        }
        if (!shape.tail && always) {
          shape.tail = true;
          shape.tail_height = unmeasured_tail_fraction * settings.max_tail;
          shape.tail_v = v_floor;
        }
      }
    }
  }
  // Curvature: decided once, when the two ends differ by more than the
  // curvature sigma. A step under the peaks raises the left end on its own;
  // that share of the difference is the step's, not curvature's, so with a step
  // the ends are those of the counts less the start's step under every peak.
  if (first) {
    BackgroundLevels ends = levels;
    if (shape.step) {
      std::vector<double> net(ws.counts.begin(), ws.counts.end());
      const double edge = settings.step_edge_ratio * region.w0;
      for (int i = 1; i <= n; ++i) {
        double step = 0.0;
        for (std::size_t k = 0; k < count; ++k) {
          const double y = (i - start.position[k]) / edge;
          if (y < erfc_cutoff) step += start.amplitude[k] * shape.step_height * half_erfc(y).value;
        }
        net[static_cast<std::size_t>(i - 1)] -= step;
      }
      ends = background_levels(net, region.hw, start.position[0], start.position[count - 1]);
    }
    shape.curvature = settings.no_curvature != 1 &&
                      std::fabs(ends.left - ends.right) >= settings.sigma_curvature * std::sqrt(ends.left);
  }
  start.curvature = shape.curvature;
  start.step = shape.step;
  start.tail = shape.step && shape.tail;
  if (shape.step) {
    // The step carries the left level: the polynomial starts lower by Hmax*S0.
    double h_max = 0.0;
    for (std::size_t k = 0; k < count; ++k) h_max = std::max(h_max, start.amplitude[k]);
    start.step_height = shape.step_height;
    start.step_variance = shape.step_variance;
    const double left = std::max(levels.left - h_max * shape.step_height, 0.0);
    start.bkg = left;
    start.slope = (levels.right - left) / (n + 1);
  }
  if (start.tail) {
    start.tail_height = shape.tail_height;
    start.tail_v = shape.tail_v;
  }
  return start;
}

}  // namespace fit
