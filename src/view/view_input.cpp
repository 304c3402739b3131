// Keys and mouse presses of the spectrum view: cursor movement, zoom, the expand
// box, paging, ROI marking and deletion, the status-line boxes, and the hand-over
// to the module that is active.
#include "view/view_input.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/input.h"
#include "platform/scan_codes.h"
#include "view/spectrum_view.h"
#include "view/view_drawing.h"

namespace view {

using namespace platform;

namespace {

// --- expand box changes --------------------------------------------------------------

// Box limits in columns for the current k.
float box_max_width() { return static_cast<float>(511 / state().k); }
// With 4096 channels in 512 columns k is 8, so the box is at least 64 / 8 = 8 columns wide, which
// is 64 channels.
float box_min_width() { return static_cast<float>(64 / state().k); }

// Every change of the box: the box is redrawn at once, F returns to the saved
// full scale and the expanded window is redrawn by the main loop.
template <typename Change>
void change_box(Change&& change) {
  ViewState& g = state();
  // The old outline has to go before the limits change: exclusive-or removes it only when it is
  // drawn again at the same place. A box that is not shown is simply drawn at its new place.
  if (g.box_mark.shown) toggle_expand_box();
  change(g.box);
  toggle_expand_box();
  g.full_scale = g.saved_full_scale;
  g.redraw_pending = true;
}

void home_key() {
  ViewState& g = state();
  change_box([](ExpandBox& b) { b = default_expand_box(state().k); });
  set_cursor_column(0);
  // The region counts channels from 1, so a group that starts at channel 0 gives 1..512.
  if (g.evaluation) g.evaluation->set_region(g.first + 1, g.first + layout::columns);
}

// A key that has reached its limit still returns true, so it counts as taken; only codes without a
// case return false. `b` refers to the live box, so each test sees the current limits.
bool expanded_view_key(std::uint8_t scan) {
  ViewState& g = state();
  const ExpandBox& b = g.box;
  constexpr float right_edge = layout::X - 129;  // 510: x2 may still move right
  switch (scan) {
    case scan::up:
      if (g.log_scale) {
        // On the log scale Up and Down change the adjustment instead of F: the last step up the
        // screen goes from 2 to 1, the last step down from 9 to 10.
        if (g.upper_log_adj >= 2) {
          g.upper_log_adj -= 1;
          draw_expanded_view();
        }
      } else if (g.full_scale > 3) {
        // Only the working scale changes, not the saved one, so the next change of the box undoes
        // this magnification. Halving ends at 2, reached from 4.
        g.full_scale /= 2;
        draw_expanded_view();
      }
      return true;
    case scan::down:
      if (g.log_scale) {
        if (g.upper_log_adj <= 9) {
          g.upper_log_adj += 1;
          draw_expanded_view();
        }
      } else if (g.full_scale < max_full_scale) {
        g.full_scale *= 2;
        draw_expanded_view();
      }
      return true;
    case scan::left:
      move_expanded_cursor(g.cursor_channel - 1);
      return true;
    case scan::right:
      move_expanded_cursor(g.cursor_channel + 1);
      return true;
    case scan::ctrl_left:
      if (b.x2 - b.x1 > box_min_width()) {
        change_box([](ExpandBox& x) { x.x2 -= 1; });
        // Keeps the cursor inside the narrowed box: with box 10..30 and the cursor at 30, x2
        // becomes 29 and the cursor follows to 29.
        if (g.cursor_column > g.box.x2) set_cursor_column(g.cursor_column - 1);
      }
      return true;
    case scan::ctrl_right:
      // Both limits must hold: the width stays within its maximum, and x2 can step from 510 to 511
      // but no further.
      if (b.x2 - b.x1 < box_max_width() && b.x2 <= right_edge) change_box([](ExpandBox& x) { x.x2 += 1; });
      return true;
    case scan::ctrl_up:
      if (b.y1 >= 6) change_box([](ExpandBox& x) { x.y1 -= 1; });
      return true;
    case scan::ctrl_down:
      // A box 5 rows high can still shrink to 4; after that the key has no effect.
      if (b.y2 - 5 >= b.y1) change_box([](ExpandBox& x) { x.y1 += 1; });
      return true;
    case scan::alt_up:
      if (b.y1 >= 6) change_box([](ExpandBox& x) { x.y1 -= 1; x.y2 -= 1; });
      return true;
    case scan::alt_down:
      if (b.y2 <= layout::box_bottom_limit - 1) change_box([](ExpandBox& x) { x.y1 += 1; x.y2 += 1; });
      return true;
    case scan::alt_left:
      if (b.x1 >= 1) {
        change_box([](ExpandBox& x) { x.x1 -= 1; x.x2 -= 1; });
        // The cursor moves with the box and so keeps its place relative to the box edges.
        set_cursor_column(g.cursor_column - 1);
      }
      return true;
    case scan::alt_right:
      if (b.x2 <= right_edge) {
        change_box([](ExpandBox& x) { x.x1 += 1; x.x2 += 1; });
        set_cursor_column(g.cursor_column + 1);
      }
      return true;
    case scan::home:
      home_key();
      return true;
    default:
      return false;
  }
}

bool single_view_key(std::uint8_t scan) {
  ViewState& g = state();
  switch (scan) {
    case scan::up:  // magnify
      if (g.full_scale >= 4) {
        g.full_scale /= 2;
        draw_full_view();
      }
      return true;
    case scan::down:
      if (g.full_scale < max_full_scale) {
        g.full_scale *= 2;
        draw_full_view();
      }
      return true;
    case scan::left:
      // move_cursor_to_column goes to its argument minus 1. From column 100, passing 100 leads to
      // 99, and passing 102 in the case below leads to 101.
      move_cursor_to_column(g.cursor_column);
      return true;
    case scan::right:
      move_cursor_to_column(g.cursor_column + 2);
      return true;
    default:
      return false;
  }
}

// --- mouse -------------------------------------------------------------------------------

// Calls `at(x, y, buttons)` with the pointer position while a button is held and
// once more at the release (with the buttons held just before it).
template <typename At>
void follow_pointer(At&& at) {
  // Read before the loop so that a button released before the first pass is still reported to
  // `at`. At the release itself the button state is 0, and a test for the right button would fail
  // without the remembered value.
  unsigned held = mouse_state().buttons;
  for (;;) {
    const MouseState m = mouse_state();
    if (m.buttons == 0) {
      at(m.x, m.y, held);
      break;
    }
    held = m.buttons;
    at(m.x, m.y, held);
    wait_for_mouse();
  }
  // The press and release have been dealt with here.
  (void)take_presses(mouse::left);
  (void)take_presses(mouse::right);
  (void)take_releases(mouse::left);
  (void)take_releases(mouse::right);
}

// The pointer can leave the area while the button is held; the cursor then stays at the edge
// column.
int spectrum_column_x(int x) { return std::clamp(x, layout::area_left, layout::area_right); }

void finish_marking_after_release() {
  // Only leaves a request: the main loop finds it through marking_to_commit and commits the
  // marking later.
  if (state().marking.active) state().commit_marking = true;
}

void single_view_press() {
  follow_pointer([](int x, int, unsigned buttons) {
    // The cursor moves first because the marking is extended to the cursor channel, the one with
    // the largest count of the column, and not to the pointer position.
    move_cursor_to_column(spectrum_column_x(x));
    if (buttons & mouse::right) extend_roi_marking(state().cursor_channel);
  });
  finish_marking_after_release();
}

void expanded_window_press() {
  follow_pointer([](int x, int, unsigned buttons) {
    ExpandedWindow w;
    ExpandBox rows;
    current_expanded_window(w, rows);
    const int channel = expanded_channel_at(w, spectrum_column_x(x) - layout::area_left);
    // A pointer resting on the same channel causes no new cursor move, unless the tick is missing
    // from the window. The marking then takes cursor_channel, which the move has kept within the
    // window and the group.
    if (channel != state().cursor_channel || !state().expanded_tick.shown) move_expanded_cursor(channel);
    if (buttons & mouse::right) extend_roi_marking(state().cursor_channel);
  });
  finish_marking_after_release();
}

// If lo exceeds hi the result is lo, a case in which std::clamp would be undefined.
float clamp_float(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }

// A press in the full view of the expanded mode: inside the box the box moves with
// the pointer, outside it the nearest corner follows the pointer.
void box_press(int x, int y) {
  ViewState& g = state();
  const float px = static_cast<float>(x - layout::area_left);
  const float py = static_cast<float>(y - layout::lower_full_top);
  // A move is measured from the box as it was at the press, so limiting at the border does not
  // build up an offset between box and pointer.
  const ExpandBox start = g.box;
  const bool inside = px >= start.x1 && px <= start.x2 && py >= start.y1 && py <= start.y2;
  // The corner is chosen once, at the press, separately for each axis; on a tie x2 or y2 moves.
  // With x1 = 100 and x2 = 160, a press at column 90 takes x1, since 10 < 70.
  const bool move_x1 = std::fabs(px - start.x1) < std::fabs(px - start.x2);
  const bool move_y1 = std::fabs(py - start.y1) < std::fabs(py - start.y2);
  const float width = start.x2 - start.x1, height = start.y2 - start.y1;

  follow_pointer([&](int mx, int my, unsigned) {
    const float fx = static_cast<float>(mx - layout::area_left);
    const float fy = static_cast<float>(my - layout::lower_full_top);
    ExpandBox b = g.box;
    if (inside) {
      // The upper limit leaves room for the whole width, so the box stops at the border without
      // shrinking. A box 100..160 pressed at 120 and dragged to 150 becomes 130..190.
      b.x1 = clamp_float(start.x1 + (fx - px), 0.0f, layout::box_right_limit - width);
      b.x2 = b.x1 + width;
      b.y1 = clamp_float(start.y1 + (fy - py), layout::box_top_limit, layout::box_bottom_limit - height);
      b.y2 = b.y1 + height;
    } else {
      const float min_w = box_min_width(), max_w = box_max_width();
      // Just the chosen edge moves, and its range is measured from the opposite edge. With k = 8
      // and x2 = 200, x1 can reach at most 192.
      if (move_x1)
        b.x1 = clamp_float(fx, std::max(0.0f, b.x2 - max_w), b.x2 - min_w);
      else
        b.x2 = clamp_float(fx, b.x1 + min_w, std::min(layout::box_right_limit, b.x1 + max_w));
      if (move_y1)
        b.y1 = clamp_float(fy, layout::box_top_limit, b.y2 - layout::box_min_height);
      else
        b.y2 = clamp_float(fy, b.y1 + layout::box_min_height, layout::box_bottom_limit);
    }
    // Redraws the outline only on a real change, and removes it while g.box still has the old
    // limits.
    if (!(b == g.box)) {
      if (g.box_mark.shown) toggle_expand_box();
      g.box = b;
      toggle_expand_box();
    }
    if (inside) move_cursor_to_column(spectrum_column_x(mx));
  });

  const ExpandBox& b = g.box;
  g.full_scale = g.saved_full_scale;
  // Columns become channels counted from 1: with first = 0, k = 8 and a box from column 10 to 70,
  // the region is 81..561.
  if (g.evaluation)
    g.evaluation->set_region(g.first + static_cast<int>(g.k * b.x1) + 1, g.first + static_cast<int>(g.k * b.x2) + 1);
  if (b.x2 - b.x1 != width || b.y2 - b.y1 != height) {
    // A resized box puts the cursor in its middle column.
    g.cursor_column = std::clamp(static_cast<int>((b.x1 + b.x2) / 2), 0, layout::columns - 1);
    // Must follow the cursor set directly here; with an old value, move_cursor_to_column could
    // take a new request for a repeated one and ignore it.
    g.last_requested_column = g.cursor_column;
    g.cursor_channel = column_cursor_channel(g.cursor_column);
  }
  // The full drawing below includes the expanded window, so the main loop has nothing left to
  // redraw.
  g.redraw_pending = false;
  draw_full_view();
}

}  // namespace

// --- handlers --------------------------------------------------------------------------

int handle_character_key(unsigned char c) {
  ViewState& g = state();
  if (g.mode != mode_spectrum) return key_not_handled;
  // The test for 0 is needed because strchr also finds the terminating zero of the string.
  if (evaluation_shows_region() && c != 0 && std::strchr("+-[]di", c))
    return g.evaluation->character_key(c) ? key_handled : key_not_handled;
  const bool left = c == ',' || c == '<';
  const bool right = c == '.' || c == '>';
  if (!left && !right) return key_not_handled;
  if (g.expanded)
    move_expanded_cursor(g.cursor_channel + (left ? -1 : 1));
  else
    move_cursor_to_column(g.cursor_column + (left ? 0 : 2));
  // Extended after the move, so a new marking starts at the channel the cursor has reached, not at
  // the one it left.
  extend_roi_marking(g.cursor_channel);
  return key_extended_marking;
}

bool handle_extended_key(std::uint8_t scan) {
  ViewState& g = state();
  // The module of another mode has the first choice; keys it leaves can still turn pages, but they
  // get no further than the mode test below.
  if (g.mode != mode_spectrum && g.module && g.module->extended_key(scan)) return true;
  switch (scan) {
    case scan::page_up:
      page_up();
      return true;
    case scan::page_down:
      page_down();
      return true;
    default:
      break;
  }
  if (g.mode != mode_spectrum) return false;
  if (scan == scan::del) {
    start_roi_deletion(g.cursor_channel);
    return true;
  }
  return g.expanded ? expanded_view_key(scan) : single_view_key(scan);
}

bool handle_spectrum_click(int x, int y) {
  ViewState& g = state();
  if (x < 0 || x > layout::area_right || y < layout::area_top || y > layout::area_bottom) return false;
  if (g.mode != mode_spectrum) return g.module && g.module->spectrum_click(x, y);
  if (!g.expanded) {
    single_view_press();
    return true;
  }
  if (y <= layout::expanded_bottom) {
    expanded_window_press();
    return true;
  }
  // A press outside the fit area only ends the fit display. Waiting for the release uses up the
  // press, so the box is not dragged by it. The request is cleared before drawing here, whereas
  // do_pending_redraw draws while it is still set.
  if (g.evaluation && g.fit_display_request && !g.evaluation->fit_area_contains(x, y)) {
    wait_buttons_released();
    g.fit_display_request = false;
    draw_full_view();
    return true;
  }
  box_press(x, y);
  return true;
}

bool handle_status_click(int x, int y) {
  ViewState& g = state();
  if (g.mode != mode_spectrum) return module_owns_view() && g.module->status_click(x, y);
  // Tested before the general limits below, because the buttons at the right edge also take clicks
  // above the status line.
  if (evaluation_shows_region() && y >= layout::area_top &&
      ((y >= layout::status_top && x >= layout::region_field_left && x <= layout::region_field_right - 1) ||
       x > layout::X - 105))
    return g.evaluation->status_click(x, y);
  if (y < layout::status_top || x > layout::status_right) return false;
  if (x > layout::X - 160 && x < layout::X - 128) {
    toggle_view_option(1);
    return true;
  }
  if (shown_spectrum().dual && x >= layout::dual_box_left + 1 && x <= layout::dual_box_right) {
    // Switches between the halves only: 1 becomes 2, and any other value becomes 1. The option is
    // never turned off from this box.
    set_dual_mode_command(shown_spectrum().selected_half == 1 ? 2 : 1);
    return true;
  }
  return false;
}

void do_pending_redraw() {
  ViewState& g = state();
  if (!g.redraw_pending) return;
  if (g.fit_display_request) {
    draw_full_view();
    g.fit_display_request = false;
  } else {
    draw_expanded_view();
  }
  g.redraw_pending = false;
}

}  // namespace view
