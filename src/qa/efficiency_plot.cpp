/*
 * Draws the efficiency plot on logarithmic axes, with an optional residual panel below it. The
 * geometry is worked out first from the points and the fit, and every later step converts values
 * to pixels through it, so the grid, curve, points and cursor agree. Drawing goes from back to
 * front: cleared area, grid and labels, uncertainty band, curve, points, residuals and last the
 * cursor line. The viewport changes on the way, and with it the origin that coordinates count
 * from. The geometry is returned so that a caller can convert between columns and energies in the
 * same way.
 */
#include "qa/efficiency_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/colours.h"
#include "platform/graphics.h"

namespace qa {

using namespace platform;

namespace {

constexpr int left_margin = 56;    // pixels for the efficiency labels
constexpr int bottom_margin = 14;  // pixels for the energy labels
constexpr int top_margin = 6;
constexpr int right_margin = 8;

// Either the deviation in standard deviations or in percent. With r = 0.05 and a variance of
// 0.0004 that is 2.5 or 5.0.
double residual_value(const EfficiencyModule& m, const EfficiencyPoint& p) {
  const double r = -point_residual(m, p);  // y - f
  return m.settings.residual == ResidualDisplay::chi ? r / std::sqrt(p.variance) : 100.0 * r;
}
// The bar has to be in the unit of residual_value. Dividing by the standard deviation makes it
// exactly 1; in percent the same variance gives 2.0.
double residual_error(const EfficiencyModule& m, const EfficiencyPoint& p) {
  return m.settings.residual == ResidualDisplay::chi ? 1.0 : 100.0 * std::sqrt(p.variance);
}
bool shows_residuals(const EfficiencyModule& m) {
  return m.fit_held && m.settings.residual != ResidualDisplay::none;
}

// Short labels for ticks: 1000 gives "1000", 0.002 stays as it is, and 0.00001 becomes "1e-05".
// Rounding in the format also hides the small errors that repeated multiplication by ten leaves in
// the tick values.
std::string axis_number(double v) {
  char buf[32];
  if (v >= 1.0 && v < 1e6)
    std::snprintf(buf, sizeof buf, "%.0f", v);
  else if (v >= 1e-4 && v < 1.0)
    std::snprintf(buf, sizeof buf, "%.4g", v);  // 0.5, 0.002
  else
    std::snprintf(buf, sizeof buf, "%.0e", v);
  return buf;
}

}  // namespace

int data_set_colour(int d) {
  static constexpr int colours[] = {14, 11, 13, 15, 12, 10, 2, 4, 3, 9};
  // The colours repeat after ten sets, so set 10 looks like set 0. The unsigned cast keeps a
  // negative number from indexing before the table.
  return colours[static_cast<unsigned>(d) % 10u];
}

// Linear in ln E. With ln E from 4 to 8 over columns 100 to 500, a value of 5 lands on column 200,
// and ln_energy_at(200) gives 5 again. The two limits must differ, which holds once the geometry
// is valid.
int EfficiencyPlotGeometry::column_of(double ln_e) const {
  return x0 + static_cast<int>(std::lround((ln_e - ln_e_min) / (ln_e_max - ln_e_min) * (x1 - x0)));
}
double EfficiencyPlotGeometry::ln_energy_at(int column) const {
  return ln_e_min + (column - x0) * (ln_e_max - ln_e_min) / (x1 - x0);
}
int EfficiencyPlotGeometry::row_of(double ln_eff) const {
  // Rows grow downwards, so the distance is taken off the bottom row. With -8 to -4 over rows 10
  // to 210, a value of -5 lies 150 rows up, at row 60.
  return y1 - static_cast<int>(std::lround((ln_eff - ln_eff_min) / (ln_eff_max - ln_eff_min) * (y1 - y0)));
}
int EfficiencyPlotGeometry::residual_row(double value) const {
  return ry1 - static_cast<int>(std::lround((value - res_min) / (res_max - res_min) * (ry1 - ry0)));
}

// First divides the area into plot and residual panel, then finds the data limits, then widens
// them. Without points it returns early and does not set valid, and the scales must not be used.
EfficiencyPlotGeometry efficiency_plot_geometry(const EfficiencyModule& m, const PlotArea& area) {
  EfficiencyPlotGeometry g;
  g.x0 = area.left + left_margin;
  g.x1 = area.right - right_margin;
  g.y0 = area.top + top_margin;
  const int bottom = area.bottom - bottom_margin;
  if (shows_residuals(m)) {
    // The residual panel takes the lower quarter.
    g.ry1 = bottom;
    // With y0 = 20 and bottom = 420 the quarter is 100 rows, so the panel starts at 324 and the
    // plot ends at 316, which leaves a gap of 8 between the frames.
    g.ry0 = bottom - (bottom - g.y0) / 4 + 4;
    g.y1 = g.ry0 - 8;
  } else {
    // With all three rows equal, the energy ticks and labels, which hang from ry1, come directly
    // below the plot.
    g.y1 = g.ry0 = g.ry1 = bottom;
  }
  bool first = true;
  double y_lo = 0, y_hi = 0, r_lo = 0, r_hi = 0;
  for (const EfficiencyDataSet& s : m.sets)
    for (const EfficiencyPoint& p : s.points) {
      const double x = std::log(point_energy(m, p)), sd = std::sqrt(p.variance);
      // The first point sets the starting limits; starting from zero would force ln values near 0
      // into the range. The residual limits do start at zero, because their zero line must always
      // be visible.
      if (first) {
        g.ln_e_min = g.ln_e_max = x;
        y_lo = p.y - sd, y_hi = p.y + sd;
        first = false;
      }
      g.ln_e_min = std::min(g.ln_e_min, x);
      g.ln_e_max = std::max(g.ln_e_max, x);
      y_lo = std::min(y_lo, p.y - sd);
      y_hi = std::max(y_hi, p.y + sd);
      if (shows_residuals(m)) {
        const double v = residual_value(m, p), e = residual_error(m, p);
        r_lo = std::min(r_lo, v - e);
        r_hi = std::max(r_hi, v + e);
      }
    }
  if (first) return g;
  if (m.fit_held) {
    const OrthoPolynomial& c = m.fit.curve.polynomial;
    // 41 samples from u = -1 to 1 in steps of 0.05 let the band widen the axis where it goes
    // beyond the points.
    for (int i = 0; i <= 40; ++i) {
      const double u = -1.0 + i / 20.0, f = c.value(u), sd = std::sqrt(std::max(0.0, c.variance(u)));
      y_lo = std::min(y_lo, f - sd);
      y_hi = std::max(y_hi, f + sd);
    }
  }
  // A little room around the data on both axes.
  const double ex = std::max(0.05 * (g.ln_e_max - g.ln_e_min), 0.05);
  g.ln_e_min -= ex;
  g.ln_e_max += ex;
  const double ey = std::max(0.06 * (y_hi - y_lo), 0.05);
  g.ln_eff_min = y_lo - ey;
  g.ln_eff_max = y_hi + ey;
  // The range is symmetric, so the zero line is in the middle. Limits of -3 and 2 give -3.3 to
  // 3.3; the 1.0 keeps the range open when the residuals are tiny.
  const double rr = std::max({std::fabs(r_lo), std::fabs(r_hi), 1.0}) * 1.1;
  g.res_min = -rr;
  g.res_max = rr;
  g.valid = true;
  return g;
}

EfficiencyPlotGeometry draw_efficiency_plot(Framebuffer& fb, const EfficiencyModule& m, const PlotCursor& cursor,
                                            const PlotArea& area) {
  set_viewport(fb, 0, 0, max_x, max_y, true);
  set_write_mode(fb, WriteMode::copy);
  set_line_style(fb, LineStyle::solid);
  set_fill_style(fb, FillStyle::solid, colour::black);
  // Clearing comes before the check for points, so a module without any leaves an empty area and
  // not the old plot.
  bar(fb, area.left, area.top, area.right, area.bottom);
  const EfficiencyPlotGeometry g = efficiency_plot_geometry(m, area);
  if (!g.valid) return g;
  set_viewport(fb, g.x0, g.y0, g.x1, g.ry1, true);
  auto to_local_x = [&](int x) { return x - g.x0; };
  auto to_local_y = [&](int y) { return y - g.y0; };

  // Grid and axis labels at 1..9 times each power of ten.
  set_text_style(fb, Font::bitmap, TextDirection::horizontal, 1);
  const double e_lo = std::exp(g.ln_e_min), e_hi = std::exp(g.ln_e_max);
  const double f_lo = std::exp(g.ln_eff_min), f_hi = std::exp(g.ln_eff_max);
  set_viewport(fb, 0, 0, max_x, max_y, true);
  // Starts at the power of ten at or below the lower limit. For 50 keV that is 10, and the
  // multiples 10 to 40 are skipped below.
  for (double decade = std::pow(10.0, std::floor(std::log10(e_lo))); decade <= e_hi; decade *= 10.0)
    for (int i = 1; i <= 9; ++i) {
      const double e = decade * i;
      if (e < e_lo || e > e_hi) continue;
      const int x = g.column_of(std::log(e));
      if (m.settings.grid) {
        set_colour(fb, i == 1 ? colour::light_grey : colour::dark_grey);
        set_line_style(fb, LineStyle::dotted);
        line(fb, x, g.y0, x, g.y1);
        set_line_style(fb, LineStyle::solid);
      }
      set_colour(fb, colour::white);
      // Ticks hang below the residual panel when there is one, while the grid lines above end at
      // the plot's own bottom. Powers of ten get the longer tick.
      line(fb, x, g.ry1, x, g.ry1 + (i == 1 ? 4 : 2));
      // Labels at 2 and 5 appear only when the axis spans less than a factor of 30. From 50 to
      // 1000 keV, a factor of 20, the labels are 50, 100, 200, 500 and 1000.
      if (i == 1 || (e_hi / e_lo < 30.0 && (i == 2 || i == 5))) {
        set_text_justify(fb, HorizontalJustify::centre, VerticalJustify::top);
        out_text_xy(fb, x, g.ry1 + 5, axis_number(e));
      }
    }
  // The same scheme for the efficiency. Below 1 the floor still goes downwards: 0.002 has a
  // logarithm of -2.7, which gives -3 and a start at 0.001.
  for (double decade = std::pow(10.0, std::floor(std::log10(f_lo))); decade <= f_hi; decade *= 10.0)
    for (int i = 1; i <= 9; ++i) {
      const double f = decade * i;
      if (f < f_lo || f > f_hi) continue;
      const int y = g.row_of(std::log(f));
      if (m.settings.grid) {
        set_colour(fb, i == 1 ? colour::light_grey : colour::dark_grey);
        set_line_style(fb, LineStyle::dotted);
        line(fb, g.x0, y, g.x1, y);
        set_line_style(fb, LineStyle::solid);
      }
      set_colour(fb, colour::white);
      line(fb, g.x0 - (i == 1 ? 4 : 2), y, g.x0, y);
      if (i == 1 || (f_hi / f_lo < 30.0 && (i == 2 || i == 5))) {
        set_text_justify(fb, HorizontalJustify::right, VerticalJustify::centre);
        out_text_xy(fb, g.x0 - 6, y, axis_number(f));
      }
    }
  set_colour(fb, colour::white);
  rectangle(fb, g.x0, g.y0, g.x1, g.y1);
  set_text_justify(fb, HorizontalJustify::right, VerticalJustify::bottom);
  out_text_xy(fb, g.x1 - 2, g.y1 - 2, "E [keV]");
  set_text_justify(fb, HorizontalJustify::right, VerticalJustify::top);
  // One absolute set is enough to fix the scale, so "Rel." needs a fit in which no set is
  // absolute. none_of is also true for an empty list, hence the check of the size.
  out_text_xy(fb, g.x1 - 3, g.y0 + 3, m.fit_held && m.sets.size() > 0 &&
                                            std::none_of(m.sets.begin(), m.sets.end(),
                                                         [](const EfficiencyDataSet& s) { return s.absolute(); })
                                          ? "Rel. efficiency"
                                          : "Efficiency");

  // The curve in its band, column by column over the fitted range.
  set_viewport(fb, g.x0 + 1, g.y0 + 1, g.x1 - 1, g.y1 - 1, true);
  if (m.fit_held) {
    const OrthoPolynomial& c = m.fit.curve.polynomial;
    // Limited to the columns inside the frame; if the fitted range lies outside them, from exceeds
    // to and nothing is drawn.
    const int from = std::max(g.x0 + 1, g.column_of(m.fit.x_min)), to = std::min(g.x1 - 1, g.column_of(m.fit.x_max));
    for (int x = from; x <= to; ++x) {
      // The polynomial is evaluated in its own variable u, so the column goes to ln E first and
      // then through u_of.
      const double u = c.u_of(g.ln_energy_at(x));
      const double f = c.value(u), sd = std::sqrt(std::max(0.0, c.variance(u)));
      set_colour(fb, colour::dark_grey);
      line(fb, to_local_x(x) - 1, to_local_y(g.row_of(f + sd)) - 1, to_local_x(x) - 1, to_local_y(g.row_of(f - sd)) - 1);
    }
    // The curve gets its own pass after the band; in a single loop the next column's band could
    // cover the line just drawn.
    set_colour(fb, colour::white);
    for (int x = from; x <= to; ++x) {
      const int row = g.row_of(c.value(c.u_of(g.ln_energy_at(x))));
      if (x == from) move_to(fb, to_local_x(x) - 1, to_local_y(row) - 1);
      else line_to(fb, to_local_x(x) - 1, to_local_y(row) - 1);
    }
  }

  // The points: a tick of 5 pixels and the error bar.
  auto draw_point = [&](int d, const EfficiencyPoint& p) {
    const int x = g.column_of(std::log(point_energy(m, p))) - g.x0 - 1;
    const double sd = std::sqrt(p.variance);
    const int yc = g.row_of(p.y) - g.y0 - 1;
    set_colour(fb, data_set_colour(d));
    line(fb, x - 2, yc, x + 2, yc);
    // The bar runs one standard deviation up and down in ln(efficiency), the same quantity as the
    // axis.
    line(fb, x, g.row_of(p.y + sd) - g.y0 - 1, x, g.row_of(p.y - sd) - g.y0 - 1);
  };
  for (std::size_t d = 0; d < m.sets.size(); ++d)
    for (const EfficiencyPoint& p : m.sets[d].points) draw_point(static_cast<int>(d), p);

  // Residual panel: zero line, residual ticks and their bars.
  if (shows_residuals(m)) {
    set_viewport(fb, 0, 0, max_x, max_y, true);
    set_colour(fb, colour::white);
    rectangle(fb, g.x0, g.ry0, g.x1, g.ry1);
    set_text_justify(fb, HorizontalJustify::right, VerticalJustify::centre);
    out_text_xy(fb, g.x0 - 6, (g.ry0 + g.ry1) / 2, m.settings.residual == ResidualDisplay::chi ? "Chi" : "Diff%");
    set_viewport(fb, g.x0 + 1, g.ry0 + 1, g.x1 - 1, g.ry1 - 1, true);
    // The viewport's origin in screen pixels, taken off each column and row below.
    const int ox = g.x0 + 1, oy = g.ry0 + 1;
    set_colour(fb, colour::dark_grey);
    line(fb, 0, g.residual_row(0.0) - oy, g.x1 - ox, g.residual_row(0.0) - oy);
    for (std::size_t d = 0; d < m.sets.size(); ++d)
      for (const EfficiencyPoint& p : m.sets[d].points) {
        const int x = g.column_of(std::log(point_energy(m, p))) - ox;
        const double v = residual_value(m, p), e = residual_error(m, p);
        set_colour(fb, data_set_colour(static_cast<int>(d)));
        line(fb, x - 2, g.residual_row(v) - oy, x + 2, g.residual_row(v) - oy);
        line(fb, x, g.residual_row(v + e) - oy, x, g.residual_row(v - e) - oy);
      }
  }

  // The cursor: an exclusive-or line through the plot at its energy.
  set_viewport(fb, 0, 0, max_x, max_y, true);
  // Zero stands for no cursor. A point cursor with a set or index out of range leaves it at zero,
  // so no line is drawn.
  double cursor_energy = 0.0;
  if (cursor.kind == PlotCursor::point && cursor.set >= 0 && cursor.set < static_cast<int>(m.sets.size()) &&
      cursor.index >= 0 && cursor.index < static_cast<int>(m.sets[static_cast<std::size_t>(cursor.set)].points.size()))
    cursor_energy = point_energy(m, m.sets[static_cast<std::size_t>(cursor.set)].points[static_cast<std::size_t>(cursor.index)]);
  else if (cursor.kind == PlotCursor::curve)
    cursor_energy = cursor.energy;
  if (cursor_energy > 0.0) {
    const int x = g.column_of(std::log(cursor_energy));
    // Strictly inside the frame, so the inverted line never touches its border.
    if (x > g.x0 && x < g.x1) {
      // Exclusive-or keeps what lies under the line recognisable, and drawing the same line a
      // second time would remove it. Line style and write mode are put back afterwards, because
      // later drawing would otherwise be dashed and inverted.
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
