// The cursor: a column of the full view and the channel with the largest count
// in it, marked by exclusive-or ticks in both views, and its read-out in the
// status line.
#include <algorithm>
#include <cstdio>

#include "platform/graphics.h"
#include "platform/input.h"
#include "view/spectrum_view.h"
#include "view/view_drawing.h"

namespace view {

using namespace platform;

namespace {

constexpr int spectrum_tick_length = 14;  // pixels above the cursor count
constexpr int module_tick_length = 42;    // in the quality-assurance modules
constexpr int expanded_tick_length = 15;

// Drawing the same line twice in exclusive-or mode brings the old pixels back, so erasing is a
// second call with the same coordinates. Copy mode is set again afterwards, because later drawing
// would otherwise be combined with the screen.
void xor_tick(int x, int y_from, int y_to) {
  Framebuffer& fb = screen();
  set_write_mode(fb, WriteMode::exclusive_or);
  set_line_style(fb, LineStyle::solid);
  set_colour(fb, colour::light_blue);
  line(fb, x, y_from, x, y_to);
  set_write_mode(fb, WriteMode::copy);
}

// Worked out anew for both drawing and erasing, so a shown tick has to be erased before the mode
// changes, or the two lengths differ.
int full_tick_length() { return state().mode == mode_spectrum ? spectrum_tick_length : module_tick_length; }

// The last column that holds channels of the group (511 at most).
int last_column() {
  const ViewState& g = state();
  const int columns = (g.end - g.first) / std::max(1, g.k);
  // Only full columns count: 1003 channels at 4 per column give 250 columns, so the last is 249.
  // The lower limit keeps column 0 for a group with fewer channels than one column holds.
  return std::clamp(columns - 1, 0, layout::columns - 1);
}

// Moves the expanded tick to the cursor channel when the window shows it.
void follow_in_expanded_window() {
  ViewState& g = state();
  if (!g.expanded || module_owns_view()) return;
  erase_expanded_tick();
  ExpandedWindow w;
  ExpandBox rows;
  current_expanded_window(w, rows);
  // The old tick is already gone at this point, so a cursor channel outside the window leaves the
  // expanded view without one.
  if (g.cursor_channel < w.first || g.cursor_channel > w.first + w.width) return;
  g.expanded_cursor_channel = g.cursor_channel;
  use_expanded_viewport();
  draw_expanded_tick(expanded_column(w, g.cursor_channel), current_expanded_mapping(rows).row(g.cursor_count));
  use_screen_viewport();
}

}  // namespace

void draw_full_tick() {
  ViewState& g = state();
  // A tick drawn over itself would vanish, and one drawn elsewhere would leave the old one behind,
  // so the shown tick goes first.
  if (g.full_tick.shown) erase_full_tick();
  use_full_view_viewport();
  const int y = full_row(g.cursor_count);
  xor_tick(g.cursor_column, y - full_tick_length(), y - 1);
  // The place is recorded because the cursor's column and count may have changed by the time
  // erase_full_tick needs the same pixels again.
  g.full_tick = {true, g.cursor_column, y};
  use_screen_viewport();
}

void erase_full_tick() {
  ViewState& g = state();
  if (!g.full_tick.shown) return;
  use_full_view_viewport();
  xor_tick(g.full_tick.x, g.full_tick.y - full_tick_length(), g.full_tick.y - 1);
  g.full_tick.shown = false;
  use_screen_viewport();
}

// Called with the expanded window's viewport set.
void draw_expanded_tick(int x, int y) {
  ViewState& g = state();
  xor_tick(x, y - expanded_tick_length, y - 1);
  g.expanded_tick = {true, x, y};
}

// Works from the recorded place and does nothing when no tick is shown, so it can be called at any
// time. It leaves the screen viewport set only when it did erase.
void erase_expanded_tick() {
  ViewState& g = state();
  if (!g.expanded_tick.shown) return;
  use_expanded_viewport();
  xor_tick(g.expanded_tick.x, g.expanded_tick.y - expanded_tick_length, g.expanded_tick.y - 1);
  g.expanded_tick.shown = false;
  use_screen_viewport();
}

int column_cursor_channel(int column) {
  const ViewState& g = state();
  const int lo = g.first + column * g.k;
  int best = lo;
  std::uint32_t best_count = count_at(lo);
  // The strict comparison below lets the first of equal counts win. With first 0 and 4 channels
  // per column, column 3 looks at channels 12 to 15.
  for (int ch = lo + 1; ch < lo + g.k; ++ch) {
    const std::uint32_t c = count_at(ch);
    if (c > best_count) {
      best = ch;
      best_count = c;
    }
  }
  return best;
}

std::string cursor_readout_text(int channel, std::uint32_t count) {
  const ViewState& g = state();
  if (g.mode == mode_adc_test && g.module) return g.module->readout(channel, count);
  char text[96];
  const bool energy_on = g.energy && g.energy->mode != model::energy_none;
  // A gain of exactly 0 or 1 counts as no usable calibration, and the text then shows only channel
  // and count.
  if (energy_on && g.readout_gain != 0.0 && g.readout_gain != 1.0) {
    // Energies use the channel number counted from 1, as displayed: index 99 with gain 0.5 and
    // offset 2 gives 0.5 * 100 + 2 = 52.000 keV when no correction is on.
    double position = channel + 1.0;
    // The correction g x + h + N(x), g and h making it 0 at the calibration's two points.
    if (g.energy->nonlinearity && g.energy->nonlinearity->is_on())
      position += position * g.energy->nonlin_d + g.energy->nonlin_e + g.energy->nonlinearity->correction(position);
    std::snprintf(text, sizeof text, "CURSOR: %d CH %8lu CNT %8.3f keV", channel + 1, static_cast<unsigned long>(count),
                  g.readout_gain * position + g.readout_offset);
  } else {
    std::snprintf(text, sizeof text, "CURSOR: %d CH %8lu CNT", channel + 1, static_cast<unsigned long>(count));
  }
  return text;
}

void update_cursor_readout() {
  const ViewState& g = state();
  Framebuffer& fb = screen();
  use_screen_viewport();
  set_fill_style(fb, FillStyle::solid, colour::light_grey);
  const int right = shown_spectrum().dual ? layout::readout_clear_right_dual : layout::readout_clear_right;
  bar(fb, 0, layout::status_top, right, max_y);
  // This field is left alone while the evaluation shows its region there; clearing it would wipe
  // that text.
  if (!evaluation_shows_region()) bar(fb, layout::region_field_left, layout::status_top, layout::region_field_right, max_y);
  set_text_style(fb, Font::bitmap, TextDirection::horizontal, 1);
  set_text_justify(fb, HorizontalJustify::left, VerticalJustify::top);
  set_colour(fb, colour::blue);
  out_text_xy(fb, layout::readout_x, layout::readout_y, cursor_readout_text(g.cursor_channel, g.cursor_count));
}

void set_cursor_column(int column) {
  ViewState& g = state();
  column = std::clamp(column, 0, last_column());
  // Erased first, then channel and count are set, and only then is the tick drawn, since its
  // height on the screen comes from the new count.
  erase_full_tick();
  g.cursor_column = column;
  g.last_requested_column = column;
  g.cursor_channel = column_cursor_channel(column);
  g.cursor_count = count_at(g.cursor_channel);
  draw_full_tick();
  follow_in_expanded_window();
  update_cursor_readout();
}

void move_cursor_to_column(int c) {
  ViewState& g = state();
  // Callers count columns from 1, the view from 0.
  const int requested = c - 1;
  if (requested == g.last_requested_column) return;
  set_cursor_column(requested);
  // Replaces the clamped column stored by set_cursor_column. A request past the end, such as 600,
  // is remembered as 599, so repeating it returns early instead of redrawing the same cursor.
  g.last_requested_column = requested;
}

void move_expanded_cursor(int channel) {
  ViewState& g = state();
  if (!g.expanded || module_owns_view()) return;
  ExpandedWindow w;
  ExpandBox rows;
  current_expanded_window(w, rows);
  channel = std::clamp(channel, w.first, w.first + w.width);
  // The group's limits are applied last and so win over the window's; the max keeps them in order
  // when the group is empty.
  channel = std::clamp(channel, g.first, std::max(g.first, g.end - 1));
  erase_expanded_tick();
  erase_full_tick();
  g.expanded_cursor_channel = channel;
  g.cursor_channel = channel;
  g.cursor_count = count_at(channel);
  // The column follows from the channel here, and the channel stays the one asked for, not the
  // column's largest as in set_cursor_column. With first 1000 and 4 channels per column, channel
  // 1010 falls in column 2.
  g.cursor_column = std::clamp((channel - g.first) / g.k, 0, layout::columns - 1);
  g.last_requested_column = g.cursor_column;
  use_expanded_viewport();
  // Needs the expanded viewport set just above; draw_full_tick then chooses its own and leaves the
  // screen viewport behind.
  draw_expanded_tick(expanded_column(w, channel), current_expanded_mapping(rows).row(g.cursor_count));
  draw_full_tick();
  update_cursor_readout();
}

}  // namespace view
