/*
 * Turns the vector q into physical parameters and back, and fixes which element of q stands for
 * which parameter. make_layout hands out the slots but leaves each transform at the linear
 * default, so ranges must be put into the slots before apply_parameters can honour them.
 * apply_parameters fills the model and the derivative map in one pass, and use_physical_rows can
 * rescale that map afterwards.
 */
#include "fit/fit_parameters.h"

#include <algorithm>
#include <cmath>

namespace fit {

double physical_value(const Transform& t, double q) {
  switch (t.form) {
    case Transform::Form::sine: return (std::sin(q) + 1.0) * t.half + t.low;
    case Transform::Form::square: return t.half * q * q + t.low;
    case Transform::Form::linear: break;
  }
  return q;
}

double physical_derivative(const Transform& t, double q) {
  switch (t.form) {
    case Transform::Form::sine: return std::cos(q) * t.half;
    case Transform::Form::square: return 2.0 * t.half * q;
    case Transform::Form::linear: break;
  }
  return 1.0;
}

double transformed_value(const Transform& t, double value) {
  switch (t.form) {
    case Transform::Form::sine:
      if (!(t.half > 0.0)) return 0.0;  // a range of one point
      // The clamp keeps asin in its domain and puts an outside value on the nearer end: with low 2
      // and half 3, value 9 gives 4/3, cut to 1, so q is pi/2 and maps back to 8.
      return std::asin(std::clamp((value - t.low - t.half) / t.half, -1.0, 1.0));
    case Transform::Form::square: {
      // Dividing by the signed half makes the allowed side positive: half -1, low 0 and value -4
      // give 4 and q = 2, while value 4 gives -4 and ends at q = 0.
      const double square = (value - t.low) / t.half;
      return square > 0.0 ? std::sqrt(square) : 0.0;
    }
    case Transform::Form::linear: break;
  }
  return value;
}

bool make_layout(const LayoutOptions& options, ParameterLayout& out) {
  out = ParameterLayout{};
  out.options = options;
  // A tail asked for without a step is dropped here, so out.options can differ from the options
  // passed in.
  out.options.tail = options.tail && options.step;
  const LayoutOptions& o = out.options;
  const int p = o.peaks;
  const int widths = o.variable_width ? p : 1;
  out.width_count = o.hold_width ? 0 : widths;
  // The closing 2 is bkg and slope. Two peaks with a common width, nothing held and no extras give
  // 1 + 4 + 2 + 2 = 9 free; holding the width makes that 8 free with the total still 9.
  out.free_count = out.width_count + 2 * p + (o.hold_skew_a ? 0 : 1) + (o.hold_skew_b ? 0 : 1) + (o.step ? 1 : 0) +
                   (o.tail ? 2 : 0) + (o.curvature ? 1 : 0) + 2;
  out.total = out.free_count + (o.hold_width ? widths : 0) + (o.hold_skew_a ? 1 : 0) + (o.hold_skew_b ? 1 : 0);
  // Leaving before the first place() keeps the writes inside slot; the index arrays are then still
  // zero, not -1, and must not be used.
  if (p < 1 || p > max_fit_peaks || out.total > max_fit_parameters) return false;

  out.width_index.fill(-1);
  out.amplitude_index.fill(-1);
  out.position_index.fill(-1);
  int next = 0;
  auto place = [&](ParameterKind kind, int peak) {
    out.slot[static_cast<std::size_t>(next)] = ParameterSlot{kind, peak, {}};
    return next++;
  };
  auto place_widths = [&] {
    if (o.variable_width) {
      for (int k = 0; k < p; ++k) out.width_index[static_cast<std::size_t>(k)] = place(ParameterKind::width, k);
    } else {
      out.width_index.fill(place(ParameterKind::width, -1));
    }
  };

  // The order of the place calls from here on is the order of q; free parameters must come first
  // because k < free_count is the later test for them.
  if (!o.hold_width) place_widths();
  for (int k = 0; k < p; ++k) out.amplitude_index[static_cast<std::size_t>(k)] = place(ParameterKind::amplitude, k);
  for (int k = 0; k < p; ++k) out.position_index[static_cast<std::size_t>(k)] = place(ParameterKind::position, k);
  if (!o.hold_skew_a) out.skew_a_index = place(ParameterKind::skew_a, -1);
  if (!o.hold_skew_b) out.skew_b_index = place(ParameterKind::skew_b, -1);
  if (o.step) out.step_index = place(ParameterKind::step, -1);
  if (o.tail) {
    out.tail_index = place(ParameterKind::tail, -1);
    out.tail_v_index = place(ParameterKind::tail_v, -1);
  }
  if (o.curvature) out.curvature_index = place(ParameterKind::curvature, -1);
  out.bkg_index = place(ParameterKind::bkg, -1);
  out.slope_index = place(ParameterKind::slope, -1);
  // Held parameters after the free ones.
  if (o.hold_width) place_widths();
  if (o.hold_skew_a) out.skew_a_index = place(ParameterKind::skew_a, -1);
  if (o.hold_skew_b) out.skew_b_index = place(ParameterKind::skew_b, -1);
  return true;
}

void apply_parameters(const ParameterLayout& layout, std::span<const double> q, RegionModel& model,
                      DerivativeMap& map) {
  const LayoutOptions& o = layout.options;
  const int p = std::min(o.peaks, max_fit_peaks);
  model.peaks = p;
  model.has_curvature = o.curvature;
  model.has_step = o.step;
  model.has_tail = o.tail;
  // No slot writes an absent term, so a value already in the model would otherwise survive.
  if (!o.curvature) model.curvature = 0.0;
  if (!o.step) model.step = 0.0;
  if (!o.tail) model.tail = 0.0;

  map = DerivativeMap{};
  map.free_count = layout.free_count;
  // Running to total brings the held values into the model too, while their map entries stay at
  // the default; q needs at least total elements.
  for (int k = 0; k < layout.total; ++k) {
    const ParameterSlot& s = layout.slot[static_cast<std::size_t>(k)];
    const double qk = q[static_cast<std::size_t>(k)];
    const double value = physical_value(s.transform, qk);
    const DerivativeMap::Entry entry =
        k < layout.free_count ? DerivativeMap::Entry{k, physical_derivative(s.transform, qk)} : DerivativeMap::Entry{};
    const auto peak = static_cast<std::size_t>(std::max(s.peak, 0));
    switch (s.kind) {
      case ParameterKind::width:
        if (s.peak < 0) {
          model.width.fill(value);
          map.width.fill(entry);
        } else {
          model.width[peak] = value;
          map.width[peak] = entry;
        }
        break;
      case ParameterKind::amplitude:
        model.amplitude[peak] = value;
        map.amplitude[peak] = entry;
        break;
      case ParameterKind::position:
        model.position[peak] = value;
        map.position[peak] = entry;
        break;
      case ParameterKind::skew_a: model.skew_a = value; map.skew_a = entry; break;
      case ParameterKind::skew_b: model.skew_b = value; map.skew_b = entry; break;
      case ParameterKind::step: model.step = value; map.step = entry; break;
      case ParameterKind::tail: model.tail = value; map.tail = entry; break;
      case ParameterKind::tail_v: model.tail_v = value; map.tail_v = entry; break;
      case ParameterKind::curvature: model.curvature = value; map.curvature = entry; break;
      case ParameterKind::bkg: model.bkg = value; map.bkg = entry; break;
      case ParameterKind::slope: model.slope = value; map.slope = entry; break;
    }
  }
}

void use_physical_rows(DerivativeMap& map) {
  const auto unit = [](DerivativeMap::Entry& e) {
    // Entries with a negative index take no column of q and stay as they are.
    if (e.index >= 0) e.scale = 1.0;
  };
  for (int k = 0; k < max_fit_peaks; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    unit(map.width[kk]);
    unit(map.amplitude[kk]);
    unit(map.position[kk]);
  }
  for (DerivativeMap::Entry* e : {&map.skew_a, &map.skew_b, &map.step, &map.tail, &map.tail_v, &map.curvature,
                                  &map.bkg, &map.slope})
    unit(*e);
}

}  // namespace fit
