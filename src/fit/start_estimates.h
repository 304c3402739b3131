// The start of each fit attempt of a region, as the driver derives it from the
// counts: the background levels at both ends, the initial amplitude of each
// peak, and the decisions on the background shape (curvature, a step under the
// peaks, a long low-energy tail). Positions are region channels 1..N; counts and
// weights are those loaded into the workspace.
#pragma once

#include <span>

#include "fit/fit_settings.h"
#include "fit/parameter_start.h"
#include "fit/least_squares.h"

namespace fit {

// Background shape of a region, decided on the first attempt and kept for the
// later ones (the step is decided again on every attempt in the step modes -1
// and -2).
struct BackgroundShape {
  bool decided = false;        // the first attempt has been initialised
  bool curvature = false;
  bool step = false;
  double step_height = 0.0;    // S0, relative to the largest amplitude; its sign is the step's
  double step_variance = 0.0;  // (L + R)/Hmax^2
  bool tail = false;           // only with the step
  double tail_height = 0.0;    // T2 start
  double tail_v = 0.0;         // V start, units of W
};

// The region as the start sees it.
struct RegionShape {
  int hw = 2;          // window width, channels
  double fwhm = 2.0;   // FWHM estimate of the region, channels
  double w0 = 1.2;     // reference width, FWHM/1.66511
};

// A peak to start from: position, and amplitude when one is known from an
// earlier attempt (0 derives it from the counts over the background line).
struct StartPeak {
  double position = 0.0;         // region channel
  double amplitude = 0.0;        // counts per channel; <= 0: from the counts
  double reference_width = 0.0;  // W0 of this peak in the variable-width mode; 0: the region's
};

// Mean counts of the first and last m channels, moved outwards by half a slope
// step times (m + 1) and raised to at least 1, with
// m = max(1, min(2*hw, p_first - 2*hw, N - 2*hw - p_last)).
struct BackgroundLevels {
  double left = 1.0, right = 1.0;  // bL at channel 0, bR at channel N + 1
  int channels = 1;                // m
};
BackgroundLevels background_levels(std::span<const double> counts, int hw, double first_position,
                                   double last_position);

// The levels of a step under the largest peak: the lowest 3-channel mean
// (integer) left of the peak less r = (1 + B0)*FWHM (and beyond the preceding
// peak's reach where there is room), and right of the following peaks' reach;
// `valid` is false when either side has no channel to look at.
struct StepLevels {
  bool valid = false;
  double left = 0.0, right = 0.0;  // L, R
  int left_channel = 0;            // region channel of L
};

// Builds the start of an attempt: levels, amplitudes (at least the channel's
// weight), and on the first attempt the background-shape decisions, which
// `shape` keeps for the later ones. `peaks` are in ascending position order.
FitStart make_fit_start(const FitWorkspace& ws, const FitSettings& settings, const RegionShape& region,
                        std::span<const StartPeak> peaks, BackgroundShape& shape);

}  // namespace fit
