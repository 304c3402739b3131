/*
 * Shows the collected math errors in a list window and, if asked, writes them to a file or a
 * printer port. The lines are copied before the window opens, and the copy is written after it
 * closes. Both ways out of show_math_error_report reset the collection, so the next computation
 * starts with an empty one.
 */
#include "shell/math_error_report.h"

#include <cctype>
#include <cstdio>

#include "platform/files.h"
#include "platform/framebuffer.h"
#include "platform/math_errors.h"
#include "platform/report_message.h"
#include "shell/program_state.h"
#include "ui/builders.h"
#include "ui/file_dialog.h"

namespace shell {

namespace {

constexpr int report_help_topic = 272;
constexpr int close_code = 1001, save_code = 1002, print_code = 1003;

// Only the first three letters count, in either case: "LPT1" and "lpt2" both match. The answer
// just picks the wording of the warning.
bool names_printer(const std::string& name) {
  return name.size() >= 3 && std::toupper(static_cast<unsigned char>(name[0])) == 'L' &&
         std::toupper(static_cast<unsigned char>(name[1])) == 'P' &&
         std::toupper(static_cast<unsigned char>(name[2])) == 'T';
}

}  // namespace

void start_math_error_watch() { platform::reset_math_errors(); }

bool write_math_error_lines(const std::vector<std::string>& lines, const std::string& destination) {
  std::unique_ptr<platform::OutputStream> out = platform::open_output_stream(destination, "wt");
  bool ok = out != nullptr;
  // Stops at the first failed write; the added newline makes even an empty line write at least one
  // character.
  for (std::size_t i = 0; ok && i < lines.size(); ++i) ok = out->write(lines[i] + "\n") > 0;
  // The stream is closed after a failed write too, and a failing close counts as an error, since
  // buffered text may only reach its destination then.
  if (out && !out->close()) ok = false;
  if (!ok)
    platform::report_message(platform::message_warning, std::string("Error occured during ") +
                                                            (names_printer(destination) ? "printing" : "saving") +
                                                            " report!");
  return ok;
}

bool show_math_error_report() {
  const std::vector<std::string> lines = platform::math_error_report_lines();
  if (lines.empty()) {
    platform::reset_math_errors();
    return false;
  }
  const int w = 500, h = 160;
  const int x1 = (platform::screen_width - w) / 2, y1 = (platform::screen_height - h) / 2;
  ui::Dialog d(report_help_topic, x1, y1, x1 + w - 1, y1 + h - 1, "MATH ERRORS REPORT");
  ui::ListBox* list = d.add(ui::create_list_box(5, 22, 5 + 490 - 1, 22 + 110 - 1, 0, 1000));
  for (const std::string& l : lines) list->add_line(l);
  list->select(0);
  // With w = 500 the buttons span 120 to 180, 220 to 280 and 320 to 380, at y 136 to 153 in a
  // window 160 high.
  const int by = 22 + 110 + 4, bw = 60;
  d.insert(ui::create_button(ui::kind_cancel_button, "Close", w / 2 - 40 - bw - 30, by, w / 2 - 40 - 30, by + 17,
                             close_code));
  d.insert(ui::create_button(ui::kind_push_button, "Save", w / 2 - bw / 2, by, w / 2 + bw / 2, by + 17, save_code));
  d.insert(ui::create_button(ui::kind_push_button, "Print", w / 2 + 40 + 30, by, w / 2 + 40 + 30 + bw, by + 17,
                             print_code));
  const int result = d.run();
  const int code = d.closing_code();
  if (result == ui::dialog_accepted && code == save_code) {
    std::string path;
    // Cancelling the file dialog or leaving the name empty writes nothing.
    if (ui::save_file_dialog("SPECIFY MATH ERROR REPORT FILE", path, "*.err", report_help_topic) ==
            ui::dialog_accepted &&
        !path.empty())
      (void)write_math_error_lines(lines, path);
  } else if (result == ui::dialog_accepted && code == print_code) {
    (void)write_math_error_lines(lines, "LPT" + std::to_string(program().config.printer_port));
  }
  platform::reset_math_errors();
  return true;
}

}  // namespace shell
