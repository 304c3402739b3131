/*
 * Prepares one fit attempt in the workspace: it checks the region and shape constants, builds the
 * parameter layout, then gives each parameter a transform and a start value in q. Free parameters
 * also get a diagonal element of the inverse Hessian and a step accuracy, which the minimiser
 * reads. Positions are clamped before anything is derived from them, and the model is filled last,
 * from the finished q. The workspace must already hold its channel count and counts.
 */
#include "fit/parameter_start.h"

#include <algorithm>
#include <cmath>

namespace fit {

namespace {

constexpr double fine_accuracy = 1e-6;    // accuracy mode 1: widths, amplitudes, positions
constexpr double coarse_accuracy = 1.0;   // accuracy mode 1: everything else

Transform sine(double low, double half) { return {Transform::Form::sine, low, half}; }
// The offset is stored before the sign, so the arguments change places here.
Transform square(double sign, double offset) { return {Transform::Form::square, offset, sign}; }
Transform linear() { return {Transform::Form::linear, 0.0, 1.0}; }

// Variance in q of a parameter whose expected physical variance is `variance`:
// variance / (d(physical)/dq)^2 at q0. A transformation with no slope at q0 (a
// range of one point, or a square at 0) takes the variance unchanged.
double variance_in_q(const Transform& t, double q0, double variance) {
  const double d = physical_derivative(t, q0);
  return d != 0.0 ? variance / (d * d) : variance;
}

}  // namespace

// Clamps the positions in place, then splits the region into adjoining windows that meet midway
// between neighbouring peaks. The outer edges lie halfway from the first peak to 0 and from the
// last peak to n. With n = 100 and positions 20 and 60 the windows are 10 to 40 and 40 to 80,
// stored as {10, 15} and {40, 20}.
void set_position_windows(int channels, std::span<double> positions, std::span<PositionWindow> windows) {
  const double n = channels;
  // The inner max keeps the upper limit from falling below 0.5, which std::clamp requires.
  for (double& p : positions) p = std::clamp(p, 0.5, std::max(0.5, n - 0.5));
  const std::size_t count = std::min(positions.size(), windows.size());
  double start = count > 0 ? 0.5 * positions[0] : 0.0;
  for (std::size_t k = 0; k < count; ++k) {
    const double end = k + 1 < count ? 0.5 * (positions[k] + positions[k + 1]) : 0.5 * (positions[k] + n);
    // A window that would run backwards, possible when positions are not ascending, gets
    // half-width 0.
    windows[k] = {start, std::max(0.0, 0.5 * (end - start))};
    start = end;
  }
}

StartStatus begin_attempt(FitWorkspace& ws, const FitSettings& settings, const FitStart& start) {
  const int n_channels = ws.channels;
  const int peaks = start.peaks;
  if (n_channels < 1 || peaks < 1 || peaks > max_fit_peaks) return StartStatus::bad_region;
  // The model divides by these; a zero or negative one has no meaning as a shape.
  bool shape_ok = start.reference_width > 0.0 && settings.b0 > 0.0f && settings.skew_edge_ratio > 0.0f;
  if (start.step) shape_ok = shape_ok && settings.step_edge_ratio > 0.0f;
  if (start.step && start.tail) shape_ok = shape_ok && settings.tail_edge_ratio > 0.0f && settings.v_min > 0.0f;
  if (settings.width_mode == 1) {
    // Zero is allowed here, since such a peak falls back to the common reference width below; a
    // negative or NaN width is refused.
    for (int k = 0; k < peaks; ++k) shape_ok = shape_ok && start.peak_reference_width[static_cast<std::size_t>(k)] >= 0.0;
  }
  if (!shape_ok) return StartStatus::bad_shape;

  LayoutOptions options;
  options.peaks = peaks;
  options.variable_width = settings.width_mode == 1;
  options.hold_width = settings.hold_width == 1;
  options.hold_skew_a = settings.hold_a == 1;
  options.hold_skew_b = settings.hold_b == 1;
  options.curvature = start.curvature;
  options.step = start.step;
  // A tail is fitted only together with a step; without one it is dropped, which is why its
  // constants were checked only for both.
  options.tail = start.tail && start.step;
  ParameterLayout layout;
  if (!make_layout(options, layout)) return StartStatus::too_many_parameters;
  ws.layout = layout;
  // At least one degree of freedom must remain: 10 channels with 10 free parameters are refused.
  // The layout in the workspace has been replaced by then, but the minimiser state has not been
  // resized.
  if (n_channels - layout.free_count < 1) return StartStatus::too_few_channels;

  const int n = layout.free_count;
  MinimiserState& st = ws.state;
  // Zeroes the packed inverse Hessian, so the loop below needs to write only its diagonal.
  st.resize(n, layout.total);

  // Positions clamped into the region, and their windows.
  std::array<double, max_fit_peaks> position = start.position;
  std::array<PositionWindow, max_fit_peaks> window{};
  set_position_windows(n_channels, std::span<double>(position.data(), static_cast<std::size_t>(peaks)), window);

  for (int k = 0; k < max_fit_peaks; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    const double own = start.peak_reference_width[kk];
    ws.reference_width[kk] = options.variable_width && own > 0.0 ? own : start.reference_width;
  }

  // Ranges of the sine forms, in units of their nought values.
  const double w_half = 0.5 * (settings.w_max - settings.w_min);
  const double a0 = settings.a0, b0_shape = settings.b0;
  const double a_half = 0.5 * (settings.max_a - settings.min_a);
  const double b_half = 0.5 * (settings.max_b - settings.min_b);
  const double tail_half = 0.5 * settings.max_tail;
  const double step_sign = start.step_height < 0.0 ? -1.0 : 1.0;

  // Background start: the slope is raised so that the line stays >= 0 at N.
  const double b0 = std::max(start.bkg, 0.0);
  double b1 = start.slope;
  // With b0 = 50, slope -1 and 100 channels the line would end at -50; the slope becomes -0.5 and
  // the line ends at 0.
  if (b0 + n_channels * b1 < 0.0) b1 = -b0 / n_channels;

  const int m = std::max(start.background_channels, 1);
  const double level_sum = start.background_left + start.background_right;

  for (int k = 0; k < layout.total; ++k) {
    ParameterSlot& s = ws.layout.slot[static_cast<std::size_t>(k)];
    // A slot with a negative peak number uses index 0. For a common width any index would do, as
    // all reference widths are then equal.
    const auto peak = static_cast<std::size_t>(std::max(s.peak, 0));
    double value = 0.0;      // physical start value
    double variance = 0.0;   // its expected variance
    double factor = coarse_accuracy;
    switch (s.kind) {
      case ParameterKind::width: {
        const double w0 = ws.reference_width[peak];
        s.transform = sine(settings.w_min * w0, w_half * w0);
        value = w0;
        // The expected deviation is a quarter of the allowed range: limits 0.5 and 1.5 with w0 = 8
        // allow 4 to 12, giving a deviation of 2 and a variance of 4.
        variance = std::pow(0.25 * (settings.w_max - settings.w_min) * w0, 2);
        factor = fine_accuracy;
        break;
      }
      case ParameterKind::amplitude: {
        s.transform = square(1.0, 0.0);
        value = start.amplitude[peak];
        // Channels count from 1 here: position 12.4 rounds to channel 12 and reads counts[11].
        const int c = std::clamp(static_cast<int>(std::lround(position[peak])), 1, n_channels);
        variance = ws.counts[static_cast<std::size_t>(c - 1)] + level_sum;
        factor = fine_accuracy;
        break;
      }
      case ParameterKind::position:
        s.transform = sine(window[peak].start, window[peak].half);
        value = position[peak];
        variance = 1.0;
        factor = fine_accuracy;
        break;
      case ParameterKind::skew_a:
        s.transform = sine(settings.min_a * a0, a_half * a0);
        value = a0;
        variance = std::pow(0.25 * (settings.max_a - settings.min_a) * a0, 2);
        break;
      case ParameterKind::skew_b:
        s.transform = sine(settings.min_b * b0_shape, b_half * b0_shape);
        value = b0_shape;
        variance = std::pow(0.25 * (settings.max_b - settings.min_b) * b0_shape, 2);
        break;
      case ParameterKind::step:
        s.transform = square(step_sign, 0.0);
        value = start.step_height;
        variance = start.step_variance;
        break;
      case ParameterKind::tail:
        s.transform = sine(0.0, tail_half);
        value = start.tail_height;
        variance = start.tail_height * start.tail_height;
        break;
      case ParameterKind::tail_v:
        s.transform = square(1.0, settings.v_min);
        value = start.tail_v;
        variance = start.tail_v * start.tail_v;
        break;
      case ParameterKind::curvature:
        s.transform = linear();
        value = 0.0;
        variance = std::pow(b1 / n_channels, 2);
        break;
      case ParameterKind::bkg:
        s.transform = square(1.0, 0.0);
        value = b0;
        // The level at channel 1 divided by m, as for the mean of m channels with Poisson counts.
        variance = std::fabs(b0 + b1) / m;
        break;
      case ParameterKind::slope: {
        s.transform = linear();
        value = b1;
        // Kept at 1 or more, so that background channels filling the whole region do not cause a
        // division by zero.
        const double span = std::max(n_channels - m, 1);
        variance = level_sum / (m * span * span);
        break;
      }
    }
    const double q0 = transformed_value(s.transform, value);
    st.q[static_cast<std::size_t>(k)] = q0;
    // Free slots come first in the layout, so an index from n on is a held parameter.
    if (k >= n) continue;  // held: keeps its start value, no variance, no accuracy
    const auto kk = static_cast<std::size_t>(k);
    st.hinv[packed_index(k, k)] = variance_in_q(s.transform, q0, variance);
    ws.start_variance[kk] = variance;
    ws.start_q[kk] = q0;
    // Mode 2 scales the accuracy with the start value in q and mode 3 uses it as it stands. Any
    // other mode applies the factor chosen above: a position with q0 = 0.5 gets 5e-7.
    switch (settings.accuracy_mode) {
      case 2: st.acc[kk] = settings.step_accuracy * q0; break;
      case 3: st.acc[kk] = settings.step_accuracy; break;
      default: st.acc[kk] = factor * q0; break;  // signed: a negative q never passes
    }
  }

  // Shape switches and the values of held parameters.
  RegionModel& model = ws.model;
  // Reset first, so that nothing from an earlier attempt stays in the model; the parameters must
  // be applied after this, or the reset would wipe them.
  model = RegionModel{};
  model.channels = n_channels;
  model.skew_edge_ratio = settings.skew_edge_ratio;
  model.skew_edge_tied = settings.tie_skew_edge == 1;
  model.step_edge_ratio = settings.step_edge_ratio;
  model.tail_edge_ratio = settings.tail_edge_ratio;
  apply_parameters(ws.layout, st.q, model, ws.map);
  return StartStatus::ready;
}

}  // namespace fit
