/*
 * Puts the program's shared state back to a fresh start and connects its modules to each other.
 * The modules meet here through menu actions, function hooks and pointers into the program state,
 * so they need not call one another directly. Resetting installs neutral values such as null hooks
 * and the plain spectrum loader; installing then replaces several of them, so a reset after an
 * install undoes that wiring. The small helpers adapt one module's data to the form another
 * expects.
 */
#include "app/run_state.h"

#include "fit/commands/calibration_dialog.h"
#include "fit/commands/eval_module.h"
#include "fit/commands/eval_state.h"
#include "fit/setting_file.h"
#include "nuclide_id/commands/nuclide_commands.h"
#include "platform/input.h"
#include "platform/math_errors.h"
#include "qa/baseline.h"
#include "qa/commands/adc_test_commands.h"
#include "qa/commands/curve_module_commands.h"
#include "qa/commands/nonlinearity_correction_commands.h"
#include "qa/commands/efficiency_commands.h"
#include "qa/commands/efficiency_correction_commands.h"
#include "qa/reference_database.h"
#include "reports/commands/report_commands.h"
#include "shell/main_loop.h"
#include "shell/main_menus.h"
#include "shell/module_menus.h"
#include "shell/program_loop.h"
#include "shell/program_state.h"
#include "shell/spectrum_area.h"
#include "spectrum/commands/spectrum_commands.h"
#include "ui/file_dialog.h"
#include "ui/help.h"
#include "ui/help_viewer.h"
#include "ui/hot_keys.h"
#include "ui/menu_engine.h"
#include "ui/status_line.h"
#include "ui/ui_state.h"
#include "view/spectrum_view.h"
#include "view/view_area.h"
#include "view/view_state.h"

namespace app {

// Hooks and pointers are cleared along with plain state, since one left from an earlier run would
// still call into that run's wiring.
void reset_run_state() {
  platform::attach_display(nullptr);

  shell::reset_program();
  shell::reset_shell_state();
  shell::reset_main_menus();
  shell::reset_module_menus();
  shell::set_spectrum_area(nullptr);
  // This is the plain loader; install_program() later replaces it with the interactive one.
  shell::set_spectrum_loader(shell::load_startup_spectrum);

  ui::reset_menus(nullptr);
  ui::reset_ui_state();
  ui::reset_help();
  ui::set_help_viewer(nullptr);
  ui::reset_help_viewer();
  ui::set_screen_dump(nullptr);
  ui::reset_status_line();
  ui::reset_file_dialog_state();

  view::state() = view::ViewState{};
  spectrum::reset_file_commands();
  qa::reset_adc_test();
  qa::reset_baseline_settings();
  qa::reset_curve_modules();
  qa::reset_nonlinearity_correction_commands();
  qa::reset_efficiency_module();
  qa::reset_efficiency_correction_commands();
  nuclide_id::reset_nuclide_commands();

  fit::reset_eval_state();
  // An empty source drops the lines_near callback together with the copied status and directory.
  fit::set_gamma_line_source(fit::GammaLineSource{});
  fit::set_curve_files_hook(nullptr);
  platform::reset_math_errors();
}

// Has the signature of a menu action, whose number is not needed here. The entry is filled anew on
// each call, so the module starts with the configuration as it stands at that moment.
void efficiency_command(int) {
  const config::Configuration& settings = shell::program().config;
  qa::EfficiencyEntry entry;
  entry.database = &qa::reference_database();
  entry.menus = &shell::efficiency_menu_set();
  entry.configured_degree = settings.degree_of_pol;
  // Follows the numbers the configuration reader stores: 1 is chi, 2 is difference, and anything
  // else shows no residual.
  entry.configured_residual = settings.qa_residual == 1   ? qa::ResidualDisplay::chi
                              : settings.qa_residual == 2 ? qa::ResidualDisplay::difference
                                                          : qa::ResidualDisplay::none;
  entry.configured_grid = settings.qa_grid;
  // Gives the module a way to restore the spectrum screen without depending on the view code.
  entry.redraw_screen = [] {
    view::draw_full_view();
    view::draw_current_page();
  };
  qa::enter_efficiency_module(entry);
}

// The Efficiency entry is looked up by its label; when the menu has none, it is skipped and the
// other modules are still wired.
void wire_quality_assurance_menus() {
  if (ui::MenuItem* efficiency = ui::find_item(shell::main_menu_set(), shell::pulldown_quality, "Efficiency"))
    ui::set_entry_action(*efficiency, efficiency_command, 0);
  qa::wire_adc_test_menus();
  qa::wire_curve_module_menus();
}

// The three entries (Load, On, Off) of the evaluation's Setting pull-down
// `label` opens, or null when there is no such entry.
ui::MenuItem* correction_entries(const char* label) {
  ui::MenuSet& set = shell::eval_menu_set();
  const ui::MenuItem* entry = ui::find_item(set, 1, label);
  // The argument of the found entry is the number of the pull-down it opens, which leads to the
  // items below it.
  return entry == nullptr ? nullptr : ui::pulldown_items(set, entry->argument);
}

// "Eff. corr." is switched by the efficiency commands (switching on needs an
// energy calibration); "Nonlin corr." acts through the program's energy calibration.
void wire_corrections() {
  if (ui::MenuItem* items = correction_entries("Eff. corr.")) {
    qa::attach_efficiency_correction_menu(&items[0], &items[1], &items[2]);
    // The check looks at the calibration each time it is called, so one made after the wiring
    // counts.
    qa::set_efficiency_calibration_check([] { return model::has_energy(shell::program().fit.energy); });
  }
  if (ui::MenuItem* items = correction_entries("Nonlin corr.")) {
    qa::attach_nonlinearity_correction_menu(&items[0], &items[1], &items[2]);
    // Passes the address of the program's own calibration, not a copy, so the correction acts on
    // the one the rest of the program uses.
    qa::set_nonlinearity_calibration(&shell::program().fit.energy);
  }
}

// A setting file's curve files are loaded at once.
void load_setting_curves(const fit::SettingFileRead& read) {
  // An empty name means the setting file gave no curve, and the correction is then left as it is.
  // The results of both reloads are dropped here.
  if (!read.efficiency_file.empty()) (void)qa::reload_efficiency_correction(read.efficiency_file);
  if (!read.nonlinearity_file.empty()) (void)qa::reload_nonlinearity_correction(read.nonlinearity_file);
}

// The Calibration dialog's Tip lists: the reference database as it is loaded.
fit::GammaLineSource database_gamma_lines() {
  // Loaded flag, status and directory are copied now, while lines_near searches the database at
  // the time of its call.
  const qa::ReferenceDatabase& db = qa::reference_database();
  fit::GammaLineSource source;
  source.loaded = db.loaded;
  // Without a line break find() gives npos, and substr() then keeps the whole status.
  source.status = db.status.substr(0, db.status.find('\n'));  // one line beside "Tip:"
  source.directory = db.location;
  source.lines_near = [](double energy, double half) {
    std::vector<std::string> texts;
    (void)qa::lines_near_energy(qa::reference_database(), energy, half, texts);
    return texts;
  };
  return source;
}

void install_program() {
  view::install_view();
  spectrum::wire_file_menus();
  wire_quality_assurance_menus();
  nuclide_id::wire_nuclide_menus();
  shell::set_spectrum_loader(spectrum::load_spectrum_interactive);
  fit::wire_eval_menus();
  // Registers the function itself rather than its result, so the source can be built from the
  // database as it is when asked for.
  fit::set_gamma_line_provider(database_gamma_lines);
  wire_corrections();
  fit::set_curve_files_hook(load_setting_curves);
  reports::wire_report_menus();
}

}  // namespace app
