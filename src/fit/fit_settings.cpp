/*
 * Writes each group of settings as one comma-separated line, reads such a line back, and limits
 * the range factors. Writer and reader must list the same fields in the same order for each row,
 * since position alone tells them apart. Call apply_invariants after reading, as a row can bring
 * in factors outside the limits.
 */
#include "fit/fit_settings.h"

#include <cstdio>

namespace fit {

// With lower factors at most 0.9 and upper ones at least 1.1, the factor 1 stays strictly inside
// each range.
void apply_invariants(FitSettings& s) {
  for (float* upper : {&s.max_a, &s.max_b, &s.w_max})
    if (*upper < 1.1f) *upper = 1.1f;
  for (float* lower : {&s.min_a, &s.min_b, &s.w_min})
    if (*lower > 0.9f) *lower = 0.9f;
}

// The text is rounded, so a round trip can change a value: an a0 of 0.34 is written as 0.3.
std::string format_settings_row(const FitSettings& s, SettingsRow row) {
  char text[256];
  switch (row) {
    case SettingsRow::nought:
      std::snprintf(text, sizeof text, "%3.1f,%3.1f,%3.1f,%3.1f,%3.1f,%3.1f", s.a0, s.b0, s.skew_edge_ratio,
                    s.step_edge_ratio, s.step_nought, s.tail_edge_ratio);
      break;
    case SettingsRow::max:
      std::snprintf(text, sizeof text, "%3.1f,%3.1f,%3.1f,%3.1f,%3.1f", s.max_a, s.max_b, s.w_max, s.max_tail,
                    s.max_c);
      break;
    case SettingsRow::min:
      std::snprintf(text, sizeof text, "%3.1f,%3.1f,%4.2f,%3.1f,%5.1f", s.min_a, s.min_b, s.w_min, s.v_min, s.h_min);
      break;
    case SettingsRow::n:
      std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d,%d,%d", s.hold_a, s.hold_b, s.hold_width, s.tie_skew_edge,
                    s.no_curvature, s.step_mode, s.tail_mode, s.width_mode);
      break;
    case SettingsRow::sigma:
      std::snprintf(text, sizeof text, "%3.1f,%3.1f,%3.1f,%3.1f,%3.1f,%3.1f", s.sigma_peak_search,
                    s.sigma_residual_search, s.sigma_curvature, s.sigma_step, s.sigma_tail, s.sigma_convergence);
      break;
    case SettingsRow::limit:
      std::snprintf(text, sizeof text, "%4.2f,%6.0e,%6.0e,%d,%d", s.f_min, s.epsilon, s.step_accuracy,
                    s.accuracy_mode, s.max_iterations);
      break;
  }
  return text;
}

// sscanf stops at the first field that fails: "0.4,x,2" for the Nought row sets a0, leaves the
// rest and returns 1.
int parse_settings_row(FitSettings& s, SettingsRow row, const std::string& text) {
  const char* t = text.c_str();
  int n = 0;
  switch (row) {
    case SettingsRow::nought:
      n = std::sscanf(t, "%f,%f,%f,%f,%f,%f", &s.a0, &s.b0, &s.skew_edge_ratio, &s.step_edge_ratio, &s.step_nought,
                      &s.tail_edge_ratio);
      break;
    case SettingsRow::max:
      n = std::sscanf(t, "%f,%f,%f,%f,%f", &s.max_a, &s.max_b, &s.w_max, &s.max_tail, &s.max_c);
      break;
    case SettingsRow::min:
      n = std::sscanf(t, "%f,%f,%f,%f,%f", &s.min_a, &s.min_b, &s.w_min, &s.v_min, &s.h_min);
      break;
    case SettingsRow::n:
      n = std::sscanf(t, "%d,%d,%d,%d,%d,%d,%d,%d", &s.hold_a, &s.hold_b, &s.hold_width, &s.tie_skew_edge,
                      &s.no_curvature, &s.step_mode, &s.tail_mode, &s.width_mode);
      break;
    case SettingsRow::sigma:
      n = std::sscanf(t, "%f,%f,%f,%f,%f,%f", &s.sigma_peak_search, &s.sigma_residual_search, &s.sigma_curvature,
                      &s.sigma_step, &s.sigma_tail, &s.sigma_convergence);
      break;
    case SettingsRow::limit:
      // The first three limits are doubles and need %lf, where the float fields of the other rows
      // take %f.
      n = std::sscanf(t, "%lf,%lf,%lf,%d,%d", &s.f_min, &s.epsilon, &s.step_accuracy, &s.accuracy_mode,
                      &s.max_iterations);
      break;
  }
  // Empty text makes sscanf return EOF, which is negative; it counts as no fields.
  return n < 0 ? 0 : n;
}

}  // namespace fit
