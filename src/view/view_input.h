// Keys and mouse presses in the spectrum view, and the calls the main loop makes
// into the view in each pass:
//
//   1. view_pass_start()             commits a marking waiting to be committed
//   2. a button is down at (x, y):   view_mouse(x, y); when it is not taken, the
//      main loop waits for the release, offers the click to the menu bar and
//      then to view_status_click(x, y)
//   3. no button down:               view_idle() (the pending redraw), then a
//      taken key goes to view_key(key, menu accelerators)
#pragma once

#include <cstdint>
#include <functional>

#include "platform/events.h"

namespace view {

// --- main-loop entry points ------------------------------------------------------

void view_pass_start();
// Commits a marking in progress, then offers the press to the spectrum area.
bool view_mouse(int x, int y);
bool view_status_click(int x, int y);
// With no Shift, Ctrl or Alt held: the pending redraw (the full view when the fit
// display asked for it, else the expanded window).
void view_idle();
// A key with a character goes to the character keys and commits a marking in
// progress unless it extended it; an extended key commits a marking in
// progress, is offered to `accelerators` (the menu's Alt keys and F10) and,
// when they do not take it, to the view's extended keys.
void view_key(const platform::KeyEvent& key, const std::function<bool(std::uint8_t scan)>& accelerators);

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

}  // namespace view
