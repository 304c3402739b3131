// The efficiency module's plot: ln(efficiency) against ln(energy) on
// logarithmic axes over the range of all points, every point a short tick with a
// one-standard-deviation error bar in its data set's colour, the fitted curve in
// white inside its grey one-sigma band, the optional grid (1..9 times each power
// of ten) and the residual panel in the lower quarter. Drawn into the spectrum
// area of a framebuffer; the geometry maps between pixels and energies.
#pragma once

#include "platform/framebuffer.h"
#include "qa/efficiency.h"

namespace qa {

// Palette colour of data set d (cycling 14, 11, 13, 15, 12, 10, 2, 4, 3, 9).
int data_set_colour(int d);

struct PlotArea {
  int left = 1, top = 12, right = 512, bottom = 467;  // the spectrum area, screen pixels
};

// Where the plot's frames and scales are.
struct EfficiencyPlotGeometry {
  int x0 = 0, x1 = 0;             // plot frame, screen columns
  int y0 = 0, y1 = 0;             // main panel rows
  int ry0 = 0, ry1 = 0;           // residual panel rows (equal when there is none)
  double ln_e_min = 0.0, ln_e_max = 1.0;    // energy axis, ln keV
  double ln_eff_min = 0.0, ln_eff_max = 1.0;  // efficiency axis
  double res_min = -1.0, res_max = 1.0;     // residual axis (chi, or percent)
  bool valid = false;                       // there are points to show

  int column_of(double ln_e) const;
  double ln_energy_at(int column) const;
  int row_of(double ln_eff) const;
  int residual_row(double value) const;
};

// The geometry for the module's points (and curve, while a fit is held).
EfficiencyPlotGeometry efficiency_plot_geometry(const EfficiencyModule& m, const PlotArea& area = {});

// A cursor to draw: a point (set, index) or an energy on the curve.
struct PlotCursor {
  enum Kind { none, point, curve } kind = none;
  int set = 0, index = 0;
  double energy = 0.0;  // keV, curve cursor
};

// Clears the area and draws the plot. Returns the geometry used.
EfficiencyPlotGeometry draw_efficiency_plot(platform::Framebuffer& fb, const EfficiencyModule& m,
                                            const PlotCursor& cursor = {}, const PlotArea& area = {});

}  // namespace qa
