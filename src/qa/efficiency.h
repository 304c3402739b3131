// The efficiency module's data and computations: data sets made from peak lists
// matched against the reference database, the fit of ln(efficiency) as an
// orthogonal polynomial in ln(energy/keV) to all sets at once, and the fitted
// `EfficiencyCurve`. Absolute data sets (a certified source) carry the log
// number of decays during the count; relative ones get a free normalisation.
// Energies in keV, times in seconds, activities in kBq, half-lives in days.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "qa/efficiency_correction.h"
#include "qa/orthogonal_fit.h"
#include "model/peak_list.h"
#include "qa/reference_database.h"

namespace qa {

constexpr int efficiency_absolute = 18;  // kind code of a data set from a certified source
constexpr int efficiency_relative = 12;  // kind code of a data set of unknown activity
constexpr int efficiency_fit_page = 13;  // page code of the fit page
constexpr int max_efficiency_pages = 30;  // data-set pages plus the fit page
constexpr int min_degree = 1, max_degree = 8;

enum class MatchedPeak { full_energy, single_escape, double_escape };

// Energy offset of the matched peak kind and its uncertainty (keV).
double escape_offset(MatchedPeak kind);
double escape_offset_sigma(MatchedPeak kind);

enum class ResidualDisplay { none, chi, difference };

struct EfficiencySettings {
  int degree = 5;                            // 1..8
  int matching = 10;                         // matching accuracy, standard deviations
  MatchedPeak matched = MatchedPeak::full_energy;
  int chi2_limit = 4;                        // data-set chi-square limit
  ResidualDisplay residual = ResidualDisplay::none;
  bool grid = false;
};

struct EfficiencyPoint {
  double x = 0.0;         // ln(E/keV); u while a fit is held
  double y = 0.0;         // ln(area/I) - L; plus the set's t while a fit is held
  double variance = 0.0;  // of y
  std::string nuclide;    // at most 7 characters
};

struct EfficiencyHeader {
  std::string list_name;   // peak-list file name, at most 12 characters
  std::string nuclide;     // at most 7 characters
  double chi2 = 0.0;       // after a fit: share of chi-square over the point count
  double normalisation = 0.0;  // after a fit: t (0 without free normalisation)
  std::string certificate; // at most 10 characters (absolute only)
  double activity = 0.0;   // kBq: certified, or estimated after a fit with absolute data
  double activity_sigma = 0.0;
  double half_life = 0.0;  // days
  double half_life_sigma = 0.0;
  double live_time = 0.0;  // s
  double true_time = 0.0;  // s
  std::time_t reference_date = 0;     // certificate date (absolute), acquisition start (relative)
  std::time_t acquisition_start = 0;
};

struct EfficiencyDataSet {
  EfficiencyHeader header;
  int kind = efficiency_relative;
  std::vector<EfficiencyPoint> points;
  // Fit state of the set.
  double normalisation_sigma = 0.0;
  bool has_normalisation = false;  // the set had a free normalisation in the fit
  bool estimated_activity = false; // header.activity is an estimate from the fit
  bool absolute() const { return kind == efficiency_absolute; }
};

// The fitted curve: ln(eff) = sum k[i] s[i] P_i(u), u = c1 ln(E) + c0.
struct EfficiencyCurve {
  OrthoPolynomial polynomial;
  // Efficiency at an energy (keV) and its relative variance.
  double efficiency(double energy_kev) const;
  double relative_variance(double energy_kev) const;
};

// A held fit.
struct EfficiencyFit {
  EfficiencyCurve curve;
  int parameter_count = 0;         // M
  std::vector<double> parameters;  // M
  std::vector<double> covariance;  // M x M
  double chi2r = 0.0;
  double x_min = 0.0, x_max = 0.0;  // ln(E) range of the points
  struct PointRef {
    int set = 0, point = 0;
  };
  std::vector<PointRef> sorted;     // all points by u
  double min_residual = 0.0, max_residual = 0.0;      // r
  double min_chi = 0.0, max_chi = 0.0;                // r / sigma
};

struct EfficiencyModule {
  EfficiencySettings settings;
  std::vector<EfficiencyDataSet> sets;
  bool fit_held = false;
  EfficiencyFit fit;
  bool saved = true;
  std::string file_name;  // name and extension of the last *.eff saved or opened
  int load_count = 0;     // peak lists loaded, for the dialog titles
};

// What "Load" and "Load Abs." match the peak list against.
struct DataSetRequest {
  bool absolute = false;
  int certificate = -1;       // absolute: certificate index
  std::vector<int> nuclides;  // relative: nuclide indices
};

// --- data sets ---------------------------------------------------------------

// Log number of decays during the count and its relative variance, for a
// source of `activity` (kBq, with its uncertainty) at `reference_date`, a count
// starting at `start` with live and true time (s), and a half-life (days):
//   tau = T1/2 * 86400 / ln 2,  N = (1 - exp(-true/tau)) A 1000 tau live/true,
//   L = ln N - (start - ref)/tau,
//   V = (dA/A)^2 + (((start - ref)/tau + 1 - (true/tau)/(exp(true/tau) - 1)) dT/T)^2.
// Both are 0 unless half-life and its uncertainty are above 0.
void log_decays(double activity, double activity_sigma, std::time_t reference_date, std::time_t start,
                double live_time, double true_time, double half_life, double half_life_sigma, double& L, double& V);

// Matches the peak list (efficiency-mode entries: keV, area) against the lines
// of the requested nuclides and appends one data set per nuclide with a match.
// The selection fields of `db` are set as the source and nuclide dialogs do.
// Returns the number of sets appended (0: "Not enough peaks identified!"; the
// module is then unchanged). Drops a held fit first when anything matched.
int add_data_sets(EfficiencyModule& m, ReferenceDatabase& db, const model::PeakList& list, const std::string& list_name,
                  const DataSetRequest& request);

// --- fit -----------------------------------------------------------------------

enum class EfficiencyFitStatus {
  ok,
  nothing,          // a fit is held already, or no data set
  not_enough_data,  // "Not enough data for fit!"
  singular,         // "Singular matrix: the efficiency fit cannot be made!"
};

// Runs the fit over all sets (the module's "Calculate").
EfficiencyFitStatus calculate_efficiency(EfficiencyModule& m);
// Turns the points back and discards the fit.
void drop_efficiency_fit(EfficiencyModule& m);

// Removes a point; a set left with fewer than 2 points goes as a whole. A held
// fit is dropped and run again. Returns the fit status of the rerun (ok when none ran).
EfficiencyFitStatus delete_efficiency_point(EfficiencyModule& m, int set, int point);
// Removes a data set; refits when a fit was held.
EfficiencyFitStatus remove_efficiency_set(EfficiencyModule& m, int set);
// Sets the degree (1..8, else false and nothing changes); refits when a fit was held.
bool set_efficiency_degree(EfficiencyModule& m, int degree, EfficiencyFitStatus* refit = nullptr);

// Energy (keV) of a point, as measured (also while a fit is held).
double point_energy(const EfficiencyModule& m, const EfficiencyPoint& p);
// Measured efficiency of a point: exp(y), y without the fit's t.
double point_efficiency(const EfficiencyModule& m, int set, const EfficiencyPoint& p);
// Residual of a point in the held fit: f(u) - y (0 without a fit).
double point_residual(const EfficiencyModule& m, const EfficiencyPoint& p);

// The message of a fit status ("" for ok and nothing).
const char* efficiency_fit_message(EfficiencyFitStatus status);

// --- correction on the evaluation side -------------------------------------------

// A loaded efficiency curve as the evaluation uses it.
class LoadedEfficiency final : public EfficiencyCorrection {
 public:
  bool is_on() const override { return loaded_ && on_; }
  double efficiency(double energy_kev) const override { return curve_.efficiency(energy_kev); }
  double relative_variance(double energy_kev) const override { return curve_.relative_variance(energy_kev); }
  std::string file_name() const override { return name_; }

  bool loaded() const { return loaded_; }
  void load(const EfficiencyCurve& curve, const std::string& name) {
    curve_ = curve;
    name_ = name;
    loaded_ = true;
    on_ = true;
  }
  void set_on(bool on) { on_ = on && loaded_; }
  void release() { *this = LoadedEfficiency{}; }
  const EfficiencyCurve& curve() const { return curve_; }

 private:
  EfficiencyCurve curve_;
  std::string name_;
  bool loaded_ = false, on_ = false;
};

// The evaluation's efficiency correction, for the whole run.
LoadedEfficiency& efficiency_correction();

}  // namespace qa
