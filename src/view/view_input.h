// Keys and mouse presses in the spectrum view. The main loop offers them here
// through the view's spectrum area (view_area.h): clicks in the spectrum area
// first, status-line clicks after the menu bar, character keys, and extended
// keys after the menu accelerators.
#pragma once

#include <cstdint>

namespace view {

// --- handlers ------------------------------------------------------------------------

// Result of a character key.
enum CharacterKeyResult : int {
  key_not_handled = 0,
  key_handled = 1,
  key_extended_marking = 2,  // handled, and a ROI marking was extended
};
int handle_character_key(unsigned char c);
bool handle_extended_key(std::uint8_t scan);
// A press in the spectrum area (the button is still down); runs until it is
// released. False when (x, y) is outside the area.
bool handle_spectrum_click(int x, int y);
bool handle_status_click(int x, int y);
// The redraw left for the main loop (called when no Shift, Ctrl or Alt is held):
// the full view when the fit display asked for it, else the expanded window.
void do_pending_redraw();

}  // namespace view
