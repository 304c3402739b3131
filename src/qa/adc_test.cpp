/*
 * Computes the differential and integral nonlinearity of a converter from the counts of a pulser
 * spectrum. find_plateau gives the channel range, adc_differential its mean and deviations, and
 * adc_integral sums the deviations relative to that mean, so the steps depend on each other in
 * this order. A baseline function then sets b0 and b1, after which integral_results must run,
 * because the stored maxima refer to the line in force. AdcCurveFile separately keeps a curve's
 * values on disk.
 */
#include "qa/adc_test.h"

#include <algorithm>
#include <cmath>

#include "platform/files.h"

namespace qa {

namespace {

constexpr int half_taps = 10;
constexpr double refine_threshold = 0.5;  // filter response of a flat stretch
// Any value above refine_threshold serves; it makes a refinement loop evaluate its first window.
constexpr double start_response = 4.0;

std::uint32_t count(const model::Spectrum& s, int channel) { return model::channel_count(s, channel); }

// |slope response| + |curvature response| of the 21 channels `first`, first + step, ...
double filter_response(const model::Spectrum& s, const AdcFilters& f, int first, int step) {
  // The taps of each filter sum to zero, so a constant count cancels whatever its height, while a
  // ramp shows in the slope and a bend in the curvature.
  double slope = 0.0, curvature = 0.0;
  for (int i = 0; i < adc_filter_taps; ++i) {
    const double n = count(s, first + step * i);
    slope += f.slope[static_cast<std::size_t>(i)] * n;
    curvature += f.curvature[static_cast<std::size_t>(i)] * n;
  }
  return std::fabs(slope) + std::fabs(curvature);
}

// First r of [from, to] with the largest (or smallest) v, the first occurrence winning.
int extreme_channel(const AdcIntegral& g, int from, int to, bool largest) {
  // The range must hold at least one channel, since `from` is read unconditionally.
  int best = from;
  double best_value = g.value(from);
  for (int r = from + 1; r <= to; ++r) {
    const double v = g.value(r);
    if (largest ? v > best_value : v < best_value) {
      best = r;
      best_value = v;
    }
  }
  return best;
}

}  // namespace

AdcFilters adc_filters(std::uint32_t max_count) {
  double s1 = 0.0;
  for (int k = -half_taps; k <= half_taps; ++k) s1 += (k / 10.0) * (k / 10.0);
  // Subtracting the mean of x^2, 7.7 / 21 = 0.367, is what makes the curvature taps sum to zero.
  const double m = s1 / adc_filter_taps;
  double s2 = 0.0;
  for (int k = -half_taps; k <= half_taps; ++k) {
    const double x = k / 10.0;
    s2 += (x * x - m) * (x * x - m);
  }
  AdcFilters f;
  const double big_m = max_count;
  for (int k = -half_taps; k <= half_taps; ++k) {
    const double x = k / 10.0;
    const auto i = static_cast<std::size_t>(k + half_taps);
    f.slope[i] = x / std::sqrt(big_m * s1);
    f.curvature[i] = (x * x - m) / std::sqrt(big_m * s2);
  }
  return f;
}

bool find_plateau(const model::Spectrum& s, int end, AdcPlateau& p) {
  p = AdcPlateau{};
  for (int c = 1; c < end; ++c) p.max_count = std::max(p.max_count, count(s, c));
  // With M = 1 the half would be 0 and even empty channels would pass as plateau.
  if (p.max_count < 2) return false;
  const std::uint32_t half = p.max_count / 2;

  // Coarse edges at half the maximum.
  int left = 1;
  while (left < end - 1 && count(s, left) < half) ++left;
  int right = end - 1;
  while (right > 1 && count(s, right) < half) --right;
  p.coarse_left = left;
  p.coarse_right = right;

  // Refinement: step inwards while the 21-channel window still sees an edge.
  const AdcFilters f = adc_filters(p.max_count);
  // q has already advanced when the response is tested, so the edge ends one channel inside the
  // first quiet window: if the window from 120 gives 0.4, left becomes 121. A plateau of 200..290
  // skips both loops, as 200 is not below 290 - 100, and keeps its coarse edges.
  int q = left;
  double response = start_response;
  while (response > refine_threshold && q < right - adc_min_plateau_margin) {
    response = filter_response(s, f, q, 1);
    ++q;
  }
  left = q;
  // The right window runs from q down to q - 20, K(-10) on channel q.
  q = right;
  response = start_response;
  while (response > refine_threshold && q > left + adc_min_plateau_margin) {
    response = filter_response(s, f, q, -1);
    --q;
  }
  p.left = left;
  p.right = q;
  return true;
}

AdcDifferential adc_differential(const model::Spectrum& s, int left, int right) {
  AdcDifferential d;
  d.left = left;
  d.right = right;
  d.n = right - left + 1;
  double sum = 0.0, sum_sq = 0.0;
  for (int c = left; c <= right; ++c) {
    const double n = count(s, c);
    sum += n;
    sum_sq += n * n;
  }
  d.avg = sum / d.n;
  // A single-channel plateau has no spread to speak of.
  const double spread = d.n > 1 ? (sum_sq - d.n * d.avg * d.avg) / (d.n - 1) : 0.0;
  // Rounding can leave the difference of two large sums slightly negative, which must not reach
  // the square root.
  d.stdev = spread > 0.0 ? std::sqrt(spread) : 0.0;

  // The extremes start at 0 and the comparisons are strict, so equal counts leave both channels on
  // left, and a tie goes to the lower channel.
  d.negative_channel = d.positive_channel = left;
  for (int c = left; c <= right; ++c) {
    const auto dev = static_cast<float>(count(s, c) - d.avg);
    if (dev < d.most_negative) {
      d.most_negative = dev;
      d.negative_channel = c;
    }
    if (dev > d.most_positive) {
      d.most_positive = dev;
      d.positive_channel = c;
    }
  }
  d.reports_negative = d.most_negative + d.most_positive <= 0.0f;
  d.extreme_channel = d.reports_negative ? d.negative_channel : d.positive_channel;
  // An extreme of -37.6 on a mean of 1000 gives d = 37 and max_percent = 3.7.
  d.d = static_cast<std::int64_t>(std::fabs(d.extreme()));
  d.max_percent = d.avg > 0.0 ? 100.0 * static_cast<double>(d.d) / d.avg : 0.0;
  return d;
}

int adc_count_row(const AdcDifferential& d, std::uint32_t c, int max_y) {
  // With avg = 1000, d = 30 and max_y = 479, e is 30 rather than 20 and spans 479 / 4 - 21 = 98
  // rows: a count of 1030 lands on row 15, 1000 on 113 and 970 on 211.
  std::int64_t e = std::max<std::int64_t>(d.d, static_cast<std::int64_t>(0.02 * d.avg));
  if (e < 1) e = 1;  // a plateau of fewer than 50 counts without deviation
  const double row = 15.0 + (d.avg + static_cast<double>(e) - c) * (max_y / 4 - 21) / static_cast<double>(e);
  const int lowest = max_y / 2 - 12;
  if (row > lowest) return lowest;
  // Counts far above the mean give large negative rows; the bound keeps the conversion to int in
  // range.
  return static_cast<int>(std::max(row, -1.0e6));
}

AdcZoom adc_zoom(const AdcDifferential& d, int end) {
  AdcZoom z;
  // The window is cut at the ends, not shifted: an extreme on channel 20 gives 0..60.
  z.first = std::max(0, d.extreme_channel - 40);
  z.last = std::min(std::max(0, end - 1), d.extreme_channel + 40);
  z.low = std::min(static_cast<std::int64_t>(0.98 * d.avg), static_cast<std::int64_t>(d.avg + d.most_negative));
  z.high = std::max(static_cast<std::int64_t>(1.02 * d.avg), static_cast<std::int64_t>(d.avg + d.most_positive));
  return z;
}

double AdcIntegral::running_sum(int r) const {
  // Unlike value(), this accepts channels outside the curve: user_baseline may ask for left - 1,
  // and anything past right + 1 gets the last sum.
  if (r <= left) return 0.0;
  return q[static_cast<std::size_t>(std::min(r, right + 1) - left)];
}

AdcIntegral adc_integral(const model::Spectrum& s, const AdcDifferential& d) {
  AdcIntegral g;
  g.left = d.left;
  g.right = d.right;
  // Counts 90 and 110 with mean 100 give 0, -0.1, 0. The curve returns to zero, apart from
  // rounding, when the mean was taken over the same channels.
  g.q.resize(static_cast<std::size_t>(d.n + 1));
  double sum = 0.0;
  g.q[0] = 0.0;
  for (int i = d.left; i <= d.right; ++i) {
    sum += count(s, i) / d.avg - 1.0;
    g.q[static_cast<std::size_t>(i - d.left + 1)] = sum;
  }
  return g;
}

void optimum_baseline(AdcIntegral& g) {
  // value() includes b0 and b1, so each pass measures the curve as corrected by the passes before
  // it.
  g.b0 = g.b1 = 0.0;
  const int lo = g.left, hi = g.right + 1;
  int previous_c = 0, previous_d = 0;
  for (int pass = 0; pass < 7; ++pass) {
    const int c = extreme_channel(g, lo, hi, true);
    const int d = extreme_channel(g, lo, hi, false);
    // A curve that is constant over the region is its own best line.
    if (c == d) break;
    // With the maximum c before the minimum d, the second maximum is sought from d onwards and the
    // second minimum up to c; otherwise the sides are swapped. Thus c2 differs from c and d2 from
    // d, and neither chord below divides by zero.
    int c2 = 0, d2 = 0;
    if (c < d) {
      c2 = extreme_channel(g, d, hi, true);
      d2 = extreme_channel(g, lo, c, false);
    } else {
      c2 = extreme_channel(g, lo, d, true);
      d2 = extreme_channel(g, c, hi, false);
    }
    const double sx = (g.value(c2) - g.value(c)) / (c2 - c);
    const double sn = (g.value(d2) - g.value(d)) / (d2 - d);
    g.b1 -= std::fabs(sn) < std::fabs(sx) ? sn : sx;
    const int c4 = extreme_channel(g, lo, hi, true);
    const int d4 = extreme_channel(g, lo, hi, false);
    // Shifts the curve until its extremes are equal and opposite: +0.8 and -0.2 move by -0.3 to
    // +0.5 and -0.5.
    g.b0 -= (g.value(c4) + g.value(d4)) / 2.0;
    if (c4 == previous_c && d4 == previous_d) break;
    previous_c = c4;
    previous_d = d4;
  }
}

void linear_fit_baseline(AdcIntegral& g) {
  // Least squares of Q against r, with r taken about its mean so that the sums
  // of large channel numbers do not cancel:
  //   slope = sum (r - rm)(Q - Qm) / sum (r - rm)^2,  intercept = Qm - slope*rm.
  const int count = g.n() + 1;
  // Works on q rather than value(), so a baseline set earlier has no influence.
  double rm = 0.0, qm = 0.0;
  for (int r = g.left; r <= g.right + 1; ++r) {
    rm += r;
    qm += g.q[static_cast<std::size_t>(r - g.left)];
  }
  rm /= count;
  qm /= count;
  double srr = 0.0, srq = 0.0;
  for (int r = g.left; r <= g.right + 1; ++r) {
    const double q = g.q[static_cast<std::size_t>(r - g.left)];
    srr += (r - rm) * (r - rm);
    srq += (r - rm) * (q - qm);
  }
  const double slope = srr > 0.0 ? srq / srr : 0.0;
  g.b1 = -slope;
  g.b0 = -(qm - slope * rm);
}

void propose_intersections(const AdcIntegral& g, double& i1, double& i2) {
  const int hi = g.right + 1;
  const double first = g.value(g.left);
  int change = g.left + 1;
  while (change <= hi && g.value(change) * first > 0.0) ++change;
  i1 = change;  // one past the last channel of the first sign, counted from 1
  // Q(R+1) is zero apart from rounding, so this is v at the end of the curve. Each change of sign
  // makes its own value the new reference, which leaves `last` on the final change.
  double reference = g.b1 * hi + g.b0;
  int last = -1;
  for (int r = change + 1; r <= hi; ++r) {
    const double v = g.value(r);
    if (v * reference <= 0.0) {
      reference = v;
      last = r;
    }
  }
  i2 = last >= 0 ? last + 1 : hi + 1;
}

bool intersections_valid(const AdcIntegral& g, double i1, double i2) {
  // Reads no curve values, so an AdcIntegral with just left and right filled in is enough.
  return i1 < i2 && g.left <= i1 && i2 <= g.right;
}

void user_baseline(AdcIntegral& g, double i1, double i2) {
  const int c1 = static_cast<int>(std::lround(i1)) - 1;
  const int c2 = static_cast<int>(std::lround(i2)) - 1;
  // For Q(10) = 1 and Q(20) = 3 the formulas below give b1 = -0.2 and b0 = 1, so v(10) = 1 - 2 + 1
  // = 0.
  const double q1 = g.running_sum(c1), q2 = g.running_sum(c2);
  // v(c) = Q(c) + b1*c + b0 = 0 at c1 and c2.
  g.b0 = (c2 * q1 - c1 * q2) / static_cast<double>(c1 - c2);
  g.b1 = (q2 - q1) / static_cast<double>(c1 - c2);
}

void integral_results(AdcIntegral& g) {
  double largest = 0.0, smallest = 0.0;
  for (int r = g.left; r <= g.right + 1; ++r) {
    const double v = g.value(r);
    largest = std::max(largest, v);
    smallest = std::min(smallest, v);
  }
  g.plus_max = largest;
  g.minus_max = smallest;
  // Extremes of +0.3 and -0.5 over 1000 channels give 0.05 %.
  g.int_nonlin_percent = 100.0 * std::max(largest, -smallest) / g.n();
}

void apply_baseline(AdcIntegral& g, BaselineMode mode, double i1, double i2) {
  switch (mode) {
    case BaselineMode::optimum:
      optimum_baseline(g);
      break;
    case BaselineMode::linear_fit:
      linear_fit_baseline(g);
      break;
    case BaselineMode::user_defined:
      user_baseline(g, i1, i2);
      break;
  }
  integral_results(g);
}

AdcTestStatus run_adc_test(const model::Spectrum& s, int end, int region_left, int region_right, BaselineMode mode,
                           double i1, double i2, AdcTestResult& result) {
  result = AdcTestResult{};
  result.baseline = mode;
  // The search runs even when a region is given, so a spectrum without pulser counts is refused
  // either way.
  if (!find_plateau(s, end, result.plateau)) return AdcTestStatus::no_pulser;
  int left = result.plateau.left, right = result.plateau.right;
  // One given bound is enough to bypass the plateau: -1 and 500 become 0 and 500, whereas 50 and
  // -1 end as wrong_region.
  if (region_left >= 0 || region_right >= 0) {
    left = std::max(region_left, 0);
    right = std::min(region_right, s.channels - 1);
    if (left >= right) return AdcTestStatus::wrong_region;
  }
  result.differential = adc_differential(s, left, right);
  result.integral = adc_integral(s, result.differential);
  if (mode == BaselineMode::user_defined) {
    // This optimum line serves the proposal alone, as user_baseline later replaces b0 and b1. i1
    // and i2 are copies, so the caller does not see the proposed channels.
    if (i1 == 0.0 && i2 == 0.0) {
      optimum_baseline(result.integral);
      propose_intersections(result.integral, i1, i2);
    }
    if (!intersections_valid(result.integral, i1, i2)) return AdcTestStatus::wrong_intersections;
  }
  apply_baseline(result.integral, mode, i1, i2);
  return AdcTestStatus::ok;
}

// --- temporary curve file --------------------------------------------------------

AdcCurveFile::~AdcCurveFile() { close_and_delete(); }

bool AdcCurveFile::open_or_rewind(const std::string& dir) {
  if (file_) {
    // Rewinding does not shorten the file: values of an earlier, longer curve remain behind the
    // new ones, so a read index must stay within the current curve.
    std::rewind(file_);
    return true;
  }
  const std::optional<std::string> name = platform::make_numbered_temp_file(dir, ".TMP");
  if (!name) return false;
  file_ = std::fopen(name->c_str(), "w+b");
  if (!file_) {
    std::remove(name->c_str());
    return false;
  }
  path_ = *name;
  return true;
}

bool AdcCurveFile::write(double value) { return file_ && std::fwrite(&value, sizeof value, 1, file_) == 1; }

bool AdcCurveFile::flush() { return file_ && std::fflush(file_) == 0; }

bool AdcCurveFile::read(int index, double& value) {
  if (!file_ || index < 0) return false;
  // The positioning call also separates an earlier write from this read, as the C library requires
  // on an update stream.
  if (std::fseek(file_, static_cast<long>(index) * static_cast<long>(sizeof value), SEEK_SET) != 0) return false;
  const bool ok = std::fread(&value, sizeof value, 1, file_) == 1;
  // A later write must not follow a read without a positioning call.
  std::fseek(file_, 0, SEEK_END);
  return ok;
}

void AdcCurveFile::close_and_delete() {
  // Lets the destructor run after an explicit close, since file_ is cleared below.
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  std::remove(path_.c_str());
  path_.clear();
}

}  // namespace qa
