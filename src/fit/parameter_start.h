// The start of one fit attempt: position windows, the parameter layout and
// transformations, the initial transformed values, the initial inverse-Hessian
// diagonal (the expected variance of each parameter, expressed in q) and the
// step accuracies of the minimiser. Positions are region channels (1..N).
#pragma once

#include <array>
#include <span>

#include "fit/fit_settings.h"
#include "fit/least_squares.h"
#include "fit/peak_model.h"

namespace fit {

// What the driver has found for the region before an attempt. Shape parameters
// start at their nought values of the settings; the rest starts here.
struct FitStart {
  int peaks = 0;
  std::array<double, max_fit_peaks> position{};   // region channels, ascending
  std::array<double, max_fit_peaks> amplitude{};  // H_k, counts per channel, > 0
  double reference_width = 1.0;                   // W0 = region FWHM / 1.66511, channels
  // W0 of each peak in the variable-width mode; 0 takes the region's W0.
  std::array<double, max_fit_peaks> peak_reference_width{};

  double bkg = 0.0;                // b0, counts per channel
  double slope = 0.0;              // b1, per region channel
  double background_left = 1.0;    // bL, mean counts of the first m channels
  double background_right = 1.0;   // bR, mean counts of the last m channels
  int background_channels = 1;     // m, channels averaged for bL and bR

  bool curvature = false;          // start value 0
  bool step = false;
  double step_height = 0.0;        // S0; its sign is the sign of the step for the whole attempt
  double step_variance = 0.0;      // expected variance of S, (L + R)/Hmax^2
  bool tail = false;               // only together with the step
  double tail_height = 0.0;        // T2 start, in [0, MaxTail]
  double tail_v = 0.0;             // V start, >= Vmin
};

enum class [[nodiscard]] StartStatus {
  ready,                // q, Hinv and acc are set; minimise may run
  bad_region,           // no counts loaded, or the peak count outside 1..15; workspace unchanged
  bad_shape,            // a width, B0, edge ratio or (with a tail) Vmin not above 0; workspace unchanged
  too_many_parameters,  // free plus held parameters exceed 40; workspace unchanged
  too_few_channels,     // ndf = N - n < 1; layout set (its free_count is n), nothing else
};

struct PositionWindow {
  double start = 0.0;  // region channel where the window starts
  double half = 0.0;   // half its length; the window is [start, start + 2*half]
};

// Clamps positions into [0.5, N - 0.5] and gives each peak its window: the first
// starts at half its position, each next one where the previous ends; a window
// ends midway to the next peak, the last one midway to N.
void set_position_windows(int channels, std::span<double> positions, std::span<PositionWindow> windows);

// Prepares an attempt on the counts already loaded into the workspace: layout,
// transformations, q0, the diagonal Hinv and the step accuracies by the accuracy
// mode of the settings (1, 2 or 3; another value counts as 1).
StartStatus begin_attempt(FitWorkspace& ws, const FitSettings& settings, const FitStart& start);

}  // namespace fit
