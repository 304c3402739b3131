// The evaluation's "Nonlin corr." entries: Load reads the curve part of a *.lin
// file and switches the correction on, On and Off switch a loaded curve; On and
// Off stay disabled until a curve is loaded, then exactly one of them is
// enabled. The correction acts through the energy calibration it is given: its
// channel-to-energy conversion adds g x + h + N(x) to a position, g and h
// making the correction 0 at the calibration's two channels (recomputed here on
// every load and switch, and by the calibration whenever its points change).
#pragma once

#include <string>

#include "model/calibration.h"
#include "ui/menu_set.h"

namespace qa {

// The three entries (Load, On, Off) of the pull-down the commands keep up to date.
void attach_nonlinearity_correction_menu(ui::MenuItem* load, ui::MenuItem* on, ui::MenuItem* off);

// The energy calibration the correction is applied to (the program's, once the
// evaluation is wired); null: none.
void set_nonlinearity_calibration(model::EnergyCalibration* calibration);

void nonlinearity_correction_load_command(int);
void nonlinearity_correction_on_command(int);
void nonlinearity_correction_off_command(int);

// A setting file's stored curve, loaded without the dialog; false (and the
// error box "Illegal nonlinearity file!") for an illegal file.
bool reload_nonlinearity_correction(const std::string& path);

// Back to no curve and no attached entries (test fixtures, Exit).
void reset_nonlinearity_correction_commands();

}  // namespace qa
