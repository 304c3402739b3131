// The expanded window: the channels and counts of the expand box magnified to
// the whole width of the spectrum area, above the full view; and the box itself,
// drawn in exclusive-or so that drawing it twice removes it.
#include <algorithm>

#include "platform/graphics.h"
#include "platform/input.h"
#include "view/spectrum_view.h"
#include "view/view_drawing.h"

namespace view {

using namespace platform;

void current_expanded_window(ExpandedWindow& window, ExpandBox& rows) {
  const ViewState& g = state();
  if (evaluation_shows_region()) {
    g.evaluation->region_window(window, rows);
    window.width = std::max(1, window.width);
    return;
  }
  if (g.mode == mode_adc_test && g.module && g.module->expanded_window(window, rows)) {
    window.width = std::max(1, window.width);
    return;
  }
  rows = g.box;
  window = expanded_window_of(g.box, g.first, g.k);
}

ExpandedMapping current_expanded_mapping(const ExpandBox& rows) {
  const ViewState& g = state();
  return ExpandedMapping(layout::expanded_height, g.full_scale, rows.y1, rows.y2, g.log_scale, g.upper_log_adj);
}

void plot_expanded_point(int x, int y, bool block, std::uint8_t colour) {
  Framebuffer& fb = screen();
  put_pixel(fb, x, y, colour);
  if (!block) return;
  put_pixel(fb, x + 1, y, colour);
  put_pixel(fb, x, y + 1, colour);
  put_pixel(fb, x + 1, y + 1, colour);
}

void draw_expanded_view() {
  ViewState& g = state();
  if (!g.expanded || module_owns_view()) return;
  Framebuffer& fb = screen();
  use_expanded_viewport();
  clear_viewport(fb);
  g.expanded_tick.shown = false;

  ExpandedWindow w;
  ExpandBox rows;
  current_expanded_window(w, rows);
  const ExpandedMapping mapping = current_expanded_mapping(rows);
  const bool block = w.width < block_drawing_below;
  const bool region = evaluation_shows_region();
  const std::vector<bool> in_roi = roi_flags(w.first, w.first + w.width + 1);
  int tick_x = -1, tick_y = 0;
  // The box may reach past the last channel (a spectrum shorter than the full
  // view): channels the spectrum does not have are not drawn, whatever the
  // channel store still holds there.
  const int last = std::min(w.first + w.width, shown_spectrum().channels - 1);
  for (int ch = w.first; ch <= last; ++ch) {
    const int x = expanded_column(w, ch);
    const int y = mapping.row(count_at(ch));
    const std::uint8_t colour =
        region ? g.evaluation->region_colour(ch) : roi_colour(in_roi[static_cast<std::size_t>(ch - w.first)]);
    plot_expanded_point(x, y, block, colour);
    if (ch == g.cursor_channel) {
      g.expanded_cursor_channel = ch;
      tick_x = x;
      tick_y = y;
    }
  }
  if (region) g.evaluation->draw_region_overlay();
  if (tick_x >= 0) draw_expanded_tick(tick_x, tick_y);
  use_screen_viewport();
}

void toggle_expand_box() {
  ViewState& g = state();
  Framebuffer& fb = screen();
  use_full_view_viewport();
  set_write_mode(fb, WriteMode::exclusive_or);
  set_line_style(fb, LineStyle::dashed);
  set_colour(fb, colour::white);
  XorMark& m = g.box_mark;
  if (!m.shown) {
    m.x = static_cast<int>(g.box.x1);
    m.y = static_cast<int>(g.box.y1);
    g.box_mark_x2 = static_cast<int>(g.box.x2);
    g.box_mark_y2 = static_cast<int>(g.box.y2);
  }
  rectangle(fb, m.x, m.y, g.box_mark_x2, g.box_mark_y2);
  m.shown = !m.shown;
  set_write_mode(fb, WriteMode::copy);
  set_line_style(fb, LineStyle::solid);
  use_screen_viewport();
}

void reset_expand_box() { state().box = default_expand_box(state().k); }

}  // namespace view
