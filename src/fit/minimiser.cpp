#include "fit/minimiser.h"

#include <algorithm>
#include <cmath>

#include "fit/simd_clones.h"

namespace fit {

namespace {

constexpr double sufficient_decrease = 1e-4;  // F' < F + 1e-4*g.d accepts a trial step
constexpr double extrapolation_factor = 4.0;  // next step after a step with falling slope
constexpr double smallest_factor = 0.1;       // lower limit of the interpolated step factor
constexpr double hessian_floor = 0.01;        // gamma.H.gamma < 0 is replaced by 0.01*dgs

double dot(std::span<const double> a, std::span<const double> b, int n) {
  double s = 0.0;
  for (int k = 0; k < n; ++k) s += a[static_cast<std::size_t>(k)] * b[static_cast<std::size_t>(k)];
  return s;
}

// out = H*v for the packed symmetric H. Row i adds H(i, j)*v(i) to out(j) for
// j < i, a loop the compiler vectorises, and sums H(i, j)*v(j) in order of j.
FIT_SIMD_CLONES void packed_multiply(std::span<const double> h, int n, std::span<const double> v,
                                     std::span<double> out) {
  double* const o = out.data();
  const double* const vv = v.data();
  for (int i = 0; i < n; ++i) o[i] = 0.0;
  for (int i = 0; i < n; ++i) {
    const double* const hr = h.data() + packed_index(i, 0);
    const double vi = vv[i];
    double sum = 0.0;
    for (int j = 0; j < i; ++j) sum += hr[j] * vv[j];
    FIT_IVDEP  // out is neither H nor v
    for (int j = 0; j < i; ++j) o[j] += hr[j] * vi;
    o[i] += sum + hr[i] * vi;
  }
}

// H(i, j) += di*delta(j) - hi*Hg(j) over the row i of the packed H, j <= i.
FIT_SIMD_CLONES void add_rank_two_row(double* row, int i, double di, const double* delta, double hi,
                                      const double* h_gamma) {
  FIT_IVDEP  // the row is neither delta nor H*gamma
  for (int j = 0; j <= i; ++j) row[j] += di * delta[j] - hi * h_gamma[j];
}

// Step factor from the cubic through F, F' and the slopes gs (at the start) and
// gd (at the trial point), both along the trial step: the minimum of the cubic as
// a fraction of the step, never below 0.1. When the cubic has no real minimum
// (z^2 < gs*gd, possible only where the slope is still downhill at the trial
// point) the smallest factor is taken.
double interpolated_factor(double f, double f_trial, double gs, double gd) {
  const double z = 3.0 * (f - f_trial) + gd + gs;
  const double dgs = gd - gs;
  double radicand = 0.0;
  double w = 0.0;
  if (z != 0.0) {
    radicand = 1.0 - (gs / z) * (gd / z);
    w = std::sqrt(std::max(radicand, 0.0)) * std::fabs(z);
  } else {
    radicand = -gs * gd;
    w = std::sqrt(std::max(radicand, 0.0));
  }
  if (radicand < 0.0) return smallest_factor;
  const double alpha = 1.0 - (gd + w - z) / (2.0 * w + dgs);
  if (!std::isfinite(alpha)) return smallest_factor;
  return std::max(alpha, smallest_factor);
}

}  // namespace

char progress_symbol(int step) {
  static constexpr char cycle[4] = {'|', '/', '-', '\\'};
  return cycle[static_cast<unsigned>(step) % 4u];
}

void MinimiserState::reserve(int max_free, int max_total) {
  const auto nf = static_cast<std::size_t>(std::max(max_free, 0));
  q.reserve(static_cast<std::size_t>(std::max(max_total, max_free)));
  g.reserve(nf);
  hinv.reserve(nf * (nf + 1) / 2);
  acc.reserve(nf);
  direction.reserve(nf);
  trial_gradient.reserve(nf);
  gamma.reserve(nf);
  h_gamma.reserve(nf);
}

void MinimiserState::resize(int free, int total) {
  n = free;
  const auto nf = static_cast<std::size_t>(free);
  q.assign(static_cast<std::size_t>(std::max(total, free)), 0.0);
  g.assign(nf, 0.0);
  hinv.assign(nf * (nf + 1) / 2, 0.0);
  acc.assign(nf, 0.0);
  direction.assign(nf, 0.0);
  trial_gradient.assign(nf, 0.0);
  gamma.assign(nf, 0.0);
  h_gamma.assign(nf, 0.0);
  objective = 0.0;
}

const char* minimise_exit_name(MinimiseExit exit) {
  switch (exit) {
    case MinimiseExit::converged: return "converged";
    case MinimiseExit::below_minimum: return "below_minimum";
    case MinimiseExit::no_descent: return "no_descent";
    case MinimiseExit::step_back: return "step_back";
  }
  return "unknown";
}

void update_inverse_hessian(std::span<double> hinv, int n, std::span<double> delta, std::span<const double> gamma,
                            double dgs, std::span<double> h_gamma) {
  packed_multiply(hinv, n, gamma, h_gamma);
  double ghg = dot(gamma, h_gamma, n);  // gamma.H.gamma
  if (ghg < 0.0) ghg = hessian_floor * dgs;
  if (dgs >= ghg) {
    // BFGS written as a DFP-like rank-two sum:
    // delta' = delta*(1 + ghg/dgs) - H*gamma, both denominators dgs + ghg.
    const double f = 1.0 + ghg / dgs;
    for (int k = 0; k < n; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      delta[kk] = delta[kk] * f - h_gamma[kk];
    }
    dgs += ghg;
    ghg = dgs;
  }
  // H(i, j) += delta(i)*delta(j)/dgs - Hg(i)*Hg(j)/ghg
  for (int i = 0; i < n; ++i) {
    const auto ii = static_cast<std::size_t>(i);
    const double di = delta[ii] / dgs;
    const double hi = h_gamma[ii] / ghg;
    add_rank_two_row(hinv.data() + packed_index(i, 0), i, di, delta.data(), hi, h_gamma.data());
  }
}

MinimiseSummary minimise(Objective& objective, MinimiserState& s, const MinimiseLimits& limits,
                         const ProgressCallback& progress) {
  const int n = s.n;
  const auto nn = static_cast<std::size_t>(n);
  std::span<double> q(s.q.data(), nn);
  std::span<double> g(s.g.data(), nn);
  std::span<double> d(s.direction.data(), nn);
  std::span<double> g_trial(s.trial_gradient.data(), nn);
  std::span<double> gamma(s.gamma.data(), nn);
  std::span<const double> q_all(s.q);
  MinimiseSummary r;
  const auto finish = [&](MinimiseStop stop, MinimiseExit exit) {
    r.stop = stop;
    r.exit = exit;
    r.objective = s.objective;
    return r;
  };

  // 1. Start: F and g at q.
  s.objective = objective.evaluate(q_all, g);
  r.evaluations = 1;
  if (s.objective < limits.f_min) {
    return finish(MinimiseStop::start_below_minimum, MinimiseExit::converged);
  }

  for (;;) {
    // 2. Direction d = -Hinv*g and its slope g.d.
    if (progress) progress(progress_symbol(s.progress_step));
    ++s.progress_step;
    packed_multiply(s.hinv, n, g, d);
    bool steps_small = true;
    for (std::size_t k = 0; k < nn; ++k) {
      d[k] = -d[k];
      if (!(std::fabs(d[k]) <= s.acc[k])) steps_small = false;
    }
    double gs = dot(g, d, n);
    if (steps_small) {
      return finish(MinimiseStop::steps_within_accuracy, MinimiseExit::converged);
    }
    if (gs >= 0.0) {
      return finish(MinimiseStop::uphill_direction, MinimiseExit::no_descent);
    }
    if (gs > -limits.epsilon) {
      return finish(MinimiseStop::slope_above_epsilon, MinimiseExit::converged);
    }

    // 3. First step factor: the full step, or less when it would overshoot the
    // lower estimate of F on a quadratic.
    double alpha = std::min(1.0, 2.0 * (limits.f_min - s.objective) / gs);

    // 4. Line search.
    int line_steps = 0;
    bool at_last_evaluation = true;  // the last evaluation was made at q
    double dgs = 0.0;
    for (;;) {
      if (++line_steps > n) {
        // q is the last accepted point; evaluate there again if a rejected trial
        // came last, so that the model values left behind belong to q.
        if (!at_last_evaluation) {
          s.objective = objective.evaluate(q_all, g);
          ++r.evaluations;
        }
        return finish(MinimiseStop::line_step_limit, MinimiseExit::no_descent);
      }
      for (std::size_t k = 0; k < nn; ++k) {
        d[k] *= alpha;
        q[k] += d[k];
      }
      gs *= alpha;
      const double f_trial = objective.evaluate(q_all, g_trial);
      ++r.evaluations;
      at_last_evaluation = true;
      if (f_trial < limits.f_min || r.evaluations >= max_evaluations) {
        s.objective = f_trial;
        std::copy(g_trial.begin(), g_trial.end(), g.begin());
        if (f_trial < limits.f_min) return finish(MinimiseStop::trial_below_minimum, MinimiseExit::below_minimum);
        return finish(MinimiseStop::evaluation_limit, MinimiseExit::no_descent);
      }
      const double gd_trial = dot(g_trial, d, n);
      dgs = gd_trial - gs;

      if (f_trial < s.objective + sufficient_decrease * gs) {
        // Accepted: gamma = g' - g, then the trial point becomes the current one.
        for (std::size_t k = 0; k < nn; ++k) {
          gamma[k] = g_trial[k] - g[k];
          g[k] = g_trial[k];
        }
        s.objective = f_trial;
        if (dgs <= 0.0) {
          // The slope did not rise along the step: go four times as far.
          gs = gd_trial;
          alpha = extrapolation_factor;
          continue;
        }
        break;
      }

      // Not enough decrease.
      if (gd_trial < 0.0 && r.iterations > n) {
        for (std::size_t k = 0; k < nn; ++k) q[k] -= d[k];
        s.objective = objective.evaluate(q_all, g);
        ++r.evaluations;
        return finish(MinimiseStop::insufficient_decrease, MinimiseExit::step_back);
      }
      alpha = interpolated_factor(s.objective, f_trial, gs, gd_trial);
      for (std::size_t k = 0; k < nn; ++k) q[k] -= d[k];
      at_last_evaluation = false;
    }

    // 5. Update Hinv with delta = d and gamma.
    update_inverse_hessian(s.hinv, n, d, gamma, dgs, s.h_gamma);
    ++r.iterations;
    if (r.iterations >= limits.max_iterations) {
      return finish(MinimiseStop::iteration_limit, MinimiseExit::no_descent);
    }
  }
}

}  // namespace fit
