// The ADC test as the program shows it: entered from "Qual.Assurance"/"ADC
// test", it replaces the menu bar, shows the differential nonlinearity of the
// plateau in the spectrum view (view mode 4, with its own vertical mapping,
// reference marks and read-out) and on request the integral nonlinearity as a
// curve of its own, kept in a temporary file while the test is open.
#pragma once

#include "qa/adc_test.h"

namespace qa {

constexpr int adc_test_help_topic = 19;

// Menu commands.
void adc_test_command(int);           // entry
void adc_region_command(int);         // "Region"
void adc_baseline_command(int mode);  // "Optimum" 0, "Linear fit" 1, "User defined" 2
void adc_differential_command(int);   // "Differential"
void adc_integral_command(int);       // "Integral"
void adc_return_command(int);         // "Return"

// Gives the "ADC test" entry of the main menu and the test's own menu set their commands.
void wire_adc_test_menus();

// What the test shows, for tests and the panels.
struct AdcTestView {
  bool open = false;
  bool integral = false;          // the integral display is shown
  int left = 0, right = 0;        // L, R
  AdcDifferential differential;
  AdcIntegral curve;              // valid while the integral display is shown
  int cursor = 0;                 // channel of the integral cursor
  std::string temp_path;          // the curve's temporary file, while open
};
AdcTestView adc_test_view();

// Closes the test without redrawing (run-state reset).
void reset_adc_test();

}  // namespace qa
