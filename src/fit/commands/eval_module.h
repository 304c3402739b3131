// The evaluation module in the window: "Eval" opens a log book and enters the
// module (its menu set, the evaluation pages of the information panel, the
// region display inside the spectrum view), "Return" asks "QUIT EVAL" and puts
// the main screen and menus back. The region display shows the current region
// in the expanded window's scales: the counts, the fitted curve, the
// background with its step and long tail, each peak's component, the peak
// marks and, when asked for, the normalised residuals marked "RESID" below.
#pragma once

#include <string>

#include "fit/region_driver.h"
#include "qa/efficiency_correction.h"

namespace fit {

// Information pages of the evaluation: energy calibration, the peak read-out
// (energies in keV) and the region's skew and background parameters.
constexpr int page_calibration = 5;
constexpr int page_peak = 6;
constexpr int page_skew = 9;

constexpr int eval_help_topic = 11;
constexpr int log_dialog_help_topic = 321;  // the log book: SPECIFY LOG FILE, QUIT EVAL

// The Eval entry of the main menu (also Alt+E).
void eval_command(int unused);
// The evaluation's "Return": the "QUIT EVAL" dialog.
void return_command(int unused);

// Makes region `index` of the region index (within the selected half) the
// current region and shows it; false ("No more regions!" is the caller's) when
// there is no such region.
bool show_region(int index);
// Redraws the region display of the current region, its scales and the read-outs.
void view_region();
// Leaves the region display: the full spectrum view comes back.
void hide_region();
// After the log book changed under the current region (a fit, a deletion, a
// version step): the current index follows the shown record, the energy points
// follow the fitted peaks in the "Fitted position" mode.
void refresh_after_log_change();

// "<<" and ">>" of the read-out: the older or newer version of the current region.
void step_version(VersionStep step);

// The environment of a fit over the program's state and the module's hooks
// (progress character in the status line, Esc between regions, the region
// display after each stored region).
FitEnvironment fit_environment();

// The read-out's area line (label and value) of a peak at `energy` keV.
struct AreaReadout {
  std::string label, value;
};
AreaReadout area_readout(const PeakResult& p, double energy, bool rates, double live_time,
                         const qa::EfficiencyCorrection& efficiency);

// Number of regions of the selected half in the region index.
int region_count();

// The evaluation's entries of the menus get their commands (Eval in the main
// set; Return, Fit, Advance, Setting and Logbook in the module's set; the
// Report entries are the reports' own).
void wire_eval_menus();

// The channel count of one half with the dual option, 0 without.
int dual_half();

}  // namespace fit
