// The main loop of the interactive program: one pass polls the mouse and the
// keyboard and hands what came to the spectrum area, the menu bar, the status
// line, help (F1) and the screen dump (Alt+P). The loop runs until the Exit
// command sets the exit request.
#pragma once

#include <functional>

namespace shell {

// First-event work bits.
constexpr unsigned first_event_start_screen = 1u << 0;  // the start screen is shown and must be cleared
constexpr unsigned first_event_expand = 1u << 2;        // the expanded view is switched on at the first event

struct ShellState {
  bool exit_request = false;
  bool graphics_up = false;
  int mouse_buttons = 0;  // buttons of the mouse; 0 without one
  unsigned first_event = first_event_start_screen;
  int last_mouse_column = 0;  // x of the last press taken by the main loop
};

ShellState& shell_state();
void reset_shell_state();

// One pass of the event loop. When nothing came it waits a little for input.
void main_loop_step();

// Done once, on the first key or the first click that the spectrum area does not
// take: clears the start screen, switches the expanded view on when asked for.
void first_event_work();

// The Exit command: sets the exit request, frees the information pages,
// releases the loaded corrections (exit actions) and takes graphics down.
void request_exit();

// Adds an action that the Exit command runs (modules release what they loaded).
void add_exit_action(std::function<void()> action);

}  // namespace shell
