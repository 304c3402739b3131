// State the toolkit shares with the rest of the program: the current help topic
// (what F1 shows), and the hooks through which dialogs reach the help viewer,
// the screen dump and the clock. The application installs the real help viewer
// and screen dump; tests install recorders.
#pragma once

#include <functional>

namespace ui {

// The help topic F1 shows now. Starts at 1; windows make theirs current while
// they are open and put the previous one back when they close.
int help_context();
void set_help_context(int topic);

// F1: shows the help of `topic`. Without an installed viewer nothing happens.
using HelpHook = std::function<void(int topic)>;
HelpHook set_help_hook(HelpHook hook);  // returns the hook it replaces
void show_help(int topic);

// Alt+P: saves the screen as a picture. Without an installed hook nothing happens.
using ScreenDumpHook = std::function<void()>;
ScreenDumpHook set_screen_dump_hook(ScreenDumpHook hook);
void dump_screen();

// Pauses for `ms` milliseconds with the screen shown (a button pressed with
// Space stays drawn pushed in for that long). On a real display the program
// sleeps; on the headless display, whose clock is virtual, it does not wait.
// A test may install its own pause to look at the screen during it.
using DelayHook = std::function<void(int ms)>;
DelayHook set_delay_hook(DelayHook hook);
void delay_ms(int ms);

// Two presses on the same place within this time are a double click.
constexpr int double_click_ms = 400;

// Back to the state at start: topic 1, no hooks.
void reset_ui_state();

}  // namespace ui
