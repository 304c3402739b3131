/*
 * Switches the terminal to unbuffered, silent input for one key, then restores the saved settings.
 */
#include "platform/console.h"

#include <termios.h>
#include <unistd.h>

namespace platform {

bool console_is_interactive() { return isatty(STDIN_FILENO) == 1; }

void wait_for_console_key() {
  if (!console_is_interactive()) return;
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  // Without ICANON the read ends at the first byte, not at Enter; without ECHO the key is not
  // shown.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  char c;
  [[maybe_unused]] ssize_t n = read(STDIN_FILENO, &c, 1);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace platform
