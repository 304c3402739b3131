// The shell's answer to a failing printer port: the status text in a Retry/Cancel
// question, and the retry answer back to the printer layer.
#pragma once

namespace shell {

// Text of a printer status code 0..5 ("Printer is ready" ... ).
const char* printer_status_text(int status);

// Shows the status text as a retry question; returns 1 when the user chose Retry.
int printer_status_callback(int port, int status);

// Registers printer_status_callback with the printer layer.
void install_printer_status_callback();

}  // namespace shell
