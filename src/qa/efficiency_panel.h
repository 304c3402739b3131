// The texts of the efficiency module's information panel (one page per data
// set, then the fit page) and of its status line for the two cursor modes.
// The ± sign is character 241 of code page 437.
#pragma once

#include <string>
#include <vector>

#include "platform/framebuffer.h"
#include "qa/efficiency.h"
#include "qa/efficiency_plot.h"

namespace qa {

// One line of a page: text, colour and the row below the panel's top.
struct PanelLine {
  std::string text;
  int colour = 15;
};

// Lines of page `page`: a data set for 0..sets-1, the fit page for `sets` while
// a fit is held; empty otherwise.
std::vector<PanelLine> efficiency_page_lines(const EfficiencyModule& m, int page);

// Fills the panel's page area (inside its frame, above its line) and writes the lines.
void draw_efficiency_page(platform::Framebuffer& fb, const EfficiencyModule& m, int page);

// The status-line read-out of a cursor: a point ("%5.0f keV  (%8.2e ± %5.1f%%)
// %.7s" and, with a fit, the residual) or the curve at an energy.
std::string efficiency_status_text(const EfficiencyModule& m, const PlotCursor& cursor);

}  // namespace qa
