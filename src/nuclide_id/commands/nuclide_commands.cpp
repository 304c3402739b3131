/*
 * Carries out the module's menu commands on one shared state object that holds the library, the
 * peaks, the settings and the menu labels. Entering checks the spectrum, loads a library, then
 * wires and installs the module's menus; leaving releases the data and restores the former menus.
 * In between, the path runs from a peak list through the analysis to a report on screen, in a file
 * or on a printer. Reports are refused until an analysis is done, and replacing the library
 * withdraws that mark, so results are not printed against a library they were not made with.
 */
#include "nuclide_id/commands/nuclide_commands.h"

#include <cstdio>
#include <cstring>

#include "nuclide_id/commands/nuclide_dialogs.h"
#include "nuclide_id/identification_report.h"
#include "nuclide_id/peak_input.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/report_message.h"
#include "qa/efficiency.h"
#include "qa/peak_list_files.h"
#include "shell/main_menus.h"
#include "shell/math_error_report.h"
#include "shell/module_menus.h"
#include "shell/program_state.h"
#include "ui/file_dialog.h"
#include "ui/help.h"
#include "ui/menu_engine.h"
#include "ui/menu_set.h"
#include "ui/status_line.h"
#include "ui/text_viewer.h"
#include "view/spectrum_view.h"

namespace nuclide_id {

namespace {

void error(const std::string& text) { platform::report_message(platform::message_error, text); }

const char* const viewer_hint = " Press Esc or select Return to quit...";

// Pull-down numbers of the module's set, read from its bar and items so that
// the tables stay the one place that says them.
int bar_pulldown(const char* label) {
  const ui::MenuBarEntry* e = ui::find_bar_entry(shell::nuclide_menu_set(), label);
  return e ? e->argument : -1;
}
// A negative number, which bar_pulldown gives for a label it cannot find, yields nullptr. The
// index must lie within the pull-down.
ui::MenuItem* item(int pulldown, int index) {
  if (pulldown < 0) return nullptr;
  return &ui::pulldown_items(shell::nuclide_menu_set(), pulldown)[index];
}

// The Setting pull-down's first entry shows the method; the Library pull-down's
// first entry the library's base name.
void set_method_label(const char* name) {
  // The label buffer has 16 bytes, so 7 characters fit after "Method: " and snprintf cuts the
  // rest. The blank after "NAA" makes that name as long as "PGAA".
  NuclideState& g = nuclide_state();
  std::snprintf(g.method_label, sizeof g.method_label, "Method: %s", name);
  if (ui::MenuItem* i = item(bar_pulldown("Setting"), 0)) i->label = g.method_label;
}
void set_info_label() {
  NuclideState& g = nuclide_state();
  // The name is padded or cut to exactly 8 characters, so the label keeps its width: "Standard"
  // fits as it is, "Lab" gets five blanks.
  std::snprintf(g.info_label, sizeof g.info_label, "Info: %-8.8s", g.library_base.c_str());
  if (ui::MenuItem* i = item(bar_pulldown("Library"), 0)) i->label = g.info_label;
}

// Library path, directory and base name from a full path.
void take_library_path(const std::string& path) {
  NuclideState& g = nuclide_state();
  g.library_path = path;
  g.library_dir = platform::append_slash(platform::directory_of(path));
  std::string base = platform::file_name_of(path);
  // The last dot is searched in the file name alone, so dots in directory names do no harm;
  // "my.lib.BHL" gives "my.lib".
  const std::size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.erase(dot);
  g.library_base = base;
}

void standard_library() {
  const std::string& dir = shell::program().startup.program_directory;
  std::string path = platform::find_program_file(dir, "Standard.BHL");
  // When the search finds nothing, the state still gets a full path in the program directory, and
  // the outcome is left to the load in ensure_library.
  if (path.empty()) path = platform::append_slash(dir) + "Standard.BHL";
  take_library_path(path);
}

void redraw_screen() {
  ui::draw_menu_bar();
  view::recompute_scale(true);
}

// A channel must hold at least 2 counts to matter: a spectrum of nothing but zeros and ones is
// treated as empty. With the dual option only the selected half is looked at.
bool has_counts(const model::Spectrum& s) {
  for (int c = 0; c < s.channels; ++c)
    if (model::channel_count(s, c) > 1) return true;
  return false;
}

// Wires every entry of the module's set to its command.
void wire_module_menus() {
  // The item numbers below are positions in the menu tables, so moving an entry there means
  // changing its number here as well.
  ui::MenuSet& set = shell::nuclide_menu_set();
  const int file = bar_pulldown("File"), setting = bar_pulldown("Setting"), report = bar_pulldown("Report"),
            library = bar_pulldown("Library");
  const int method = ui::pulldown_items(set, setting)[0].argument;  // "Method: ..." opens the method pull-down
  // Entry 0 of Report likewise carries the number of a further pull-down, the one with the two
  // file formats. Neither entry 0 gets a command below, since its argument is needed to open that
  // pull-down.
  const int report_file = ui::pulldown_items(set, report)[0].argument;
  ui::set_entry_action(*item(file, 0), load_peaklist_command);
  ui::set_entry_action(*item(file, 1), nuclide_return_command);
  ui::set_entry_action(*item(method, 0), method_command, method_naa_thermal);
  ui::set_entry_action(*item(method, 1), method_command, method_pgaa);
  ui::set_entry_action(*item(setting, 1), measurement_command);
  ui::set_entry_action(*item(setting, 2), nuclide_range_command);
  ui::set_entry_action(*item(setting, 3), parameters_command);
  ui::set_entry_action(*item(setting, 4), report_settings_command);
  ui::set_entry_action(*item(setting, 5), load_settings_command);
  ui::set_entry_action(*item(setting, 6), save_settings_command);
  if (ui::MenuBarEntry* analyze = ui::find_bar_entry(set, "Analyze")) ui::set_entry_action(*analyze, analyze_command);
  ui::set_entry_action(*item(report_file, 0), report_file_command, 0);
  ui::set_entry_action(*item(report_file, 1), report_file_command, 1);
  ui::set_entry_action(*item(report, 1), report_screen_command);
  ui::set_entry_action(*item(report, 2), report_printer_command);
  ui::set_entry_action(*item(library, 0), library_info_command);
  ui::set_entry_action(*item(library, 1), load_custom_library_command);
  ui::set_entry_action(*item(library, 2), browse_library_command, 0);
  ui::set_entry_action(*item(library, 3), browse_library_command, 1);
}

// Gathers the names and times afresh for each report. An efficiency correction switched on or off
// since the analysis therefore shows in the next report without a new analysis.
ReportContext report_context() {
  const NuclideState& g = nuclide_state();
  const model::Spectrum& s = shell::program().spectrum;
  ReportContext c;
  c.spectrum_name = s.display_name;
  c.spectrum_title = s.title;
  c.dual = s.dual;
  c.peak_list_name = platform::file_name_of(g.peak_list_path);
  if (g.measurement.has_nonlinearity_name) c.nonlinearity_name = g.measurement.nonlinearity_name;
  // The evaluation's efficiency correction, when it is loaded and on: the report
  // names it and gives m*.
  if (qa::efficiency_correction().is_on()) c.efficiency_name = qa::efficiency_correction().file_name();
  c.true_time = g.measurement.true_time;
  c.when = local_now();
  return c;
}

// Both conditions are needed because write_report hands the library to the writer together with
// the results.
bool analysis_done() {
  if (nuclide_state().id.done && nuclide_state().library.loaded()) return true;
  error("Sorry, you must make an analysis first!");
  return false;
}

// The writer into `target`; its failure is told first as the writer's own.
bool write_report(const std::string& target, bool csv) {
  NuclideState& g = nuclide_state();
  if (write_identification_report(target, g.id, g.library, g.settings, report_context(), csv)) return true;
  error("Cannot open temp file for analysis!");
  return false;
}

void after_line_matching() { view::recompute_scale(true); }

}  // namespace

// The object is built at the first call. The settings dialogs reach the same instance through this
// function, so a change made there is seen by the next command.
NuclideState& nuclide_state() {
  static NuclideState g;
  return g;
}

void reset_nuclide_commands() {
  NuclideState& g = nuclide_state();
  // Unloading must come before the assignment, which overwrites the library object that
  // unload_library works on.
  unload_library(g.library);
  g = NuclideState{};
  set_status_hook(nullptr);
}

void wire_nuclide_menus() {
  ui::MenuItem* entry = ui::find_item(shell::main_menu_set(), shell::pulldown_options, "Nuclide ID");
  if (entry) ui::set_entry_action(*entry, nuclide_id_command);
}

// The header stores hundredths of a second: 12345 gives 123.45 s.
double spectrum_live_time() { return shell::program().spectrum.header.live_time_cs() / 100.0; }

// Returns at once when the loaded library is of the current method, leaving the results alone.
// Only the kind is compared, not the path, so a caller that changes library_path must unload the
// library first or the old one stays in use.
bool ensure_library() {
  NuclideState& g = nuclide_state();
  if (g.library.loaded() && g.library.kind == g.method) return true;
  // Cleared before the load, so the earlier results stay withdrawn even when the load fails.
  g.id.done = false;
  return load_library(g.library, g.library_path, g.method, shell::program().startup.temp_directory,
                      g.id.peaks_loaded, g.settings.lower, g.settings.upper);
}

void nuclide_id_command(int) {
  NuclideState& g = nuclide_state();
  const model::Spectrum& s = shell::program().spectrum;
  if (!has_counts(s)) {
    error("Please load a spectrum before starting NuclidID!");
    return;
  }
  // Counts in memory are not enough; the spectrum must also have a path to a file that still
  // exists.
  if (s.path.empty() || !platform::file_exists(s.path)) {
    error("Please load this spectrum again before start NuclidID!");
    return;
  }
  // Set before the library is loaded so that status texts sent during the load can reach the
  // status line; an empty text clears it.
  set_status_hook([](const std::string& text) {
    if (text.empty())
      ui::clear_status();
    else
      ui::show_status(text);
  });
  release_peaks(g.id);
  g.peak_list_path.clear();
  g.peak_list_base.clear();
  unload_library(g.library);
  standard_library();
  // ensure_library loads the sublibrary of g.method, so the method and the library path have to be
  // set before it is called.
  g.method = method_naa_thermal;
  // On failure only the hook has to be undone here, as neither the help context nor the menus have
  // been touched yet.
  if (!ensure_library()) {
    set_status_hook(nullptr);
    return;
  }
  g.settings = IdentificationSettings{};
  g.spectrum_accepted = true;
  // Saved before it is overwritten; nuclide_return_command puts it back.
  g.saved_help = ui::help_context();
  ui::set_help_context(nuclide_help_topic);
  g.active = true;
  // Commands and labels are put into the set before it is installed, so it first appears complete.
  wire_module_menus();
  set_method_label("NAA ");
  set_info_label();
  ui::install_menu_set(shell::nuclide_menu_set());
}

void nuclide_return_command(int) {
  NuclideState& g = nuclide_state();
  set_method_label("<none>");
  release_peaks(g.id);
  unload_library(g.library);
  g.active = false;
  g.spectrum_accepted = false;
  g.method = method_none;
  ui::set_help_context(g.saved_help);
  set_status_hook(nullptr);
  ui::restore_menu_set();
  // Has to follow restore_menu_set, so that the bar drawn is the restored one and not the
  // module's.
  redraw_screen();
}

void method_command(int method) {
  NuclideState& g = nuclide_state();
  // Epithermal and fast NAA are run as thermal NAA, so the rest of the module meets only the
  // thermal code for NAA.
  if (method == method_naa_epithermal || method == method_naa_fast) method = method_naa_thermal;
  // Unloaded even when the same method is chosen again, which forces ensure_library to read the
  // library anew.
  unload_library(g.library);
  g.id.done = false;
  g.method = method;
  if (!ensure_library()) return;
  set_method_label(method == method_pgaa ? "PGAA" : "NAA ");
  // A change of method turns all report sections back on, whatever was chosen in the report
  // settings.
  g.settings.sections.fill(true);
}

void load_peaklist_command(int) {
  NuclideState& g = nuclide_state();
  ui::GSheet kinds;
  const auto& texts = qa::peak_file_type_texts();
  kinds.append(texts[0]);
  kinds.append(texts[1]);
  std::string path;
  int chosen = 0;
  if (ui::open_file_dialog("SELECT PEAKLIST TO ANALIZE", path, "*.pkl", nuclide_help_topic, 0, &kinds, 0, &chosen) != 0)
    return;
  // The index follows the order of the two appended texts: 1 is the second, sho, and anything else
  // means pkl.
  const qa::PeakFileKind kind = chosen == 1 ? qa::PeakFileKind::sho : qa::PeakFileKind::pkl;
  PeakListInput input;
  const PeakInputStatus read = read_identification_peaks(path, kind, input);
  if (read == PeakInputStatus::unreadable) {
    error("Cannot open peak position file!");
    return;
  }
  // Only the unreadable status gets a message here; other results short of loaded end the command
  // quietly.
  if (read != PeakInputStatus::loaded) return;
  // prepare_peaks takes the library as input, so it must be there first.
  if (!ensure_library()) return;
  if (!prepare_peaks(g.id, input.peaks, input.measurement.live_time, g.settings, g.library)) {
    error("Low memory - cannot load peaklist!");
    return;
  }
  // Names and measurement data are taken over only once the peaks are prepared, so a refused list
  // does not put its name on later reports.
  g.measurement = input.measurement;
  g.peak_list_path = path;
  std::string base = platform::file_name_of(path);
  const std::size_t dot = base.rfind('.');
  g.peak_list_base = dot == std::string::npos ? base : base.substr(0, dot);
}

void analyze_command(int) {
  NuclideState& g = nuclide_state();
  if (!ensure_library()) return;
  if (!g.spectrum_accepted || !g.id.peaks_loaded) {
    error("Please load a peaklist before analysis!");
    return;
  }
  // Floating-point errors of the identification are shown afterwards in one report.
  shell::start_math_error_watch();
  // The live time passed here comes from the spectrum header, whereas prepare_peaks was given the
  // one from the peak list.
  run_analysis(g.id, g.library, g.settings, spectrum_live_time(), after_line_matching);
  (void)shell::show_math_error_report();
}

void report_screen_command(int) {
  NuclideState& g = nuclide_state();
  if (!analysis_done()) return;
  ui::show_status("Creating report...");
  const std::optional<std::string> temp = platform::make_numbered_temp_file(shell::program().startup.temp_directory, ".nur");
  if (!temp) {
    ui::clear_status();
    error("Cannot create temp file for analysis!");
    error("Error creating temporary report file!");
    return;
  }
  const bool written = write_report(*temp, false);
  ui::clear_status();
  if (written) {
    char title[96];
    std::snprintf(title, sizeof title, " Nuclide identification of %s (%s)", platform::file_name_of(g.peak_list_path).c_str(),
                  method_name(g.library.kind));
    // Starts as escape, so the save dialog opens only when the viewer reports its second button.
    ui::ViewerExit how = ui::ViewerExit::escape;
    ui::view_text_file(ui::text_mode_80x50, *temp, title, " Return ", " Report ", viewer_hint, &how);
    std::remove(temp->c_str());
    redraw_screen();
    // " Report " offers to keep what was shown: the long report into a file.
    if (how == ui::ViewerExit::second_button) report_file_command(0);
    return;
  }
  error("Error creating temporary report file!");
  std::remove(temp->c_str());
  redraw_screen();
}

void report_file_command(int csv) {
  NuclideState& g = nuclide_state();
  if (!analysis_done()) return;
  // The peak list "run1.pkl" proposes "run1.nur" or "run1.csv"; without a base name the dialog
  // starts empty.
  std::string path = g.peak_list_base.empty() ? "" : g.peak_list_base + (csv ? ".csv" : ".nur");
  if (ui::save_file_dialog("SPECIFY REPORT FILE", path, csv ? "*.csv" : "*.nur", nuclide_help_topic) != 0) return;
  ui::show_status("Saving report...");
  const bool ok = write_report(path, csv != 0);
  ui::clear_status();
  if (!ok) error("Sorry, I/O error on report file!");
}

void report_printer_command(int) {
  if (!analysis_done()) return;
  const int port = shell::program().config.printer_port;
  ui::show_status("Printing report...");
  // Printing uses the ordinary report writer with a device name as its target: port 1 gives
  // "LPT1".
  const bool ok = write_report("LPT" + std::to_string(port), false);
  ui::clear_status();
  if (!ok) error("Sorry, I/O error printing report on LPT" + std::to_string(port) + "!");
}

void library_info_command(int) {
  if (!ensure_library()) return;
  library_info_dialog(nuclide_state().library, nuclide_state().library_base);
}

void load_custom_library_command(int) {
  NuclideState& g = nuclide_state();
  ui::GSheet kinds;
  kinds.append("BHL Binary Korvalin Library");
  std::string path = g.library_dir + "*";
  if (ui::open_file_dialog("SELECT BINARY KORVALIN LIBRARY", path, path, nuclide_help_topic, 0, &kinds, 0) != 0)
    return;
  take_library_path(path);
  set_info_label();
  // Needed because ensure_library would otherwise keep the old library, whose kind still matches
  // the method.
  unload_library(g.library);
  g.id.done = false;
  (void)ensure_library();
}

void browse_library_command(int by_energies) {
  NuclideState& g = nuclide_state();
  // Goes by the kind of the library in the state, not by the chosen method; for other kinds the
  // command ends without a message.
  const int kind = g.library.kind;
  if (kind != method_naa_thermal && kind != method_pgaa) return;
  const std::string name = kind == method_pgaa ? "PGAA" : "NAA";
  const std::string ext = by_energies ? ".HLE" : ".HLL";
  // The lists are looked for beside the library in use, so a custom library needs its own; PGAA by
  // energies looks for "PGAA.HLE".
  std::string path = platform::find_file_any_case(g.library_dir, name + ext);
  if (path.empty()) {
    error("Sorry, " + name + ext + " not found!");
    return;
  }
  char title[96];
  // The version is printed in hexadecimal, the minor part with two digits: 1 and 10 would show as
  // 1.0A.
  std::snprintf(title, sizeof title, " %s library list by %s - Library Version %x.%02X", name.c_str(),
                by_energies ? "energies" : "nuclides", library_version_major, library_version_minor);
  ui::view_text_file(ui::text_mode_80x50, path, title, " Return ", "", viewer_hint);
  redraw_screen();
}

}  // namespace nuclide_id
