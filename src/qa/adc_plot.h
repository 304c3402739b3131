// What the ADC test draws: the reference band and lines of the differential
// display (in the full view, whose rows the test maps itself), the integral
// curve with its grid, and the blue information panels of both displays. Drawn
// into a framebuffer, so that the program and the batch tool share them.
#pragma once

#include "platform/framebuffer.h"
#include "qa/adc_test.h"

namespace qa {

// Channels per pixel column of a display group of `channels` (at least 1).
int adc_channels_per_column(int first, int end);

// Differential display, in the full-view viewport. The dark-grey band of
// +-0.5 % around the mean is drawn before the spectrum; after it, its edges
// again and the dashed light-magenta lines at +-1.5 %.
void draw_adc_band(platform::Framebuffer& fb, const AdcDifferential& d, int width);
void draw_adc_reference_lines(platform::Framebuffer& fb, const AdcDifferential& d, int width);

// The blue panel at the right of the screen, from row 40 down.
void draw_adc_differential_panel(platform::Framebuffer& fb, const AdcDifferential& d, int end);
void draw_adc_integral_panel(platform::Framebuffer& fb, const AdcIntegral& g, BaselineMode mode, int end);

// Vertical scale of the integral plot: lo = min(-Max, -0.00025 (N+1)),
// hi = max(+Max, 0.00025 (N+1)), margin 0.1 (hi - lo); a value v lies at row
// (max_y - 24)(hi + margin - v)/(hi - lo + 2 margin) from the top of the plot area.
struct AdcIntegralScale {
  double lo = 0.0, hi = 0.0, margin = 0.0;
  int row(double v) const;
};
AdcIntegralScale adc_integral_scale(const AdcIntegral& g);

// Clears the plot area (left of the panel, between menu bar and status line)
// and draws the green grid and the yellow curve, one pixel per channel at column
// r / k. Each value goes to `file` as it is drawn, when one is given; false when
// a write failed.
bool draw_adc_integral_plot(platform::Framebuffer& fb, const AdcIntegral& g, int end, int k,
                            AdcCurveFile* file = nullptr);

// Plot-area geometry of the integral display, in screen pixels.
constexpr int adc_plot_left = 1, adc_plot_top = 12, adc_plot_right = 512, adc_plot_bottom = 467;
constexpr int adc_panel_top = 40;

}  // namespace qa
