// Keys that work everywhere, also inside menus and dialogs without closing them:
// F1 opens help at the current help context, Alt+P saves the screen as a picture.
#pragma once

#include <functional>

#include "platform/events.h"

namespace ui {

// Handles F1 and Alt+P; false for any other key.
bool handle_hot_key(const platform::KeyEvent& key);

// F1 alone (scan code 3B hexadecimal) and Alt+P (scan code 19 hexadecimal, no character).
bool is_help_key(const platform::KeyEvent& key);
bool is_screen_dump_key(const platform::KeyEvent& key);

// The screen dump that Alt+P runs (installed by the program).
void set_screen_dump(std::function<void()> dump);
void run_screen_dump();

}  // namespace ui
