#include "fit/gauss_newton_finish.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "fit/peak_model.h"

namespace fit {

namespace {

constexpr double lambda_start = 1e-3;  // relative damping of the first step
constexpr double lambda_up = 10.0;     // after a step that raised F
constexpr double lambda_down = 0.3;    // after a step that lowered F
constexpr double lambda_max = 1e8;     // beyond this, no step along the damped direction lowers F
constexpr double diagonal_floor = 1e-12;

using Matrix = std::array<double, static_cast<std::size_t>(max_fit_parameters) * max_fit_parameters>;
using Vector = std::array<double, max_fit_parameters>;

// A = J^T W J of the free parameters in q at the workspace's last evaluation
// (its model and derivative map), full n x n.
void normal_matrix(const FitWorkspace& ws, int n, Matrix& a) {
  PreparedModel pm;
  prepare_model(ws.model, pm);
  Vector row{}, scratch{};
  ChannelSweep sweep;
  std::fill(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n) * n, 0.0);
  const auto nn = static_cast<std::size_t>(n);
  for (int i = 1; i <= ws.channels; ++i) {
    (void)evaluate_region_model(pm, i, &ws.map, std::span<double>(row.data(), nn),
                                std::span<double>(scratch.data(), nn), sweep);
    const double inv = ws.inverse_sigma[static_cast<std::size_t>(i - 1)];
    const double w = inv * inv;
    for (int r = 0; r < n; ++r) {
      const double wr = w * row[static_cast<std::size_t>(r)];
      if (wr == 0.0) continue;
      for (int c = 0; c <= r; ++c) a[static_cast<std::size_t>(r * n + c)] += wr * row[static_cast<std::size_t>(c)];
    }
  }
  for (int r = 0; r < n; ++r)
    for (int c = r + 1; c < n; ++c) a[static_cast<std::size_t>(r * n + c)] = a[static_cast<std::size_t>(c * n + r)];
}

// Solves (A + lambda*diag(A)) x = -g by Cholesky; false when not positive definite.
bool damped_step(const Matrix& a, const Vector& g, int n, double lambda, Vector& x) {
  Matrix l{};
  for (int r = 0; r < n; ++r)
    for (int c = 0; c <= r; ++c) {
      double v = a[static_cast<std::size_t>(r * n + c)];
      if (r == c) v += lambda * std::max(v, diagonal_floor) + (v > 0.0 ? 0.0 : diagonal_floor);
      l[static_cast<std::size_t>(r * n + c)] = v;
    }
  for (int j = 0; j < n; ++j) {
    double d = l[static_cast<std::size_t>(j * n + j)];
    for (int k = 0; k < j; ++k) d -= l[static_cast<std::size_t>(j * n + k)] * l[static_cast<std::size_t>(j * n + k)];
    if (!(d > 0.0) || !std::isfinite(d)) return false;
    const double ljj = std::sqrt(d);
    l[static_cast<std::size_t>(j * n + j)] = ljj;
    for (int i = j + 1; i < n; ++i) {
      double v = l[static_cast<std::size_t>(i * n + j)];
      for (int k = 0; k < j; ++k) v -= l[static_cast<std::size_t>(i * n + k)] * l[static_cast<std::size_t>(j * n + k)];
      l[static_cast<std::size_t>(i * n + j)] = v / ljj;
    }
  }
  Vector y{};
  for (int i = 0; i < n; ++i) {
    double v = -g[static_cast<std::size_t>(i)];
    for (int k = 0; k < i; ++k) v -= l[static_cast<std::size_t>(i * n + k)] * y[static_cast<std::size_t>(k)];
    y[static_cast<std::size_t>(i)] = v / l[static_cast<std::size_t>(i * n + i)];
  }
  for (int i = n - 1; i >= 0; --i) {
    double v = y[static_cast<std::size_t>(i)];
    for (int k = i + 1; k < n; ++k) v -= l[static_cast<std::size_t>(k * n + i)] * x[static_cast<std::size_t>(k)];
    x[static_cast<std::size_t>(i)] = v / l[static_cast<std::size_t>(i * n + i)];
  }
  return true;
}

// Decrease of the quadratic model 0.5*x^T A x + g^T x from x = 0 to x.
double predicted_decrease(const Matrix& a, const Vector& g, const Vector& x, int n) {
  double gx = 0.0, xax = 0.0;
  for (int r = 0; r < n; ++r) {
    gx += g[static_cast<std::size_t>(r)] * x[static_cast<std::size_t>(r)];
    double ar = 0.0;
    for (int c = 0; c < n; ++c) ar += a[static_cast<std::size_t>(r * n + c)] * x[static_cast<std::size_t>(c)];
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
  Vector g{}, x{};
  std::vector<double> gv(nn), gt(nn);
  double f = fit_objective(ws, q, gv);
  ++out.evaluations;
  const double f_start = f;
  std::copy(gv.begin(), gv.end(), g.begin());
  Matrix a{};
  double lambda = lambda_start;
  for (int step = 0; step < max_steps; ++step) {
    normal_matrix(ws, n, a);
    // Whether a full Gauss-Newton step has anything left to gain.
    if (!damped_step(a, g, n, 0.0, x) || predicted_decrease(a, g, x, n) < tolerance) {
      if (damped_step(a, g, n, lambda_start, x) && predicted_decrease(a, g, x, n) >= tolerance) {
        // Singular J^T W J (a parameter the counts do not fix): the damped step decides.
      } else {
        break;
      }
    }
    bool taken = false;
    while (!taken && lambda <= lambda_max) {
      if (!damped_step(a, g, n, lambda, x)) {
        lambda *= lambda_up;
        continue;
      }
      for (std::size_t k = 0; k < nn; ++k) trial[k] = q[k] + x[k];
      const double ft = fit_objective(ws, trial, gt);
      ++out.evaluations;
      if (ft < f) {
        q.swap(trial);
        f = ft;
        std::copy(gt.begin(), gt.end(), g.begin());
        lambda = std::max(lambda * lambda_down, 1e-9);
        taken = true;
        ++out.steps;
      } else {
        lambda *= lambda_up;
      }
    }
    if (!taken) break;
    // The model values and the map must belong to q for the next normal matrix.
  }
  // Leave the workspace's model, b(i), f(i) and map at the kept point.
  if (ws.evaluated_q != q) {
    (void)fit_objective(ws, q, gv);
    ++out.evaluations;
  } else {
    std::copy(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(n), gv.begin());
  }
  st.q = q;
  st.objective = f;
  std::copy(gv.begin(), gv.end(), st.g.begin());
  out.decrease = f_start - f;
  return out;
}

}  // namespace fit
