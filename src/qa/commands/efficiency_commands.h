// The efficiency module on the screen: entered from Qual.Assurance/Efficiency,
// it installs its menu bar (File, Setting, DataSet, Calculate, Report, Help),
// takes over the spectrum area with its plot, the information panel with one
// page per data set and the fit page, and the status line with the cursor
// read-out and the DATA/CURVE field. "Return" gives the evaluation screen back.
#pragma once

#include <functional>
#include <string>

#include "qa/efficiency.h"
#include "qa/reference_database.h"
#include "ui/menu_set.h"

namespace qa {

// What the module takes from the program when it is entered.
struct EfficiencyEntry {
  ReferenceDatabase* database = nullptr;
  ui::MenuSet* menus = nullptr;          // the module's menu set
  int configured_degree = 5;             // qelt.ini "degreeofpol"
  ResidualDisplay configured_residual = ResidualDisplay::none;
  bool configured_grid = false;
  std::function<void()> redraw_screen;   // draws the evaluation screen after "Return"
};

// Enters the module; with the database not loaded its status text is shown in
// an error box and nothing else happens.
void enter_efficiency_module(const EfficiencyEntry& entry);

// True while the module is active.
bool efficiency_module_active();

// The module's data while it is active (for tests and the report commands).
EfficiencyModule& efficiency_module();

// Menu commands of the module (the argument is unused).
void efficiency_new_command(int);
void efficiency_open_command(int);
void efficiency_save_command(int);
void efficiency_save_as_command(int);
void efficiency_return_command(int);
void efficiency_polynomial_command(int);
void efficiency_matching_command(int);
void efficiency_residual_command(int display);  // 0 none, 1 chi, 2 difference
void efficiency_grid_command(int on);
void efficiency_load_command(int absolute);     // 0 "Load", 1 "Load Abs."
void efficiency_remove_command(int);
void efficiency_calculate_command(int);
void efficiency_report_command(int csv);

// Cursor state, for tests: point cursor (false) or curve cursor (true), the
// page shown and the point under the cursor on it.
bool efficiency_curve_cursor();
int efficiency_current_page();
int efficiency_cursor_point();
double efficiency_cursor_energy();

// Forgets the module's run-long settings and data (test fixtures).
void reset_efficiency_module();

}  // namespace qa
