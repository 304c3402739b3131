/*
 * Sums the counts of a marked channel range into a net area, centroid and width, then repackages
 * them as a fitted region with one peak. integrate_counts works in passes that depend on each
 * other: the edge channels give the background line, the line gives the net counts, and these give
 * the centroid about which the second moment is taken. integral_block only converts, so it expects
 * an integral that ended in done.
 */
#include "fit/peak_integration.h"

#include <algorithm>
#include <cmath>

#include "fit/peak_model.h"

namespace fit {

namespace {

constexpr double fwhm_per_sigma = 2.35482;  // 2*sqrt(2 ln 2)

}  // namespace

IntegrationStatus integrate_counts(const model::Spectrum& s, int il, int ir, PeakIntegral& out) {
  out = PeakIntegral{};
  // With il = 10 and ir = 16 the edges are 10..12 and 14..16, leaving channel 13 as the only one
  // summed. A shorter range would leave none.
  if (ir - il + 1 < integration_min_channels) return IntegrationStatus::too_short;
  const double origin = 0.5 * (il + ir);  // channels are taken relative to the middle for a stable fit
  const auto y = [&](int c) { return static_cast<double>(model::channel_count(s, c)); };

  // Weighted straight line b(x) = a + slope*x through the edge channels, with
  // weights 1/max(y, 1), and its covariance.
  double sw = 0.0, sx = 0.0, sxx = 0.0, sy = 0.0, sxy = 0.0;
  for (int k = 0; k < integration_edge_channels; ++k) {
    for (int c : {il + k, ir - k}) {
      const double w = 1.0 / std::max(y(c), 1.0);
      const double x = c - origin;
      sw += w;
      sx += w * x;
      sxx += w * x * x;
      sy += w * y(c);
      sxy += w * x * y(c);
    }
  }
  // Determinant of the normal equations, whose inverse is the covariance of a and slope. If it is
  // not positive, the line becomes flat at the weighted mean.
  const double det = sw * sxx - sx * sx;
  const double slope = det > 0.0 ? (sw * sxy - sx * sy) / det : 0.0;
  const double a = det > 0.0 ? (sxx * sy - sx * sxy) / det : sy / sw;
  const double var_a = det > 0.0 ? sxx / det : 1.0 / sw;
  const double var_slope = det > 0.0 ? sw / det : 0.0;
  const double cov = det > 0.0 ? -sx / det : 0.0;
  const auto background = [&](int c) { return a + slope * (c - origin); };
  out.background_at_il = background(il);
  out.background_slope = slope;

  out.display_min = out.display_max = y(il);
  for (int c = il; c <= ir; ++c) {
    out.display_min = std::min({out.display_min, y(c), background(c)});
    out.display_max = std::max(out.display_max, y(c));
  }

  // Net counts between the edges.
  const int first = il + integration_edge_channels, last = ir - integration_edge_channels;
  double net = 0.0, gross = 0.0, moment = 0.0;
  for (int c = first; c <= last; ++c) {
    const double n = y(c) - background(c);
    net += n;
    gross += y(c);
    moment += c * n;
    out.maximum = std::max(out.maximum, n);
  }
  const int inner = last - first + 1;
  const double mean_x = 0.5 * (first + last) - origin;
  // The summed background is inner * (a + slope * mean_x), hence the square of inner: 20 channels
  // with var_a = 0.5 give 200. Equal edges make mean_x 0, so the slope terms count only if the
  // edges ever differ.
  const double background_variance = inner * inner * (var_a + 2.0 * mean_x * cov + mean_x * mean_x * var_slope);
  out.area = net;
  out.area_sigma = std::sqrt(std::max(gross, 0.0) + std::max(background_variance, 0.0));
  // Guards the divisions by net below. Area, its sigma, the maximum and the display range are
  // already filled here, while centroid and width stay 0.
  if (!(net > 0.0)) return IntegrationStatus::no_net;

  const double centroid = moment / net;
  double second = 0.0, centroid_var = 0.0;
  for (int c = first; c <= last; ++c) {
    const double d = c - centroid;
    second += d * d * (y(c) - background(c));
    // Propagates the counting variance y(c) through d(centroid)/dy = d/net. The background line's
    // uncertainty enters area_sigma alone.
    centroid_var += d * d * y(c);
  }
  second /= net;
  double second_var = 0.0;
  for (int c = first; c <= last; ++c) {
    const double d = c - centroid;
    second_var += std::pow(d * d - second, 2) * y(c);
  }
  second_var /= net * net;
  // No correction for the channel width: the fit's FWHM does not make one either,
  // so both methods give the same width for the same counts.
  const double variance = std::max(second, 0.0);
  out.centroid = centroid;
  out.centroid_sigma = std::sqrt(centroid_var) / net;
  out.fwhm = fwhm_per_sigma * std::sqrt(variance);
  // Follows from d(sqrt(v)) = dv/(2*sqrt(v)). Negative net counts far from the centroid can push
  // the second moment below 0, and then width and sigma are both 0.
  out.fwhm_sigma = variance > 0.0 ? fwhm_per_sigma * std::sqrt(second_var) / (2.0 * std::sqrt(variance)) : 0.0;
  return IntegrationStatus::done;
}

RegionBlock integral_block(const PeakIntegral& p, int il, int ir, const model::EnergyCalibration& energy,
                           int channel_shift) {
  RegionBlock block;
  FitRegion& r = block.region;
  r.il = static_cast<std::int16_t>(il + channel_shift);
  r.ir = static_cast<std::int16_t>(ir + channel_shift);
  r.peak_count = 1;
  // A line at 50 on IL with slope 2 is stored as 48, so that i = 1 gives 50 again.
  r.bkg = static_cast<float>(p.background_at_il - p.background_slope);  // b(i) = b0 + b1*i, i = 1 at IL
  r.slope = static_cast<float>(p.background_slope);
  r.display_min = static_cast<float>(p.display_min);
  r.display_max = static_cast<float>(p.display_max);
  r.width = p.fwhm / fwhm_per_width;
  // Spectrum channel = channel_offset + i, so i = 1 falls on the shifted IL.
  r.channel_offset = il + channel_shift - 1;
  r.chi2r = 0.0;
  r.chi2_limit = 1.0;

  PeakResult k;
  const model::EnergyValue e = energy_of(energy, p.centroid, p.centroid_sigma);
  k.energy = static_cast<float>(e.energy);
  k.sigma_energy = static_cast<float>(e.sigma);
  k.position = static_cast<float>(p.centroid + channel_shift);
  k.sigma_position = static_cast<float>(p.centroid_sigma);
  k.fwhm = k.fwidth = static_cast<float>(p.fwhm);
  k.sigma_fwhm = k.sigma_fwidth = static_cast<float>(p.fwhm_sigma);
  k.amplitude = k.maximum = static_cast<float>(p.maximum);
  k.area = static_cast<float>(p.area);
  k.sigma_area = static_cast<float>(p.area_sigma);
  if (has_energy(energy)) {
    k.fwidth_kev = static_cast<float>(p.fwhm * energy.gain);
    k.sigma_fwidth_kev = static_cast<float>(p.fwhm_sigma * energy.gain);
  }
  k.relative_position = static_cast<float>(p.centroid - il + 1);
  k.reference_width = r.width;
  block.peaks.push_back(k);
  return block;
}

}  // namespace fit
