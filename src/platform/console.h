// The text console before graphics is up: standard error, and a key read from
// standard input only when it is a terminal (batch runs never block).
#pragma once

namespace platform {

// Waits for one key when standard input is a terminal; returns at once otherwise.
void wait_for_console_key();

// True when standard input is a terminal.
bool console_is_interactive();

}  // namespace platform
