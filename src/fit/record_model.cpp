/*
 * Writes a finished fit into a log book record and rebuilds a peak model from such a record. Both
 * directions depend on one parameter order in q, counted from 1: widths, then amplitudes, then
 * positions, with the background pair as the last two free parameters. The rebuild also needs the
 * peak results, since reference widths and position windows are kept there and not in the region.
 * A change to the order or to a transform must be made on both sides.
 */
#include "fit/record_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace fit {

namespace {

// 0-based workspace index to the record's 1-based one; -1 (absent) becomes 0.
std::int16_t one_based(int index) { return static_cast<std::int16_t>(index + 1); }

}  // namespace

void record_region(const FitWorkspace& ws, const FitStatistics& stats, const FitSettings& settings, int il,
                   FitRegion& out) {
  const ParameterLayout& l = ws.layout;
  const RegionModel& m = stats.values;
  out.il = static_cast<std::int16_t>(il);
  // The end is inclusive: il = 100 with 50 channels gives 149.
  out.ir = static_cast<std::int16_t>(il + ws.channels - 1);
  out.peak_count = static_cast<std::uint16_t>(m.peaks);
  out.free_parameters = static_cast<std::int16_t>(l.free_count);
  out.curvature_index = one_based(l.curvature_index);
  out.width_parameters = static_cast<std::int16_t>(l.width_count);
  // Also the 1-based index of the last amplitude; positions start one above it.
  out.q_plus_p = static_cast<std::int16_t>(l.width_count + m.peaks);
  out.step_index = one_based(l.step_index);
  out.reserved_18 = 0;
  out.tail_index = one_based(l.tail_index);
  out.variable_width = l.options.variable_width ? 1 : 0;

  out.chi2_sigma = settings.sigma_convergence;
  out.da_dq = static_cast<float>(stats.skew_a_derivative);
  out.sigma_a = static_cast<float>(stats.skew_a_sigma);
  out.db_dq = static_cast<float>(stats.skew_b_derivative);
  out.sigma_b = static_cast<float>(stats.skew_b_sigma);
  out.edge_factor = static_cast<float>(stats.edge_factor);
  out.sigma_edge = static_cast<float>(stats.edge_sigma);
  out.bkg = static_cast<float>(m.bkg);
  out.sigma_bkg = static_cast<float>(stats.bkg_sigma);
  out.slope = static_cast<float>(m.slope);
  out.sigma_slope = static_cast<float>(stats.slope_sigma);
  out.sigma_curv = static_cast<float>(stats.curvature_sigma);
  out.sigma_step = static_cast<float>(stats.step_sigma);
  out.sigma_tail = static_cast<float>(stats.tail_sigma);
  out.sigma_v = static_cast<float>(stats.tail_v_sigma);
  out.display_min = static_cast<float>(stats.display_min);
  out.display_max = static_cast<float>(stats.display_max);

  out.q.fill(0.0);
  // Slot 0 stays unused so that indices match the 1-based ones above, which leaves one slot fewer;
  // parameters beyond that are not stored.
  const int stored = std::min(l.total, fit_parameter_slots - 1);
  for (int k = 0; k < stored; ++k) out.q[static_cast<std::size_t>(k + 1)] = ws.state.q[static_cast<std::size_t>(k)];

  out.reserved_420 = m.has_step ? 1.0 : 0.0;
  out.w_min = settings.w_min;
  // Half the range, because sin(q) + 1 runs from 0 to 2: limits 0.5 and 2.0 give 0.75.
  out.w_half_range = 0.5 * (static_cast<double>(settings.w_max) - settings.w_min);
  out.width = m.width[0];
  out.skew_a = m.skew_a;
  out.skew_b = m.skew_b;
  out.skew_edge = skew_edge(m);
  out.step_edge = m.step_edge_ratio;
  out.tail_edge = m.tail_edge_ratio;
  out.channel_offset = il - 1;
  out.chi2r = stats.chi2r;
  out.chi2_limit = stats.chi2_limit;
  // Terms not in the model are written as 0, whatever value the model still holds.
  out.curv = m.has_curvature ? m.curvature : 0.0;
  out.step = m.has_step ? m.step : 0.0;
  out.tail = m.has_tail ? m.tail : 0.0;
  out.v = m.has_tail ? m.tail_v : 0.0;
}

RegionModel region_model_from_record(const FitRegion& region, const std::vector<PeakResult>& peaks) {
  RegionModel m;
  m.channels = region.ir - region.il + 1;
  // The smallest of the three counts keeps the loop below inside both the peak list and the
  // model's arrays.
  m.peaks = std::min({static_cast<int>(region.peak_count), static_cast<int>(peaks.size()), max_fit_peaks});
  const int p = m.peaks;
  const int q_widths = region.width_parameters;
  const int n = region.free_parameters;
  // Transformed parameter of the 1-based index, 0 outside the stored range.
  auto q = [&](int index) {
    return index >= 1 && index < fit_parameter_slots ? region.q[static_cast<std::size_t>(index)] : 0.0;
  };

  m.skew_a = region.skew_a;
  m.skew_b = region.skew_b;
  m.skew_edge_ratio = region.skew_edge;  // s itself; the tie to B matters only while fitting
  m.skew_edge_tied = false;
  m.step_edge_ratio = region.step_edge;
  m.tail_edge_ratio = region.tail_edge;
  // With fewer than two free parameters there is no background pair in q, so the stored values are
  // used.
  m.bkg = n >= 2 ? q(n - 1) * q(n - 1) : region.bkg;  // b0 = q^2
  m.slope = n >= 2 ? q(n) : region.slope;           // b1 = q
  m.has_curvature = region.has_curvature();
  m.curvature = region.curv;
  m.has_step = region.has_step();
  m.step = region.step;
  m.has_tail = region.has_tail() && m.has_step;
  m.tail = region.tail;
  // A record without a tail holds 0 here; the model then keeps its own default.
  if (region.v > 0.0) m.tail_v = region.v;

  for (int k = 0; k < p; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    const PeakResult& r = peaks[kk];
    // With one shared width and two peaks, amplitudes sit in q(2) and q(3), positions in q(4) and
    // q(5). Squaring keeps the amplitude from going negative.
    const double qa = q(q_widths + k + 1);
    m.amplitude[kk] = qa * qa;
    // The sine confines the position to the window: start 10 and half length 3 allow 10 to 16, and
    // q = 0 gives the middle, 13.
    m.position[kk] = (std::sin(q(q_widths + p + k + 1)) + 1.0) * r.window_half_length + r.window_start;
    // Own widths are factors on the peak's reference width: w_min 0.5, half range 0.75 and q = 0
    // give 1.25 times it. Any other count of width parameters falls through to the region's common
    // width.
    if (region.variable_width != 0 && q_widths == p)
      m.width[kk] = ((std::sin(q(k + 1)) + 1.0) * region.w_half_range + region.w_min) * r.reference_width;
    else if (region.variable_width != 0 && q_widths == 0)
      m.width[kk] = r.reference_width;  // held at the nought of each peak
    else
      m.width[kk] = region.width;
  }
  return m;
}

}  // namespace fit
