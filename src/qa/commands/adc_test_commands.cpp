/*
 * Runs the ADC test as a mode of the spectrum view, with commands that switch between a
 * differential and an integral display of one channel region. adc_test_command finds the region,
 * saves the view and swaps the menus; adc_return_command undoes this, and the commands between
 * them do nothing unless the test is open. Region, statistics, curve and cursor live in one
 * Session, from which AdcModuleView answers the view's requests for rows, marks and readouts. A
 * new region needs its differential statistics before its integral curve, because the curve uses
 * their mean.
 */
#include "qa/commands/adc_test_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/colours.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/report_message.h"
#include "platform/scan_codes.h"
#include "qa/adc_plot.h"
#include "qa/commands/qa_dialogs.h"
#include "shell/main_menus.h"
#include "shell/module_menus.h"
#include "shell/program_state.h"
#include "ui/help.h"
#include "ui/menu_engine.h"
#include "ui/menu_set.h"
#include "view/layout.h"
#include "view/spectrum_view.h"
#include "view/view_drawing.h"
#include "view/view_state.h"

namespace qa {

using namespace platform;

namespace {

// The mark stays clear of the value itself: for a value at row 200 it runs from row 181 to row
// 195.
constexpr int cursor_mark_top = 19, cursor_mark_bottom = 5;  // rows above the value's row

// left and right count channels from 0 and hold the region that both displays use.
struct Session {
  bool open = false;
  int left = 0, right = 0;
  AdcDifferential differential;
  AdcIntegral integral;
  bool integral_shown = false;
  int cursor = 0;                 // integral cursor channel
  // Must match the screen: the mark is erased by drawing it a second time, so a wrong flag would
  // leave an old mark behind or draw one where none was.
  bool mark_shown = false;
  int mark_x = 0, mark_row = 0;   // where the XOR mark was drawn
  view::SavedView saved_view;
  int saved_help = 0;
};

Session& session() {
  static Session s;
  return s;
}

// The integral curve's temporary file, open while the test shows or has shown
// the integral display.
AdcCurveFile& curve_file() {
  static AdcCurveFile f;
  return f;
}

int group_end() { return view::state().end; }
// Used as a divisor, hence at least 1.
int channels_per_column() { return std::max(1, view::state().k); }

// --- the view's side in mode 4 -----------------------------------------------

class AdcModuleView final : public view::ModuleView {
 public:
  bool spectrum_click(int x, int y) override;
  bool extended_key(std::uint8_t scan) override;
  // Rows depend on the mean and extreme in the session, so the differential has to be computed
  // before the spectrum is drawn.
  int count_row(std::uint32_t count) const override { return adc_count_row(session().differential, count, max_y); }
  void draw_background_marks() override {
    if (!session().integral_shown) draw_adc_band(screen(), session().differential, view::layout::columns);
  }
  void draw_reference_marks() override {
    if (!session().integral_shown) draw_adc_reference_lines(screen(), session().differential, view::layout::columns);
  }
  std::string readout(int channel, std::uint32_t count) const override;
  bool expanded_window(view::ExpandedWindow& window, view::ExpandBox& rows) const override;
};

AdcModuleView& module_view() {
  static AdcModuleView v;
  return v;
}

std::string AdcModuleView::readout(int channel, std::uint32_t count) const {
  const Session& s = session();
  char text[96];
  if (s.integral_shown) {
    double v = 0.0;
    // The file holds one value per channel from left. When it is closed or the read fails, the
    // value comes from memory, with the channel clamped because value() does not check its index.
    if (!curve_file().is_open() || !curve_file().read(channel - s.integral.left, v))
      v = s.integral.value(std::clamp(channel, s.integral.left, s.integral.right + 1));
    std::snprintf(text, sizeof text, "CURSOR: %d CH    %6.3f ch", channel + 1, v);
  } else {
    // A count of 1030 on a mean of 1000 reads 3.000%.
    const double avg = s.differential.avg;
    std::snprintf(text, sizeof text, "CURSOR: %d CH    %6.3f%%", channel + 1, avg > 0.0 ? 100.0 * (count / avg - 1.0) : 0.0);
  }
  return text;
}

// Full-view row of a count on the standard linear scale, which the expanded
// window's rows are measured in.
float linear_full_row(double count) {
  const view::ViewState& g = view::state();
  // Count 0 lies at row h + 5 and a count of full_scale at row 5. The lower limit of 1 keeps an
  // empty scale from dividing by zero.
  const double h = view::layout::expanded_height;
  return static_cast<float>(h + 5.0 - h * count / std::max<double>(1.0, g.full_scale));
}

bool AdcModuleView::expanded_window(view::ExpandedWindow& window, view::ExpandBox& rows) const {
  const Session& s = session();
  if (s.integral_shown) return false;
  const AdcZoom z = adc_zoom(s.differential, group_end());
  window.first = z.first;
  // An extreme on channel 500 gives 460..540 and a width of 80.
  window.width = std::max(1, z.last - z.first);
  rows = view::state().box;
  // Rows grow downwards, so the high count gives the upper edge y1. The box keeps the view's
  // columns, and its height is held to at least one row.
  rows.y1 = linear_full_row(static_cast<double>(z.high));
  rows.y2 = linear_full_row(static_cast<double>(z.low));
  if (rows.y2 - rows.y1 < 1.0f) rows.y2 = rows.y1 + 1.0f;
  return true;
}

// --- integral display ----------------------------------------------------------

int integral_row(double v) { return adc_integral_scale(session().integral).row(v); }

void toggle_integral_mark() {
  Session& s = session();
  Framebuffer& fb = screen();
  // mark_x and mark_row are relative to the plot area, which this viewport supplies. Copy mode and
  // the full-screen viewport are set again below, so that later drawing is neither inverted nor
  // clipped.
  set_viewport(fb, adc_plot_left, adc_plot_top, adc_plot_right, adc_plot_bottom);
  set_write_mode(fb, WriteMode::exclusive_or);
  set_line_style(fb, LineStyle::solid);
  set_colour(fb, colour::light_blue);
  line(fb, s.mark_x, s.mark_row - cursor_mark_top, s.mark_x, s.mark_row - cursor_mark_bottom);
  set_write_mode(fb, WriteMode::copy);
  set_viewport(fb, 0, 0, max_x, max_y);
  s.mark_shown = !s.mark_shown;
}

void show_integral_readout() {
  view::ViewState& g = view::state();
  // update_cursor_readout takes no channel, so the session's cursor is passed through the view's
  // state.
  g.cursor_channel = session().cursor;
  g.cursor_count = view::count_at(session().cursor);
  view::update_cursor_readout();
}

void move_integral_cursor(int channel, bool force = false) {
  Session& s = session();
  // The curve has one point beyond the region, so right + 1 is a valid position. Keys and clicks
  // may ask for channels outside; they stop at the ends.
  channel = std::clamp(channel, s.integral.left, s.integral.right + 1);
  if (channel == s.cursor && !force) return;
  // The old mark has to go while mark_x and mark_row still hold its position.
  if (s.mark_shown) toggle_integral_mark();
  s.cursor = channel;
  double v = s.integral.value(channel);
  if (curve_file().is_open()) curve_file().read(channel - s.integral.left, v);
  // The same division as in the plotted curve: with k = 4, channel 1001 stands in column 250.
  s.mark_x = channel / channels_per_column();
  s.mark_row = integral_row(v);
  toggle_integral_mark();
  show_integral_readout();
  present();
}

void draw_panel_background() {
  view::draw_display_panel();
}

// Shows the integral display with the current baseline mode; false when the
// temporary file could not be made (the warning has been shown).
bool show_integral() {
  Session& s = session();
  view::ViewState& g = view::state();
  const BaselineSettings& b = baseline_settings();
  g.expanded = false;
  g.h = view::layout::single_height;
  // Opened or rewound before the plot, so that the first value written, that of channel left, is
  // at index 0, where the reads expect it.
  if (!curve_file().open_or_rewind(shell::program().startup.temp_directory)) {
    report_message(message_warning, "Cannot create temporary file!");
    return false;
  }
  s.integral = adc_integral(view::shown_spectrum(), s.differential);
  // i1 and i2 matter for user_defined alone; the commands have them checked by ask_intersections
  // before they come here.
  apply_baseline(s.integral, b.mode, b.i1, b.i2);
  s.integral_shown = true;
  // The plot area is about to be cleared together with any mark. Were the flag still set, the next
  // cursor move would draw the old mark instead of erasing it.
  s.mark_shown = false;
  g.full_tick.shown = g.expanded_tick.shown = g.box_mark.shown = false;
  if (!draw_adc_integral_plot(screen(), s.integral, group_end(), channels_per_column(), &curve_file()))
    report_message(message_warning, "Cannot write the temporary file!");
  draw_panel_background();
  draw_adc_integral_panel(screen(), s.integral, b.mode, group_end());
  s.cursor = s.integral.left;
  // Forced, because the cursor is already at left and the move would otherwise return before
  // drawing the mark and readout.
  move_integral_cursor(s.integral.left, true);
  return true;
}

// --- differential display --------------------------------------------------------

void show_differential() {
  // Serves the start of the test, the return from the integral display and a changed region, so
  // the statistics are computed afresh from the session's left and right.
  Session& s = session();
  view::ViewState& g = view::state();
  s.integral_shown = false;
  s.mark_shown = false;
  g.expanded = true;
  view::set_view_mode(view::mode_adc_test, &module_view());
  s.differential = adc_differential(view::shown_spectrum(), s.left, s.right);

  // The expanded window stands on the extreme; so does the cursor.
  const AdcZoom z = adc_zoom(s.differential, group_end());
  g.h = view::layout::expanded_height;
  // linear_full_row divides by full_scale, so the scale is brought up to date before the box rows
  // are computed.
  view::recompute_scale(false);
  const int k = channels_per_column();
  // With a group starting at channel 0 and k = 4, the window 460..540 spans columns 115..135.
  g.box.x1 = static_cast<float>(std::clamp((z.first - g.first) / k, 0, view::layout::columns - 1));
  g.box.x2 = static_cast<float>(std::clamp((z.last - g.first) / k, 0, view::layout::columns - 1));
  // A window can fall into one column: channels 20..100 with k = 128 give 0 and 0, so x2 becomes
  // 1.
  if (g.box.x2 <= g.box.x1) g.box.x2 = std::min<float>(g.box.x1 + 1.0f, view::layout::box_right_limit);
  // y1 stops one row short of the bottom limit, which leaves room for y2 below it.
  g.box.y1 = std::clamp(linear_full_row(static_cast<double>(z.high)), view::layout::box_top_limit,
                        view::layout::box_bottom_limit - 1.0f);
  g.box.y2 = std::clamp(linear_full_row(static_cast<double>(z.low)), g.box.y1 + 1.0f, view::layout::box_bottom_limit);
  g.cursor_column = std::clamp((s.differential.extreme_channel - g.first) / k, 0, view::layout::columns - 1);
  g.last_requested_column = g.cursor_column;
  g.cursor_channel = s.differential.extreme_channel;
  g.cursor_count = view::count_at(g.cursor_channel);
  view::draw_full_view();
  draw_panel_background();
  draw_adc_differential_panel(screen(), s.differential, group_end());
  present();
}

// --- input -----------------------------------------------------------------------

// Calls `at(x)` with the pointer's column while a button is held, and at the release.
template <typename At>
void follow_pointer(At&& at) {
  for (;;) {
    const MouseState m = mouse_state();
    // Called before the button test, so the position at the release counts too. The presses and
    // releases of the drag are taken afterwards, so that they are not handled again as new clicks.
    at(m.x);
    if (m.buttons == 0) break;
    wait_for_mouse();
  }
  (void)take_presses(mouse::left);
  (void)take_presses(mouse::right);
  (void)take_releases(mouse::left);
  (void)take_releases(mouse::right);
}

bool AdcModuleView::spectrum_click(int, int y) {
  Session& s = session();
  if (s.integral_shown) {
    // The plot starts at screen column 1: with k = 4, pointer column 101 gives channel 400, the
    // first of its column.
    follow_pointer([](int px) { move_integral_cursor((std::max(px, 1) - 1) * channels_per_column()); });
    return true;
  }
  const view::ViewState& g = view::state();
  if (g.expanded && y <= view::layout::expanded_bottom) {
    follow_pointer([](int px) {
      view::ExpandedWindow w;
      view::ExpandBox rows;
      view::current_expanded_window(w, rows);
      const int column = std::clamp(px, view::layout::area_left, view::layout::area_right) - view::layout::area_left;
      const int channel = view::expanded_channel_at(w, column);
      // Avoids a redraw while the pointer stays on the same channel.
      if (channel != view::state().cursor_channel) view::move_expanded_cursor(channel);
    });
  } else {
    follow_pointer([](int px) { view::move_cursor_to_column(std::clamp(px, view::layout::area_left, view::layout::area_right)); });
  }
  present();
  return true;
}

bool AdcModuleView::extended_key(std::uint8_t scan) {
  Session& s = session();
  // False tells the caller that the key was not used here.
  if (scan != scan::left && scan != scan::right) return false;
  const int step = scan == scan::left ? -1 : 1;
  if (s.integral_shown) {
    move_integral_cursor(s.cursor + step);
    return true;
  }
  view::ViewState& g = view::state();
  // The expanded window steps by channel, the full view by column. move_cursor_to_column takes a
  // screen column, one more than cursor_column, so from cursor_column 10 the argument is 10 for
  // left and 12 for right.
  if (g.expanded)
    view::move_expanded_cursor(g.cursor_channel + step);
  else
    view::move_cursor_to_column(g.cursor_column + (step < 0 ? 0 : 2));
  present();
  return true;
}

// Baseline "User defined": the intersections proposed or kept, edited in the
// dialog and checked. False when the command ends without a new display.
bool ask_intersections(BaselineMode previous) {
  Session& s = session();
  BaselineSettings& b = baseline_settings();
  // Kept channels are offered again if the mode was already user_defined; coming from another
  // mode, a new proposal replaces them.
  if (previous != BaselineMode::user_defined || !b.intersections_set) {
    // The proposal follows the baseline shown until now.
    AdcIntegral current = adc_integral(view::shown_spectrum(), s.differential);
    apply_baseline(current, previous == BaselineMode::user_defined ? BaselineMode::optimum : previous);
    propose_intersections(current, b.i1, b.i2);
    b.intersections_set = true;
  }
  // The dialog works on the shared settings, so accepted values stay there even when the check
  // below refuses them.
  if (!intersections_dialog(adc_test_help_topic, b.i1, b.i2)) return false;
  AdcIntegral check;
  check.left = s.left;
  check.right = s.right;
  if (!intersections_valid(check, b.i1, b.i2)) {
    report_message(message_error, "Wrong values! Try again!");
    return false;
  }
  return true;
}

}  // namespace

// --- commands --------------------------------------------------------------------

void adc_test_command(int) {
  Session& s = session();
  // A second start would overwrite the saved view with that of the test itself.
  if (s.open) return;
  view::ViewState& g = view::state();
  AdcPlateau plateau;
  // The search comes before any change, so a spectrum without a plateau leaves view and menus as
  // they were.
  if (!find_plateau(view::shown_spectrum(), g.end, plateau)) {
    report_message(message_error, "No pulser spectrum loaded!");
    return;
  }
  s.saved_view = view::save_view();
  s.saved_help = ui::help_context();
  g.line_drawing = false;
  // adc_count_row maps counts linearly, so the logarithmic scale is switched off for the test.
  g.log_scale = false;
  g.expanded = false;
  s.open = true;
  s.left = plateau.left;
  s.right = plateau.right;
  ui::install_menu_set(shell::adc_test_menu_set());
  ui::set_help_context(adc_test_help_topic);
  ui::draw_menu_bar();
  show_differential();
}

void adc_differential_command(int) {
  if (!session().open) return;
  show_differential();
}

void adc_integral_command(int) {
  Session& s = session();
  if (!s.open) return;
  BaselineSettings& b = baseline_settings();
  // The settings are shared with another module and the region can change, so kept intersections
  // are shown and checked again before the curve uses them.
  if (b.mode == BaselineMode::user_defined && !ask_intersections(BaselineMode::user_defined)) return;
  show_integral();
  present();
}

void adc_baseline_command(int mode) {
  Session& s = session();
  if (!s.open) return;
  BaselineSettings& b = baseline_settings();
  // Taken before the mode changes, because ask_intersections bases its proposal on the earlier
  // baseline.
  const BaselineMode previous = b.mode;
  const BaselineMode wanted = mode == 1 ? BaselineMode::linear_fit
                              : mode == 2 ? BaselineMode::user_defined
                                          : BaselineMode::optimum;
  b.mode = wanted;
  if (wanted == BaselineMode::user_defined && !ask_intersections(previous)) return;
  show_integral();
  present();
}

void adc_region_command(int) {
  Session& s = session();
  if (!s.open) return;
  // The dialog counts from 1 and the session from 0, so 101..900 becomes 100..899. The session
  // keeps its old region until the check below has passed.
  int left = s.left + 1, right = s.right + 1;
  if (!region_dialog(adc_test_help_topic, left, right)) return;
  right = std::min(right, view::shown_spectrum().channels);
  left = std::max(left, 1);
  --left;
  --right;
  // Equal bounds are refused too, so an entered region has at least two channels.
  if (left >= right) {
    report_message(message_error, "Wrong values! Try again!");
    return;
  }
  s.left = left;
  s.right = right;
  if (!s.integral_shown) {
    show_differential();
    return;
  }
  // adc_integral divides by the mean in s.differential, so that is renewed first. The optimum
  // baseline needs no intersections, and those of the old region might not fit the new one.
  s.differential = adc_differential(view::shown_spectrum(), s.left, s.right);
  baseline_settings().mode = BaselineMode::optimum;
  show_integral();
  present();
}

void adc_return_command(int) {
  Session& s = session();
  if (!s.open) return;
  // Without this the temporary file would stay until the static object is destroyed at program
  // end.
  curve_file().close_and_delete();
  s.open = false;
  s.integral_shown = false;
  // The module is detached before the page is redrawn, so that the spectrum appears without the
  // test's rows and marks.
  view::set_view_mode(view::mode_spectrum, nullptr);
  view::restore_view(s.saved_view);
  ui::restore_menu_set();
  ui::set_help_context(s.saved_help);
  ui::draw_menu_bar();
  view::draw_current_page();
  view::recompute_scale(true);
  present();
}

void wire_adc_test_menus() {
  // Items are found by their label and a missing one is skipped, so a renamed label silently loses
  // its command.
  if (ui::MenuItem* item = ui::find_item(shell::main_menu_set(), shell::pulldown_quality, "ADC test"))
    ui::set_entry_action(*item, adc_test_command, 0);
  const ui::MenuSet& set = shell::adc_test_menu_set();
  if (ui::MenuBarEntry* e = ui::find_bar_entry(set, "Return")) ui::set_entry_action(*e, adc_return_command, 0);
  // Searching each pulldown lets an item stand in whichever one the menu set puts it. The last
  // argument reaches the command, where 0, 1 and 2 select the baseline.
  for (int p = 0; p < set.pulldown_count; ++p) {
    if (ui::MenuItem* item = ui::find_item(set, p, "Region")) ui::set_entry_action(*item, adc_region_command, 0);
    if (ui::MenuItem* item = ui::find_item(set, p, "Differential"))
      ui::set_entry_action(*item, adc_differential_command, 0);
    if (ui::MenuItem* item = ui::find_item(set, p, "Integral")) ui::set_entry_action(*item, adc_integral_command, 0);
    if (ui::MenuItem* item = ui::find_item(set, p, "Optimum")) ui::set_entry_action(*item, adc_baseline_command, 0);
    if (ui::MenuItem* item = ui::find_item(set, p, "Linear fit")) ui::set_entry_action(*item, adc_baseline_command, 1);
    if (ui::MenuItem* item = ui::find_item(set, p, "User defined"))
      ui::set_entry_action(*item, adc_baseline_command, 2);
  }
}

AdcTestView adc_test_view() {
  // Returns a copy of the state. The curve stays empty during the differential display, and left
  // and right keep their last values after the test is closed.
  const Session& s = session();
  AdcTestView v;
  v.open = s.open;
  v.integral = s.integral_shown;
  v.left = s.left;
  v.right = s.right;
  v.differential = s.differential;
  if (s.integral_shown) v.curve = s.integral;
  v.cursor = s.cursor;
  v.temp_path = curve_file().path();
  return v;
}

void reset_adc_test() {
  Session& s = session();
  // The file is not part of Session and has to be closed separately. Unlike adc_return_command,
  // this restores neither view nor menus.
  curve_file().close_and_delete();
  s = Session{};
}

}  // namespace qa
