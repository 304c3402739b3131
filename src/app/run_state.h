// The state of one run of the interactive program, in one place.
//
// The program-wide instances (one each for the whole run) are:
//   shell::program()        the spectrum, the configuration, the fit state and
//                           what start-up decided (shell/program_state.h)
//   shell::shell_state()    main-loop flags, exit actions; the main and module menu
//                           sets; the spectrum area and the spectrum loader
//   view::state()           what the spectrum view shows and how
//   ui                      menu engine, status line, file dialog, help context,
//                           delay hook, screen-dump hook
//   spectrum commands       the last path of File/Open
//   fit::eval()             the evaluation module: its log book, the driver's
//                           state, the current region, the count-rate switch
//   fit gamma-line source   where the Calibration dialog's "Tip" finds lines
//   platform math errors    the floating-point errors collected for the report
//   platform                the attached display and its input state
// Each lives beside the code that uses it; reset_run_state() puts every one of
// them back to a fresh start, so every test of interactive code starts from the
// same state.
#pragma once

namespace app {

// Every program-wide instance back to that of a freshly started program, before
// the configuration is read: no display attached, no spectrum area, the plain
// start-up spectrum loader, no menu set in the engine, no help viewer, no
// screen-dump or delay hook.
void reset_run_state();

// Wires the parts of the program together as the korvalin executable runs them:
// the spectrum view as the spectrum area, the File and Roi menus, and the
// interactive spectrum loader (selection window and M2D dialog included), and
// the quality-assurance modules of the Qual.Assurance pull-down.
void install_program();

// Qual.Assurance/Efficiency opens the efficiency module.
void wire_quality_assurance_menus();

// The efficiency module with the program's reference database, its menu set and
// the configured degree, residual display and grid.
void efficiency_command(int);

}  // namespace app
