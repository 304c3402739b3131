// Every tunable number of the peak fit, grouped as the six rows of the experts'
// table (Nought, Max, Min, N, Sigma, Limit). Values are factors or counts unless
// a unit is given. Reals are single precision except the first three limits.
#pragma once

#include <array>
#include <string>

namespace fit {

// Step mode in which every peak of at least Hmin has a step and a long tail
// (the tests beside the largest peak give their start values; the fit their size).
constexpr int step_mode_every_peak = -4;

struct FitSettings {
  // Nought row: start values of the shape parameters.
  float a0 = 0.3f;               // skew amplitude nought
  float b0 = 0.5f;               // skew slope nought
  float skew_edge_ratio = 1.0f;  // r: skew edge s = r, or r*B when tied
  float step_edge_ratio = 1.0f;  // s2
  float step_nought = 0.1f;      // relative step height in step mode -2
  float tail_edge_ratio = 1.0f;  // s3, long-tail edge ratio

  // Max row.
  float max_a = 2.0f;     // upper factor of A (at least 1.1)
  float max_b = 2.0f;     // upper factor of B (at least 1.1)
  float w_max = 1.6f;     // upper factor of the width (at least 1.1)
  float max_tail = 0.1f;  // largest long-tail height
  float max_c = 3.0f;     // search reach factor: reach = 2*FWHM*(MaxC + B0)

  // Min row.
  float min_a = 0.2f;    // lower factor of A (at most 0.9)
  float min_b = 0.2f;    // lower factor of B (at most 0.9)
  float w_min = 0.65f;   // lower factor of the width (at most 0.9)
  float v_min = 2.5f;    // smallest long-tail v
  float h_min = 500.0f;  // smallest peak amplitude for step and long-tail detection, counts

  // N row: switches.
  int hold_a = 0;         // 1: skew A held fixed
  int hold_b = 0;         // 1: skew B held fixed
  int hold_width = 0;     // 1: width held fixed
  int tie_skew_edge = 0;  // 1: skew edge tied to B
  int no_curvature = 0;   // 1: never use curvature
  int step_mode = 0;      // 0 automatic; >0 no step detection; -2 height from step_nought; -3 no step;
                          // -4 (step_mode_every_peak) a step and long tail under every peak of at least Hmin
  int tail_mode = 0;      // 0 automatic; 1 no long tail
  int width_mode = 0;     // 0 common width, 1 one width per peak

  // Sigma row: thresholds in standard deviations.
  float sigma_peak_search = 4.0f;
  float sigma_residual_search = 3.0f;
  float sigma_curvature = 6.0f;
  float sigma_step = 3.0f;
  float sigma_tail = 3.0f;
  float sigma_convergence = 4.0f;  // k of the chi-square limit 1 + k*sqrt(2/ndf)

  // Limit row: the minimiser.
  double f_min = 0.1;           // lower estimate of the objective
  double epsilon = 1e-6;        // smallest useful directional derivative
  double step_accuracy = 1e-6;  // relative accuracy of the step test (modes 2 and 3)
  int accuracy_mode = 1;        // 1, 2 or 3
  int max_iterations = 150;     // per fit attempt
};

// Raises MaxA, MaxB, Wmax below 1.1 to 1.1 and lowers MinA, MinB, Wmin above 0.9 to 0.9.
void apply_invariants(FitSettings& s);

// The six rows as the experts' dialog and the setting files show them.
enum class SettingsRow { nought, max, min, n, sigma, limit };
constexpr std::array<SettingsRow, 6> all_settings_rows{SettingsRow::nought, SettingsRow::max, SettingsRow::min,
                                                       SettingsRow::n, SettingsRow::sigma, SettingsRow::limit};

// Row text, e.g. "0.3,0.5,1.0,1.0,0.1,1.0" for the default Nought row.
std::string format_settings_row(const FitSettings& s, SettingsRow row);

// Reads a row back; fields that do not parse keep their values. The invariants
// are not applied here. Returns the number of fields read.
int parse_settings_row(FitSettings& s, SettingsRow row, const std::string& text);

}  // namespace fit
