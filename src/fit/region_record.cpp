/*
 * Flattens a finished fit into one block: a region record filled from the workspace, the
 * statistics and the settings, then one peak record for each entry of the peak list, in the same
 * order. The region part is assembled first and the peak part is a field-by-field copy. Nothing is
 * fitted or checked here, so the statistics and the peak quantities have to belong to the fit that
 * the workspace holds.
 */
#include "fit/region_record.h"

#include <algorithm>

namespace fit {

namespace {

// Turns a 0-based parameter index into the record's numbering, where 0 means absent: -1 gives 0, 0
// gives 1, 4 gives 5.
std::int16_t one_based(int index) { return static_cast<std::int16_t>(index >= 0 ? index + 1 : 0); }

}  // namespace

PeakResult make_peak_result(const PeakQuantities& q) {
  PeakResult p;
  p.energy = q.energy;
  p.sigma_energy = q.energy_sigma;
  p.position = q.position;
  p.sigma_position = q.position_sigma;
  p.fwhm = q.fwhm;
  p.sigma_fwhm = q.fwhm_sigma;
  p.amplitude = q.amplitude;
  p.sigma_amplitude = q.amplitude_sigma;
  p.maximum = q.maximum;
  p.sigma_maximum = q.maximum_sigma;
  p.fwidth = q.fwidth;
  p.sigma_fwidth = q.fwidth_sigma;
  p.fwidth_kev = q.fwidth_kev;
  p.sigma_fwidth_kev = q.fwidth_kev_sigma;
  p.area = q.area;
  p.sigma_area = q.area_sigma;
  p.relative_position = q.region_position;
  p.reference_width = q.reference_width;
  p.window_start = q.window_start;
  p.window_half_length = q.window_half;
  return p;
}

RegionBlock make_region_block(const FitWorkspace& ws, const FitStatistics& stats,
                              const std::vector<PeakQuantities>& peaks, const FitSettings& settings, int il, int ir,
                              int attempts) {
  RegionBlock block;
  FitRegion& r = block.region;
  const ParameterLayout& layout = ws.layout;
  const RegionModel& m = stats.values;
  // The record keeps channels, attempts and parameter counts in 16 bits, so il and ir have to stay
  // within 32767 to survive the cast.
  r.il = static_cast<std::int16_t>(il);
  r.ir = static_cast<std::int16_t>(ir);
  r.attempts = static_cast<std::int16_t>(attempts);
  r.peak_count = static_cast<std::uint16_t>(peaks.size());
  r.free_parameters = static_cast<std::int16_t>(layout.free_count);
  r.curvature_index = one_based(layout.curvature_index);
  r.width_parameters = static_cast<std::int16_t>(layout.width_count);
  // Width parameters plus one per peak: 1 width and 3 peaks give 4.
  r.q_plus_p = static_cast<std::int16_t>(layout.width_count + m.peaks);
  r.step_index = one_based(layout.step_index);
  r.tail_index = one_based(layout.tail_index);
  r.variable_width = static_cast<std::int16_t>(layout.options.variable_width ? 1 : 0);
  r.chi2_sigma = settings.sigma_convergence;
  r.da_dq = static_cast<float>(stats.skew_a_derivative);
  r.sigma_a = static_cast<float>(stats.skew_a_sigma);
  r.db_dq = static_cast<float>(stats.skew_b_derivative);
  r.sigma_b = static_cast<float>(stats.skew_b_sigma);
  r.edge_factor = static_cast<float>(stats.edge_factor);
  r.sigma_edge = static_cast<float>(stats.edge_sigma);
  r.bkg = static_cast<float>(m.bkg);
  r.sigma_bkg = static_cast<float>(stats.bkg_sigma);
  r.slope = static_cast<float>(m.slope);
  r.sigma_slope = static_cast<float>(stats.slope_sigma);
  r.sigma_curv = static_cast<float>(stats.curvature_sigma);
  r.sigma_step = static_cast<float>(stats.step_sigma);
  r.sigma_tail = static_cast<float>(stats.tail_sigma);
  r.sigma_v = static_cast<float>(stats.tail_v_sigma);
  r.display_min = static_cast<float>(stats.display_min);
  r.display_max = static_cast<float>(stats.display_max);
  // Slot 0 of r.q stays unused so that the slot number equals the 1-based parameter index; the
  // limit of fit_parameter_slots - 1 keeps k + 1 inside the array.
  const int stored = std::min(layout.total, fit_parameter_slots - 1);
  for (int k = 0; k < stored; ++k) r.q[static_cast<std::size_t>(k) + 1] = ws.state.q[static_cast<std::size_t>(k)];
  r.reserved_420 = m.has_step ? 1.0 : 0.0;
  r.w_min = settings.w_min;
  // Half the allowed span, so w_min plus twice this value is w_max: limits 1 and 5 are kept as 1
  // and 2.
  r.w_half_range = 0.5 * (settings.w_max - settings.w_min);
  r.width = m.width[0];
  r.skew_a = m.skew_a;
  r.skew_b = m.skew_b;
  r.skew_edge = skew_edge(m);
  r.step_edge = m.step_edge_ratio;
  r.tail_edge = m.tail_edge_ratio;
  // Added to a region channel it gives the spectrum channel: with il = 101 the offset is 100, and
  // region channel 1 is channel 101.
  r.channel_offset = il - 1;
  r.chi2r = stats.chi2r;
  r.chi2_limit = stats.chi2_limit;
  // Terms the model does not use are written as 0, whatever number their model field still holds.
  r.curv = m.has_curvature ? m.curvature : 0.0;
  r.step = m.has_step ? m.step : 0.0;
  r.tail = m.has_tail ? m.tail : 0.0;
  r.v = m.has_tail ? m.tail_v : 0.0;
  for (const PeakQuantities& q : peaks) block.peaks.push_back(make_peak_result(q));
  return block;
}

}  // namespace fit
