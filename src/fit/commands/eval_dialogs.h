// The commands and dialogs of the evaluation module's menus: "Fit" (REGION TO
// FIT) and "Advance"; the "Setting" menu (setting files, Calibration, the three
// Fine Tune dialogs, Experts, cnt/cps); the "Logbook" menu (REGION
// MANIPULATION, PEAK MANIPULATION) and ADD PEAK. Each gathers its input, calls
// the fit's core and redraws what changed.
#pragma once

#include <string>

#include "fit/fit_settings.h"

namespace fit {

// Help topics of the dialogs.
constexpr int region_dialog_help_topic = 310;
constexpr int setting_files_help_topic = 312;
constexpr int calibration_help_topic = 313;
constexpr int sigma_limits_help_topic = 314;
constexpr int peak_shapes_help_topic = 315;
constexpr int background_shapes_help_topic = 316;
constexpr int experts_help_topic = 317;
constexpr int region_manipulation_help_topic = 229;
constexpr int peak_manipulation_help_topic = 230;
constexpr int add_peak_help_topic = 235;

// "Fit": the REGION TO FIT dialog, then the fit, the ROI run, Auto or the Peak
// Integration it asks for.
void fit_command(int unused);
// "Advance": the next region to the right of the last fitted one.
void advance_command(int unused);

void load_settings_command(int unused);   // "Load *.set"
void save_settings_command(int unused);   // "Save *.set"
void calibration_command(int unused);     // "KORVALIN-PC CALIBRATION"
void experts_command(int unused);         // "EVAL PARAMETERS FOR EXPERTS"
void sigma_limits_command(int unused);    // Fine Tune "Sigma": "SIGMA LIMITS"
void peak_shapes_command(int unused);     // Fine Tune "Peak": "PEAK SHAPES"
void background_shapes_command(int unused);  // Fine Tune "Background": "BACKGROUND SHAPES"
void rates_command(int unused);           // "cnt/cps"

// The Experts dialog's reading of its six lines into `s` (fields that do not
// parse keep their values), then the invariants.
void apply_experts_rows(FitSettings& s, const std::string rows[6]);

void region_manipulation_command(int unused);  // Logbook "Region"
void peak_manipulation_command(int unused);    // Logbook "Peak"
// ADD PEAK at the cursor; true when a peak was entered.
bool add_peak_dialog();

// The fit after the dialog: runs the request with the status line, the math
// error report and the redraws. Channels counted from 1; `fwhm` 0 takes the
// width calibration's value at IL.
void run_fit_request(int il, int ir, double fwhm, int tries, bool auto_box, bool fix_box, bool roi_box,
                     bool integrate);

}  // namespace fit
