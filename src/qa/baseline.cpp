/*
 * Holds the one set of baseline settings that its users share and gives each mode its texts.
 */
#include "qa/baseline.h"

namespace qa {

BaselineSettings& baseline_settings() {
  static BaselineSettings settings;
  return settings;
}

// Overwrites the shared object in place, so references taken earlier stay valid and see the
// defaults.
void reset_baseline_settings() { baseline_settings() = BaselineSettings{}; }

const char* baseline_panel_name(BaselineMode mode) {
  switch (mode) {
    case BaselineMode::optimum:
      return "Optimum";
    case BaselineMode::linear_fit:
      return "Linear Fit";
    case BaselineMode::user_defined:
      return "User Defined";
  }
  // Reached for a value outside the enumerators.
  return "Optimum";
}

const char* baseline_key(BaselineMode mode) {
  switch (mode) {
    case BaselineMode::optimum:
      return "optimum";
    case BaselineMode::linear_fit:
      return "linear";
    case BaselineMode::user_defined:
      return "user";
  }
  return "optimum";
}

}  // namespace qa
