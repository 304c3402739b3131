/*
 * Draws the results of a differential and an integral nonlinearity measurement: text panels at the
 * right edge of the screen, a tolerance band with reference lines, and the integral curve over a
 * grid. Panel text goes through one writer that sets up the drawing state and moves down as it
 * prints, so the order of calls is the layout. The band and the reference lines take their rows
 * from the same helper, which keeps their edges together. Colour and other drawing settings stay
 * changed after these functions return.
 */
#include "qa/adc_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/colours.h"
#include "platform/graphics.h"

namespace qa {

using namespace platform;

namespace {

constexpr int panel_left = max_x - 124;  // 125 pixels wide
constexpr int line_dy = 12;
constexpr int text_left = panel_left + 3;
constexpr int text_right = max_x - 3;
constexpr int text_centre = (panel_left + max_x) / 2;
const char plus_minus = static_cast<char>(241);  // code page 437

// `f` must hold exactly one conversion for a double; the result is cut at 63 characters.
std::string format(const char* f, double v) {
  char text[64];
  std::snprintf(text, sizeof text, f, v);
  return text;
}

std::string format_u(const char* f, unsigned v) {
  char text[64];
  std::snprintf(text, sizeof text, f, v);
  return text;
}

// Channels count from 0 in the data and from 1 on the screen: 0 and 99 print as "1-100 ch".
std::string range_text(int left, int right) {
  char text[64];
  std::snprintf(text, sizeof text, "%d-%d ch", left + 1, right + 1);
  return text;
}

// Constructing it clears the panel to blue and sets the state that its text relies on, including
// the full-screen viewport. Each printed text then moves one line down, so a right() after a
// left() lands on the row below, and next() leaves blank lines.
class PanelWriter {
 public:
  explicit PanelWriter(Framebuffer& fb) : fb_(fb) {
    set_viewport(fb, 0, 0, max_x, max_y);
    set_fill_style(fb, FillStyle::solid, colour::blue);
    bar(fb, panel_left, adc_panel_top, max_x, max_y);
    set_colour(fb, colour::white);
    set_write_mode(fb, WriteMode::copy);
    set_text_style(fb, Font::bitmap, TextDirection::horizontal, 1);
  }
  void centred(const std::string& text) { at(HorizontalJustify::centre, text_centre, text); }
  void left(const std::string& text) { at(HorizontalJustify::left, text_left, text); }
  void right(const std::string& text) { at(HorizontalJustify::right, text_right, text); }
  void next(int lines = 1) { y_ += lines * line_dy; }

 private:
  void at(HorizontalJustify h, int x, const std::string& text) {
    // Set for every text, because the previous one may have used another justification.
    set_text_justify(fb_, h, VerticalJustify::top);
    out_text_xy(fb_, x, y_, text);
    next();
  }
  Framebuffer& fb_;
  int y_ = adc_panel_top + 8;
};

void range_lines(PanelWriter& p, int left, int right, int end) {
  // Both ends belong to the range: 0 to 99 is 100 channels, which is 25.0% when `end` is 400. An
  // `end` of 0 prints 0.0 instead of dividing by it.
  const int n = right - left + 1;
  p.centred(range_text(left, right));
  p.next();
  p.left(format_u("RANGE:%6uch", static_cast<unsigned>(n)));
  p.right(format("=%5.1f%% of full", end > 0 ? 100.0 * n / end : 0.0));
}

int band_row(const AdcDifferential& d, double fraction) {
  // Clamped at 0 first, since converting a negative double to an unsigned type is undefined.
  return adc_count_row(d, static_cast<std::uint32_t>(std::max(0.0, fraction * d.avg)), max_y);
}

}  // namespace

// The whole-number quotient, but at least 1 so that callers can divide by it: 4096 channels give
// 8, and 300 give 1 instead of 0.
int adc_channels_per_column(int first, int end) { return std::max(1, (end - first) / 512); }

void draw_adc_band(Framebuffer& fb, const AdcDifferential& d, int width) {
  set_fill_style(fb, FillStyle::solid, colour::dark_grey);
  const int top = band_row(d, 1.005), bottom = band_row(d, 0.995);
  // min and max order the corners, so it does not matter which of the two rows is higher on the
  // screen.
  bar(fb, 0, std::min(top, bottom), width - 1, std::max(top, bottom));
}

void draw_adc_reference_lines(Framebuffer& fb, const AdcDifferential& d, int width) {
  set_write_mode(fb, WriteMode::copy);
  set_colour(fb, colour::dark_grey);
  set_line_style(fb, LineStyle::solid);
  for (double f : {0.995, 1.005}) {
    const int y = band_row(d, f);
    line(fb, 0, y, width - 1, y);
  }
  set_colour(fb, colour::light_magenta);
  set_line_style(fb, LineStyle::dashed);
  for (double f : {0.985, 1.015}) {
    const int y = band_row(d, f);
    line(fb, 0, y, width - 1, y);
  }
  // Puts the solid style back so that lines drawn later are not dashed.
  set_line_style(fb, LineStyle::solid);
}

void draw_adc_differential_panel(Framebuffer& fb, const AdcDifferential& d, int end) {
  PanelWriter p(fb);
  p.centred("DIFFERENTIAL");
  p.centred("NONLINEARITY");
  range_lines(p, d.left, d.right, end);
  p.next();
  p.centred("STATISTICS");
  p.left(format("Avg.:%10.0f", d.avg));
  p.left(format("StDev:%9.0f", d.stdev));
  p.left(format("RelDev:%7.2f%%", d.rel_dev_percent()));
  p.next();
  p.centred("MAX DEVIATION");
  p.left(format("Max:%10.2f%%", d.max_percent));
  p.left(format_u("at:%10uch", static_cast<unsigned>(d.extreme_channel + 1)));

  // Legend: the band and the dashed lines.
  const int y1 = max_y - 40, y2 = max_y - 20;
  // The samples repeat the colours and the dashed style of the band and the outer reference lines,
  // so a change there has to be made here too.
  set_fill_style(fb, FillStyle::solid, colour::dark_grey);
  bar(fb, text_left, y1 - 2, text_left + 30, y1 + 2);
  set_colour(fb, colour::light_magenta);
  set_line_style(fb, LineStyle::dashed);
  line(fb, text_left, y2, text_left + 30, y2);
  set_line_style(fb, LineStyle::solid);
  // Text takes the current colour, which the dashed sample left at magenta.
  set_colour(fb, colour::white);
  set_text_justify(fb, HorizontalJustify::left, VerticalJustify::centre);
  out_text_xy(fb, text_left + 40, y1, std::string(1, plus_minus) + " 0.5%");
  out_text_xy(fb, text_left + 40, y2, std::string(1, plus_minus) + " 1.5%");
  // Returns to the top justification that the panel's own lines use.
  set_text_justify(fb, HorizontalJustify::left, VerticalJustify::top);
}

void draw_adc_integral_panel(Framebuffer& fb, const AdcIntegral& g, BaselineMode mode, int end) {
  PanelWriter p(fb);
  p.centred("INTEGRAL");
  p.centred("NONLINEARITY");
  range_lines(p, g.left, g.right, end);
  p.next();
  p.left("BASELINE MODE:");
  p.right(baseline_panel_name(mode));
  p.next();
  p.left("DEVIATION:");
  p.left(format("+Max:%10.4f", g.plus_max));
  p.left(format("-Max:%10.4f", g.minus_max));
  p.next();
  p.left("INT. NONLIN.");
  p.left(format("%14.3f%%", g.int_nonlin_percent));
}

// Maps hi + margin to row 0 and lo - margin to row max_y - 24, larger values being higher up. With
// lo = -1, hi = 1 and margin 0.2, the value 0 falls halfway. The replacement for a span that is
// not positive avoids dividing by zero.
int AdcIntegralScale::row(double v) const {
  const double span = hi - lo + 2.0 * margin;
  return static_cast<int>((max_y - 24) * (hi + margin - v) / (span > 0.0 ? span : 1.0));
}

AdcIntegralScale adc_integral_scale(const AdcIntegral& g) {
  AdcIntegralScale s;
  // Smallest extent shown on either side of 0, so that a nearly flat curve is not blown up to full
  // height. With n() = 3999 it is 1: extremes of -0.3 and 0.2 still give a scale from -1 to 1 and
  // a margin of 0.2.
  const double least = 0.00025 * (g.n() + 1);
  s.lo = std::min(g.minus_max, -least);
  s.hi = std::max(g.plus_max, least);
  s.margin = 0.1 * (s.hi - s.lo);
  return s;
}

bool draw_adc_integral_plot(Framebuffer& fb, const AdcIntegral& g, int end, int k, AdcCurveFile* file) {
  set_viewport(fb, adc_plot_left, adc_plot_top, adc_plot_right, adc_plot_bottom);
  clear_viewport(fb);
  const int width = adc_plot_right - adc_plot_left + 1;
  const int height = adc_plot_bottom - adc_plot_top + 1;
  const AdcIntegralScale scale = adc_integral_scale(g);
  // `k` is the number of channels per column and divides below, so it must not be 0.
  k = std::max(1, k);

  // Green grid: every 1000th channel (three pixels wide at multiples of 10000)
  // and every whole value of the curve (three pixels wide at 0).
  set_colour(fb, colour::green);
  set_write_mode(fb, WriteMode::copy);
  set_line_style(fb, LineStyle::solid);
  for (int ch = 0; ch <= end; ch += 1000) {
    const int x = ch / k;
    const int w = ch % 10000 == 0 ? 1 : 0;
    for (int dx = -w; dx <= w; ++dx) line(fb, x + dx, 0, x + dx, height - 1);
  }
  // Starts and ends beyond the curve's extremes, so that whole values lying in the margin get a
  // line too: -2.5 to 2.5 gives lines from -3 to 3.
  const int from = static_cast<int>(std::trunc(scale.lo - 1.0));
  const int to = static_cast<int>(std::trunc(scale.hi + 1.0));
  for (int v = from; v <= to; ++v) {
    const int y = scale.row(v);
    const int w = v == 0 ? 1 : 0;
    for (int dy = -w; dy <= w; ++dy) line(fb, 0, y + dy, width - 1, y + dy);
  }

  bool written = true;
  // Runs one step past the last channel, so a range of 100 channels plots and writes 101 values.
  for (int r = g.left; r <= g.right + 1; ++r) {
    const double v = g.value(r);
    put_pixel(fb, r / k, scale.row(v), colour::yellow);
    // After the first failed write nothing more is written, but the curve is still drawn to its
    // end. Without a file the result stays true.
    if (file && written) written = file->write(v);
  }
  // Flushing can fail as well, so its result decides what is returned when all writes succeeded.
  if (file && written) written = file->flush();
  // Gives later drawing the full screen again, whether or not the file was written.
  set_viewport(fb, 0, 0, max_x, max_y);
  return written;
}

}  // namespace qa
