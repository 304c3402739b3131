/*
 * Saves and loads the ROI table of the program's spectrum through file dialogs. Each command lets
 * the dialog fill a path, hands that path and the table itself to the ROI file routine, and turns
 * a failure status into a message. A successful load goes on to the view, because the regions on
 * display have changed.
 */
#include "spectrum/commands/roi_commands.h"

#include <string>

#include "platform/paths.h"
#include "shell/program_state.h"
#include "platform/report_message.h"
#include "spectrum/roi_file.h"
#include "ui/file_dialog.h"
#include "view/spectrum_view.h"

namespace spectrum {

namespace {

constexpr int load_help_topic = 123;
constexpr int save_help_topic = 124;

std::string proposed_name() { return platform::replace_extension(shell::program().spectrum.display_name, ".roi"); }

}  // namespace

void save_roi_file_command(int) {
  std::string path;
  if (ui::save_file_dialog("SPECIFY ROI FILE", path, proposed_name(), save_help_topic) != 0 || path.empty()) return;
  if (save_roi_file(path, shell::program().spectrum.rois) != RoiFileStatus::done)
    platform::report_message(platform::message_error, "Cannot write file '" + path + "'!");
}

void load_roi_file_command(int) {
  std::string path;
  if (ui::open_file_dialog("SELECT ROI FILE", path, proposed_name(), load_help_topic) != 0 || path.empty()) return;
  // Both failure cases return from inside the switch, so a marking in progress survives a failed
  // load.
  switch (load_roi_file(path, shell::program().spectrum.rois)) {
    case RoiFileStatus::done:
      break;
    case RoiFileStatus::cannot_open:
      platform::report_message(platform::message_error, "Cannot open file '" + path + "'!");
      return;
    case RoiFileStatus::not_roi_file:
      platform::report_message(platform::message_error, "File '" + platform::file_name_of(path) + "' is not a ROI file!");
      return;
  }
  // The marking in progress belonged to the old regions.
  view::ViewState& g = view::state();
  g.marking = {};
  g.commit_marking = false;
  // Drawn last, once the marking is reset, so the view starts from the new table alone.
  view::draw_full_view();
}

}  // namespace spectrum
