// The values that steer the identification and its report, with their
// defaults when Nuclide ID starts, and the settings file (*.nus) that saves and
// restores them together with the selection of nuclides. Energies keV, times
// in the chosen unit (the *_seconds fields in seconds).
#pragma once

#include <array>
#include <string>
#include <vector>

namespace nuclide_id {

struct GammaLibrary;

enum TimeUnit : unsigned { unit_sec = 0, unit_min = 1, unit_hour = 2, unit_day = 3 };
// Seconds of one time unit: 1, 60, 3600 or 86400 (any other unit counts as seconds).
double unit_seconds(unsigned unit);

// The six report sections, in report order.
enum ReportSection : int {
  section_q_list = 0,
  section_half_life = 1,
  section_found = 2,
  section_unidentified = 3,
  section_escape = 4,
  section_by_peaks = 5,
  section_count = 6,
};

struct IdentificationSettings {
  // Sample and measurement.
  std::string sample_code = "sample#001";  // at most 100 characters
  double sample_weight = 1.0;              // g
  double flux = 1e6;                       // 1/(cm2 s)
  double thermal_flux = 1e6;               // 1/(cm2 s)
  double flux_ratio_f = 100.0;
  double thermal_epithermal_ratio = 10.0;
  double epithermal_form_factor = 0.05;
  double irradiation_time = 0.0;           // unit; the peak list's live time at load
  double cooling_time = 3600.0;            // unit
  double measurement_time = 0.0;           // unit; measurement or live time, the peak list's live time at load
  unsigned time_unit = unit_sec;
  double irradiation_seconds = 0.0;        // derived
  double cooling_seconds = 3600.0;         // derived
  double measurement_seconds = 0.0;        // derived

  // Analysis.
  double lower = 1.0;                      // keV, energy range; set when a peak list is loaded
  double upper = 10000.0;                  // keV
  double e1 = 1000.0, e2 = 10000.0;        // keV, points of the additive uncertainty
  double u1 = 0.5, u2 = 1.0;               // keV, additive uncertainty at e1 and e2
  double slope = 0.0, intercept = 0.0;     // derived: u(E) = slope E + intercept
  double match_limit = 0.1;                // smallest probability stored
  double q_cut_off = 0.5;                  // Q list shows Q at least this
  double half_life_factor = 20.0;          // exclusion when Tcool > T(1/2) * factor
  double min_parent_rate = 100.0;          // cps, random sum test
  double min_parent_area = 100000.0;       // counts, random sum test

  // Report.
  std::array<bool, section_count> sections{true, true, true, true, true, true};
  int area_unit = 0;                       // 0 count, 1 cps (kept as a setting only)

  IdentificationSettings() { recompute(); }
  // Slope and intercept from the two points, seconds from the chosen unit.
  void recompute();
  // Additive peak-position uncertainty u(E) = slope E + intercept (keV).
  double additive_unc(double energy) const { return slope * energy + intercept; }
};

// --- settings files ------------------------------------------------------------

constexpr const char* settings_file_type = "Korvalin-PC_NuclideID_Settings_File";

// The text of a settings file for the loaded sublibrary (LF line ends; written
// as text it gets CR LF).
std::string settings_file_text(const IdentificationSettings& s, const GammaLibrary& lib);

// Writes the settings file; "Cannot create setting file!" or "I/O error
// writing setting file!" on failure.
bool save_settings_file(const std::string& path, const IdentificationSettings& s, const GammaLibrary& lib);

enum class SettingsLoad {
  loaded,
  cannot_open,      // "Cannot open Nuclide ID setting file!"
  wrong_method,     // "Please set PGAA method manually!" / "Please set NAA method manually!"
  illegal,          // "Illegal Nuclide ID setting file!"
  end_of_header,    // "I/O error reading Nuclide ID setting file!"
};

// Reads a settings file over the loaded sublibrary: every message is shown,
// values read before an error stay in effect, and on success exactly the
// listed nuclides are selected and the library is restricted to the range.
SettingsLoad load_settings_text(const std::string& text, IdentificationSettings& s, GammaLibrary& lib);
SettingsLoad load_settings_file(const std::string& path, IdentificationSettings& s, GammaLibrary& lib);

// Report switches as the bits of the "Riports:" line for `method` and back.
unsigned report_bits(const IdentificationSettings& s, int method);
void set_report_bits(IdentificationSettings& s, int method, unsigned bits);

// Checks of the analysis parameters: the message of the first rule a value
// breaks, empty when it passes.
const char* check_match_limit(double v);
const char* check_half_life_factor(double v);
const char* check_additive(double e1, double e2, double u1, double u2);
const char* check_sum_rate(double v);
const char* check_sum_area(double v);
const char* check_energy_range(double lower, double upper);
const char* check_q_cut_off(double v);

}  // namespace nuclide_id
