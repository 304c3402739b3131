/*
 * Turns fitted parameters into the figures reported for a peak, partly by closed formulas and
 * partly by probing the profile numerically. derive_peak_quantities takes values, sigmas and
 * covariance from the statistics but parameter indices from the workspace layout, so both must
 * belong to the same fit. For a peak it works out width and area first, passes the FWHM sigma on
 * to shape_figures, then moves the position to spectrum channels before asking for the energy. The
 * parabola helpers work in offsets from the peak's position.
 */
#include "fit/peak_quantities.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "fit/fit_parameters.h"

namespace fit {

namespace {

constexpr double centroid_sqrt_pi = 1.772;  // the centroid formula's own rounding of sqrt(pi)
constexpr int max_crossing_steps = 4096;    // bound on the search for the left half-maximum crossing

// Slope f1 and half curvature f2 of the parabola through f(a - h), f(a), f(a + h).
struct Parabola {
  double value, f1, f2;
};

// Central differences, so h must not be 0. With 8, 10, 8 at spacing 1 the slope is 0 and f2 is -2;
// value + f1*d + f2*d*d then gives back 8 at d = 1.
Parabola parabola_at(const RegionModel& m, int k, double a, double h) {
  const double fa = peak_profile(m, k, a);
  const double fp = peak_profile(m, k, a + h);
  const double fm = peak_profile(m, k, a - h);
  return {fa, (fp - fm) * 0.5 / h, ((fp + fm) * 0.5 - fa) / (h * h)};
}

// Where the parabola around a reaches the level: on its rising branch for the
// left crossing, on its falling branch for the right one.
double crossing(const Parabola& p, double a, double level, bool left) {
  // Without curvature the crossing is that of a straight line; a flat one has none and yields a
  // itself.
  if (p.f2 == 0.0) return p.f1 != 0.0 ? a + (level - p.value) / p.f1 : a;
  const double e = -0.5 * p.f1 / p.f2;
  // The clamp at 0 makes a parabola that misses the level return its vertex instead of NaN. With
  // value 10, f1 0, f2 -2 and level 2, r is 2: the left crossing is a - 2, the right one a + 2.
  const double r = std::sqrt(std::max(e * e - (p.value - level) / p.f2, 0.0));
  const bool plus = left ? p.f2 > 0.0 : p.f2 < 0.0;
  return plus ? a + e + r : a + e - r;
}

}  // namespace

double peak_area(const RegionModel& m, int k) {
  const auto kk = static_cast<std::size_t>(k);
  const double kappa = edge_shift * skew_edge(m) / m.skew_b;
  return m.amplitude[kk] * m.width[kk] * (sqrt_pi + m.skew_a * m.skew_b * std::exp(-kappa * kappa));
}

// With A = 0 the shift is 0; W = 2, A = 0.5, B = 1, s = 0 gives 1/2.272, about 0.44 channels.
double centroid_shift(double width, double skew_a, double skew_b, double skew_edge) {
  return width * skew_a * skew_b * skew_b /
         (centroid_sqrt_pi * std::exp(skew_edge * skew_edge / (4.0 * skew_b * skew_b)) + skew_a * skew_b);
}

ShapeFigures shape_figures(const RegionModel& m, int k, double chi2r, double amplitude_sigma, double fwhm_sigma) {
  ShapeFigures out;
  const auto kk = static_cast<std::size_t>(k);
  const double fwhm = fwhm_per_width * m.width[kk];
  const double h = fwhm / 8.0;
  const double height = m.amplitude[kk];

  // Maximum: vertex of the parabola around the Gaussian position.
  const Parabola top = parabola_at(m, k, 0.0, h);
  const double g = top.f2 != 0.0 ? -0.5 * top.f1 / top.f2 : 0.0;
  const double predicted = top.value + top.f1 * g + top.f2 * g * g;
  const double at_vertex = peak_profile(m, k, g);
  // The vertex is only an estimate, so the profile is evaluated there and the higher of the two
  // points wins.
  out.maximum = at_vertex >= top.value ? at_vertex : top.value;
  const double relative = height != 0.0 ? amplitude_sigma * out.maximum / height : 0.0;
  // The amplitude's relative error is carried over to the maximum; the parabola's misfit at the
  // vertex, scaled by chi2r, is added in quadrature.
  out.maximum_sigma = std::sqrt(relative * relative + std::pow(out.maximum - predicted, 2) * chi2r);

  // Half-maximum crossings: the left one after stepping out of the peak, the right
  // one from half the Gaussian FWHM.
  const double level = 0.5 * out.maximum;
  double a = -0.5 * fwhm;
  // A skewed left flank can still be above the level at half the Gaussian FWHM, so the start moves
  // outwards in steps of FWHM/8 until the parabola is fitted near the real crossing.
  for (int step = 0; step < max_crossing_steps && peak_profile(m, k, a) > level; ++step) a -= h;
  out.left = crossing(parabola_at(m, k, a, h), a, level, true);
  a = 0.5 * fwhm;
  out.right = crossing(parabola_at(m, k, a, h), a, level, false);
  // The skewed shape is never reported narrower than its Gaussian part.
  out.fwidth = std::max(out.right - out.left, fwhm);

  // Each crossing contributes ((level - f)/f1)^2 + (0.5*sigma(max)/f1)^2.
  double crossings = 0.0;
  for (double c : {out.left, out.right}) {
    const Parabola p = parabola_at(m, k, c, h);
    if (p.f1 == 0.0) continue;
    // Dividing by the slope turns heights into channels. With slope 10, a residual of 1 and a
    // maximum_sigma of 40 the terms are 0.1^2 and 2^2; the 0.5 is there because the level is half
    // the maximum.
    crossings += std::pow((level - p.value) / p.f1, 2) + std::pow(0.5 * out.maximum_sigma / p.f1, 2);
  }
  const double relative_width = fwhm != 0.0 ? fwhm_sigma * out.fwidth / fwhm : 0.0;
  out.fwidth_sigma = std::sqrt(relative_width * relative_width + chi2r * crossings);
  return out;
}

std::vector<PeakResult> derive_peak_quantities(const FitWorkspace& ws, const FitStatistics& stats, int il,
                                                   bool weightline, const model::EnergyCalibration& energy) {
  const RegionModel& m = stats.values;
  const ParameterLayout& layout = ws.layout;
  const double chi2r = stats.chi2r;
  const double s = skew_edge(m);
  const double kappa = edge_shift * s / m.skew_b;
  const double tail_factor = std::exp(-kappa * kappa);
  const bool energies = has_energy(energy);

  // The clamp keeps a negative peak count from becoming a huge unsigned size.
  std::vector<PeakResult> out(static_cast<std::size_t>(std::max(m.peaks, 0)));
  for (int k = 0; k < m.peaks; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    PeakResult& r = out[kk];
    const double h = m.amplitude[kk], w = m.width[kk], p = m.position[kk];

    const double fwhm = fwhm_per_width * w;
    const double fwhm_sigma = fwhm_per_width * stats.width_sigma[kk];
    r.fwhm = static_cast<float>(fwhm);
    r.sigma_fwhm = static_cast<float>(fwhm_sigma);
    r.amplitude = static_cast<float>(h);
    r.sigma_amplitude = static_cast<float>(stats.amplitude_sigma[kk]);

    // Area and its first-order variance through W, H, A and B with the full
    // covariance of the physical parameters; held parameters contribute nothing.
    const double shape = sqrt_pi + m.skew_a * m.skew_b * tail_factor;
    const double area = h * w * shape;
    // With the edge tied to B, kappa does not change with B and only the factor B is
    // differentiated; a free edge adds 2*kappa^2 from the exponential.
    const double d_area_d_b =
        h * w * m.skew_a * tail_factor * (m.skew_edge_tied ? 1.0 : 1.0 + 2.0 * kappa * kappa);
    struct Term {
      int index;
      double d_area;  // dArea/d(physical)
    };
    const std::array<Term, 4> terms{{{layout.width_index[kk], h * shape},
                                     {layout.amplitude_index[kk], w * shape},
                                     {layout.skew_a_index, h * w * m.skew_b * tail_factor},
                                     {layout.skew_b_index, d_area_d_b}}};
    double variance = 0.0;
    for (const Term& a : terms) {
      if (a.index < 0 || a.index >= layout.free_count) continue;
      // The full double loop meets each mixed pair in both orders, which supplies the factor 2 of
      // the covariance terms.
      for (const Term& b : terms) {
        if (b.index < 0 || b.index >= layout.free_count) continue;
        variance += a.d_area * b.d_area * stats.covariance[packed_index(a.index, b.index)];
      }
    }
    // Never below the counting variance of the peak over its background.
    const int channel = std::clamp(static_cast<int>(std::lround(p)), 1, std::max(ws.channels, 1));
    const double b_peak =
        static_cast<std::size_t>(channel) <= ws.background.size() ? ws.background[static_cast<std::size_t>(channel - 1)]
                                                                  : 0.0;
    // With FWHM 4, background 10 and area 500 the floor is 580. chi2r multiplies whichever
    // variance is larger, so it must stay outside the max.
    variance = std::max(variance, 2.0 * fwhm * b_peak + area) * chi2r;
    r.area = static_cast<float>(area);
    r.sigma_area = static_cast<float>(std::sqrt(std::max(variance, 0.0)));

    const ShapeFigures shape_fig = shape_figures(m, k, chi2r, stats.amplitude_sigma[kk], fwhm_sigma);
    r.maximum = static_cast<float>(shape_fig.maximum);
    r.sigma_maximum = static_cast<float>(shape_fig.maximum_sigma);
    r.fwidth = static_cast<float>(shape_fig.fwidth);
    r.sigma_fwidth = static_cast<float>(shape_fig.fwidth_sigma);

    const double relative_position = weightline ? p - centroid_shift(w, m.skew_a, m.skew_b, s) : p;
    // Region channel 1 is spectrum channel il: with il = 100, 12.5 becomes 111.5.
    const double position = relative_position + il - 1;
    const double position_sigma = stats.position_sigma[kk];
    r.position = static_cast<float>(position);
    r.sigma_position = static_cast<float>(position_sigma);
    r.relative_position = static_cast<float>(p);

    const model::EnergyValue e = energy_of(energy, position, position_sigma);
    r.energy = static_cast<float>(e.energy);
    r.sigma_energy = static_cast<float>(e.sigma);
    if (energies) {
      r.fwidth_kev = static_cast<float>(shape_fig.fwidth * energy.gain);
      r.sigma_fwidth_kev = static_cast<float>(shape_fig.fwidth_sigma * energy.gain);
    }

    r.reference_width = ws.reference_width[kk];
    const int pos_index = layout.position_index[kk];
    // The window is needed later to turn the stored sine parameter back into a position; without a
    // position parameter these fields keep their defaults.
    if (pos_index >= 0) {
      const Transform& t = layout.slot[static_cast<std::size_t>(pos_index)].transform;
      r.window_start = t.low;
      r.window_half_length = t.half;
    }
  }
  return out;
}

}  // namespace fit
