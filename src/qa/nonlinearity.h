// The nonlinearity module's data and computations: how far the peak positions
// of well-known gamma lines lie from the straight line of each calibration
// spectrum (the deviation, channels, against the measured channel), one smooth
// curve fitted to all data sets at once as an orthogonal polynomial in the
// normalised channel u = c1 x + c0, each data set after the first with a free
// straight line of its own, and the baseline against which the integral
// nonlinearity is shown and reported. Only the terms of degree 2 and up are the
// nonlinearity: N(x) = sum_{i>=2} k[i] s[i] P_i(u).
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "model/calibration.h"
#include "model/peak_list.h"
#include "qa/baseline.h"
#include "qa/curve_data_set.h"
#include "qa/orthogonal_fit.h"
#include "qa/reference_database.h"

namespace qa {

constexpr int nonlinearity_kind = 10;      // page and set kind code
constexpr int nonlinearity_fit_page = 11;  // page code of the fit page
constexpr int max_nonlinearity_pages = 30;
constexpr double single_escape_kev = 511.0, double_escape_kev = 1022.0;

struct NonlinearitySettings {
  int degree = 5;           // 1..8, shared with the efficiency module
  int matching = 3;         // matching accuracy, channels
  bool single_escape = false, double_escape = false;  // additional peaks matched
  int chi2_limit = 4;       // chi-square above which a nuclide is shown red
};

// The fitted curve as the evaluation uses it: N(x) and its variance from the
// terms of degree 2 and up.
struct NonlinearityCurve {
  OrthoPolynomial polynomial;
  double value(double channel) const;
  double variance(double channel) const;
  // N and its variance at a normalised abscissa.
  double value_u(double u) const;
  double variance_u(double u) const;
};

struct NonlinearityFit {
  NonlinearityCurve curve;
  int parameter_count = 0;         // M = n + 1 + 2 (D - 1)
  std::vector<double> parameters;  // k[0..n], then offset and slope of every set after the first
  std::vector<double> covariance;  // M x M, scaled by chi2r when that is above 1
  double chi2r = 0.0;
  double x_min = 0.0, x_max = 0.0;   // channel range of the points
  int region_first = 0, region_last = 0;  // the region of interpolation, whole channels
  std::vector<double> set_offset, set_slope;  // fitted line of each set (0 for the first)
  double min_residual = 0.0, max_residual = 0.0, min_chi = 0.0, max_chi = 0.0;
  struct PointRef {
    int set = 0, point = 0;
  };
  std::vector<PointRef> sorted;  // all points by channel
  // Baseline (in u) and the deviations of the displayed nonlinearity.
  double bl0 = 0.0, bl1 = 0.0;
  double plus_max = 0.0, minus_max = 0.0;
  double nonlinearity_percent = 0.0;
};

struct NonlinearityModule {
  NonlinearitySettings settings;
  std::vector<CurveDataSet> sets;  // points: x channel, y deviation, third its variance
  bool fit_held = false;
  NonlinearityFit fit;
  bool saved = true;
  std::string file_name;
};

// --- data sets ---------------------------------------------------------------

struct NonlinearityLoad {
  int points = 0;    // points found
  int expected = 0;  // positions tried (full-energy and escape peaks)
  bool stored = false;
};
// Matches the list (nonlinearity-mode entries: channels on the straight line
// `line` through the list's first and last peak) against the lines of the
// chosen nuclides: the expected channel (E - offset)/slope, lowered by
// 511/slope or 1022/slope for the escape peaks, matches the nearest entry within
// the matching accuracy. With more than 2 points the set is stored (sorted by
// channel) and a held fit dropped; otherwise nothing changes and the caller shows
// "Not enough peaks identified (%d of %d)!" with points and
// min(list size, expected).
NonlinearityLoad add_nonlinearity_set(NonlinearityModule& m, const ReferenceDatabase& db,
                                      const std::vector<int>& nuclides, const model::PeakList& list,
                                      const model::EnergyCalibration& line, const std::string& list_name);

// --- fit -----------------------------------------------------------------------

enum class NonlinearityFitStatus {
  ok,
  nothing,          // a fit is held already, or no data set
  not_enough_data,  // "Not enough data for fit!"
  singular,         // the normal equations cannot be solved
};
NonlinearityFitStatus calculate_nonlinearity(NonlinearityModule& m, BaselineMode mode, double i1 = 0.0, double i2 = 0.0);
const char* nonlinearity_fit_message(NonlinearityFitStatus status);
void drop_nonlinearity_fit(NonlinearityModule& m);

// The fit's degree-0 and degree-1 part at u, and a point's displayed value:
// y plus its set's fitted line, minus that part, plus the baseline.
double linear_part(const NonlinearityFit& f, double u);
double displayed_point(const NonlinearityModule& m, int set, const CurvePoint& p);
// The displayed curve N(u) + bl0 + bl1 u.
double displayed_curve(const NonlinearityFit& f, double u);
// Residual of a point: fitted value minus y (with its set's line), 0 without a fit.
double nonlinearity_residual(const NonlinearityModule& m, int set, const CurvePoint& p);

// Baselines: sets bl0, bl1, +Max, -Max and the nonlinearity figure.
// User intersections are channels; see propose_user_intersections.
void apply_nonlinearity_baseline(NonlinearityModule& m, BaselineMode mode, double left = 0.0, double right = 0.0);
// Zero crossings of the displayed curve nearest to the two ends of the data,
// found in steps of one hundredth of the range and interpolated (channels).
void propose_user_intersections(const NonlinearityModule& m, double& left, double& right);

void delete_nonlinearity_point(NonlinearityModule& m, int set, int point, BaselineMode mode);
void remove_nonlinearity_set(NonlinearityModule& m, int set, BaselineMode mode);
bool set_nonlinearity_degree(NonlinearityModule& m, int degree, BaselineMode mode);

// --- files and reports -----------------------------------------------------------

std::vector<std::uint8_t> nonlinearity_file_bytes(const NonlinearityModule& m);
[[nodiscard]] bool write_nonlinearity_file(const NonlinearityModule& m, const std::string& path);
// The curve part (what the evaluation reads): false for a short file or a
// degree outside 1..8.
[[nodiscard]] bool parse_nonlinearity_curve(const std::vector<std::uint8_t>& bytes, NonlinearityCurve& curve);
[[nodiscard]] bool read_nonlinearity_curve(const std::string& path, NonlinearityCurve& curve);
// "Open": data sets, degree, matching and chi-square limit; the caller refits.
[[nodiscard]] bool parse_nonlinearity_file(const std::vector<std::uint8_t>& bytes, NonlinearityModule& m);
[[nodiscard]] bool read_nonlinearity_file(const std::string& path, NonlinearityModule& m);

std::string nonlinearity_report_text(const NonlinearityModule& m, bool csv, std::time_t when);
[[nodiscard]] bool append_nonlinearity_report(const NonlinearityModule& m, const std::string& path, bool csv,
                                              std::time_t when);

// --- correction on the evaluation side -------------------------------------------

// A loaded nonlinearity curve as the energy calibration uses it: correction(x)
// = N(x); the calibration adds the straight line g x + h that makes the
// correction 0 at its two points.
class LoadedNonlinearity final : public model::NonlinearityCorrection {
 public:
  bool is_on() const override { return loaded_ && on_; }
  double correction(double channel) const override { return curve_.value(channel); }
  double variance(double channel) const override { return curve_.variance(channel); }

  bool loaded() const { return loaded_; }
  const std::string& file_name() const { return name_; }
  void load(const NonlinearityCurve& curve, const std::string& name) {
    curve_ = curve;
    name_ = name;
    loaded_ = on_ = true;
  }
  void set_on(bool on) { on_ = on && loaded_; }
  void release() { *this = LoadedNonlinearity{}; }
  const NonlinearityCurve& curve() const { return curve_; }

 private:
  NonlinearityCurve curve_;
  std::string name_;
  bool loaded_ = false, on_ = false;
};

// The evaluation's nonlinearity correction, for the whole run.
LoadedNonlinearity& nonlinearity_correction();

}  // namespace qa
