#include "fit/fit_statistics.h"

#include "fit/packed_cholesky.h"

#include <algorithm>
#include <cmath>

namespace fit {

namespace {

constexpr double ridge_start = 1e-10;  // relative ridge tried when J^T W J is not positive definite
constexpr int ridge_tries = 6;          // ridges 1e-10, 1e-8, ... 1e0
constexpr double at_end_fraction = 0.01;   // a step below this part of its uncertainty is at 0
constexpr double pinned_tolerance = 1e-4;  // 1 + sin q of a long tail at the end 0 of its range

// (L L^T)^-1 from the packed factor L, into out (packed).
void inverse_from_cholesky(std::span<const double> l, int n, std::span<double> out) {
  // M = L^-1 (lower), then out = M^T M.
  std::array<double, max_packed_parameters> m{};
  for (int j = 0; j < n; ++j) {
    m[packed_index(j, j)] = 1.0 / l[packed_index(j, j)];
    for (int i = j + 1; i < n; ++i) {
      double v = 0.0;
      for (int k = j; k < i; ++k) v -= l[packed_index(i, k)] * m[packed_index(k, j)];
      m[packed_index(i, j)] = v / l[packed_index(i, i)];
    }
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) {
      double v = 0.0;
      for (int k = i; k < n; ++k) v += m[packed_index(k, i)] * m[packed_index(k, j)];
      out[packed_index(i, j)] = v;
    }
}

// True for a long tail at the end 0 of its range, where there is no tail:
// 1 + sin q below pinned_tolerance, i.e. within about 1e-4 of the half range
// (the minimiser, whose gradient vanishes there with cos q, stops short of the
// end by a q step of that order).
bool tail_at_zero(const ParameterSlot& slot, double q) {
  return slot.kind == ParameterKind::tail && slot.transform.form == Transform::Form::sine &&
         1.0 + std::sin(q) < pinned_tolerance;
}

// (A)^-1 of the packed n x n matrix a into out, with the parameters marked
// `held` left out of the joint inverse: each of them keeps only the variance of
// its own column (1/A(k,k)) and no covariance. Columns that are zero (or not
// finite) are marked undetermined and get zero rows. Scaled to a unit diagonal;
// false when the matrix is singular even after the ridges.
bool invert_with_held(std::span<const double> a, int n, std::span<const bool> held, std::span<double> out,
                      std::span<bool> undetermined) {
  const std::size_t packed = static_cast<std::size_t>(n) * static_cast<std::size_t>(n + 1) / 2;
  std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(packed), 0.0);
  std::array<double, max_fit_parameters> scale{};
  std::array<int, max_fit_parameters> used{};
  int m = 0;
  for (int k = 0; k < n; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    const double d = a[packed_index(k, k)];
    const bool none = !(d > 0.0) || !std::isfinite(d);
    if (kk < undetermined.size()) undetermined[kk] = none;
    if (none) continue;
    if (held[kk]) {
      out[packed_index(k, k)] = 1.0 / d;
      continue;
    }
    scale[kk] = 1.0 / std::sqrt(d);
    used[static_cast<std::size_t>(m++)] = k;
  }
  if (m == 0) return true;
  std::array<double, max_packed_parameters> s{}, factor{}, inverse{};
  for (int i = 0; i < m; ++i)
    for (int j = 0; j <= i; ++j) {
      const int ki = used[static_cast<std::size_t>(i)], kj = used[static_cast<std::size_t>(j)];
      s[packed_index(i, j)] = a[packed_index(ki, kj)] * scale[static_cast<std::size_t>(ki)] *
                              scale[static_cast<std::size_t>(kj)];
    }
  // Nearly degenerate components (two peaks on top of each other) make the matrix
  // singular in rounding; a small ridge keeps their variances large and finite.
  bool done = false;
  double ridge = 0.0;
  for (int attempt = 0; attempt <= ridge_tries && !done; ++attempt) {
    factor = s;
    for (int i = 0; i < m; ++i) factor[packed_index(i, i)] += ridge;
    done = cholesky(factor, m);
    ridge = ridge == 0.0 ? ridge_start : ridge * 100.0;
  }
  if (!done) return false;
  inverse_from_cholesky(factor, m, inverse);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j <= i; ++j) {
      const int ki = used[static_cast<std::size_t>(i)], kj = used[static_cast<std::size_t>(j)];
      out[packed_index(ki, kj)] =
          inverse[packed_index(i, j)] * scale[static_cast<std::size_t>(ki)] * scale[static_cast<std::size_t>(kj)];
    }
  return true;
}

// The step height, S = sign*q^2, whose end 0 is where there is no step.
bool is_step(const ParameterSlot& slot) {
  return slot.kind == ParameterKind::step && slot.transform.form == Transform::Form::square;
}

}  // namespace

void physical_normal_equations(const FitWorkspace& ws, std::span<const double> q, std::span<double> a,
                               std::span<double> gradient) {
  const int n = ws.layout.free_count;
  // The model at q, and its derivative map with every factor 1: rows
  // df/d(physical).
  RegionModel model = ws.model;
  DerivativeMap map;
  apply_parameters(ws.layout, q, model, map);
  model.channels = ws.channels;
  use_physical_rows(map);

  PreparedModel pm;
  prepare_model(model, pm);
  std::array<double, max_fit_parameters> row{}, scratch{};
  std::fill(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(packed_index(n - 1, n - 1) + 1), 0.0);
  const bool with_gradient = !gradient.empty();
  if (with_gradient) std::fill(gradient.begin(), gradient.begin() + n, 0.0);
  ChannelSweep sweep;
  for (int i = 1; i <= ws.channels; ++i) {
    (void)evaluate_region_model(pm, i, &map, std::span<double>(row.data(), static_cast<std::size_t>(n)),
                                std::span<double>(scratch.data(), static_cast<std::size_t>(n)), sweep);
    const auto ii = static_cast<std::size_t>(i - 1);
    const double sigma = ws.sigma[ii];
    const double w = 1.0 / (sigma * sigma);
    const double residual = with_gradient ? ws.counts[ii] - ws.fit[ii] : 0.0;
    for (int r = 0; r < n; ++r) {
      const double wr = w * row[static_cast<std::size_t>(r)];
      if (wr == 0.0) continue;
      if (with_gradient) gradient[static_cast<std::size_t>(r)] -= wr * residual;  // dF/d(physical)
      const std::size_t base = packed_index(r, 0);
      for (int c = 0; c <= r; ++c) a[base + static_cast<std::size_t>(c)] += wr * row[static_cast<std::size_t>(c)];
    }
  }
}

bool physical_covariance(const FitWorkspace& ws, std::span<double> out, std::span<bool> undetermined) {
  const int n = ws.layout.free_count;
  if (n < 1 || n > max_fit_parameters) return false;
  std::array<double, max_packed_parameters> a{};
  physical_normal_equations(ws, ws.state.q, a);

  // A shape parameter (width, skew A and B, long-tail height) lies in its
  // physical range whatever the data say. That is information too, added to
  // J^T W J as a weak prior whose standard deviation is the whole range
  // (2*half): a shape the counts hardly fix (the skew of a weak peak) then keeps
  // an uncertainty of about its range instead of an unbounded linear one that
  // would swell the uncertainties of every parameter correlated with it (the
  // position and area of a clear peak by tenfold). Where the counts fix a shape
  // well the term is negligible. Position windows are only the bookkeeping of
  // neighbouring peaks and add nothing.
  for (int k = 0; k < n; ++k) {
    const ParameterSlot& slot = ws.layout.slot[static_cast<std::size_t>(k)];
    const bool shape = slot.kind == ParameterKind::width || slot.kind == ParameterKind::skew_a ||
                       slot.kind == ParameterKind::skew_b || slot.kind == ParameterKind::tail;
    const Transform& t = slot.transform;
    if (shape && t.form == Transform::Form::sine && t.half > 0.0 && a[packed_index(k, k)] > 0.0)
      a[packed_index(k, k)] += 1.0 / (4.0 * t.half * t.half);
  }

  // Scaled to a unit diagonal; parameters with a zero column are left out. A
  // parameter on a bound of its window keeps the uncertainty its physical
  // column gives (the transformation's slope, 0 there, plays no part). A long
  // tail that ran to 0, the physical end of its range, is held there by the
  // range, not by the counts: the estimate of every other parameter is then the
  // one without a tail, and so is its covariance (the active bound's rule of
  // constrained least squares). Left in the joint inverse, it would lend the
  // area the spread of a negative tail the fit cannot take. It keeps its own
  // column's variance.
  std::array<bool, max_fit_parameters> held{};
  for (int k = 0; k < n; ++k)
    held[static_cast<std::size_t>(k)] = tail_at_zero(ws.layout.slot[static_cast<std::size_t>(k)], ws.state.q[static_cast<std::size_t>(k)]);
  if (!invert_with_held(a, n, held, out, undetermined)) return false;

  // The same rule for a step that ran to 0 (S = sign*q^2 has no gradient
  // there either, and its sign is fixed): it is at 0 when its distance from 0
  // is a small part of its own uncertainty, i.e. the counts would take it to the
  // other sign, which the fit cannot. The fit holds it there, and the others'
  // covariance is the one without a step; the step itself keeps its variance
  // of the joint inverse. (v at Vmin is not treated so: a
  // long tail is still there, and its decay length at the bound is a biased
  // value rather than an absent term.)
  bool more = false;
  for (int k = 0; k < n; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    const ParameterSlot& slot = ws.layout.slot[kk];
    if (held[kk] || undetermined[kk] || !is_step(slot)) continue;
    const double v = out[packed_index(k, k)];
    const double size = std::fabs(physical_value(slot.transform, ws.state.q[kk]));
    if (v > 0.0 && size < at_end_fraction * std::sqrt(v)) {
      held[kk] = true;
      more = true;
    }
  }
  if (more) {
    std::array<double, max_fit_parameters> joint{};
    for (int k = 0; k < n; ++k) joint[static_cast<std::size_t>(k)] = out[packed_index(k, k)];
    if (!invert_with_held(a, n, held, out, undetermined)) return false;
    // The held step's own uncertainty stays that of the joint inverse: how
    // large a step the counts allow, not its spread with everything else fixed.
    for (int k = 0; k < n; ++k)
      if (is_step(ws.layout.slot[static_cast<std::size_t>(k)]) && held[static_cast<std::size_t>(k)])
        out[packed_index(k, k)] = joint[static_cast<std::size_t>(k)];
  }
  return true;
}

double transformed_variance(const MinimiserState& state, int k) {
  const double v = state.hinv[packed_index(k, k)];
  return v <= 0.0 ? -v : v;
}

FitStatistics fit_statistics(const FitWorkspace& ws, const FitSettings& settings) {
  FitStatistics out;
  const ParameterLayout& layout = ws.layout;
  const MinimiserState& st = ws.state;
  out.ndf = ws.channels - layout.free_count;
  if (out.ndf >= 1) {
    out.chi2r = 2.0 * st.objective / out.ndf;
    out.chi2_limit = 1.0 + settings.sigma_convergence * std::sqrt(2.0 / out.ndf);
  }

  out.values = ws.model;
  DerivativeMap map;
  apply_parameters(layout, st.q, out.values, map);

  std::array<bool, max_fit_parameters> undetermined{};
  out.covariance_exact = out.ndf >= 1 && physical_covariance(ws, out.covariance, undetermined);

  for (int k = 0; k < layout.total; ++k) {
    const ParameterSlot& s = layout.slot[static_cast<std::size_t>(k)];
    const double q = st.q[static_cast<std::size_t>(k)];
    const double derivative = physical_derivative(s.transform, q);
    double sigma = 0.0;
    if (k < layout.free_count && out.ndf >= 1) {
      const bool exact = out.covariance_exact && !undetermined[static_cast<std::size_t>(k)];
      sigma = exact ? std::sqrt(out.covariance[packed_index(k, k)] * out.chi2r)
                    : std::fabs(derivative) * std::sqrt(transformed_variance(st, k) * out.chi2r);
      if (!exact && out.covariance_exact) {
        // Keep C consistent for propagation: the fallback variance on the diagonal.
        out.covariance[packed_index(k, k)] = out.chi2r > 0.0 ? sigma * sigma / out.chi2r : 0.0;
      }
    }
    const auto peak = static_cast<std::size_t>(std::max(s.peak, 0));
    switch (s.kind) {
      case ParameterKind::width:
        if (s.peak < 0)
          out.width_sigma.fill(sigma);
        else
          out.width_sigma[peak] = sigma;
        break;
      case ParameterKind::amplitude: out.amplitude_sigma[peak] = sigma; break;
      case ParameterKind::position: out.position_sigma[peak] = sigma; break;
      case ParameterKind::skew_a:
        out.skew_a_sigma = sigma;
        out.skew_a_derivative = derivative;
        break;
      case ParameterKind::skew_b:
        out.skew_b_sigma = sigma;
        out.skew_b_derivative = derivative;
        break;
      case ParameterKind::step: out.step_sigma = sigma; break;
      case ParameterKind::tail: out.tail_sigma = sigma; break;
      case ParameterKind::tail_v: out.tail_v_sigma = sigma; break;
      case ParameterKind::curvature: out.curvature_sigma = sigma; break;
      case ParameterKind::bkg: out.bkg_sigma = sigma; break;
      case ParameterKind::slope: out.slope_sigma = sigma; break;
    }
  }
  if (!out.covariance_exact) {
    // d(physical)/dq * Hinv * d(physical)/dq, for the area's propagation.
    for (int i = 0; i < layout.free_count; ++i)
      for (int j = 0; j <= i; ++j) {
        const double di = physical_derivative(layout.slot[static_cast<std::size_t>(i)].transform, st.q[static_cast<std::size_t>(i)]);
        const double dj = physical_derivative(layout.slot[static_cast<std::size_t>(j)].transform, st.q[static_cast<std::size_t>(j)]);
        const double h = i == j ? transformed_variance(st, i) : st.hinv[packed_index(i, j)];
        out.covariance[packed_index(i, j)] = di * dj * h;
      }
  }
  if (out.values.skew_edge_tied) {
    out.edge_factor = out.values.skew_edge_ratio * out.skew_b_derivative;
    out.edge_sigma = out.values.skew_edge_ratio * out.skew_b_sigma;
  }

  const std::size_t n = std::min({ws.counts.size(), ws.fit.size(), ws.background.size()});
  if (n > 0) {
    out.display_min = out.display_max = ws.counts[0];
    for (std::size_t i = 0; i < n; ++i) {
      out.display_min = std::min({out.display_min, ws.counts[i], ws.fit[i], ws.background[i]});
      out.display_max = std::max({out.display_max, ws.counts[i], ws.fit[i]});
    }
  }
  return out;
}

}  // namespace fit
