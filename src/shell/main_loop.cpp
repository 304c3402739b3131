/*
 * Polls the mouse and the keyboard and routes a press or a key to the first part that takes it,
 * after which the pass ends. The shell state and the list of exit actions live in function-local
 * statics shared by these functions. request_exit does its releasing at once but stops the loop
 * through a flag in that state, which the loop's caller tests between passes.
 */
#include "shell/main_loop.h"

#include <vector>

#include "platform/input.h"
#include "qa/efficiency.h"
#include "shell/spectrum_area.h"
#include "shell/start_screen.h"
#include "ui/help.h"
#include "ui/hot_keys.h"
#include "ui/menu_engine.h"

namespace shell {

namespace {
std::vector<std::function<void()>>& exit_actions() {
  static std::vector<std::function<void()>> actions;
  return actions;
}
}  // namespace

ShellState& shell_state() {
  static ShellState state;
  return state;
}

void reset_shell_state() {
  shell_state() = ShellState{};
  exit_actions().clear();
}

// The bits are cleared at the end, so later calls do nothing until a bit is set again.
void first_event_work() {
  ShellState& s = shell_state();
  if (s.first_event & first_event_start_screen) {
    clear_spectrum_area();
    spectrum_area().start_screen_cleared();
  }
  if (s.first_event & first_event_expand) spectrum_area().switch_expanded_on();
  s.first_event = 0;
}

void request_exit() {
  ShellState& s = shell_state();
  s.exit_request = true;
  spectrum_area().release_pages();
  // Actions run in the order they were added; emptying the list afterwards keeps a second exit
  // request from running them again.
  for (auto& action : exit_actions()) action();
  exit_actions().clear();
  qa::efficiency_correction().release();  // the loaded efficiency curve
  s.graphics_up = false;
}

void add_exit_action(std::function<void()> action) { exit_actions().push_back(std::move(action)); }

void main_loop_step() {
  ShellState& s = shell_state();
  SpectrumArea& area = spectrum_area();

  if (area.marking_to_commit()) area.commit_roi_marking();

  // A press: the spectrum area first, then (after the release) the menu bar and the status line.
  if (s.mouse_buttons > 0) {
    const platform::MouseState m = platform::mouse_state();
    if (m.buttons) {
      if (area.marking_in_progress()) area.commit_roi_marking();
      s.last_mouse_column = m.x;
      if (area.handle_spectrum_click(m.x, m.y)) return;
      // Without this wait the next pass could take the same held button for a new press.
      platform::wait_buttons_released();
      first_event_work();
      if (!ui::menu_bar_click(m.x, m.y)) area.handle_status_click(m.x, m.y);
      return;
    }
  }

  if ((platform::shift_state() & platform::shift::modifiers) == 0 && area.redraw_pending()) area.redraw();

  // The end of scripted input, or a closed window, ends the run as Exit does.
  if (platform::input_exhausted()) {
    request_exit();
    return;
  }
  if (!platform::key_available()) {
    platform::wait_for_input();
    return;
  }
  // The key is only peeked at here, so a dump or help key is consumed with the first-event work
  // still pending.
  const platform::KeyEvent waiting = platform::peek_key();
  if (ui::is_screen_dump_key(waiting)) {
    platform::read_key();
    ui::run_screen_dump();
    return;
  }
  if (ui::is_help_key(waiting)) {
    platform::read_key();
    ui::help(ui::help_context());
    platform::show_pointer();
    return;
  }
  first_event_work();
  const platform::KeyEvent key = platform::read_key();
  // A zero character marks an extended key, identified by its scan code. For a character, result 2
  // keeps a marking in progress open; any other result commits it.
  if (key.character != 0) {
    if (area.handle_character_key(key.character) != 2 && area.marking_in_progress()) area.commit_roi_marking();
    return;
  }
  if (area.marking_in_progress()) area.commit_roi_marking();
  if (!ui::menu_accelerator(key.scan)) area.handle_extended_key(key.scan);
}

}  // namespace shell
