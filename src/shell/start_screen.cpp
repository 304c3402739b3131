/*
 * Draws the empty layout and the start screen, and keeps track of the spectrum area in use.
 * spectrum_area hands out the installed area or, while the slot is null, a built-in one with the
 * base class behaviour: start draws the layout, spectrum_read clears the area and resets the
 * panel. The drawing functions share one framebuffer, whose viewport, text and line settings stay
 * in force from one call to the next. draw_start_screen clears nothing, so the layout must be
 * drawn before it.
 */
#include "shell/start_screen.h"

#include "platform/graphics.h"
#include "platform/input.h"
#include "shell/spectrum_area.h"
#include "shell/startup.h"

namespace shell {

namespace {
namespace colour = platform::colour;
using platform::Framebuffer;

void fill(Framebuffer& fb, int x1, int y1, int x2, int y2, int c) {
  platform::set_fill_style(fb, platform::FillStyle::solid, c);
  platform::bar(fb, x1, y1, x2, y2);
}

void default_text(Framebuffer& fb) {
  platform::set_text_style(fb, platform::Font::bitmap, platform::TextDirection::horizontal, 1);
  platform::set_text_justify(fb, platform::HorizontalJustify::left, platform::VerticalJustify::top);
}

// The empty screen's spectrum area: it draws the layout and takes no input.
class EmptySpectrumArea : public SpectrumArea {};

// Returned by reference so that set_spectrum_area can assign to it.
SpectrumArea*& installed_area() {
  static SpectrumArea* area = nullptr;
  return area;
}
}  // namespace

void SpectrumArea::start(model::Spectrum& spectrum, const config::Configuration& config) {
  spectrum.channels = config.dual_option ? model::default_dual_channels : model::default_channels;
  spectrum.dual = config.dual_option;
  draw_empty_screen(config.log_drawing, config.dual_option, spectrum.selected_half == 1);
}

void SpectrumArea::spectrum_read() {
  clear_spectrum_area();
  draw_display_panel(0);
}

SpectrumArea& spectrum_area() {
  static EmptySpectrumArea empty;
  // The slot is read on every call, so a reference kept across set_spectrum_area still means the
  // old area.
  return installed_area() ? *installed_area() : empty;
}

void set_spectrum_area(SpectrumArea* area) { installed_area() = area; }

const std::array<const char*, 7>& display_group_names() {
  // Leading blanks centre the names in a field of 14 characters, the length of SECOND QUARTER;
  // FIRST HALF has 10, so 2 blanks go before it.
  static const std::array<const char*, 7> names = {" FULL SPECTRUM", "  FIRST HALF",   "  SECOND HALF",
                                                   " FIRST QUARTER", "SECOND QUARTER", " THIRD QUARTER",
                                                   "FOURTH QUARTER"};
  return names;
}

void draw_status_line(bool log_scale, bool dual_option, bool corrected_half) {
  Framebuffer& fb = platform::screen();
  // The coordinates below count from the screen's corner, so a smaller viewport left by other
  // drawing must go first.
  platform::set_viewport(fb, 0, 0, platform::max_x, platform::max_y, true);
  default_text(fb);
  fill(fb, 0, status_top, spectrum_right, screen_y, colour::light_grey);
  if (dual_option) {
    fill(fb, 368, screen_y - 10, 421, screen_y - 1, colour::light_green);
    platform::set_colour(fb, colour::green);
    platform::line(fb, 422, status_top, 422, screen_y);
    platform::set_colour(fb, colour::red);
    // CORR is two letters shorter and starts 8 pixels further right, which keeps both words in the
    // middle of the box.
    platform::out_text_xy(fb, corrected_half ? 380 : 372, screen_y - 10, corrected_half ? "CORR" : "UNCORR");
  }
  fill(fb, 472, screen_y - 10, 512, screen_y - 1, colour::light_green);
  platform::set_colour(fb, colour::red);
  platform::out_text_xy(fb, screen_x - 160, screen_y - 10, log_scale ? "LOG" : "LIN");
}

void clear_spectrum_area() {
  Framebuffer& fb = platform::screen();
  platform::set_viewport(fb, 0, 0, platform::max_x, platform::max_y, true);
  // Column 0 is left out because the axis line below is drawn there.
  fill(fb, 1, spectrum_top, spectrum_right, spectrum_bottom, colour::black);
  // Drawing may have been left in exclusive-or mode, in which the axis would mix with the old
  // pixels.
  platform::set_write_mode(fb, platform::WriteMode::copy);
  platform::set_line_style(fb, platform::LineStyle::solid);
  platform::set_colour(fb, colour::white);
  platform::line(fb, 0, spectrum_top, 0, spectrum_bottom);
}

void draw_display_panel(int display_group) {
  Framebuffer& fb = platform::screen();
  platform::set_viewport(fb, 0, 0, platform::max_x, platform::max_y, true);
  default_text(fb);
  platform::set_write_mode(fb, platform::WriteMode::copy);
  platform::set_line_style(fb, platform::LineStyle::solid);
  // The panel starts at x 513, one past the status line's last column, so it can run down to y 479
  // without covering it.
  fill(fb, panel_left, spectrum_top, screen_x, screen_y, colour::brown);
  platform::set_colour(fb, colour::white);
  platform::rectangle(fb, panel_left, spectrum_top, screen_x, screen_y);
  platform::line(fb, panel_left, screen_y - 54, screen_x, screen_y - 54);
  platform::set_colour(fb, colour::yellow);
  platform::out_text_xy(fb, screen_x - 96, screen_y - 36, "DISPLAY");
  fill(fb, screen_x - 125, screen_y - 18, screen_x - 1, screen_y - 10, colour::brown);
  // A group outside 0 to 6 is shown as group 0; unchecked, -1 would become a huge index.
  const int group = display_group >= 0 && display_group < 7 ? display_group : 0;
  platform::out_text_xy(fb, screen_x - 124, screen_y - 18, display_group_names()[static_cast<std::size_t>(group)]);
}

void draw_empty_screen(bool log_scale, bool dual_option, bool corrected_half) {
  draw_status_line(log_scale, dual_option, corrected_half);
  clear_spectrum_area();
  draw_display_panel(0);
}

const std::array<const char*, 3>& maker_lines() {
  static const std::array<const char*, 3> lines = {"Evaluation of gamma-ray spectra",
                                                   "The Korvalin-PC development team",
                                                   "Free for laboratory use"};
  return lines;
}

void draw_start_screen() {
  Framebuffer& fb = platform::screen();
  platform::set_viewport(fb, 0, 0, platform::max_x, platform::max_y, true);
  platform::set_text_justify(fb, platform::HorizontalJustify::centre, platform::VerticalJustify::bottom);
  platform::set_colour(fb, colour::yellow);
  platform::set_text_style(fb, platform::Font::stroked, platform::TextDirection::horizontal, 6);
  platform::out_text_xy(fb, 256, 130, product_name);
  platform::set_text_style(fb, platform::Font::stroked, platform::TextDirection::horizontal, 4);
  platform::out_text_xy(fb, 256, 230, version_string);
  platform::set_colour(fb, colour::white);
  platform::set_text_style(fb, platform::Font::stroked, platform::TextDirection::horizontal, 2);
  const int heights[3] = {330, 355, 380};
  for (int i = 0; i < 3; ++i) platform::out_text_xy(fb, 256, heights[i], maker_lines()[static_cast<std::size_t>(i)]);
  // Later text would otherwise come out centred and in the stroked font.
  default_text(fb);
}

}  // namespace shell
