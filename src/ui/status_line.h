// The status line: one line of progress text ("Reading Standard NAA Library...")
// in white on red at the left end of the screen's bottom line, over the light
// grey status area. Showing a text first erases the previous one.
#pragma once

#include <string>
#include <string_view>

#include "ui/draw.h"

namespace ui {

// Where status texts are drawn: the status area at the foot of the spectrum
// area (x 0..512, the 12 bottom rows of the screen).
constexpr Box status_area{0, 468, 512, 479};
constexpr int status_max_chars = 80;

// Erases the previous status text with colour 7 and shows `text` (at most 80
// characters, with a blank put in front when it does not start with one; what
// does not fit the status area is cut off). An empty text only erases.
void show_status(std::string_view text);
void clear_status();
// The text shown now ("" when none).
const std::string& status_text();
// Forgets the shown text without drawing (a new screen was drawn under it).
void reset_status_line();

}  // namespace ui
