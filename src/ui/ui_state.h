// Timing of the toolkit: how long a button pressed with Space stays drawn
// pushed in, and how close two presses must come to be a double click. The help
// context and the F1 and Alt+P keys are those of ui/help.h and ui/hot_keys.h.
#pragma once

#include <functional>

namespace ui {

// Pauses for `ms` milliseconds with the screen shown. On a real display the
// program sleeps; on the headless display, whose clock is virtual, it does not
// wait. A test may install its own pause to look at the screen during it.
using DelayHook = std::function<void(int ms)>;
DelayHook set_delay_hook(DelayHook hook);  // returns the hook it replaces
void delay_ms(int ms);

// Two presses on the same place within this time are a double click.
constexpr int double_click_ms = 400;

// Removes an installed pause (for tests).
void reset_ui_state();

}  // namespace ui
