/*
 * Connects the report menu entries to the report writers. A command first checks that there is
 * something to report, then gathers the inputs from the program state and the evaluation log, and
 * passes them to the writer for its destination. Screen reports take a detour through a temporary
 * text file that the viewer displays. wire_report_menus has to run before the entries do anything.
 */
#include "reports/commands/report_commands.h"

#include <cstdio>
#include <ctime>

#include "fit/commands/eval_module.h"
#include "fit/commands/eval_state.h"
#include "platform/paths.h"
#include "platform/report_message.h"
#include "qa/efficiency.h"
#include "qa/nonlinearity.h"
#include "shell/module_menus.h"
#include "shell/program_state.h"
#include "ui/file_dialog.h"
#include "ui/menu_set.h"

namespace reports {

namespace {

// The log holds a region and a fitted peak.
bool something_to_report() {
  // Preset peaks do not count, so a log with regions but only presets in the peak list yields no
  // report.
  if (fit::eval().log.regions().empty()) return false;
  for (const model::PeakEntry& e : shell::program().peaks.entries())
    if (!e.is_preset()) return true;
  return false;
}

// "SPECIFY REPORT FILE" with `mask`; empty when cancelled.
std::string report_file(const char* mask) {
  std::string path;
  if (ui::save_file_dialog("SPECIFY REPORT FILE", path, mask, report_help_topic) != ui::dialog_accepted) return {};
  return path;
}

// Any destination other than file or screen goes to the printer. A cancelled file dialog gives an
// empty path and ends the command without writing.
void text_report(TextReport kind, int destination) {
  if (!something_to_report()) return;
  ReportInputs in = program_report_inputs();
  const shell::ProgramState& p = shell::program();
  switch (destination) {
    case to_file: {
      const std::string path =
          report_file(kind == TextReport::peak_list ? "*.pkl" : kind == TextReport::short_list ? "*.sho" : "*.csv");
      if (!path.empty()) (void)write_report_file(kind, in, path);
      break;
    }
    case to_screen:
      (void)show_screen_report(kind, in, p.startup.temp_directory);
      // The viewer uses a text mode of its own, so a region that was on display is shown again
      // afterwards.
      if (fit::eval().showing_region) fit::view_region();
      break;
    default:
      (void)print_report(kind, in, p.config.printer_port);
      break;
  }
}

}  // namespace

// When writing the temporary file fails, its status is returned, the viewer is not opened and exit
// is left as it was.
ReportStatus show_report_on_screen(TextReport kind, ReportInputs& in, const std::string& temp_dir,
                                   ui::ViewerExit* exit) {
  std::string temp_path;
  const ReportStatus status = write_screen_report(kind, in, temp_dir, temp_path);
  if (status != ReportStatus::written) return status;
  ui::ViewerExit how = ui::ViewerExit::escape;
  const int shown = ui::view_text_file(ui::text_mode_80x50, temp_path, screen_report_title, " Return ", " Full report ",
                                       screen_report_hint, &how);
  // Deleted before the viewer's result is examined, so the error path leaves no file behind
  // either.
  std::remove(temp_path.c_str());
  if (exit != nullptr) *exit = how;
  if (shown != ui::view_done) {
    platform::report_message(platform::message_error, "Sorry, I/O error on temporary file!");
    return ReportStatus::io_error;
  }
  return ReportStatus::written;
}

ReportStatus show_screen_report(TextReport kind, ReportInputs& in, const std::string& temp_dir) {
  ui::ViewerExit how = ui::ViewerExit::escape;
  const ReportStatus status = show_report_on_screen(kind, in, temp_dir, &how);
  // The second viewer opens after the first has closed and its file is gone. It gets no exit
  // pointer, so its own second button leads nowhere further.
  if (status == ReportStatus::written && how == ui::ViewerExit::second_button && kind == TextReport::short_list)
    return show_report_on_screen(TextReport::peak_list, in, temp_dir);
  return status;
}

// Values are given by position and must follow the order of the ReportInputs members. The
// nonlinearity file name is empty while that correction is off, and the report time is the moment
// of this call.
ReportInputs program_report_inputs() {
  shell::ProgramState& p = shell::program();
  fit::EvalState& ev = fit::eval();
  return ReportInputs{p.spectrum,
                      ev.log,
                      p.peaks,
                      p.fit.energy,
                      p.fit.settings,
                      qa::efficiency_correction(),
                      qa::nonlinearity_correction().is_on() ? qa::nonlinearity_correction().file_name() : "",
                      platform::file_name_of(ev.log.path()),
                      p.config.weight_line,
                      std::time(nullptr)};
}

void peak_list_report_command(int destination) { text_report(TextReport::peak_list, destination); }
void short_report_command(int destination) { text_report(TextReport::short_list, destination); }
void csv_report_command(int) { text_report(TextReport::csv, to_file); }

// The int is there because menu actions carry an argument; this command has no choice of
// destination.
void sampo_report_command(int) {
  if (!something_to_report()) return;
  const std::string path = report_file("*.ptf");
  if (path.empty()) return;
  ReportInputs in = program_report_inputs();
  (void)write_sampo_report(in, path);
}

void wire_report_menus() {
  ui::MenuSet& set = shell::eval_menu_set();
  ui::MenuItem* report = ui::pulldown_items(set, 4);
  ui::set_entry_action(report[2], sampo_report_command, 0);
  ui::set_entry_action(report[3], csv_report_command, 0);
  // The item's position doubles as its ReportDestination value, so item 1 of either submenu means
  // the screen. Reordering the items or the enum alone would send reports to the wrong place.
  for (int d = 0; d < 3; ++d) {
    ui::set_entry_action(ui::pulldown_items(set, 11)[d], peak_list_report_command, d);
    ui::set_entry_action(ui::pulldown_items(set, 12)[d], short_report_command, d);
  }
}

}  // namespace reports
