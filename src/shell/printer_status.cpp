/*
 * Turns a printer status into a text, asks the user about it and returns the answer to the printer
 * layer.
 */
#include "shell/printer_status.h"

#include "platform/files.h"
#include "platform/report_message.h"

namespace shell {

const char* printer_status_text(int status) {
  static const char* const texts[] = {"Printer is ready",
                                      "Printer is OFF-LINE",
                                      "Printer out of paper",
                                      "Printer is not connected",
                                      "Specified parallel port not exists",
                                      "Unknown error on specified parallel port"};
  // Any code outside the table becomes 5, the unknown error: both -1 and 9 give the last text.
  if (status < 0 || status > 5) status = 5;
  return texts[status];
}

// The port number is ignored. The question must be shown before its answer is fetched.
int printer_status_callback(int, int status) {
  platform::report_message(platform::message_retry, printer_status_text(status), platform::message_help_topic);
  return platform::retry_answer();
}

void install_printer_status_callback() { platform::set_printer_error_hook(printer_status_callback); }

}  // namespace shell
