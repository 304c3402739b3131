// The plot of the calibration-curve modules with linear axes (nonlinearity:
// deviation against channel; resolution: FWHM or FWHM^2 against energy): every
// point a short tick with its error bar in its data set's colour, the fitted
// curve in white inside its grey one-sigma band, an optional grid, the residual
// panel in the lower quarter and the cursor line. The module describes what to
// draw; the geometry maps between pixels and values.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/framebuffer.h"
#include "qa/efficiency_plot.h"

namespace qa {

struct CurvePlotPoint {
  double x = 0.0, y = 0.0, sigma = 0.0;  // value and its error bar (one standard deviation)
  int set = 0;                           // data set, for the colour
  double residual = 0.0, residual_sigma = 0.0;  // in the residual panel
};

struct CurvePlotInput {
  std::vector<CurvePlotPoint> points;
  bool curve = false;                         // a fitted curve is drawn
  double curve_from = 0.0, curve_to = 0.0;    // its x range
  std::function<double(double x)> value;      // curve and its standard deviation at x
  std::function<double(double x)> sigma;
  bool residuals = false;                     // the residual panel is shown
  std::string residual_label;                 // "Chi", "Diff"
  bool grid = false;
  std::string x_label, y_label;
  double cursor_x = 0.0;                      // the cursor line, when shown
  bool cursor = false;
};

struct CurvePlotGeometry {
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0, ry0 = 0, ry1 = 0;
  double x_min = 0.0, x_max = 1.0, y_min = 0.0, y_max = 1.0, r_min = -1.0, r_max = 1.0;
  bool valid = false;
  int column_of(double x) const;
  double x_at(int column) const;
  int row_of(double y) const;
  int residual_row(double r) const;
};

CurvePlotGeometry curve_plot_geometry(const CurvePlotInput& in, const PlotArea& area = {});
// Clears the area and draws the plot; returns the geometry used.
CurvePlotGeometry draw_curve_plot(platform::Framebuffer& fb, const CurvePlotInput& in, const PlotArea& area = {});

}  // namespace qa
