#include "reports/commands/report_commands.h"

#include <cstdio>

#include "platform/report_message.h"

namespace reports {

ReportStatus show_report_on_screen(TextReport kind, ReportInputs& in, const std::string& temp_dir,
                                   ui::ViewerExit* exit) {
  std::string temp_path;
  const ReportStatus status = write_screen_report(kind, in, temp_dir, temp_path);
  if (status != ReportStatus::written) return status;
  ui::ViewerExit how = ui::ViewerExit::escape;
  const int shown = ui::view_text_file(ui::text_mode_80x50, temp_path, screen_report_title, " Return ", " Full report ",
                                       screen_report_hint, &how);
  std::remove(temp_path.c_str());
  if (exit != nullptr) *exit = how;
  if (shown != ui::view_done) {
    platform::report_message(platform::message_error, "Sorry, I/O error on temporary file!");
    return ReportStatus::io_error;
  }
  return ReportStatus::written;
}

}  // namespace reports
