// The display commands: display group, drawing options, the dual option and the
// screen after a spectrum has been read.
#include "view/view_commands.h"

#include "platform/input.h"
#include "view/spectrum_view.h"
#include "view/view_drawing.h"

namespace view {

namespace {

// Group `group` over the spectrum's channels: range, channels per column, the
// default box and the cursor at column 0 (drawn by the next redraw).
void select_group(int group) {
  ViewState& g = state();
  g.group = (group >= 0 && group < display_group_count) ? group : 0;
  const ChannelRange r = display_group_range(g.group, shown_spectrum().channels);
  g.first = r.first;
  g.end = r.end;
  g.k = channels_per_column(g.first, g.end);
  reset_expand_box();
  g.cursor_column = 0;
  g.last_requested_column = 0;
  g.cursor_channel = column_cursor_channel(0);
}

}  // namespace

void set_display_group(int group) {
  select_group(group);
  draw_group_name();
  recompute_scale(true);
}

void toggle_view_option(int option) {
  ViewState& g = state();
  switch (option) {
    case 0:
      g.line_drawing = !g.line_drawing;
      break;
    case 1:
      // The box keeps the counts it spans on the other scale.
      if (g.expanded) g.box = convert_box_scale(g.box, layout::expanded_height, g.full_scale, !g.log_scale);
      g.log_scale = !g.log_scale;
      break;
    case 2:
      reset_expand_box();
      g.expanded = !g.expanded;
      break;
    default:
      return;
  }
  recompute_scale(true);
}

void switch_expanded_view_on() {
  if (!state().expanded) toggle_view_option(2);
}

void set_dual_mode_command(int mode) {
  ViewState& g = state();
  if (!g.spectrum) return;
  after_dual_mode_change(model::set_dual_mode(*g.spectrum, mode));
}

void after_dual_mode_change(bool channels_changed) {
  ViewState& g = state();
  // A change of the channel count shows the whole (half) spectrum again.
  if (channels_changed) {
    select_group(0);
    draw_group_name();
  }
  EvaluationView* e = g.evaluation;
  if (e && e->shows_peaks()) {
    recompute_scale(false);
    e->redraw_region_display();
  }
  recompute_scale(true);
  if (!e || e->shows_region()) draw_current_page();
  if (g.dual_option_changed) g.dual_option_changed(shown_spectrum().dual);
}

void show_read_spectrum() {
  ViewState& g = state();
  const model::Spectrum& s = shown_spectrum();
  const int number = s.has_header && s.type >= 0 && s.type < model::spectrum_type_count
                         ? model::spectrum_types()[static_cast<std::size_t>(s.type)].header_page
                         : 0;
  if (g.pages.pages.empty()) g.pages.pages.push_back(InfoPage{});
  g.pages.pages[0] = InfoPage{number, {}};
  g.pages.current = 0;
  if (number != 0)
    draw_header_page(spectrum::header_page(s), s.display_name);
  else
    draw_display_panel();
  set_display_group(0);
}

void display_option_command(int option) { toggle_view_option(option); }
void display_group_command(int group) { set_display_group(group); }
void roi_clear_command(int) { clear_rois_command(); }

}  // namespace view
