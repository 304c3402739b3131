#include "fit/gauss_newton_finish.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "fit/fit_parameters.h"
#include "fit/peak_model.h"

namespace fit {

namespace {

constexpr double lambda_start = 1e-3;  // relative damping of the first step
constexpr double lambda_up = 10.0;     // after a step that raised F
constexpr double lambda_down = 0.3;    // after a step that lowered F
constexpr double lambda_min = 1e-9;
constexpr double lambda_max = 1e8;     // beyond this no step along the damped direction lowers F
constexpr double at_end = 1e-9;        // relative distance from an end of a range that counts as at it

using Matrix = std::array<double, static_cast<std::size_t>(max_fit_parameters) * max_fit_parameters>;
using Vector = std::array<double, max_fit_parameters>;

std::size_t at(int r, int c, int n) { return static_cast<std::size_t>(r * n + c); }

// The range [low, high] of a parameter's physical value under its transformation.
struct Range {
  double low, high;
};

Range range_of(const Transform& t) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  switch (t.form) {
    case Transform::Form::sine: return {t.low, t.low + 2.0 * t.half};
    case Transform::Form::square: return t.half > 0.0 ? Range{t.low, inf} : Range{-inf, t.low};
    case Transform::Form::linear: break;
  }
  return {-inf, inf};
}

// J^T W J of the free physical parameters and the gradient of F with respect to
// them, from the model at the workspace's last evaluation (its f(i) included).
void normal_equations(const FitWorkspace& ws, int n, Matrix& a, Vector& g) {
  RegionModel model = ws.model;
  DerivativeMap map;
  apply_parameters(ws.layout, ws.evaluated_q, model, map);
  model.channels = ws.channels;
  use_physical_rows(map);
  PreparedModel pm;
  prepare_model(model, pm);
  Vector row{}, scratch{};
  ChannelSweep sweep;
  std::fill(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n) * n, 0.0);
  std::fill(g.begin(), g.end(), 0.0);
  const auto nn = static_cast<std::size_t>(n);
  for (int i = 1; i <= ws.channels; ++i) {
    (void)evaluate_region_model(pm, i, &map, std::span<double>(row.data(), nn), std::span<double>(scratch.data(), nn),
                                sweep);
    const auto ii = static_cast<std::size_t>(i - 1);
    const double w = ws.inverse_sigma[ii] * ws.inverse_sigma[ii];
    const double wr = -w * (ws.counts[ii] - ws.fit[ii]);  // dF/df(i)
    for (int r = 0; r < n; ++r) {
      const double jr = row[static_cast<std::size_t>(r)];
      if (jr == 0.0) continue;
      g[static_cast<std::size_t>(r)] += wr * jr;
      const double wj = w * jr;
      for (int c = 0; c <= r; ++c) a[at(r, c, n)] += wj * row[static_cast<std::size_t>(c)];
    }
  }
  for (int r = 0; r < n; ++r)
    for (int c = r + 1; c < n; ++c) a[at(r, c, n)] = a[at(c, r, n)];
}

// Solves (A + lambda*diag(A)) x = -g over the parameters not held (x = 0 for
// the held ones) by Cholesky; false when not positive definite.
bool damped_step(const Matrix& a, const Vector& g, const std::array<bool, max_fit_parameters>& held, int n,
                 double lambda, Vector& x) {
  std::array<int, max_fit_parameters> used{};
  int m = 0;
  for (int k = 0; k < n; ++k)
    if (!held[static_cast<std::size_t>(k)] && a[at(k, k, n)] > 0.0) used[static_cast<std::size_t>(m++)] = k;
  x.fill(0.0);
  if (m == 0) return false;
  Matrix l{};
  for (int r = 0; r < m; ++r)
    for (int c = 0; c <= r; ++c) {
      const int kr = used[static_cast<std::size_t>(r)], kc = used[static_cast<std::size_t>(c)];
      l[at(r, c, m)] = a[at(kr, kc, n)] * (r == c ? 1.0 + lambda : 1.0);
    }
  for (int j = 0; j < m; ++j) {
    double d = l[at(j, j, m)];
    for (int k = 0; k < j; ++k) d -= l[at(j, k, m)] * l[at(j, k, m)];
    if (!(d > 0.0) || !std::isfinite(d)) return false;
    const double ljj = std::sqrt(d);
    l[at(j, j, m)] = ljj;
    for (int i = j + 1; i < m; ++i) {
      double v = l[at(i, j, m)];
      for (int k = 0; k < j; ++k) v -= l[at(i, k, m)] * l[at(j, k, m)];
      l[at(i, j, m)] = v / ljj;
    }
  }
  Vector y{}, z{};
  for (int i = 0; i < m; ++i) {
    double v = -g[static_cast<std::size_t>(used[static_cast<std::size_t>(i)])];
    for (int k = 0; k < i; ++k) v -= l[at(i, k, m)] * y[static_cast<std::size_t>(k)];
    y[static_cast<std::size_t>(i)] = v / l[at(i, i, m)];
  }
  for (int i = m - 1; i >= 0; --i) {
    double v = y[static_cast<std::size_t>(i)];
    for (int k = i + 1; k < m; ++k) v -= l[at(k, i, m)] * z[static_cast<std::size_t>(k)];
    z[static_cast<std::size_t>(i)] = v / l[at(i, i, m)];
  }
  for (int i = 0; i < m; ++i) x[static_cast<std::size_t>(used[static_cast<std::size_t>(i)])] = z[static_cast<std::size_t>(i)];
  return true;
}

// Decrease of the quadratic model 0.5*x^T A x + g^T x from x = 0 to x.
double predicted_decrease(const Matrix& a, const Vector& g, const Vector& x, int n) {
  double gx = 0.0, xax = 0.0;
  for (int r = 0; r < n; ++r) {
    gx += g[static_cast<std::size_t>(r)] * x[static_cast<std::size_t>(r)];
    double ar = 0.0;
    for (int c = 0; c < n; ++c) ar += a[at(r, c, n)] * x[static_cast<std::size_t>(c)];
    xax += x[static_cast<std::size_t>(r)] * ar;
  }
  return -gx - 0.5 * xax;
}

}  // namespace

FinishSummary gauss_newton_finish(FitWorkspace& ws, double tolerance, int max_steps) {
  FinishSummary out;
  MinimiserState& st = ws.state;
  const int n = st.n;
  if (n < 1 || n > max_fit_parameters) return out;
  const auto nn = static_cast<std::size_t>(n);
  std::vector<double> q = st.q, trial = st.q;
  std::vector<double> gq(nn);
  double f = fit_objective(ws, q, gq);
  ++out.evaluations;
  const double f_start = f;

  std::array<Range, max_fit_parameters> range{};
  for (int k = 0; k < n; ++k) range[static_cast<std::size_t>(k)] = range_of(ws.layout.slot[static_cast<std::size_t>(k)].transform);

  Matrix a{};
  Vector g{}, x{}, p{};
  double lambda = lambda_start;
  for (int step = 0; step < max_steps; ++step) {
    normal_equations(ws, n, a, g);
    // Held: at an end of its range with the counts pulling it beyond.
    std::array<bool, max_fit_parameters> held{};
    for (int k = 0; k < n; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      p[kk] = physical_value(ws.layout.slot[kk].transform, q[kk]);
      const double tol = at_end * std::max(1.0, std::fabs(p[kk]));
      held[kk] = (p[kk] <= range[kk].low + tol && g[kk] > 0.0) || (p[kk] >= range[kk].high - tol && g[kk] < 0.0);
    }
    // Whether a step has anything left to gain, damped as the last steps
    // showed the quadratic model to hold.
    if (!damped_step(a, g, held, n, lambda, x) || predicted_decrease(a, g, x, n) < tolerance) break;
    bool taken = false;
    while (!taken && lambda <= lambda_max) {
      if (!damped_step(a, g, held, n, lambda, x)) {
        lambda *= lambda_up;
        continue;
      }
      for (std::size_t k = 0; k < nn; ++k) {
        const double moved = std::clamp(p[k] + x[k], range[k].low, range[k].high);
        trial[k] = moved == p[k] ? q[k] : transformed_value(ws.layout.slot[k].transform, moved);
      }
      const double ft = fit_objective(ws, trial, gq);
      ++out.evaluations;
      if (ft < f) {
        q.swap(trial);
        f = ft;
        lambda = std::max(lambda * lambda_down, lambda_min);
        taken = true;
        ++out.steps;
      } else {
        lambda *= lambda_up;
      }
    }
    if (!taken) break;
  }
  // The workspace's model, b(i), f(i) and map at the kept point.
  if (ws.evaluated_q != q) {
    (void)fit_objective(ws, q, gq);
    ++out.evaluations;
  }
  st.q = q;
  st.objective = f;
  std::copy(gq.begin(), gq.end(), st.g.begin());
  out.decrease = f_start - f;
  return out;
}

}  // namespace fit
