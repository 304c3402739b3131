/*
 * Draws calibration points, a fitted curve and an optional residual panel in two stages. The first
 * fixes the pixel frame and the value ranges, and the second paints from back to front:
 * background, grid and labels, band, curve, points, residuals, cursor. Every value goes to a pixel
 * through the same geometry object, which is returned so that a caller can use the mapping that
 * was drawn. The drawing state of the framebuffer is shared, so each step sets the viewport,
 * colour and line style it relies on, and changed styles are put back.
 */
#include "qa/curve_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/colours.h"
#include "platform/graphics.h"

namespace qa {

using namespace platform;

namespace {

constexpr int left_margin = 56;    // pixels for the value labels
constexpr int bottom_margin = 14;  // pixels for the abscissa labels
constexpr int top_margin = 6;
constexpr int right_margin = 8;
constexpr int ticks = 5;           // labelled grid steps per axis, about

std::string axis_number(double v) {
  char buf[32];
  // The grid loops add up steps, so the label at zero can arrive as something like 1e-17 or as
  // negative zero; both are printed as "0".
  std::snprintf(buf, sizeof buf, "%.4g", std::fabs(v) < 1e-12 ? 0.0 : v);
  return buf;
}

// A round step (1, 2 or 5 times a power of ten) giving about `ticks` steps.
double nice_step(double span) {
  // The negated test also catches NaN, which would otherwise spread through the logarithm.
  if (!(span > 0.0)) return 1.0;
  // A span of 1100 gives raw 220 and decade 100; 1 and 2 are too small, so the step is 500. A span
  // of 100 gives raw 20 and the step 20.
  const double raw = span / ticks, decade = std::pow(10.0, std::floor(std::log10(raw)));
  for (double f : {1.0, 2.0, 5.0, 10.0})
    if (raw <= f * decade) return f * decade;
  // Reached when rounding in log10 or pow leaves the raw step just above the last candidate.
  return 10.0 * decade;
}

}  // namespace

// x_min falls on x0 and x_max on x1. With x0 = 56, x1 = 456 and a range of 0 to 100, x = 25 gives
// column 156. The result is not limited to the frame, so the curve and cursor code compare it with
// x0 and x1.
int CurvePlotGeometry::column_of(double x) const {
  return x0 + static_cast<int>(std::lround((x - x_min) / (x_max - x_min) * (x1 - x0)));
}
// Inverse of column_of up to the rounding to whole pixels; it needs x1 to differ from x0.
double CurvePlotGeometry::x_at(int column) const { return x_min + (column - x0) * (x_max - x_min) / (x1 - x0); }
int CurvePlotGeometry::row_of(double y) const {
  const double v = (y - y_min) / (y_max - y_min) * (y1 - y0);
  // Rows count downwards, hence the subtraction from the bottom row. The clamp keeps a value far
  // outside the range within 10000 pixels, so the conversion to int cannot overflow and the
  // viewport cuts the rest.
  return y1 - static_cast<int>(std::lround(std::clamp(v, -1e4, 1e4)));
}
int CurvePlotGeometry::residual_row(double r) const {
  const double v = (r - r_min) / (r_max - r_min) * (ry1 - ry0);
  return ry1 - static_cast<int>(std::lround(std::clamp(v, -1e4, 1e4)));
}

CurvePlotGeometry curve_plot_geometry(const CurvePlotInput& in, const PlotArea& area) {
  CurvePlotGeometry g;
  g.x0 = area.left + left_margin;
  g.x1 = area.right - right_margin;
  g.y0 = area.top + top_margin;
  const int bottom = area.bottom - bottom_margin;
  if (in.residuals) {
    g.ry1 = bottom;
    // The two frames stand 8 pixels apart, 4 on each side of the quarter line. With y0 = 6 and
    // bottom = 406 the quarter is 100 rows: the panel runs from 310 to 406 and the main plot ends
    // at 302.
    g.ry0 = bottom - (bottom - g.y0) / 4 + 4;
    g.y1 = g.ry0 - 8;
  } else {
    // With the panel collapsed onto the bottom row, the abscissa ticks, which hang from ry1, sit
    // directly under the main plot.
    g.y1 = g.ry0 = g.ry1 = bottom;
  }
  // Without points the pixel frame is set but the ranges keep their defaults and `valid` stays
  // false.
  if (in.points.empty()) return g;
  // The residual limits start at 0, so zero is inside their range even when all residuals have one
  // sign.
  double y_lo = in.points.front().y, y_hi = y_lo, r_lo = 0.0, r_hi = 0.0;
  g.x_min = g.x_max = in.points.front().x;
  for (const CurvePlotPoint& p : in.points) {
    g.x_min = std::min(g.x_min, p.x);
    g.x_max = std::max(g.x_max, p.x);
    y_lo = std::min(y_lo, p.y - p.sigma);
    y_hi = std::max(y_hi, p.y + p.sigma);
    r_lo = std::min(r_lo, p.residual - p.residual_sigma);
    r_hi = std::max(r_hi, p.residual + p.residual_sigma);
  }
  // The ordinate range is widened to hold the curve and its band at 41 evenly spaced samples. The
  // abscissa range is left to the points, so a curve reaching beyond them is cut at the frame.
  if (in.curve && in.value) {
    for (int i = 0; i <= 40; ++i) {
      const double x = in.curve_from + (in.curve_to - in.curve_from) * i / 40.0;
      const double f = in.value(x), sd = in.sigma ? in.sigma(x) : 0.0;
      y_lo = std::min(y_lo, f - sd);
      y_hi = std::max(y_hi, f + sd);
    }
  }
  // The minimum margin of 1 keeps the range from having zero width, which column_of divides by: a
  // single point at 662 gives 661 to 663. Points from 100 to 1100 give 50 to 1150.
  const double ex = std::max(0.05 * (g.x_max - g.x_min), 1.0);
  g.x_min -= ex;
  g.x_max += ex;
  const double ey = std::max(0.06 * (y_hi - y_lo), 1e-3);
  g.y_min = y_lo - ey;
  g.y_max = y_hi + ey;
  // The range is symmetric, which puts the zero line in the middle of the panel, with 10 % to
  // spare: residuals from -2 to 3 give -3.3 to 3.3.
  const double rr = std::max({std::fabs(r_lo), std::fabs(r_hi), 1e-3}) * 1.1;
  g.r_min = -rr;
  g.r_max = rr;
  g.valid = true;
  return g;
}

CurvePlotGeometry draw_curve_plot(Framebuffer& fb, const CurvePlotInput& in, const PlotArea& area) {
  // The area is given in screen coordinates, so a viewport left over from other drawing has to go
  // before the bar is filled.
  set_viewport(fb, 0, 0, max_x, max_y, true);
  set_write_mode(fb, WriteMode::copy);
  set_line_style(fb, LineStyle::solid);
  set_fill_style(fb, FillStyle::solid, colour::black);
  bar(fb, area.left, area.top, area.right, area.bottom);
  const CurvePlotGeometry g = curve_plot_geometry(in, area);
  // The area has been cleared by now, so a plot without points shows as empty.
  if (!g.valid) return g;

  // Grid lines and labels at round values.
  set_text_style(fb, Font::bitmap, TextDirection::horizontal, 1);
  const double xs = nice_step(g.x_max - g.x_min), ys = nice_step(g.y_max - g.y_min);
  // Starts at the first multiple of the step inside the range: from 50 to 1150 with step 500 the
  // labels are 500 and 1000.
  for (double x = std::ceil(g.x_min / xs) * xs; x <= g.x_max; x += xs) {
    const int c = g.column_of(x);
    if (in.grid) {
      set_colour(fb, colour::dark_grey);
      set_line_style(fb, LineStyle::dotted);
      line(fb, c, g.y0, c, g.y1);
      set_line_style(fb, LineStyle::solid);
    }
    set_colour(fb, colour::white);
    line(fb, c, g.ry1, c, g.ry1 + 3);
    set_text_justify(fb, HorizontalJustify::centre, VerticalJustify::top);
    out_text_xy(fb, c, g.ry1 + 5, axis_number(x));
  }
  for (double y = std::ceil(g.y_min / ys) * ys; y <= g.y_max; y += ys) {
    const int r = g.row_of(y);
    if (in.grid) {
      set_colour(fb, colour::dark_grey);
      set_line_style(fb, LineStyle::dotted);
      line(fb, g.x0, r, g.x1, r);
      set_line_style(fb, LineStyle::solid);
    }
    set_colour(fb, colour::white);
    line(fb, g.x0 - 3, r, g.x0, r);
    set_text_justify(fb, HorizontalJustify::right, VerticalJustify::centre);
    out_text_xy(fb, g.x0 - 6, r, axis_number(y));
  }
  set_colour(fb, colour::white);
  rectangle(fb, g.x0, g.y0, g.x1, g.y1);
  set_text_justify(fb, HorizontalJustify::right, VerticalJustify::bottom);
  out_text_xy(fb, g.x1 - 2, g.y1 - 2, in.x_label);
  set_text_justify(fb, HorizontalJustify::left, VerticalJustify::top);
  out_text_xy(fb, g.x0 + 3, g.y0 + 3, in.y_label);

  // The curve in its band, column by column over its range.
  set_viewport(fb, g.x0 + 1, g.y0 + 1, g.x1 - 1, g.y1 - 1, true);
  // Inside a viewport, coordinates count from its corner, so these offsets are subtracted from the
  // screen positions that the geometry returns.
  const int ox = g.x0 + 1, oy = g.y0 + 1;
  if (in.curve && in.value) {
    // Limited to the columns inside the frame. A curve range wholly outside gives from > to, and
    // both loops draw nothing.
    const int from = std::max(g.x0 + 1, g.column_of(in.curve_from)), to = std::min(g.x1 - 1, g.column_of(in.curve_to));
    set_colour(fb, colour::dark_grey);
    for (int x = from; x <= to; ++x) {
      const double f = in.value(g.x_at(x)), sd = in.sigma ? in.sigma(g.x_at(x)) : 0.0;
      line(fb, x - ox, g.row_of(f + sd) - oy, x - ox, g.row_of(f - sd) - oy);
    }
    set_colour(fb, colour::white);
    // A second pass puts the curve on top of the finished band; joining neighbouring columns with
    // line_to leaves no gaps where it is steep.
    for (int x = from; x <= to; ++x) {
      const int row = g.row_of(in.value(g.x_at(x))) - oy;
      if (x == from)
        move_to(fb, x - ox, row);
      else
        line_to(fb, x - ox, row);
    }
  }
  for (const CurvePlotPoint& p : in.points) {
    const int x = g.column_of(p.x) - ox, yc = g.row_of(p.y) - oy;
    set_colour(fb, data_set_colour(p.set));
    line(fb, x - 2, yc, x + 2, yc);
    line(fb, x, g.row_of(p.y + p.sigma) - oy, x, g.row_of(p.y - p.sigma) - oy);
  }

  if (in.residuals) {
    // The panel's frame and label lie outside the clipped main plot, so the full screen is
    // selected again before a second clipped viewport is set for the residuals.
    set_viewport(fb, 0, 0, max_x, max_y, true);
    set_colour(fb, colour::white);
    rectangle(fb, g.x0, g.ry0, g.x1, g.ry1);
    set_text_justify(fb, HorizontalJustify::right, VerticalJustify::centre);
    out_text_xy(fb, g.x0 - 6, (g.ry0 + g.ry1) / 2, in.residual_label);
    set_viewport(fb, g.x0 + 1, g.ry0 + 1, g.x1 - 1, g.ry1 - 1, true);
    const int rx = g.x0 + 1, ry = g.ry0 + 1;
    set_colour(fb, colour::dark_grey);
    line(fb, 0, g.residual_row(0.0) - ry, g.x1 - rx, g.residual_row(0.0) - ry);
    for (const CurvePlotPoint& p : in.points) {
      const int x = g.column_of(p.x) - rx;
      set_colour(fb, data_set_colour(p.set));
      line(fb, x - 2, g.residual_row(p.residual) - ry, x + 2, g.residual_row(p.residual) - ry);
      line(fb, x, g.residual_row(p.residual + p.residual_sigma) - ry, x, g.residual_row(p.residual - p.residual_sigma) - ry);
    }
  }

  set_viewport(fb, 0, 0, max_x, max_y, true);
  if (in.cursor) {
    const int x = g.column_of(in.cursor_x);
    // The strict comparison keeps the cursor off the frame lines.
    if (x > g.x0 && x < g.x1) {
      // With exclusive-or, drawing the same line again restores the pixels beneath it, so the
      // cursor can be removed without repainting the plot.
      set_write_mode(fb, WriteMode::exclusive_or);
      set_colour(fb, colour::light_blue);
      set_line_style(fb, LineStyle::dashed);
      line(fb, x, g.y0 + 1, x, g.y1 - 1);
      set_line_style(fb, LineStyle::solid);
      set_write_mode(fb, WriteMode::copy);
    }
  }
  return g;
}

}  // namespace qa
