/*
 * Turns the state of the nonlinearity and resolution modules into panel lines, a status text and a
 * plot description, without changing the modules. Page numbers below the number of sets select a
 * data set, and the next one selects the fit page while a fit is held. The status and cursor
 * functions resolve a point cursor through cursor_point, so a cursor that no longer fits the sets
 * is handled in one place. Both modules store their points in the same type, but the third value
 * is a variance for nonlinearity and a standard deviation for resolution.
 */
#include "qa/curve_panels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/colours.h"
#include "platform/text_lines.h"

namespace qa {

namespace {

constexpr char plus_minus = static_cast<char>(241);
using Index = std::size_t;


// A value equal to the limit still counts as good: with limit 4.0, 4.0 is green and 4.01 is red.
int chi_colour(double chi2, double limit) {
  return chi2 > limit ? platform::colour::light_red : platform::colour::light_green;
}

void nuclide_lines(std::vector<PanelLine>& out, const CurveSetHeader& h, bool fit, int limit) {
  using namespace platform::colour;
  out.push_back({"STANDARD   CHSQ", yellow});
  for (const SetNuclide& n : h.nuclides) {
    // Without a fit the stored chi-squares are not shown; each nuclide gets 0.00 in white instead.
    const double chi2 = fit ? n.chi2 : 0.0;
    // Seven characters of name and eight of number make 15 columns, the width of the heading
    // above.
    out.push_back({platform::formatted("%-7.7s%8.2f", n.name.c_str(), chi2), fit ? chi_colour(chi2, limit) : white});
  }
}

// Gives null for a curve cursor, no cursor, or a set or point index out of range. The pointer goes
// into the sets, so it must not be kept across a change to them.
const CurvePoint* cursor_point(const std::vector<CurveDataSet>& sets, const CurveCursor& c) {
  if (c.kind != CurveCursor::point || c.set < 0 || c.set >= static_cast<int>(sets.size())) return nullptr;
  const CurveDataSet& s = sets[static_cast<Index>(c.set)];
  if (c.index < 0 || c.index >= static_cast<int>(s.points.size())) return nullptr;
  return &s.points[static_cast<Index>(c.index)];
}

}  // namespace

// --- nonlinearity ------------------------------------------------------------------

std::vector<PanelLine> nonlinearity_page_lines(const NonlinearityModule& m, int page, BaselineMode mode) {
  using namespace platform::colour;
  std::vector<PanelLine> out;
  const int sets = static_cast<int>(m.sets.size());
  const NonlinearityFit& f = m.fit;
  // A page that is neither a set nor the fit page of a held fit falls through both branches and
  // gives an empty list.
  if (page >= 0 && page < sets) {
    const CurveSetHeader& h = m.sets[static_cast<Index>(page)].header;
    out.push_back({"NONLINEARITY", yellow});
    out.push_back({h.list_name, white});
    out.push_back({platform::formatted("PEAKS:%9d", h.list_size), white});
    if (m.fit_held) {
      out.push_back({"CHSQ:", yellow});
      out.push_back({platform::formatted("%10.2f", h.chi2), chi_colour(h.chi2, 4.0)});
      out.push_back({"NORM. FACT.:", yellow});
      // The set's own linear term is shown with the fit's bl0 and bl1 added, so an offset of 0.5
      // with bl0 of 1.25 reads 1.7500. The uncertainties are those of the set's term alone.
      out.push_back({platform::formatted("c0:%12.4f", h.offset + f.bl0), white});
      out.push_back({platform::formatted("%c%14.4f", plus_minus, h.offset_sigma), white});
      out.push_back({platform::formatted("c1:%12.4f", h.slope + f.bl1), white});
      out.push_back({platform::formatted("%c%14.4f", plus_minus, h.slope_sigma), white});
    }
    nuclide_lines(out, h, m.fit_held, m.settings.chi2_limit);
    return out;
  }
  if (page == sets && m.fit_held) {
    const OrthoPolynomial& p = f.curve.polynomial;
    out.push_back({"NONLINEARITY", yellow});
    out.push_back({m.file_name.empty() ? "Not Saved" : m.file_name, white});
    out.push_back({platform::formatted("%d-%d ch", f.region_first, f.region_last), white});
    out.push_back({"BASELINE MODE:", yellow});
    out.push_back({platform::formatted("%15s", baseline_panel_name(mode)), white});
    out.push_back({"DEVIATION:", yellow});
    out.push_back({platform::formatted("+Max:%10.4f", f.plus_max), white});
    out.push_back({platform::formatted("-Max:%10.4f", f.minus_max), white});
    out.push_back({"NONLINEARITY", yellow});
    out.push_back({platform::formatted("%14.3f%%", f.nonlinearity_percent), white});
    out.push_back({"CHSQ:", yellow});
    out.push_back({platform::formatted("%10.2f", f.chi2r), chi_colour(f.chi2r, 4.0)});
    out.push_back({"COEFFICIENTS:", yellow});
    // The covariance is stored flat in rows of degree + 1 values, so the diagonal element of i is
    // at i * c + i: for degree 3 and i = 2 that is index 10.
    const int c = p.degree + 1;
    // Terms 0 and 1 are left out here; the set pages show c0 and c1.
    for (int i = 2; i <= p.degree; ++i) {
      out.push_back({platform::formatted("(%i)%12.3f", i, p.k[static_cast<Index>(i)]), white});
      // Rounding can leave a tiny negative variance, and its square root would be NaN, so it is
      // raised to 0 first.
      out.push_back({platform::formatted("%c%14.3f", plus_minus, std::sqrt(std::max(0.0, p.covariance[static_cast<Index>(i * c + i)]))),
                     white});
    }
  }
  return out;
}

double nonlinearity_cursor_x(const NonlinearityModule& m, const CurveCursor& c) {
  if (const CurvePoint* p = cursor_point(m.sets, c)) return p->x;
  // A point cursor whose point is not found also ends here and gives its x field.
  return c.x;
}

std::string nonlinearity_status_text(const NonlinearityModule& m, const CurveCursor& c, ResidualDisplay residual) {
  if (const CurvePoint* p = cursor_point(m.sets, c)) {
    // For this module the third value is a variance, so the root is needed before it can be shown
    // or divided by.
    const double sd = std::sqrt(p->third);
    std::string text = platform::formatted("%5.0f ch  (%6.3f %c %5.3f) ch  %.7s", p->x, displayed_point(m, c.set, *p), plus_minus,
                              sd, p->name.c_str());
    if (m.fit_held) {
      const double r = -nonlinearity_residual(m, c.set, *p);  // y - f
      if (residual == ResidualDisplay::difference)
        text += platform::formatted(" Diff:%6.3f ch", r);
      else
        text += platform::formatted(" CHI:%4.1f", r / sd);
    }
    return text;
  }
  if (c.kind == CurveCursor::curve && m.fit_held) {
    // The curve is evaluated in the polynomial's own variable u, so x is converted once and used
    // for both the value and variance_u.
    const double u = m.fit.curve.polynomial.u_of(c.x);
    return platform::formatted("%5.0f ch  (%6.3f %c %5.3f) ch", c.x, displayed_curve(m.fit, u), plus_minus,
                  std::sqrt(std::max(0.0, m.fit.curve.variance_u(u))));
  }
  // Reached without a cursor, for a point cursor whose point is not found, and for a curve cursor
  // while no fit is held.
  return "";
}

CurvePlotInput nonlinearity_plot_input(const NonlinearityModule& m, ResidualDisplay residual, bool grid,
                                       const CurveCursor& c) {
  CurvePlotInput in;
  in.grid = grid;
  in.x_label = "Channel";
  in.y_label = "Nonlin [ch]";
  // Residuals need a fit to compare with, so the mode alone does not switch them on.
  in.residuals = m.fit_held && residual != ResidualDisplay::none;
  in.residual_label = residual == ResidualDisplay::chi ? "Chi" : "Diff";
  for (Index d = 0; d < m.sets.size(); ++d)
    for (const CurvePoint& p : m.sets[d].points) {
      CurvePlotPoint q;
      q.x = p.x;
      q.y = displayed_point(m, static_cast<int>(d), p);
      q.sigma = std::sqrt(p.third);
      q.set = static_cast<int>(d);
      const double r = -nonlinearity_residual(m, static_cast<int>(d), p);
      // Dividing by sigma makes the error bar of a chi value exactly 1: a difference of 0.06 with
      // sigma 0.02 is plotted as 3 with a bar of 1.
      q.residual = residual == ResidualDisplay::chi ? r / q.sigma : r;
      q.residual_sigma = residual == ResidualDisplay::chi ? 1.0 : q.sigma;
      in.points.push_back(q);
    }
  if (m.fit_held) {
    // The functions below keep a pointer into m, not a copy of the fit. The plot input must not be
    // used after m is gone, and a later change to the fit shows through it.
    const NonlinearityFit* f = &m.fit;
    in.curve = true;
    in.curve_from = f->x_min;
    in.curve_to = f->x_max;
    in.value = [f](double x) { return displayed_curve(*f, f->curve.polynomial.u_of(x)); };
    // Unlike variance_u in the status text, variance takes x itself, so there is no conversion to
    // u.
    in.sigma = [f](double x) { return std::sqrt(std::max(0.0, f->curve.variance(x))); };
  }
  in.cursor = c.kind != CurveCursor::none;
  in.cursor_x = nonlinearity_cursor_x(m, c);
  return in;
}

// --- resolution --------------------------------------------------------------------

std::vector<PanelLine> resolution_page_lines(const ResolutionModule& m, int page) {
  using namespace platform::colour;
  std::vector<PanelLine> out;
  const int sets = static_cast<int>(m.sets.size());
  if (page >= 0 && page < sets) {
    const CurveSetHeader& h = m.sets[static_cast<Index>(page)].header;
    out.push_back({"FWHM", yellow});
    out.push_back({h.list_name, white});
    out.push_back({platform::formatted("PEAKS:%9d", h.list_size), white});
    if (m.fit_held) {
      out.push_back({"CHSQ:", yellow});
      out.push_back({platform::formatted("%10.2f", h.chi2), chi_colour(h.chi2, 4.0)});
    }
    nuclide_lines(out, h, m.fit_held, m.settings.chi2_acceptance);
    return out;
  }
  if (page == sets && m.fit_held) {
    const ResolutionFit& f = m.fit;
    const ResolutionCurve& c = f.curve;
    out.push_back({"FWHM", yellow});
    out.push_back({m.file_name.empty() ? "Not Saved" : m.file_name, white});
    // Converting a double beyond the range of int is undefined, so the energy is first held within
    // 2.0e9 either way. The fraction is dropped: 121.8 shows as 121.
    const auto whole = [](double e) { return static_cast<int>(std::clamp(e, -2.0e9, 2.0e9)); };
    out.push_back({platform::formatted("%d-%d keV", whole(f.e_min), whole(f.e_max)), white});
    out.push_back({"CHSQ:", yellow});
    out.push_back({platform::formatted("%10.2f", f.chi2r), chi_colour(f.chi2r, 4.0)});
    out.push_back({"COEFFICIENTS:", yellow});
    out.push_back({platform::formatted("A=%13.8f", c.a), white});
    out.push_back({platform::formatted("%c%14.8f", plus_minus, std::sqrt(std::max(0.0, c.c00))), white});
    out.push_back({platform::formatted("B=%13.8f", c.b), white});
    out.push_back({platform::formatted("%c%14.8f", plus_minus, std::sqrt(std::max(0.0, c.c11))), white});
    out.push_back({"W=SQRT(A+B*E)", light_cyan});
    out.push_back({"RESOLUTION[keV]", yellow});
    // Each reference energy adds two lines, the energy and then the width with its uncertainty
    // from the fitted curve.
    for (double e : resolution_reference_energies) {
      out.push_back({platform::formatted("E=%7.1f keV", e), white});
      out.push_back({platform::formatted("%5.3f %c %5.3f", c.fwhm(e), plus_minus, c.fwhm_sigma(e)), white});
    }
  }
  return out;
}

double resolution_cursor_x(const ResolutionModule& m, const CurveCursor& c) {
  if (const CurvePoint* p = cursor_point(m.sets, c)) return p->x;
  return c.x;
}

std::string resolution_status_text(const ResolutionModule& m, const CurveCursor& c, ResidualDisplay residual) {
  if (const CurvePoint* p = cursor_point(m.sets, c)) {
    // The third value is already a standard deviation here and is printed without a root.
    std::string text = platform::formatted("%5.0f keV  (%4.2f %c %4.2f) keV  %.7s", p->x, p->y, plus_minus, p->third, p->name.c_str());
    if (m.fit_held) {
      // As in the nonlinearity status text, only the difference mode shows Diff and all others
      // show CHI.
      if (residual == ResidualDisplay::difference)
        text += platform::formatted("  Diff:%4.2f keV", resolution_difference(m.fit.curve, *p));
      else
        text += platform::formatted("  CHI:%4.1f", resolution_chi(m.fit.curve, *p));
    }
    return text;
  }
  if (c.kind == CurveCursor::curve && m.fit_held)
    return platform::formatted("%5.0f keV  (%4.3f %c %4.3f) keV", c.x, m.fit.curve.fwhm(c.x), plus_minus, m.fit.curve.fwhm_sigma(c.x));
  return "";
}

CurvePlotInput resolution_plot_input(const ResolutionModule& m, ResidualDisplay residual, bool grid,
                                     const CurveCursor& c) {
  CurvePlotInput in;
  const bool squared = m.settings.squared;
  in.grid = grid;
  in.x_label = "E [keV]";
  in.y_label = squared ? "FWHM^2 [keV^2]" : "FWHM [keV]";
  in.residuals = m.fit_held && residual != ResidualDisplay::none;
  in.residual_label = residual == ResidualDisplay::chi ? "Chi" : "Diff";
  for (Index d = 0; d < m.sets.size(); ++d)
    for (const CurvePoint& p : m.sets[d].points) {
      CurvePlotPoint q;
      q.x = p.x;
      q.y = squared ? p.y * p.y : p.y;
      // The uncertainty of a square is 2 * y * sigma: a width of 2.0 with 0.05 is plotted as 4.0
      // with 0.2.
      q.sigma = squared ? 2.0 * p.y * p.third : p.third;
      q.set = static_cast<int>(d);
      if (m.fit_held) {
        // Both residuals come from the unsquared point and the curve, whatever the squared setting
        // is. The bar of a difference is therefore p.third and not q.sigma.
        q.residual = residual == ResidualDisplay::chi ? resolution_chi(m.fit.curve, p) : resolution_difference(m.fit.curve, p);
        q.residual_sigma = residual == ResidualDisplay::chi ? 1.0 : p.third;
      }
      in.points.push_back(q);
    }
  if (m.fit_held) {
    // The functions hold a pointer to the curve inside m, so m must outlive the plot input.
    const ResolutionCurve* f = &m.fit.curve;
    in.curve = true;
    in.curve_from = m.fit.e_min;
    in.curve_to = m.fit.e_max;
    // The curve has to follow the same choice as the points above, or the two would be drawn on
    // different scales. Its band uses the same rule, 2 * width * sigma.
    if (squared) {
      in.value = [f](double e) { return f->fwhm(e) * f->fwhm(e); };
      in.sigma = [f](double e) { return 2.0 * f->fwhm(e) * f->fwhm_sigma(e); };
    } else {
      in.value = [f](double e) { return f->fwhm(e); };
      in.sigma = [f](double e) { return f->fwhm_sigma(e); };
    }
  }
  in.cursor = c.kind != CurveCursor::none;
  in.cursor_x = resolution_cursor_x(m, c);
  return in;
}

}  // namespace qa
