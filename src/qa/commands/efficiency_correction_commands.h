// The evaluation's "Eff. corr." entries: Load reads the curve part of an *.eff
// file and switches the correction on, On and Off switch a loaded curve. On and
// Off stay disabled until a curve is loaded; then exactly one of them is
// enabled. Switching on needs an energy calibration while a spectrum is
// evaluated ("Efficiency: No energy calibration").
#pragma once

#include <functional>
#include <string>

#include "ui/menu_set.h"

namespace qa {

// The three entries (Load, On, Off) of the pull-down the commands keep up to date.
void attach_efficiency_correction_menu(ui::MenuItem* load, ui::MenuItem* on, ui::MenuItem* off);

// Whether switching on is allowed now (the evaluation tells whether its
// spectrum has a valid energy calibration); without one, always.
void set_efficiency_calibration_check(std::function<bool()> has_energy_calibration);

void efficiency_correction_load_command(int);
void efficiency_correction_on_command(int);
void efficiency_correction_off_command(int);

// A setting file's stored curve, loaded without the dialog; false (and an
// error box) for an illegal file.
bool reload_efficiency_correction(const std::string& path);

// Back to no curve and no attached entries (test fixtures, Exit).
void reset_efficiency_correction_commands();

}  // namespace qa
