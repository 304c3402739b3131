/*
 * Builds the text of the information panel as a list of coloured lines, and draws such a list
 * separately, so the content of a page does not depend on the screen. What a page shows follows
 * from the module's state: results of a fit appear only while one is held, and absolute and
 * relative sets have different blocks. The status text for the cursor is made the same way, as a
 * plain string that is empty when there is nothing to read out. Energies and efficiencies are held
 * as natural logarithms and pass through exp before they are shown.
 */
#include "qa/efficiency_panel.h"

#include <cmath>
#include <cstdio>

#include "platform/colours.h"
#include "platform/graphics.h"
#include "platform/text_lines.h"

namespace qa {

namespace {

constexpr char plus_minus = static_cast<char>(241);
constexpr int panel_left = platform::max_x - 126;  // 513
constexpr int panel_top = 12;
constexpr int panel_line_y = platform::max_y - 54;  // 425
constexpr int text_x = platform::max_x - 124;
// Screen rows: the first line starts at 20, the third at 44. The longest data set page, an
// absolute set with a fit, has 20 lines, the last of them at 20 + 19 * 12 = 248.
constexpr int first_row = 20, row_step = 12;


// Adds three lines: label, time and month-day-year. The time is local, so the same stored value
// reads differently under another time zone setting. tm counts months from 0 and years from 1900,
// hence the two additions.
void add_date(std::vector<PanelLine>& out, const char* label, std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  out.push_back({label, platform::colour::yellow});
  out.push_back({platform::formatted("%.2i:%.2i:%.2i", tm.tm_hour, tm.tm_min, tm.tm_sec), platform::colour::white});
  out.push_back({platform::formatted("%.2i-%.2i-%.4i", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900), platform::colour::white});
}

void add_activity(std::vector<PanelLine>& out, const EfficiencyHeader& h) {
  out.push_back({"ACTIVITY [kBq]:", platform::colour::yellow});
  // The uncertainty is shown as a percentage: 5.00 with a sigma of 0.10 gives 2.0%. An activity of
  // zero shows 0.0% instead of dividing by it.
  const double rel = h.activity > 0.0 ? 100.0 * h.activity_sigma / h.activity : 0.0;
  out.push_back({platform::formatted("%7.2f  %c%4.1f%%", h.activity, plus_minus, rel), platform::colour::white});
}

}  // namespace

// Lines are added from top to bottom, so the order of the blocks here is the order on the screen.
// A page number that fits neither branch falls through to an empty list, which the drawing turns
// into a cleared panel.
std::vector<PanelLine> efficiency_page_lines(const EfficiencyModule& m, int page) {
  using namespace platform::colour;
  std::vector<PanelLine> out;
  const int sets = static_cast<int>(m.sets.size());
  if (page >= 0 && page < sets) {
    const EfficiencyDataSet& s = m.sets[static_cast<std::size_t>(page)];
    const EfficiencyHeader& h = s.header;
    out.push_back({h.list_name, white});
    if (s.absolute()) out.push_back({h.certificate, white});
    out.push_back({h.nuclide, white});
    out.push_back({platform::formatted("PEAKS:%9d", static_cast<int>(s.points.size())), white});
    if (m.fit_held) {
      out.push_back({"CHSQ:", yellow});
      // The colour follows the user's chi-square limit; a value equal to the limit is still green.
      out.push_back({platform::formatted("%10.2f", h.chi2), h.chi2 > m.settings.chi2_limit ? light_red : light_green});
    }
    if (!s.absolute()) {
      if (m.fit_held) {
        out.push_back({"NORM. FACT.:", yellow});
        out.push_back({platform::formatted("c:%13.4f", h.normalisation), white});
        out.push_back({platform::formatted("%c%14.4f", plus_minus, s.normalisation_sigma), white});
      }
      // A relative set has no activity of its own to show, so this block appears only when the fit
      // has supplied an estimate.
      if (m.fit_held && s.estimated_activity) {
        out.push_back({"ESTIMATED", yellow});
        add_activity(out, h);
        add_date(out, "REF. DATE:", h.reference_date);
      }
    } else {
      add_activity(out, h);
      out.push_back({"HALF-LIFE [d]:", yellow});
      out.push_back({platform::formatted("%15.3f", h.half_life), white});
      out.push_back({platform::formatted("%c%14.3f", plus_minus, h.half_life_sigma), white});
      add_date(out, "REF. DATE:", h.reference_date);
      add_date(out, "ACQ. START:", h.acquisition_start);
      out.push_back({" ELAPSED TIME", yellow});
      out.push_back({platform::formatted("Live=%.0f sec", h.live_time), white});
      out.push_back({platform::formatted("True=%.0f sec", h.true_time), white});
    }
  } else if (page == sets && m.fit_held) {
    const OrthoPolynomial& c = m.fit.curve.polynomial;
    out.push_back({m.file_name.empty() ? "Not Saved" : m.file_name, white});
    // The limits of the fit are ln E: 4.605 is shown as 100 keV.
    out.push_back({platform::formatted("%d-%d keV", static_cast<int>(std::lround(std::exp(m.fit.x_min))),
                            static_cast<int>(std::lround(std::exp(m.fit.x_max)))),
                   white});
    out.push_back({"CHSQ:", yellow});
    // The whole fit is judged against a fixed 4.0, not against the limit from the settings that
    // the set pages use.
    out.push_back({platform::formatted("%10.2f", m.fit.chi2r), m.fit.chi2r > 4.0 ? light_red : light_green});
    out.push_back({"COEFFICIENTS:", yellow});
    const int n = c.degree;
    // A constant term of exactly zero is left out and the list starts at coefficient 1.
    for (int i = c.k[0] == 0.0 ? 1 : 0; i <= n; ++i) {
      const std::size_t j = static_cast<std::size_t>(i);
      out.push_back({platform::formatted("(%i)%12.3f", i, c.k[j]), white});
      // The covariance is stored row by row with n + 1 columns, so at degree 3 the variance of
      // coefficient 2 is entry 2 * 4 + 2 = 10. The max keeps a slightly negative value from
      // rounding out of the square root.
      out.push_back({platform::formatted("%c%14.3f", plus_minus,
                            std::sqrt(std::max(0.0, c.covariance[j * static_cast<std::size_t>(n + 1) + j]))),
                     white});
    }
  }
  return out;
}

void draw_panel_lines(platform::Framebuffer& fb, const std::vector<PanelLine>& lines) {
  using namespace platform;
  // Viewport, write mode and fill are set anew because earlier drawing may have left others; in
  // exclusive-or mode the bar would not clear the old page.
  set_viewport(fb, 0, 0, max_x, max_y, true);
  set_write_mode(fb, WriteMode::copy);
  set_fill_style(fb, FillStyle::solid, colour::brown);
  bar(fb, panel_left + 1, panel_top + 1, max_x - 1, panel_line_y - 1);
  set_viewport(fb, panel_left + 1, panel_top + 1, max_x - 1, panel_line_y - 1, true);
  set_text_style(fb, Font::bitmap, TextDirection::horizontal, 1);
  set_text_justify(fb, HorizontalJustify::left, VerticalJustify::top);
  int y = first_row;
  for (const PanelLine& l : lines) {
    set_colour(fb, l.colour);
    // Coordinates count from the viewport's corner, so the offset of panel_left + 1 and panel_top
    // + 1 is taken off: the first line lands at 1, 7. Lines too long for the panel are clipped.
    out_text_xy(fb, text_x - panel_left - 1, y - panel_top - 1, l.text);
    y += row_step;
  }
  // Back to the full screen, so that later drawing is not clipped to the panel.
  set_viewport(fb, 0, 0, max_x, max_y, true);
}

void draw_efficiency_page(platform::Framebuffer& fb, const EfficiencyModule& m, int page) {
  draw_panel_lines(fb, efficiency_page_lines(m, page));
}

std::string efficiency_status_text(const EfficiencyModule& m, const PlotCursor& cursor) {
  if (cursor.kind == PlotCursor::point) {
    // The cursor may still point at a set or point that has since been removed, so both indices
    // are checked before use.
    if (cursor.set < 0 || cursor.set >= static_cast<int>(m.sets.size())) return "";
    const EfficiencyDataSet& s = m.sets[static_cast<std::size_t>(cursor.set)];
    if (cursor.index < 0 || cursor.index >= static_cast<int>(s.points.size())) return "";
    const EfficiencyPoint& p = s.points[static_cast<std::size_t>(cursor.index)];
    // The variance belongs to ln(efficiency), so its root is the relative uncertainty: 0.0004
    // gives 0.02, shown as 2.0%.
    const double sd = std::sqrt(p.variance);
    std::string text = platform::formatted("%5.0f keV  (%8.2e %c %5.1f%%)  %.7s", point_energy(m, p), std::exp(p.y), plus_minus,
                              100.0 * sd, p.nuclide.c_str());
    if (m.fit_held) {
      // As a difference of logarithms, r is close to the relative deviation: 0.05 reads as 5.0%,
      // or with an sd of 0.02 as a chi of 2.5.
      const double r = -point_residual(m, p);  // y - f
      if (m.settings.residual == ResidualDisplay::difference)
        text += platform::formatted(" Diff:%5.1f%%", 100.0 * r);
      else
        text += platform::formatted(" CHI:%4.1f", r / sd);
    }
    return text;
  }
  // The energy must be positive because the curve works in ln E.
  if (cursor.kind == PlotCursor::curve && m.fit_held && cursor.energy > 0.0) {
    const double eff = m.fit.curve.efficiency(cursor.energy);
    const double rel = std::sqrt(std::max(0.0, m.fit.curve.relative_variance(cursor.energy)));
    return platform::formatted("%5.0f keV  (%8.2e %c %5.1f%%)", cursor.energy, eff, plus_minus, 100.0 * rel);
  }
  return "";
}

}  // namespace qa
