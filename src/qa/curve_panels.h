// The information pages, status read-outs and plot contents of the
// nonlinearity module (pages 10: data set, 11: fit) and of the resolution module
// (pages 16: data set, 17: fit), drawn with the panel and plot of the
// calibration-curve modules. The ± sign is character 241 of code page 437.
#pragma once

#include <string>
#include <vector>

#include "qa/curve_plot.h"
#include "qa/efficiency.h"
#include "qa/efficiency_panel.h"
#include "qa/nonlinearity.h"
#include "qa/resolution.h"

namespace qa {

constexpr int nonlinearity_set_page_number = 10, nonlinearity_fit_page_number = 11;
constexpr int resolution_set_page_number = 16, resolution_fit_page_number = 17;

// A cursor on the plot: a point (set, index) or a position on the curve.
struct CurveCursor {
  enum Kind { none, point, curve } kind = none;
  int set = 0, index = 0;
  double x = 0.0;  // channel or keV, curve cursor
};

// Page `page`: a data set for 0..sets-1, the fit page for `sets` while a fit is held.
std::vector<PanelLine> nonlinearity_page_lines(const NonlinearityModule& m, int page, BaselineMode mode);
std::vector<PanelLine> resolution_page_lines(const ResolutionModule& m, int page);

std::string nonlinearity_status_text(const NonlinearityModule& m, const CurveCursor& c, ResidualDisplay residual);
std::string resolution_status_text(const ResolutionModule& m, const CurveCursor& c, ResidualDisplay residual);

CurvePlotInput nonlinearity_plot_input(const NonlinearityModule& m, ResidualDisplay residual, bool grid,
                                       const CurveCursor& c);
CurvePlotInput resolution_plot_input(const ResolutionModule& m, ResidualDisplay residual, bool grid,
                                     const CurveCursor& c);

// The x of a cursor (a point's channel or energy, or the curve cursor's x).
double nonlinearity_cursor_x(const NonlinearityModule& m, const CurveCursor& c);
double resolution_cursor_x(const ResolutionModule& m, const CurveCursor& c);

}  // namespace qa
