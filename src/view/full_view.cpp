// The full view: the vertical scale, the spectrum compressed into 512 pixel
// columns (lines between the smallest and largest count of a column, or one dot
// per channel), and the status-line boxes drawn with it.
#include <algorithm>

#include "platform/graphics.h"
#include "platform/input.h"
#include "view/spectrum_view.h"
#include "view/view_drawing.h"

namespace view {

using namespace platform;

// --- shared drawing helpers ------------------------------------------------------

int full_view_top() { return state().expanded ? layout::lower_full_top : layout::area_top; }

void use_full_view_viewport() {
  set_viewport(screen(), layout::area_left, full_view_top(), layout::area_right, layout::area_bottom);
}

void use_expanded_viewport() {
  set_viewport(screen(), layout::area_left, layout::expanded_top, layout::area_right, layout::expanded_bottom);
}

void use_screen_viewport() { set_viewport(screen(), 0, 0, max_x, max_y); }

bool channel_in_roi(int channel) {
  for (const model::RoiEntry& e : shown_spectrum().rois.entries) {
    if (!e.used() || e.start > channel) return false;
    if (channel <= e.end) return true;
  }
  return false;
}

std::vector<bool> roi_flags(int first, int end) {
  std::vector<bool> flags(static_cast<std::size_t>(std::max(0, end - first)), false);
  for (const model::RoiEntry& e : shown_spectrum().rois.entries) {
    if (!e.used()) break;
    for (int c = std::max<int>(e.start, first); c <= e.end && c < end; ++c) flags[static_cast<std::size_t>(c - first)] = true;
  }
  return flags;
}

int full_row(std::uint32_t count) {
  const ViewState& g = state();
  if (g.mode == mode_adc_test && g.module) return g.module->count_row(count);
  return full_view_row(count, g.h, g.full_scale, g.log_scale);
}

// --- scale --------------------------------------------------------------------------

void recompute_scale(bool redraw) {
  ViewState& g = state();
  if (redraw) g.fit_display_request = false;
  g.full_scale = full_scale_for(shown_spectrum(), g.first, g.end);
  g.saved_full_scale = g.full_scale;
  if (redraw) draw_full_view();
}

// --- status line ----------------------------------------------------------------------

void draw_status_boxes() {
  Framebuffer& fb = screen();
  use_screen_viewport();
  set_fill_style(fb, FillStyle::solid, colour::light_green);
  set_text_style(fb, Font::bitmap, TextDirection::horizontal, 1);
  set_text_justify(fb, HorizontalJustify::left, VerticalJustify::top);
  const model::Spectrum& s = shown_spectrum();
  if (s.dual) {
    bar(fb, layout::dual_box_left, max_y - 10, layout::dual_box_right, max_y - 1);
    set_colour(fb, colour::green);
    set_write_mode(fb, WriteMode::copy);
    set_line_style(fb, LineStyle::solid);
    line(fb, layout::dual_line_x, layout::status_top, layout::dual_line_x, max_y);
    set_colour(fb, colour::red);
    if (s.selected_half == 1)
      out_text_xy(fb, layout::dual_corr_x, layout::readout_y, "CORR");
    else
      out_text_xy(fb, layout::dual_uncorr_x, layout::readout_y, "UNCORR");
  }
  bar(fb, layout::scale_box_left, max_y - 10, layout::scale_box_right, max_y - 1);
  set_colour(fb, colour::red);
  out_text_xy(fb, layout::scale_text_x, layout::readout_y, state().log_scale ? "LOG" : "LIN");
}

// --- full view ------------------------------------------------------------------------

namespace {

// Read-out energy scale from the two points of the energy calibration; kept as it
// was when both points sit on the same channel.
void update_readout_energy() {
  ViewState& g = state();
  if (!g.energy || g.energy->c1 == g.energy->c2) return;
  g.readout_gain = (g.energy->e2 - g.energy->e1) / (g.energy->c2 - g.energy->c1);
  g.readout_offset = g.energy->e1 - g.energy->c1 * g.readout_gain;
}

void clear_spectrum_area(bool keep_expanded_window) {
  Framebuffer& fb = screen();
  ViewState& g = state();
  const int top = keep_expanded_window ? layout::lower_full_top : layout::area_top;
  set_viewport(fb, layout::area_left, top, layout::area_right, layout::area_bottom);
  clear_viewport(fb);
  g.full_tick.shown = false;
  g.box_mark.shown = false;
  if (!keep_expanded_window) g.expanded_tick.shown = false;
  use_screen_viewport();
  set_colour(fb, colour::white);
  set_write_mode(fb, WriteMode::copy);
  set_line_style(fb, LineStyle::solid);
  line(fb, 0, layout::area_top, 0, layout::area_bottom);
}

// Vertical lines between the smallest and largest count of each column. Each
// column starts its smallest from the previous column's largest and its largest
// from the previous column's smallest, so that neighbouring columns join.
void draw_columns_as_lines(const std::vector<bool>& in_roi) {
  Framebuffer& fb = screen();
  const ViewState& g = state();
  const int columns = (g.end - g.first) / g.k;
  std::uint32_t previous_low = 0, previous_high = 0;
  for (int col = 0; col < columns; ++col) {
    std::uint32_t low = previous_high, high = previous_low;
    const int base = g.first + col * g.k;
    for (int i = 0; i < g.k; ++i) {
      const std::uint32_t c = count_at(base + i);
      low = std::min(low, c);
      high = std::max(high, c);
    }
    set_colour(fb, roi_colour(in_roi[static_cast<std::size_t>(col * g.k + g.k - 1)]));
    line(fb, col, full_row(low), col, full_row(high));
    previous_low = low;
    previous_high = high;
  }
}

void draw_channels_as_dots(const std::vector<bool>& in_roi) {
  Framebuffer& fb = screen();
  const ViewState& g = state();
  for (int ch = g.first; ch < g.end; ++ch)
    put_pixel(fb, (ch - g.first) / g.k, full_row(count_at(ch)), roi_colour(in_roi[static_cast<std::size_t>(ch - g.first)]));
}

// The cursor tick of the full view at the cursor column; the cursor keeps its
// channel when that still lies in the column, else it goes to the column's largest count.
void place_full_cursor() {
  ViewState& g = state();
  const int lo = g.first + g.cursor_column * g.k;
  if (g.cursor_channel < lo || g.cursor_channel >= lo + g.k) g.cursor_channel = column_cursor_channel(g.cursor_column);
  g.cursor_count = count_at(g.cursor_channel);
}

}  // namespace

void draw_full_view() {
  ViewState& g = state();
  if (module_owns_view()) {
    g.module->draw_plot();
    return;
  }
  Framebuffer& fb = screen();
  update_readout_energy();
  const bool keep_expanded = g.expanded && g.fit_display_request;
  clear_spectrum_area(keep_expanded);
  draw_status_boxes();

  g.h = g.expanded ? layout::expanded_height : layout::single_height;
  g.k = channels_per_column(g.first, g.end);
  use_full_view_viewport();
  set_write_mode(fb, WriteMode::copy);
  set_line_style(fb, LineStyle::solid);
  const std::vector<bool> in_roi = roi_flags(g.first, g.end);
  if (g.mode == mode_adc_test && g.module) {
    g.module->draw_background_marks();
    use_full_view_viewport();
  }
  if (g.line_drawing)
    draw_columns_as_lines(in_roi);
  else
    draw_channels_as_dots(in_roi);
  if (g.mode == mode_adc_test && g.module) {
    use_full_view_viewport();
    g.module->draw_reference_marks();
  }

  place_full_cursor();
  draw_full_tick();
  update_cursor_readout();
  if (g.expanded) {
    // With the fit display the expanded window holds the region display and is
    // kept; only the box is drawn again.
    toggle_expand_box();
    use_screen_viewport();
    set_colour(fb, colour::white);
    set_write_mode(fb, WriteMode::copy);
    set_line_style(fb, LineStyle::solid);
    line(fb, 0, layout::separator_y, layout::area_right, layout::separator_y);
    if (!keep_expanded) draw_expanded_view();
  }
  use_screen_viewport();
}

void draw_empty_screen() {
  Framebuffer& fb = screen();
  ViewState& g = state();
  use_screen_viewport();
  set_fill_style(fb, FillStyle::solid, colour::light_grey);
  bar(fb, 0, layout::status_top, layout::status_right, max_y);
  set_fill_style(fb, FillStyle::solid, colour::black);
  bar(fb, layout::area_left, layout::area_top, layout::area_right, layout::area_bottom);
  g.full_tick.shown = g.expanded_tick.shown = g.box_mark.shown = false;
  set_colour(fb, colour::white);
  set_write_mode(fb, WriteMode::copy);
  set_line_style(fb, LineStyle::solid);
  line(fb, 0, layout::area_top, 0, layout::area_bottom);
  draw_display_panel();
}

}  // namespace view
