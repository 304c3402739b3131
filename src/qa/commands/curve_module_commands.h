// The nonlinearity module ("Qual.Assurance"/"Nonlin", view mode 1, pages 10
// and 11) and the resolution module ("Qual.Assurance"/"FWHM", view mode 8,
// pages 16 and 17) on the screen: their menu commands over the module data and
// the shared screen of the calibration-curve modules. Both need the reference
// database loaded.
#pragma once

#include "qa/nonlinearity.h"
#include "qa/resolution.h"

namespace qa {

constexpr int nonlinearity_help_topic = 33;
constexpr int resolution_help_topic = 134;

// Gives the "Nonlin" and "FWHM" entries and the modules' menu sets their commands.
void wire_curve_module_menus();

void nonlinearity_entry_command(int);
void resolution_entry_command(int);

// Nonlinearity commands.
void nonlinearity_new_command(int);
void nonlinearity_open_command(int);
void nonlinearity_save_command(int ask);  // 0 "Save", 1 "Save as"
void nonlinearity_return_command(int);
void nonlinearity_polynomial_command(int);
void nonlinearity_matching_command(int);
void nonlinearity_baseline_command(int mode);  // 0 Optimum, 1 Linear fit, 2 User defined
void nonlinearity_load_command(int);
void nonlinearity_remove_command(int);
void nonlinearity_calculate_command(int);
void nonlinearity_report_command(int csv);

// Resolution commands.
void resolution_new_command(int);
void resolution_open_command(int);
void resolution_save_command(int ask);
void resolution_return_command(int);
void resolution_identification_command(int);
void resolution_y_scale_command(int squared);
void resolution_load_command(int each);  // 0 "Load Sets", 1 "Load Each"
void resolution_remove_command(int);
void resolution_report_command(int csv);

// Residual and Grid, shared by the modules: 0 none, 1 chi, 2 difference; 0 off, 1 on.
void curve_residual_command(int display);
void curve_grid_command(int on);

bool nonlinearity_module_active();
bool resolution_module_active();
NonlinearityModule& nonlinearity_module();
ResolutionModule& resolution_module();

void reset_curve_modules();

}  // namespace qa
