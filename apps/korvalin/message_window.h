// A plain message window for messages once graphics is up: the caption of the
// message kind, the text and its buttons, drawn in the middle of the screen.
#pragma once

#include <string>

namespace korvalin {

// Shows the message and waits for a button; returns its identifier (Ok 1,
// Retry 5, Cancel 2). Enter and Space press the focused button, Esc cancels,
// Tab moves the focus.
int show_message_window(int kind, const std::string& text, int topic);

}  // namespace korvalin
