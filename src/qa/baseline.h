// The baseline against which an integral nonlinearity is measured, shared by
// the nonlinearity module and the ADC test: its mode and the two intersection
// channels of a user-defined baseline. One program-wide instance, so that a mode
// chosen in one of them is the mode of the other.
#pragma once

#include <string>

namespace qa {

enum class BaselineMode {
  optimum,       // the line that halves the largest deviation on either side (minimax)
  linear_fit,    // the straight line of the least-squares fit
  user_defined,  // the line through the curve at two channels the user gives
};

struct BaselineSettings {
  BaselineMode mode = BaselineMode::optimum;
  bool intersections_set = false;  // i1, i2 hold the last values of the INTERSECTIONS dialog
  double i1 = 0.0, i2 = 0.0;       // intersection channels, counted from 1
};

BaselineSettings& baseline_settings();
void reset_baseline_settings();

// "Optimum", "Linear Fit", "User Defined" as the panels print them.
const char* baseline_panel_name(BaselineMode mode);
// "optimum", "linear", "user" as the batch tool takes and prints them.
const char* baseline_key(BaselineMode mode);

}  // namespace qa
