/*
 * Defines the menu bars and pull-downs of six modules as constant tables and keeps a changeable
 * copy of each. A Tables object ties a module's copies to the menu set that points into them, and
 * the accessors hand out that set by reference. Wiring an action through the set therefore changes
 * the module's copy, while the constant table stays as the source for a reset. Within a module, an
 * enum numbers the pull-downs, and both the opening entries and the order of the table rows depend
 * on it.
 */
#include "shell/module_menus.h"

#include <array>

#include "shell/main_menus.h"

namespace shell {

namespace {

using ui::bar_entry;
using ui::menu_item;
using ui::MenuBarEntry;
using ui::MenuItem;

constexpr ui::MenuAction off = ui::disabled_action;
constexpr ui::MenuAction open = ui::open_pulldown_action;
// The evaluation's Setting pull-down uses all nine slots, so one more entry there needs a larger
// value.
constexpr std::size_t slots = 9;
using Pulldown = std::array<MenuItem, slots>;

// The tables of one set, with their pristine copy for resetting.
template <std::size_t B, std::size_t P>
struct Tables {
  // The members are initialized in the order they are declared, so the two references must come
  // before the copies made from them, and the copies before the set that takes their addresses.
  const std::array<MenuBarEntry, B>& initial_bar;
  const std::array<Pulldown, P>& initial_pulldowns;
  std::array<MenuBarEntry, B> bar = initial_bar;
  std::array<MenuItem, P * slots> items = ui::flatten_pulldowns(initial_pulldowns);
  // The set points into this very object. A copy of a Tables object would have a set still
  // pointing at the original's arrays, so use it by reference.
  ui::MenuSet set{bar.data(), static_cast<int>(B), items.data(), static_cast<int>(P), static_cast<int>(slots)};
  // Overwrites the contents in place, which keeps the set's pointers valid. The set itself is not
  // touched.
  void reset() {
    bar = initial_bar;
    items = ui::flatten_pulldowns(initial_pulldowns);
  }
};

// Output pull-down shared by the report entries: File, Screen, Printer.
constexpr Pulldown output_targets = {menu_item("File", 'F', off, 0, 0), menu_item("Screen", 'S', off, 0, 0),
                                     menu_item("Printer", 'P', off, 0, 0)};
// These shared pull-downs are copied by value into the tables that use them. Here the evaluation
// gets two separate copies, for Nonlin corr. and Eff. corr., so wiring Load in one leaves the
// other alone. On and Off both begin with O, hence the letters n and f.
constexpr Pulldown load_on_off = {menu_item("Load", 'L', off, 0, 0), menu_item("On", 'n', off, 0, 0),
                                  menu_item("Off", 'f', off, 0, 0)};
// Used by the efficiency, nonlinearity and resolution sets, as is the grid pull-down.
constexpr Pulldown residual = {menu_item("None", 'N', off, 0, 0), menu_item("Chi", 'C', off, 0, 0),
                               menu_item("Difference", 'D', off, 0, 0)};
constexpr Pulldown grid = {menu_item("On", 'n', off, 0, 0), menu_item("Off", 'f', off, 0, 0)};
// Used by the ADC test and by the nonlinearity set.
constexpr Pulldown baseline = {menu_item("Optimum", 'O', off, 0, 0), menu_item("Linear fit", 'L', off, 0, 0),
                               menu_item("User defined", 'U', off, 0, 0)};
constexpr Pulldown short_csv = {menu_item("Short", 'S', off, 0, 0), menu_item("CSV", 'C', off, 0, 0)};
// The File pull-down of the efficiency, nonlinearity and resolution sets. Their bars have no
// Return entry; it is the last item here. Save as takes the letter a because Save has S.
constexpr Pulldown curve_file = {menu_item("New", 'N', off, 0, 0), menu_item("Open", 'O', off, 0, 0),
                                 menu_item("Save", 'S', off, 0, 0), menu_item("Save as", 'a', off, 0, 0),
                                 menu_item("Return", 'R', off, 0, 0)};
constexpr Pulldown peak_list_short = {menu_item("PeakList", 'P', off, 0, 0), menu_item("Short", 'S', off, 0, 0)};
constexpr Pulldown peak_list_short_ptf = {menu_item("PeakList", 'P', off, 0, 0), menu_item("Short", 'S', off, 0, 0),
                                          menu_item("Sampo PTF", 'a', off, 0, 0)};

// --- evaluation ---
enum EvalPulldown { e_return, e_setting, e_fit, e_advance, e_report, e_logbook, e_help, e_fine_tune, e_nonlin,
                    // The first seven values follow the positions of the bar entries, and the rest
                    // are pull-downs opened from other pull-downs. The last name is not a
                    // pull-down but their count, 13, so new ones must go before it.
                    e_eff, e_dual, e_peak_list, e_short, eval_pulldowns };
// For Help the topic appears twice: first as the argument passed to help_command, then as the help
// topic of the entry itself. Report takes the letter e because Return has R.
constexpr std::array<MenuBarEntry, 7> eval_bar = {{
    bar_entry("Return", 'R', off, 0, 0), bar_entry("Setting", 'S', open, e_setting, 0),
    bar_entry("Fit", 'F', off, 0, 0), bar_entry("Advance", 'A', off, 0, 0),
    bar_entry("Report", 'e', open, e_report, 0), bar_entry("Logbook", 'L', open, e_logbook, 0),
    bar_entry("Help", 'H', help_command, 11, 11),
}};
// Rows stand in the order of EvalPulldown, with an empty row for a bar entry that opens nothing.
// Fine Tune, for example, opens e_fine_tune = 7, the eighth row, with Sigma, Peak and Background.
constexpr std::array<Pulldown, eval_pulldowns> eval_pulldown_table = {{
    {}, 
    {menu_item("Load *.set", 'L', off, 0, 0), menu_item("Save *.set", 'S', off, 0, 0),
     menu_item("Calibration", 'C', off, 0, 0), menu_item("Fine Tune", 'T', open, e_fine_tune, 0),
     menu_item("Experts", 'E', off, 0, 0), menu_item("Nonlin corr.", 'N', open, e_nonlin, 0),
     menu_item("Eff. corr.", 'f', open, e_eff, 0),
     menu_item("Dual opt.", 'D', off, e_dual, 0),  // opens e_dual only with the dual option
     menu_item("cnt/cps", 'p', off, 0, 0)},
    {},
    {},
    {menu_item("PeakList", 'P', open, e_peak_list, 0), menu_item("Short", 'S', open, e_short, 0),
     menu_item("Sampo PTF&SPE", 'a', off, 0, 0), menu_item("CSV", 'C', off, 0, 0)},
    {menu_item("Region", 'R', off, 0, 0), menu_item("Peak", 'P', off, 0, 0)},
    {},
    {menu_item("Sigma", 'S', off, 0, 0), menu_item("Peak", 'P', off, 0, 0), menu_item("Background", 'B', off, 0, 0)},
    load_on_off,
    load_on_off,
    {menu_item("Corrected", 'C', off, 1, 0), menu_item("Uncorrected", 'U', off, 2, 0)},
    output_targets,
    output_targets,
}};

// --- ADC test ---
enum AdcPulldown { a_return, a_setting, a_linearity, a_help, a_baseline, adc_pulldowns };
// Four bar entries match the enum values 0 to 3; a_baseline = 4 has no bar entry of its own.
constexpr std::array<MenuBarEntry, 4> adc_bar = {{
    bar_entry("Return", 'R', off, 0, 0), bar_entry("Setting", 'S', open, a_setting, 0),
    bar_entry("Linearity", 'L', open, a_linearity, 0), bar_entry("Help", 'H', help_command, 19, 19),
}};
// The shared baseline pull-down is the fifth row, reached through Setting and then Baseline.
constexpr std::array<Pulldown, adc_pulldowns> adc_pulldown_table = {{
    {},
    {menu_item("Region", 'R', off, 0, 0), menu_item("Baseline", 'B', open, a_baseline, 0)},
    {menu_item("Differential", 'D', off, 0, 0), menu_item("Integral", 'I', off, 0, 0)},
    {},
    baseline,
}};

// --- efficiency ---
enum EffPulldown { f_file, f_setting, f_dataset, f_calculate, f_report, f_help, f_residual, f_grid,
                   // Values 0 to 5 match the bar, and the remaining four are further pull-downs,
                   // which makes the count 10.
                   f_peak_list_ptf, f_peak_list, efficiency_pulldowns };
constexpr std::array<MenuBarEntry, 6> efficiency_bar = {{
    bar_entry("File", 'F', open, f_file, 0), bar_entry("Setting", 'S', open, f_setting, 0),
    bar_entry("DataSet", 'D', open, f_dataset, 0), bar_entry("Calculate", 'C', off, 0, 0),
    bar_entry("Report", 'e', open, f_report, 0), bar_entry("Help", 'H', help_command, 52, 52),
}};
// The empty rows belong to Calculate and Help. They must stay, since removing one would shift the
// numbers of the rows after it: without the Calculate row, Report would open an empty pull-down.
constexpr std::array<Pulldown, efficiency_pulldowns> efficiency_pulldown_table = {{
    curve_file,
    {menu_item("Polynomial", 'P', off, 0, 0), menu_item("Peak matching", 'm', off, 0, 0),
     menu_item("Residual", 'R', open, f_residual, 0), menu_item("Grid", 'G', open, f_grid, 0)},
    {menu_item("Load", 'L', off, 0, 0), menu_item("Load Abs.", 'A', off, 0, 0), menu_item("Remove", 'R', off, 0, 0)},
    {},
    short_csv,
    {},
    residual,
    grid,
    peak_list_short_ptf,  // held in the tables; no entry of the initial tables opens these two
    peak_list_short,
}};

// --- nonlinearity ---
enum LinPulldown { l_file, l_setting, l_dataset, l_calculate, l_report, l_help, l_baseline, l_residual, l_grid,
                   // Baseline comes between Help and Residual here, so Residual is 7 and Grid is
                   // 8, against 6 and 7 in the efficiency set. The numbers of one set cannot be
                   // used in another.
                   l_peak_list_ptf, nonlinearity_pulldowns };
// Report can use the letter R here, as no other entry of this bar has it.
constexpr std::array<MenuBarEntry, 6> nonlinearity_bar = {{
    bar_entry("File", 'F', open, l_file, 0), bar_entry("Setting", 'S', open, l_setting, 0),
    bar_entry("DataSet", 'D', open, l_dataset, 0), bar_entry("Calculate", 'C', off, 0, 0),
    bar_entry("Report", 'R', open, l_report, 0), bar_entry("Help", 'H', help_command, 33, 33),
}};
// Setting leads to three nested pull-downs, Baseline, Residual and Grid, in rows 6 to 8.
constexpr std::array<Pulldown, nonlinearity_pulldowns> nonlinearity_pulldown_table = {{
    curve_file,
    {menu_item("Polynomial", 'P', off, 0, 0), menu_item("Peak Match", 'M', off, 0, 0),
     menu_item("Baseline", 'B', open, l_baseline, 0), menu_item("Residual", 'R', open, l_residual, 0),
     menu_item("Grid", 'G', open, l_grid, 0)},
    {menu_item("Load", 'L', off, 0, 0), menu_item("Remove", 'R', off, 0, 0)},
    {},
    short_csv,
    {},
    baseline,
    residual,
    grid,
    peak_list_short_ptf,  // held in the tables; no initial entry opens it
}};

// --- resolution ---
enum FwhmPulldown { r_file, r_setting, r_dataset, r_report, r_help, r_y_scale, r_residual, r_grid, r_peak_list,
                    // This set has no Calculate entry, so Report is 3 and Help is 4, one less than
                    // in the two curve modules above.
                    resolution_pulldowns };
constexpr std::array<MenuBarEntry, 5> resolution_bar = {{
    bar_entry("File", 'F', open, r_file, 0), bar_entry("Setting", 'S', open, r_setting, 0),
    bar_entry("DataSet", 'D', open, r_dataset, 0), bar_entry("Report", 'e', open, r_report, 0),
    bar_entry("Help", 'H', help_command, 134, 134),
}};
// Report is the fourth row and the only empty row is that of Help. Y-scale opens row 5, which this
// set alone has.
constexpr std::array<Pulldown, resolution_pulldowns> resolution_pulldown_table = {{
    curve_file,
    {menu_item("Identification", 'I', off, 0, 0), menu_item("Y-scale", 'Y', open, r_y_scale, 0),
     menu_item("Residual", 'R', open, r_residual, 0), menu_item("Grid", 'G', open, r_grid, 0)},
    {menu_item("Load Sets", 'S', off, 0, 0), menu_item("Load Each", 'E', off, 0, 0),
     menu_item("Remove", 'R', off, 0, 0)},
    short_csv,
    {},
    {menu_item("Squared", 'S', off, 0, 0), menu_item("Linear", 'L', off, 0, 0)},
    residual,
    grid,
    peak_list_short,  // held in the tables; no initial entry opens it
}};

// --- nuclide identification ---
enum NucPulldown { n_file, n_setting, n_analyze, n_report, n_library, n_help, n_method, n_report_file,
                   // n_report is the bar's Report pull-down; n_report_file is the one that its
                   // File item opens, with the choice of Long or CSV.
                   nuclide_pulldowns };
constexpr std::array<MenuBarEntry, 6> nuclide_bar = {{
    bar_entry("File", 'F', open, n_file, 0), bar_entry("Setting", 'S', open, n_setting, 0),
    bar_entry("Analyze", 'A', off, 0, 0), bar_entry("Report", 'e', open, n_report, 0),
    bar_entry("Library", 'L', open, n_library, 0), bar_entry("Help", 'H', help_command, 154, 154),
}};
// Return is the second item of this set's own File pull-down, which does not use curve_file. Three
// levels are chained here: Report opens row 3, whose File item opens row 7.
constexpr std::array<Pulldown, nuclide_pulldowns> nuclide_pulldown_table = {{
    {menu_item("Load peaklist", 'p', off, 0, 0), menu_item("Return", 'R', off, 0, 0)},
    {menu_item("Method: <none>", 'M', open, n_method, 0), menu_item("Measurement", 'e', off, 0, 0),
     menu_item("Nuclides", 'N', off, 0, 0), menu_item("Parameters", 'P', off, 0, 0),
     menu_item("Report", 'R', off, 0, 0), menu_item("Load *.NUS", 'L', off, 0, 0),
     menu_item("Save *.NUS", 'S', off, 0, 0)},
    {},
    {menu_item("File", 'F', open, n_report_file, 0), menu_item("Screen", 'S', off, 0, 0),
     menu_item("Printer", 'P', off, 0, 0)},
    {menu_item("Info: ........", 'I', off, 0, 0), menu_item("Load custom library", 'L', off, 0, 0),
     menu_item("Browse by nuclides", 'n', off, 0, 0), menu_item("Browse by energies", 'e', off, 0, 0)},
    {},
    {menu_item("NAA", 'N', off, 0, 0), menu_item("PGAA", 'P', off, 0, 0)},
    {menu_item("Long", 'L', off, 0, 0), menu_item("CSV", 'C', off, 0, 0)},
}};

// The template arguments must equal the lengths of the two constant tables, or the references will
// not bind and the code does not compile. The pull-down count comes from the enum, so adding a
// value without its row leaves an empty row at the end.
Tables<7, eval_pulldowns> eval{eval_bar, eval_pulldown_table};
Tables<4, adc_pulldowns> adc{adc_bar, adc_pulldown_table};
Tables<6, efficiency_pulldowns> efficiency{efficiency_bar, efficiency_pulldown_table};
Tables<6, nonlinearity_pulldowns> nonlinearity{nonlinearity_bar, nonlinearity_pulldown_table};
Tables<5, resolution_pulldowns> resolution{resolution_bar, resolution_pulldown_table};
Tables<6, nuclide_pulldowns> nuclide{nuclide_bar, nuclide_pulldown_table};

}  // namespace

ui::MenuSet& eval_menu_set() { return eval.set; }
ui::MenuSet& adc_test_menu_set() { return adc.set; }
ui::MenuSet& efficiency_menu_set() { return efficiency.set; }
ui::MenuSet& nonlinearity_menu_set() { return nonlinearity.set; }
ui::MenuSet& resolution_menu_set() { return resolution.set; }
ui::MenuSet& nuclide_menu_set() { return nuclide.set; }

// Drops the actions wired since the start, so a module must wire its commands again afterwards. A
// new set has to be added here by hand.
void reset_module_menus() {
  eval.reset();
  adc.reset();
  efficiency.reset();
  nonlinearity.reset();
  resolution.reset();
  nuclide.reset();
}

}  // namespace shell
