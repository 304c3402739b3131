#include "fit/gauss_newton_finish.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "fit/fit_parameters.h"
#include "fit/fit_statistics.h"
#include "fit/packed_cholesky.h"

namespace fit {

namespace {

constexpr double lambda_start = 1e-3;  // relative damping of the first step
constexpr double lambda_up = 10.0;     // after a step that raised F
constexpr double lambda_down = 0.3;    // after a step that lowered F less than its model predicted
constexpr double lambda_fast = 0.1;    // after one whose decrease met the model's (gain ratio above 0.75)
constexpr double good_gain = 0.75;
constexpr double lambda_min = 1e-9;
constexpr double lambda_max = 1e8;     // beyond this no step along the damped direction lowers F
constexpr double at_end = 1e-9;        // relative distance from an end of a range that counts as at it

using Packed = std::array<double, max_packed_parameters>;
using Vector = std::array<double, max_fit_parameters>;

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

using Flags = std::array<bool, max_fit_parameters>;

// Solves (A + lambda*diag(A)) x = -g - A*x_fixed over the parameters neither
// held nor fixed, x_fixed being the moves already set for the fixed ones (x = 0
// for the held ones); false when that matrix is not positive definite.
bool damped_step(const Packed& a, const Vector& g, const Flags& held, const Flags& fixed, int n, double lambda,
                 Vector& x) {
  std::array<int, max_fit_parameters> used{};
  int m = 0;
  for (int k = 0; k < n; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    if (!fixed[kk]) x[kk] = 0.0;
    if (!held[kk] && !fixed[kk] && a[packed_index(k, k)] > 0.0) used[static_cast<std::size_t>(m++)] = k;
  }
  if (m == 0) return false;
  Packed l{};
  Vector b{};
  for (int r = 0; r < m; ++r) {
    const int kr = used[static_cast<std::size_t>(r)];
    for (int c = 0; c <= r; ++c)
      l[packed_index(r, c)] = a[packed_index(kr, used[static_cast<std::size_t>(c)])] * (r == c ? 1.0 + lambda : 1.0);
    double rhs = -g[static_cast<std::size_t>(kr)];
    for (int k = 0; k < n; ++k)
      if (fixed[static_cast<std::size_t>(k)]) rhs -= a[packed_index(kr, k)] * x[static_cast<std::size_t>(k)];
    b[static_cast<std::size_t>(r)] = rhs;
  }
  if (!cholesky(l, m)) return false;
  cholesky_solve(l, m, std::span<double>(b.data(), static_cast<std::size_t>(m)));
  for (int r = 0; r < m; ++r)
    x[static_cast<std::size_t>(used[static_cast<std::size_t>(r)])] = b[static_cast<std::size_t>(r)];
  return true;
}

// Decrease of the quadratic model 0.5*x^T A x + g^T x from x = 0 to x.
double predicted_decrease(const Packed& a, const Vector& g, const Vector& x, int n) {
  double gx = 0.0, xax = 0.0;
  for (int r = 0; r < n; ++r) {
    gx += g[static_cast<std::size_t>(r)] * x[static_cast<std::size_t>(r)];
    double ar = 0.0;
    for (int c = 0; c < n; ++c) ar += a[packed_index(r, c)] * x[static_cast<std::size_t>(c)];
    xax += x[static_cast<std::size_t>(r)] * ar;
  }
  return -gx - 0.5 * xax;
}

// The damped step projected onto the ranges: a parameter whose step would leave
// its range is moved to the end it crosses and fixed there, and the others are
// solved again with that move given (the step of a bound-constrained Newton
// method). Cutting the one step back into its range instead would leave the
// others' moves computed for a move it does not make, and such a step fails
// where a parameter sits just inside an end the counts pull it through (the
// quasi-Newton minimiser, in the sine transformation, leaves it there).
bool projected_step(const Packed& a, const Vector& g, const Flags& held, const Vector& p,
                    const std::array<Range, max_fit_parameters>& range, int n, double lambda, Vector& x) {
  Flags fixed{};
  for (int round = 0; round <= n; ++round) {
    if (!damped_step(a, g, held, fixed, n, lambda, x)) return false;
    bool more = false;
    for (int k = 0; k < n; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      if (held[kk] || fixed[kk]) continue;
      const double to = p[kk] + x[kk];
      if (to < range[kk].low || to > range[kk].high) {
        x[kk] = (to < range[kk].low ? range[kk].low : range[kk].high) - p[kk];
        fixed[kk] = true;
        more = true;
      }
    }
    if (!more) break;
  }
  // Fixing can turn the step away from descent where the crossing came from the
  // correlations rather than from the counts' pull on that parameter: then the
  // plain step, which the caller cuts back into the ranges.
  if (predicted_decrease(a, g, x, n) > 0.0) return true;
  const Flags none{};
  return damped_step(a, g, held, none, n, lambda, x);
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
  for (int k = 0; k < n; ++k)
    range[static_cast<std::size_t>(k)] = range_of(ws.layout.slot[static_cast<std::size_t>(k)].transform);

  Packed a{};
  Vector g{}, x{}, p{};
  double lambda = lambda_start;
  for (int step = 0; step < max_steps; ++step) {
    physical_normal_equations(ws, q, a, std::span<double>(g.data(), nn));  // f(i) of the last evaluation, at q
    // Held: at an end of its range with the counts pulling it beyond.
    Flags held{};
    for (int k = 0; k < n; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      p[kk] = physical_value(ws.layout.slot[kk].transform, q[kk]);
      const double tol = at_end * std::max(1.0, std::fabs(p[kk]));
      held[kk] = (p[kk] <= range[kk].low + tol && g[kk] > 0.0) || (p[kk] >= range[kk].high - tol && g[kk] < 0.0);
    }
    // Whether there is anything left to gain: the decrease the undamped step
    // predicts (a damped one predicts less the more it is damped, and would end
    // the finish far from the minimum along a long flat valley).
    if (!projected_step(a, g, held, p, range, n, 0.0, x) && !projected_step(a, g, held, p, range, n, lambda, x)) break;
    if (predicted_decrease(a, g, x, n) < tolerance) break;
    bool taken = false;
    while (!taken && lambda <= lambda_max) {
      if (!projected_step(a, g, held, p, range, n, lambda, x)) {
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
        // Damping falls fast where the quadratic model held (gain ratio).
        const double predicted = predicted_decrease(a, g, x, n);
        const bool good = predicted > 0.0 && (f - ft) > good_gain * predicted;
        q.swap(trial);
        f = ft;
        lambda = std::max(lambda * (good ? lambda_fast : lambda_down), lambda_min);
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
