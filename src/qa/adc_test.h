// The ADC test: differential and integral nonlinearity of an analogue-to-digital
// converter from a pulser spectrum, in which a sliding or random pulser has
// filled a plateau of channels with counts that an ideal converter would make
// equal. Finds the plateau (coarse half-maximum edges refined with a slope and a
// curvature filter), gives each channel's deviation from the plateau mean, and
// the running sum of those deviations against a baseline line. Channels are
// counted from 0; deviations of the integral curve are in channels.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "model/spectrum.h"
#include "qa/baseline.h"

namespace qa {

constexpr int adc_filter_taps = 21;       // k = -10..10
constexpr int adc_min_plateau_margin = 100;  // channels the refinement keeps from the far edge

// The two 21-tap filters for x = k/10, k = -10..10: with S1 = sum x^2 (7.7),
// m = S1/21 and S2 = sum (x^2 - m)^2,
//   slope     K1(k) = x / sqrt(M*S1),
//   curvature K2(k) = (x^2 - m) / sqrt(M*S2),
// so that on a plateau of height M with Poisson counts each response has a
// standard deviation of about 1.
struct AdcFilters {
  std::array<double, adc_filter_taps> slope{};
  std::array<double, adc_filter_taps> curvature{};
};
AdcFilters adc_filters(std::uint32_t max_count);

struct AdcPlateau {
  std::uint32_t max_count = 0;  // M, the largest count in channels 1..end-1
  int coarse_left = 0, coarse_right = 0;
  int left = 0, right = 0;      // L, R after refinement
};

// Finds the plateau among channels 1..end-1: the coarse edges are the first
// channels from either end whose count reaches M/2 (whole numbers); the left
// edge then moves right while the filter response over the 21 channels from it
// is above 0.5 (but stops 100 channels before the right edge), and the right
// edge moves left likewise (stopping 100 channels after the refined left edge).
// False, with only max_count set, when M is below 2 (no pulser spectrum).
bool find_plateau(const model::Spectrum& s, int end, AdcPlateau& plateau);

// Statistics of the plateau L..R and its largest deviation from the mean.
struct AdcDifferential {
  int left = 0, right = 0, n = 0;   // L, R, N = R - L + 1
  double avg = 0.0;                 // mean count
  double stdev = 0.0;               // sample standard deviation (0 for N = 1)
  float most_negative = 0.0f;       // most negative n - avg (at most 0)
  float most_positive = 0.0f;       // most positive n - avg (at least 0)
  int negative_channel = 0, positive_channel = 0;
  bool reports_negative = true;     // the negative extreme is reported (sum of extremes <= 0)
  int extreme_channel = 0;          // channel of the reported extreme
  std::int64_t d = 0;               // |reported extreme| cut to a whole number
  double max_percent = 0.0;         // 100*D/avg
  double rel_dev_percent() const { return avg > 0.0 ? 100.0 * stdev / avg : 0.0; }
  float extreme() const { return reports_negative ? most_negative : most_positive; }
};
AdcDifferential adc_differential(const model::Spectrum& s, int left, int right);

// Row of a count in the full view of the differential display (rows from the
// top of the full view, `max_y` the bottom row of the screen): with e = D, or
// trunc(0.02 avg) when that is larger,
//   row = 15 + (avg + e - c)*(max_y/4 - 21)/e,  never below row max_y/2 - 12.
int adc_count_row(const AdcDifferential& d, std::uint32_t count, int max_y);

// The counts the expanded window of the differential display spans: from the
// smaller of 0.98 avg and avg + most negative deviation to the larger of
// 1.02 avg and avg + most positive deviation, as whole numbers; and its
// channels, the extreme's channel -40..+40 within 0..end-1.
struct AdcZoom {
  int first = 0, last = 0;
  std::int64_t low = 0, high = 0;
};
AdcZoom adc_zoom(const AdcDifferential& d, int end);

// The integral curve over r = L..R+1: Q(r) = sum over i = L..r-1 of (n(i)/avg - 1),
// shown as v(r) = Q(r) + b1*r + b0, so that b0 and b1 are the negated offset and
// slope of the baseline line.
struct AdcIntegral {
  int left = 0, right = 0;
  std::vector<double> q;  // Q(L) .. Q(R+1)
  double b0 = 0.0, b1 = 0.0;
  double plus_max = 0.0;    // largest v, at least 0
  double minus_max = 0.0;   // smallest v, at most 0
  double int_nonlin_percent = 0.0;  // 100*max(+Max, -(-Max))/N

  int n() const { return right - left + 1; }
  double value(int r) const { return q[static_cast<std::size_t>(r - left)] + b1 * r + b0; }
  // Q(r) with Q = 0 at and below L (the running sum over no channel).
  double running_sum(int r) const;
};
AdcIntegral adc_integral(const model::Spectrum& s, const AdcDifferential& d);

// Iterative minimax line: passes that tilt the baseline by the smaller chord
// slope between the extremes and the opposite extreme beyond them, then centre
// it between the largest and smallest value; at most 7 passes, ending when the
// extremes stay on the same channels.
void optimum_baseline(AdcIntegral& integral);
// The negated least-squares line of Q against r over the N + 1 channels.
void linear_fit_baseline(AdcIntegral& integral);
// Intersections proposed from the current baseline (counted from 1): i1 just
// before the first change of sign of v from L, i2 after the last change of sign
// towards R + 1 (R + 2 when there is none).
void propose_intersections(const AdcIntegral& integral, double& i1, double& i2);
// i1 < i2, L <= i1 and i2 <= R (i counted from 1, L and R from 0).
bool intersections_valid(const AdcIntegral& integral, double i1, double i2);
// The line through the curve at channels i1 - 1 and i2 - 1, so that v is 0 there.
void user_baseline(AdcIntegral& integral, double i1, double i2);
// +Max, -Max and the integral nonlinearity for the current baseline.
void integral_results(AdcIntegral& integral);

// The baseline of a mode (user_defined with the given intersections, which the
// caller has checked with intersections_valid), then the results.
void apply_baseline(AdcIntegral& integral, BaselineMode mode, double i1 = 0.0, double i2 = 0.0);

// The whole test as the batch tool runs it: plateau (or the given region),
// differential statistics and the integral with one baseline.
struct AdcTestResult {
  AdcPlateau plateau;
  AdcDifferential differential;
  AdcIntegral integral;
  BaselineMode baseline = BaselineMode::optimum;
};
enum class AdcTestStatus {
  ok,
  no_pulser,             // M below 2: "No pulser spectrum loaded!"
  wrong_region,          // a given region with left not below right
  wrong_intersections,   // user intersections that fail their check
};
// `region_left`/`region_right` < 0: found by the search. User intersections
// are counted from 1 as the INTERSECTIONS dialog shows them; without them
// (both 0) the proposal from the "Optimum" line is used.
AdcTestStatus run_adc_test(const model::Spectrum& s, int end, int region_left, int region_right, BaselineMode mode,
                           double i1, double i2, AdcTestResult& result);

// The integral curve's values in a numbered temporary file (".TMP"), one 8-byte
// double per channel from L, opened for reading and writing while the test is
// open and deleted when it is closed.
class AdcCurveFile {
 public:
  AdcCurveFile() = default;
  ~AdcCurveFile();
  AdcCurveFile(const AdcCurveFile&) = delete;
  AdcCurveFile& operator=(const AdcCurveFile&) = delete;

  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }
  // Rewinds the open file, or names, creates and opens one in `dir`; false when
  // that fails (nothing is left open then).
  bool open_or_rewind(const std::string& dir);
  // Appends a value; false when the write fails.
  bool write(double value);
  // Flushes what was written; false on failure.
  bool flush();
  // The value at index i (channel - L); false when it cannot be read.
  bool read(int index, double& value);
  // Closes and deletes the file.
  void close_and_delete();

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
};

}  // namespace qa
