#include "fit/peak_model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "fit/half_erfc.h"

namespace fit {

namespace {

// Shared shape values that every peak term reads.
struct Shape {
  double skew_a, skew_b, inv_b;
  double step, tail, inv_v;
  bool tied, has_step, has_tail;
};

Shape shape_of(const PreparedModel& pm) {
  const RegionModel& m = *pm.model;
  return {m.skew_a, m.skew_b, pm.inv_b, m.step, m.tail, pm.inv_v, m.skew_edge_tied, m.has_step,
          m.has_step && m.has_tail};
}

constexpr int sweep_anchor_channels = 32;  // a swept exponential is computed afresh this often

// exp(-a^2) at channel i with a = alpha*x + beta, from the value at i - 1.
inline double swept_square(ExpSweep* s, int i, double a, double alpha, double k) {
  if (s == nullptr) return std::exp(-a * a);
  if (s->at == i - 1 && i - s->anchor < sweep_anchor_channels) {
    s->value *= s->ratio;
    s->ratio *= k;
  } else {
    s->value = std::exp(-a * a);
    s->ratio = std::exp(-(2.0 * a * alpha + alpha * alpha));
    s->anchor = i;
  }
  s->at = i;
  return s->value;
}

// exp(v) at channel i with v = x/L, from the value at i - 1 (f = exp(1/L)).
inline double swept_linear(ExpSweep* s, int i, double v, double f) {
  if (s == nullptr) return std::exp(v);
  if (s->at == i - 1 && i - s->anchor < sweep_anchor_channels) {
    s->value *= f;
  } else {
    s->value = std::exp(v);
    s->anchor = i;
  }
  s->at = i;
  return s->value;
}

// F and F' of z at channel i, with the exponential swept.
inline HalfErfc swept_erfc(ExpSweep* s, int i, double z, double alpha, double k) {
  if (z <= -4.0) return {1.0, 0.0};
  return half_erfc_with(z, swept_square(s, i, z, alpha, k));
}

// An erfc-derivative term below 1e-70 is multiplied by 1e10.
inline double boosted(double d) { return std::fabs(d) < derivative_boost_below ? d * derivative_boost : d; }

// Gaussian, skew tail, step and long tail of one peak at offset x. Exponentials
// and erfc factors that the cut-offs make zero are not computed.
// With a sweep, channel i (x = i - p) takes its exponentials from it.
[[gnu::always_inline]] inline PeakTerms peak_terms(const PreparedModel& pm, const Shape& sh,
                                                  const PreparedModel::Peak& pk, double x,
                                                  ChannelSweep::Peak* sw = nullptr, int i = 0) {
  PeakTerms t;  // every field is assigned below
  const double h = pk.amplitude;
  const double u = x * pk.inv_w;

  // Gaussian: g = H*exp(-u^2), dg/dx = -2*u*g/W.
  double gauss = 0.0, g = 0.0, dg = 0.0;
  if (std::fabs(u) < gaussian_cutoff) {
    gauss = swept_square(sw ? &sw->gauss : nullptr, i, u, pk.inv_w, pk.gauss_k);
    g = h * gauss;
    dg = -2.0 * u * g * pk.inv_w;
  }

  // Skew tail: t = H*A*exp(x/(B*W))*F(x/(s*W) + c*s/B).
  double c_skew = 0.0, tv = 0.0, t_slope = 0.0, d_edge = 0.0;
  const double z = x * pk.inv_sw + pm.skew_offset;
  const double v = x * pk.inv_bw;
  if (z < erfc_cutoff && std::fabs(v) < exponential_cutoff) {
    const double e = swept_linear(sw ? &sw->skew_e : nullptr, i, v, pk.skew_f);
    const HalfErfc f = swept_erfc(sw ? &sw->skew_z : nullptr, i, z, pk.inv_sw, pk.skew_k);
    c_skew = f.value * e;
    tv = h * sh.skew_a * c_skew;
    t_slope = tv * pk.inv_bw;                                      // t/(B*W)
    d_edge = boosted(h * sh.skew_a * e * f.derivative * pk.inv_sw);  // D
  }

  t.peak = g + tv;
  const double d = dg + t_slope + d_edge;  // d(peak)/dx
  t.peak_d_amplitude = gauss + sh.skew_a * c_skew;
  t.peak_d_skew_a = h * c_skew;
  t.peak_d_position = -d;
  t.peak_d_width = -d * u;
  if (sh.tied)
    t.peak_d_skew_b = (-d_edge * x - t_slope * x) * sh.inv_b;
  else
    t.peak_d_skew_b = (-d_edge * pm.skew_offset * pk.skew_scale - t_slope * x) * sh.inv_b;

  if (!sh.has_step) {
    t.background = t.bkg_d_amplitude = t.bkg_d_position = t.bkg_d_width = 0.0;
    t.bkg_d_step = t.bkg_d_tail = t.bkg_d_tail_v = 0.0;
    return t;
  }

  // Step: H*S*F(x/(s2*W)).
  double m_step = 0.0, step_slope = 0.0;
  const double y = x * pk.inv_s2w;
  if (y < erfc_cutoff) {
    const HalfErfc f = swept_erfc(sw ? &sw->step_y : nullptr, i, y, pk.inv_s2w, pk.step_k);
    m_step = f.value;
    step_slope = h * sh.step * f.derivative * pk.inv_s2w;
  }

  // Long tail: H*T2*exp(x/(V*W))*F(x/(s3*W) + c*s3/V).
  double c_long = 0.0, lv = 0.0, l_slope = 0.0, d_long = 0.0;
  if (sh.has_tail) {
    const double zl = x * pk.inv_s3w + pm.tail_offset;
    const double vl = x * pk.inv_vw;
    if (zl < erfc_cutoff && std::fabs(vl) < exponential_cutoff) {
      const double e = swept_linear(sw ? &sw->tail_e : nullptr, i, vl, pk.tail_f);
      const HalfErfc f = swept_erfc(sw ? &sw->tail_z : nullptr, i, zl, pk.inv_s3w, pk.tail_k);
      c_long = f.value * e;
      lv = h * sh.tail * c_long;
      l_slope = lv * pk.inv_vw;                                      // H*T2*CL/(V*W)
      d_long = boosted(h * sh.tail * e * f.derivative * pk.inv_s3w);  // DL
    }
  }

  t.background = h * sh.step * m_step + lv;
  const double db = step_slope + l_slope + d_long;  // d(background)/dx
  t.bkg_d_amplitude = sh.step * m_step + sh.tail * c_long;
  t.bkg_d_position = -db;
  t.bkg_d_width = -db * u;
  t.bkg_d_step = h * m_step;
  t.bkg_d_tail = h * c_long;
  t.bkg_d_tail_v = -(x * l_slope + d_long * pm.tail_offset * pk.tail_scale) * sh.inv_v;
  return t;
}

inline void add(std::span<double> row, const DerivativeMap::Entry& e, double value) {
  if (e.index >= 0) row[static_cast<std::size_t>(e.index)] += value * e.scale;
}

// How a channel pass collects derivatives: not at all; in one row (possible only
// while no clamp can drop part of it); or the peak part in the row and the
// background part in a list of its own, so that a clamp of either to zero can
// drop its part.
enum class RowMode { none, shared, separate };

// The background's derivative terms of one channel, kept apart until the
// channel is done: a clamp of the background to zero empties the list.
struct BackgroundTerms {
  static constexpr int capacity = 3 + 6 * max_fit_peaks;  // polynomial, then six per peak
  std::array<int, capacity> index;
  std::array<double, capacity> value;
  int count = 0;
};

inline void add(BackgroundTerms& terms, const DerivativeMap::Entry& e, double value) {
  if (e.index >= 0) {
    terms.index[static_cast<std::size_t>(terms.count)] = e.index;
    terms.value[static_cast<std::size_t>(terms.count)] = value * e.scale;
    ++terms.count;
  }
}

// b(i), P(i) and f(i) of region channel i, and with rows df(i)/dq. In shared mode
// returns false, with the row incomplete, when a clamp or the peak-sum floor needs
// the separate rows after all.
template <RowMode mode>
bool channel_pass(const PreparedModel& pm, int i, const DerivativeMap* map, std::span<double> dpeak,
                  ChannelValue& out, ChannelSweep* sweep = nullptr) {
  constexpr bool rows = mode != RowMode::none;
  const RegionModel& m = *pm.model;
  const Shape sh = shape_of(pm);
  const double xi = i;
  BackgroundTerms own;
  auto& dbkg = [&]() -> auto& {
    if constexpr (mode == RowMode::separate) return own;
    else return dpeak;
  }();
  if constexpr (rows) {
    for (double& v : dpeak) v = 0.0;
  }

  // b(i) = b0 + b1*i (+ b2*i^2), never negative.
  double b = m.bkg + m.slope * xi;
  if (m.has_curvature) b += m.curvature * xi * xi;
  if (b < 0.0) {
    b = 0.0;
  } else if constexpr (rows) {
    add(dbkg, map->bkg, 1.0);
    add(dbkg, map->slope, xi);
    if (m.has_curvature) add(dbkg, map->curvature, xi * xi);
  }

  double p_sum = 0.0;
  const int peaks = std::clamp(m.peaks, 0, max_fit_peaks);
  for (int k = 0; k < peaks; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    const PreparedModel::Peak& pk = pm.peak[kk];
    const double x = xi - pk.position;
    if (x >= pk.right_reach) continue;  // every term of this peak is cut here
    if (x < pk.left_quiet) {
      // Far left of the peak only the step is left, at its full height H*S.
      if (!sh.has_step) continue;
      b += pk.amplitude * sh.step;
      if (b < 0.0) {
        if constexpr (mode == RowMode::shared) return false;
        b = 0.0;
        if constexpr (mode == RowMode::separate) own.count = 0;
      } else if constexpr (rows) {
        add(dbkg, map->amplitude[kk], sh.step);
        add(dbkg, map->step, pk.amplitude);
      }
      continue;
    }
    const PeakTerms t = peak_terms(pm, sh, pk, x, sweep ? &sweep->peak[kk] : nullptr, i);
    p_sum += t.peak;
    if constexpr (rows) {
      add(dpeak, map->amplitude[kk], t.peak_d_amplitude);
      add(dpeak, map->position[kk], t.peak_d_position);
      add(dpeak, map->width[kk], t.peak_d_width);
      add(dpeak, map->skew_a, t.peak_d_skew_a);
      add(dpeak, map->skew_b, t.peak_d_skew_b);
    }
    if (!sh.has_step) continue;
    b += t.background;
    if (b < 0.0) {
      // The clamped background no longer depends on anything summed so far.
      if constexpr (mode == RowMode::shared) return false;
      b = 0.0;
      if constexpr (mode == RowMode::separate) own.count = 0;
    } else if constexpr (rows) {
      add(dbkg, map->amplitude[kk], t.bkg_d_amplitude);
      add(dbkg, map->position[kk], t.bkg_d_position);
      add(dbkg, map->width[kk], t.bkg_d_width);
      add(dbkg, map->step, t.bkg_d_step);
      if (sh.has_tail) {
        add(dbkg, map->tail, t.bkg_d_tail);
        add(dbkg, map->tail_v, t.bkg_d_tail_v);
      }
    }
  }

  // |P| < 1e-30 counts as 0. All peak terms are >= 0, so a sum of exactly 0 has
  // nothing in its derivatives; a tiny positive one must drop them.
  if (std::fabs(p_sum) < peak_sum_floor) {
    if constexpr (mode == RowMode::shared) {
      if (p_sum != 0.0) return false;
    }
    p_sum = 0.0;
    if constexpr (mode == RowMode::separate)
      for (double& v : dpeak) v = 0.0;
  }
  if constexpr (mode == RowMode::separate)
    for (int k = 0; k < own.count; ++k)
      dpeak[static_cast<std::size_t>(own.index[static_cast<std::size_t>(k)])] += own.value[static_cast<std::size_t>(k)];
  out = {b, p_sum, b + p_sum};
  return true;
}

}  // namespace

double skew_edge(const RegionModel& m) { return m.skew_edge_tied ? m.skew_edge_ratio * m.skew_b : m.skew_edge_ratio; }

void prepare_model(const RegionModel& m, PreparedModel& out) {
  out.model = &m;
  out.edge_s = skew_edge(m);
  out.skew_offset = edge_shift * out.edge_s / m.skew_b;
  out.tail_offset = edge_shift * m.tail_edge_ratio / m.tail_v;
  out.inv_b = 1.0 / m.skew_b;
  out.inv_v = 1.0 / m.tail_v;
  const int peaks = std::clamp(m.peaks, 0, max_fit_peaks);
  for (int k = 0; k < peaks; ++k) {
    PreparedModel::Peak& p = out.peak[static_cast<std::size_t>(k)];
    const double w = m.width[static_cast<std::size_t>(k)];
    // Everything below the position follows from W and the shared shape: with
    // a common width (the same bits as the peak before) it is that peak's.
    const PreparedModel::Peak* before = k > 0 ? &out.peak[static_cast<std::size_t>(k - 1)] : nullptr;
    if (before != nullptr && std::bit_cast<std::uint64_t>(w) == std::bit_cast<std::uint64_t>(before->width)) {
      p = *before;
      p.amplitude = m.amplitude[static_cast<std::size_t>(k)];
      p.position = m.position[static_cast<std::size_t>(k)];
      continue;
    }
    p.amplitude = m.amplitude[static_cast<std::size_t>(k)];
    p.position = m.position[static_cast<std::size_t>(k)];
    p.width = w;
    p.inv_w = 1.0 / w;
    p.inv_bw = 1.0 / (m.skew_b * w);
    p.inv_sw = 1.0 / (out.edge_s * w);
    p.inv_s2w = 1.0 / (m.step_edge_ratio * w);
    p.inv_vw = 1.0 / (m.tail_v * w);
    p.inv_s3w = 1.0 / (m.tail_edge_ratio * w);
    p.skew_scale = out.edge_s * w;
    p.tail_scale = m.tail_edge_ratio * w;
    p.skew_length = m.skew_b * w;
    p.step_scale = m.step_edge_ratio * w;
    p.tail_length = m.tail_v * w;
    // Right of the peak the Gaussian stops at 3.73 W and each erfc factor where its
    // argument reaches 4.7; beyond the last of these the peak adds nothing. The
    // small margin keeps rounding at the limit on the side of evaluating.
    double reach = std::max(gaussian_cutoff * w, (erfc_cutoff - out.skew_offset) * out.edge_s * w);
    if (m.has_step) {
      reach = std::max(reach, erfc_cutoff * m.step_edge_ratio * w);
      if (m.has_tail) reach = std::max(reach, (erfc_cutoff - out.tail_offset) * m.tail_edge_ratio * w);
    }
    p.right_reach = reach * (1.0 + 1e-9) + 1e-9;

    // Left of the peak the Gaussian stops at -3.73 W, the skew tail where
    // x/(B*W) reaches -13.82, the long tail where x/(V*W) does, and the step's
    // erfc is exactly 1 from y = -4 on. The margin keeps rounding on the side
    // of evaluating.
    double quiet = std::min({-gaussian_cutoff * w, -exponential_cutoff * m.skew_b * w});
    if (m.has_step) {
      quiet = std::min(quiet, -4.0 * m.step_edge_ratio * w);
      if (m.has_tail) quiet = std::min(quiet, -exponential_cutoff * m.tail_v * w);
    }
    p.left_quiet = quiet * (1.0 + 1e-9) - 1e-9;
    // With a long tail, left of the Gaussian, the skew tail and both erfc edges
    // (step and long tail at exactly 1 from -4 on) only the tail's exponential varies.
    p.tail_only = p.left_quiet;
    if (m.has_step && m.has_tail) {
      const double edges = std::min({-gaussian_cutoff * w, -exponential_cutoff * m.skew_b * w,
                                     -4.0 * m.step_edge_ratio * w,
                                     (-4.0 - out.tail_offset) * m.tail_edge_ratio * w});
      p.tail_only = edges * (1.0 + 1e-9) - 1e-9;
    }

    const auto square_factor = [](double alpha) { return std::exp(-2.0 * alpha * alpha); };
    p.gauss_k = square_factor(p.inv_w);
    p.skew_f = std::exp(p.inv_bw);
    p.skew_k = square_factor(p.inv_sw);
    p.step_k = square_factor(p.inv_s2w);
    p.tail_f = std::exp(p.inv_vw);
    p.tail_k = square_factor(p.inv_s3w);
  }
}

PeakTerms evaluate_peak_terms(const RegionModel& m, int k, double x) {
  if (k < 0 || k >= m.peaks || k >= max_fit_peaks) return PeakTerms{};
  PreparedModel pm;
  prepare_model(m, pm);
  return peak_terms(pm, shape_of(pm), pm.peak[static_cast<std::size_t>(k)], x);
}

double peak_profile(const RegionModel& m, int k, double x) {
  if (k < 0 || k >= m.peaks || k >= max_fit_peaks) return 0.0;
  const auto kk = static_cast<std::size_t>(k);
  const double w = m.width[kk];
  const double s = skew_edge(m);
  const double u = x / w;
  const double skew = m.skew_a * std::exp(x / (w * m.skew_b)) * half_erfc(x / (w * s) + edge_shift * s / m.skew_b).value;
  return m.amplitude[kk] * (std::exp(-u * u) + skew);
}

ChannelValue evaluate_region_model(const RegionModel& m, int i) {
  PreparedModel pm;
  prepare_model(m, pm);
  return evaluate_region_model(pm, i, nullptr, {}, {});
}

ChannelValue evaluate_region_model(const PreparedModel& pm, int i, const DerivativeMap* map,
                                   std::span<double> df_dq, std::span<double> scratch) {
  ChannelValue out;
  if (map == nullptr) {
    channel_pass<RowMode::none>(pm, i, nullptr, {}, out);
    return out;
  }
  const auto n = static_cast<std::size_t>(map->free_count);
  const RegionModel& m = *pm.model;
  // With no negative step every added background term is >= 0, so no clamp after
  // the polynomial's can occur and one row serves peaks and background alike.
  const bool simple = !(m.has_step && m.step < 0.0);
  (void)scratch;
  if (simple && channel_pass<RowMode::shared>(pm, i, map, df_dq.first(n), out)) return out;
  channel_pass<RowMode::separate>(pm, i, map, df_dq.first(n), out);
  return out;
}

ChannelValue evaluate_region_model(const PreparedModel& pm, int i, const DerivativeMap* map,
                                   std::span<double> df_dq, std::span<double> scratch, ChannelSweep& sweep) {
  ChannelValue out;
  if (map == nullptr) {
    channel_pass<RowMode::none>(pm, i, nullptr, {}, out, &sweep);
    return out;
  }
  (void)scratch;
  const auto n = static_cast<std::size_t>(map->free_count);
  const RegionModel& m = *pm.model;
  // With no negative step every added background term is >= 0, so no clamp
  // after the polynomial's can occur and one row serves peaks and background.
  const bool simple = !(m.has_step && m.step < 0.0);
  if (simple && channel_pass<RowMode::shared>(pm, i, map, df_dq.first(n), out, &sweep)) return out;
  // The shared pass gave up at this channel (a tiny peak sum): the separate pass
  // takes the values afresh, since the sweep has moved on to i already.
  channel_pass<RowMode::separate>(pm, i, map, df_dq.first(n), out, simple ? nullptr : &sweep);
  return out;
}

}  // namespace fit
