// The parameters of one region fit: their order in the transformed vector q and
// the transformations that keep each one in its physical range. Indices here are
// 0-based: q[0..n-1] are the free parameters (the 1-based q(1..n) of the log book
// is q[index] with index + 1), held parameters follow at q[n..total-1] and keep
// their start values. Free order: widths (1, P or none), amplitudes, positions,
// A, B, then step, tail and v, curvature when present, and bkg, slope last.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "fit/peak_model.h"

namespace fit {

constexpr int max_fit_parameters = 40;  // free plus held; the log book keeps q(1..40)

enum class ParameterKind : std::uint8_t {
  width,      // W, common (peak -1) or of one peak
  amplitude,  // H_k = q^2
  position,   // p_k, sine form over the peak's position window
  skew_a,     // A, sine form over [MinA, MaxA]*A0
  skew_b,     // B, sine form over [MinB, MaxB]*B0
  step,       // S = sign*q^2
  tail,       // T2, sine form over [0, MaxTail]
  tail_v,     // V = q^2 + Vmin
  curvature,  // b2 = q
  bkg,        // b0 = q^2
  slope,      // b1 = q
};

// A transformation q -> physical value:
//   sine:   value = (sin q + 1)*half + low,   range [low, low + 2*half]
//   square: value = half*q^2 + low,           half is the sign (+1 or -1)
//   linear: value = q
struct Transform {
  enum class Form : std::uint8_t { sine, square, linear };
  Form form = Form::linear;
  double low = 0.0;
  double half = 1.0;
};

double physical_value(const Transform& t, double q);
// d(physical)/dq at q.
double physical_derivative(const Transform& t, double q);
// The q that gives `value` (clamped into the range; the non-negative root for squares).
double transformed_value(const Transform& t, double value);

struct ParameterSlot {
  ParameterKind kind = ParameterKind::slope;
  int peak = -1;  // peak of a width, amplitude or position; -1 for a common width and the rest
  Transform transform;
};

// What the region's model includes; the driver decides curvature, step and tail.
struct LayoutOptions {
  int peaks = 0;
  bool variable_width = false;  // one width per peak
  bool hold_width = false;
  bool hold_skew_a = false;
  bool hold_skew_b = false;
  bool curvature = false;
  bool step = false;
  bool tail = false;  // only together with the step
};

struct ParameterLayout {
  LayoutOptions options;
  int free_count = 0;  // n
  int total = 0;       // free plus held
  int width_count = 0; // Q: free width parameters (0, 1 or P)
  std::array<ParameterSlot, max_fit_parameters> slot{};
  // Index in q of each parameter, -1 when absent. Held ones are >= free_count.
  std::array<int, max_fit_peaks> width_index{}, amplitude_index{}, position_index{};
  int skew_a_index = -1, skew_b_index = -1, step_index = -1, tail_index = -1, tail_v_index = -1;
  int curvature_index = -1, bkg_index = -1, slope_index = -1;
};

// Orders the parameters for the options. Returns false, with only free_count and
// total filled, when more than max_fit_parameters would be needed or the number
// of peaks is outside 1..max_fit_peaks.
bool make_layout(const LayoutOptions& options, ParameterLayout& out);

// Physical values of q into the model's parameters (switches are set from the
// layout), and d(physical)/dq of every free parameter into the derivative map.
void apply_parameters(const ParameterLayout& layout, std::span<const double> q, RegionModel& model,
                      DerivativeMap& map);

// Every factor of the map set to 1, so that the rows of the model are
// df/d(physical) instead of df/dq.
void use_physical_rows(DerivativeMap& map);

}  // namespace fit
